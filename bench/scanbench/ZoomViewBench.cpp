// The zoomable picture view on a 6000 x 4000 24-bit picture: taking the
// picture (the view keeps its own copy), painting a 1200 x 800 view at three
// zooms and one pan step, each beside the floor: one QPainter draw of a
// prepared QImage of the visible part into the same place.

#include "measure/PhotoDialZoom.h"

#include "graph/DibImage.h"

#include <QApplication>
#include <QPainter>

#include <benchmark/benchmark.h>

#include <cstdlib>

namespace
{

constexpr int LARGEUR = 6000;
constexpr int HAUTEUR = 4000;

const CDib& Photo()
{
    static const CDib photo = []
    {
        CDib dib(LARGEUR, HAUTEUR, 24);
        for (int y = 0; y < HAUTEUR; ++y)
        {
            unsigned char* p = dib.PixelPtrTopLeft(0, y);
            for (int x = 0; x < LARGEUR; ++x)
            {
                *p++ = static_cast<unsigned char>(x);
                *p++ = static_cast<unsigned char>(y);
                *p++ = static_cast<unsigned char>(x ^ y);
            }
        }
        return dib;
    }();
    return photo;
}

// A 1200 x 800 view showing the photo at a zoom, centred.
struct VueMontree
{
    CDib photo = Photo();
    CPhotoDialZoom vue{136, ZoomViewState::OUTIL_ZOOM, 0x1E7, nullptr};
    QImage cible{1200, 800, QImage::Format_RGB32};

    explicit VueMontree(double zoom)
    {
        vue.resize(1200, 800);
        vue.SetImage(&photo, false, true);
        vue.SetZoom(zoom);
        vue.Etat().ZoomAuPoint({600, 400});
    }
    void Peint() { vue.render(&cible); }
    // The floor: the visible part already cut and converted, drawn once.
    QImage PartieVisible() const
    {
        const CRect v = vue.Etat().Donne_Visible();
        return DibToQImage(photo).copy(v.left, v.top, v.Width(), v.Height());
    }
    QRect Destination() const
    {
        const CRect d = vue.Etat().Donne_Destination();
        return {d.left, d.top, d.Width(), d.Height()};
    }
};

// A new picture: the view takes a new copy.
void BM_SetImage(benchmark::State& state)
{
    VueMontree v(1.0);
    CDib autre(LARGEUR, HAUTEUR + 1, 24);
    bool bascule = false;
    for (auto _ : state)
    {
        v.vue.SetImage(bascule ? &v.photo : &autre, false, true);
        bascule = !bascule;
    }
    state.counters["copy_MB"] = DibToQImage(v.photo).sizeInBytes() / 1e6;
}
BENCHMARK(BM_SetImage)->Unit(benchmark::kMillisecond);

// The same picture again, as a refresh of the model gives it: copied into the kept copy.
void BM_SetImageRefresh(benchmark::State& state)
{
    VueMontree v(1.0);
    for (auto _ : state)
        v.vue.SetImage(&v.photo, true, false);
}
BENCHMARK(BM_SetImageRefresh)->Unit(benchmark::kMillisecond);

// The floor of taking a picture: one pass over its bytes.
void BM_ByteSum(benchmark::State& state)
{
    const CDib& photo = Photo();
    for (auto _ : state)
    {
        unsigned long somme = 0;
        const unsigned char* p = photo.GetBits();
        const long n = photo.Pitch() * photo.Height();
        for (long i = 0; i < n; ++i)
            somme += p[i];
        benchmark::DoNotOptimize(somme);
    }
}
BENCHMARK(BM_ByteSum)->Unit(benchmark::kMillisecond);

void BM_Paint(benchmark::State& state)
{
    VueMontree v(static_cast<double>(state.range(0)) / 1000.0);
    for (auto _ : state)
        v.Peint();
    state.counters["zoom"] = v.vue.Etat().Donne_Zoom();
}
BENCHMARK(BM_Paint)->Arg(1000)->Arg(270)->Arg(10)->Unit(benchmark::kMillisecond);

void BM_PaintFloor(benchmark::State& state)
{
    VueMontree v(static_cast<double>(state.range(0)) / 1000.0);
    const QImage visible = v.PartieVisible();
    const QRect destination = v.Destination();
    for (auto _ : state)
    {
        QPainter painter(&v.cible);
        painter.drawImage(destination, visible);
    }
}
BENCHMARK(BM_PaintFloor)->Arg(1000)->Arg(270)->Arg(10)->Unit(benchmark::kMillisecond);

// One pan step of 8 client pixels at zoom 0.1, then the paint it causes.
void BM_PanStep(benchmark::State& state)
{
    VueMontree v(0.1);
    int sens = 8;
    for (auto _ : state)
    {
        v.vue.Scroll(sens, 0);
        sens = -sens;
        v.Peint();
    }
}
BENCHMARK(BM_PanStep)->Unit(benchmark::kMillisecond);

void BM_PanStepFloor(benchmark::State& state)
{
    VueMontree v(0.1);
    const QImage visible = v.PartieVisible();
    const QRect destination = v.Destination();
    for (auto _ : state)
    {
        QPainter painter(&v.cible);
        painter.drawImage(destination, visible);
    }
}
BENCHMARK(BM_PanStepFloor)->Unit(benchmark::kMillisecond);

} // namespace
