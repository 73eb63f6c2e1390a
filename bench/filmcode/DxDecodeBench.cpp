// Time of one DX_find_and_decode on a 135 edge strip as the pre-prescan reads it.

#include "edgestrip/EdgeStrip.h"
#include "edgestrip/FilmEdge.h"
#include "filmcode/DxInterface.h"

#include <benchmark/benchmark.h>

namespace
{

constexpr int WIDTH = 256;
constexpr int HEIGHT = 8200;

edgestrip::EdgeStrip paintedStrip(bool shortCodes)
{
    // The noise is added after the blur, which would otherwise smooth it away.
    edgestrip::EdgeStrip strip(WIDTH, HEIGHT);
    edgestrip::EdgeStripPainter painter(strip);
    edgestrip::Film135 film;
    film.track.interfaceTop = film.track.interfaceBottom = 30;
    film.shortCodes = shortCodes;
    edgestrip::paintFilm135(painter, WIDTH, HEIGHT, film);
    painter.blur(1);
    painter.addNoise(8.0, 1);
    return strip;
}

void decodeStrip(benchmark::State& state)
{
    edgestrip::EdgeStrip strip = paintedStrip(state.range(0) != 0);
    ALGImage image = strip.descriptor();
    DX_HANDLE handle = DX_create_context(&image);
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(DX_find_and_decode(handle));
    }
    SDxCode result{};
    // Checked once after the loop, on the context that all iterations share, so that the time of a
    // failed decoding is not reported as a valid one. All three low flag bits must be set: 0x05
    // would be refused.
    if (DX_get_barcode(handle, &result) != 0 || (result.dwFlags & 0x07) != 0x07)
        state.SkipWithError("strip not decoded");
    DX_destroy_context(handle);
    state.SetLabel(state.range(0) ? "short codes" : "long codes");
}

// Argument 0 paints the long codes and 1 the short ones, giving two separate timings.
BENCHMARK(decodeStrip)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace
