// What an operator waits for on the measurement pages with full-resolution
// 6000 x 4000 pictures: one ASPK slider release (a blend), one RGB/IR colour
// change (the mask recoloured, then blended with or without transparency) and
// the cross finder's three crosses.

#include "measure/OffsetsBord.h"
#include "measure/OutilsMelange.h"

#include "platform/gdi_constants.h"
#include "testcharts/TestCharts.h"

#include <benchmark/benchmark.h>

#include <cstdlib>

namespace
{

constexpr int LARGEUR = 6000;
constexpr int HAUTEUR = 4000;

CDib Etape(int stage)
{
    testcharts::Chart chart;
    testcharts::Paint("aspk-dust", {{"width", LARGEUR}, {"height", HAUTEUR}, {"stage", stage}, {"dust", 200}},
                      chart);
    return chart.picture;
}

void BM_AspkSliderRelease(benchmark::State& state)
{
    CDib sans = Etape(0);
    CDib avec = Etape(1);
    CDibMesureAspkMerge mesure(&sans, &avec, nullptr);
    int pas = 3;
    for (auto _ : state)
    {
        mesure.Affecte_Pas(pas);
        pas = pas == 3 ? 5 : 3;
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_AspkSliderRelease)->Unit(benchmark::kMillisecond);

// Argument 1: the mask's white transparent.
void BM_RgbIrColourChange(benchmark::State& state)
{
    CDib rgb = Etape(0);
    CDib masque = Etape(2);
    CDibMesureAspkMergeRGBIR mesure(&rgb, false, &masque, false, nullptr);
    mesure.Affecte_Transparence(state.range(0) != 0);
    COLORREF couleur = RGB(255, 0, 0);
    for (auto _ : state)
    {
        mesure.Affecte_Couleur(couleur);
        couleur = couleur == RGB(255, 0, 0) ? RGB(0, 255, 0) : RGB(255, 0, 0);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_RgbIrColourChange)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The operator's, the expected and the found crosses at the widest pen.
void BM_CrossFinderThreeCrosses(benchmark::State& state)
{
    CDib image(LARGEUR, HAUTEUR, 24);
    image.Fill24Bits(RGB(200, 200, 200));
    const int plume = croix::LargeurPlume(LARGEUR);
    const int taille = 5 * plume;
    for (auto _ : state)
    {
        croix::DessineCroix(image, 3000, 2000, taille + 2, plume, RGB(0, 255, 0));
        croix::DessineCroix(image, 3010, 1990, taille + 4, plume, RGB(255, 0, 0));
        croix::DessineCroix(image, 2990, 2010, taille, plume, RGB(0, 0, 255));
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_CrossFinderThreeCrosses)->Unit(benchmark::kMicrosecond);

} // namespace
