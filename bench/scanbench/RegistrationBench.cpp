// The cross marker search of the RGB/IR registration: over the 135 carrier's window (400 x 400
// half-resolution pixels) of a colour scan, and over the 180 x 180 window of the infrared image.

#include "pages/CalRGBIR.h"

#include "rasterlib/Dib.h"

#include <benchmark/benchmark.h>

#include <cstdlib>

namespace
{

// A cross 4 pixels thick on a grey ground with a little texture, centred on (x, y) from the top.
CDib Image(int largeur, int hauteur, int x, int y)
{
    CDib image(largeur, hauteur, 8);
    for (int j = 0; j < hauteur; ++j)
        for (int i = 0; i < largeur; ++i)
        {
            const bool croix = (std::abs(i - x) < 2 && std::abs(j - y) < 12) ||
                               (std::abs(j - y) < 2 && std::abs(i - x) < 12);
            *image.PixelPtrTopLeft(i, j) =
                static_cast<unsigned char>(croix ? 220 : 40 + (i * 7 + j * 13) % 17);
        }
    return image;
}

void Fenetre135(benchmark::State& state)
{
    const CDib image = Image(1200, 1968, 300, 984);
    for (auto _ : state)
    {
        CPoint point;
        benchmark::DoNotOptimize(CCalRGBIR::ChercheMarqueur(image, {100, 784, 500, 1184}, point));
        benchmark::DoNotOptimize(point);
    }
}
BENCHMARK(Fenetre135)->Unit(benchmark::kMillisecond);

void FenetreInfrarouge(benchmark::State& state)
{
    const CDib image = Image(1200, 1968, 303, 979);
    for (auto _ : state)
    {
        CPoint point;
        benchmark::DoNotOptimize(CCalRGBIR::ChercheMarqueur(image, {210, 894, 390, 1074}, point));
        benchmark::DoNotOptimize(point);
    }
}
BENCHMARK(FenetreInfrarouge)->Unit(benchmark::kMillisecond);

} // namespace
