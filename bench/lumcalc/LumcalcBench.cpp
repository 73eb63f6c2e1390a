// A film of 36 prescans of 600 x 400: the film analysis, then each photo's rendering
// (which the operator waits for on the host's thread).
#include "lumcalc/AE_Film.h"

#include "rasterlib/Dib.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace
{

constexpr int NB_PHOTOS = 36;

// A scene with a dark foreground, mid-tones and a bright sky, varied per photo.
std::unique_ptr<CDib> prescan(int indice)
{
    auto image = std::make_unique<CDib>(600, 400, 24);
    for (int y = 0; y < 400; ++y)
    {
        unsigned char* p = image->PixelPtrTopLeft(0, y);
        for (int x = 0; x < 600; ++x, p += 3)
        {
            // The base is 210 in the sky and 30 to 189 below it, so the channels stay between 20
            // and 225 and fit a byte. Each photo shifts the ramp by three columns.
            const int base = y < 120 ? 210 : 30 + (x + 3 * indice) % 160;
            p[0] = static_cast<unsigned char>(base - 10);
            p[1] = static_cast<unsigned char>(base);
            p[2] = static_cast<unsigned char>(base + 15);
        }
    }
    return image;
}

struct Film
{
    std::vector<std::unique_ptr<CDib>> prescans;
    std::vector<std::unique_ptr<CPhotoAE>> photos;
    // Holds plain pointers to the objects that photos owns, so the two must be emptied and
    // refilled together.
    CPhotoAEArray tableau;
    CAE_Film calcul;

    Film()
    {
        calcul.AffecteTypeScanner(eTypeScannerLog);
        for (int i = 0; i < NB_PHOTOS; ++i)
            prescans.push_back(prescan(i));
    }

    // Starts from new photos each time, so no iteration reuses an earlier analysis. Every photo is
    // initialised from its prescan before the film analysis, which takes them all together.
    void prepare()
    {
        photos.clear();
        tableau.clear();
        for (auto& image : prescans)
        {
            photos.push_back(std::make_unique<CPhotoAE>());
            calcul.InitPhoto(photos.back().get(), image.get());
            tableau.push_back(photos.back().get());
        }
        calcul.PrepareAnalyseFilm(&tableau, "", true, true);
    }
};

void BM_FilmEntier(benchmark::State& state)
{
    Film film;
    for (auto _ : state)
    {
        film.prepare();
        for (CPhotoAE* photo : film.tableau)
            benchmark::DoNotOptimize(film.calcul.ProcessLutPhoto(photo, false, -999));
    }
    state.SetLabel("36 prescans 600x400: InitPhoto, PrepareAnalyseFilm, ProcessLutPhoto");
}
BENCHMARK(BM_FilmEntier)->Unit(benchmark::kMillisecond);

void BM_RenduPhoto(benchmark::State& state)
{
    Film film;
    film.prepare();
    // The analysis is done once, outside the loop. Going round the 36 photos in turn spreads the
    // time over all of them instead of timing a single image.
    std::size_t i = 0;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(film.calcul.ProcessLutPhoto(film.tableau[i], false, -999));
        i = (i + 1) % film.tableau.size();
    }
}
BENCHMARK(BM_RenduPhoto)->Unit(benchmark::kMillisecond);

} // namespace
