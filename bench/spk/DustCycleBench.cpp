// One whole dust cycle (init, region, parameters, detect, target, correct,
// release) as spk runs it for every defect of a frame: microseconds per defect.

#include "dre/DreEngine.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

namespace
{

// Times the DRE calls on a synthetic 16-bit image whose three planes lie one after the other in a
// single vector. A texture from a fixed seed gets one dark spot at its centre. Each iteration runs
// a fresh context over a square region around that spot, then puts the damaged image back outside
// the timed part. Region side and preset come from the benchmark arguments, which gives four runs.
constexpr int kWidth = 512;
constexpr int kHeight = 512;

std::vector<std::uint16_t> texturedImage()
{
    std::vector<std::uint16_t> samples(3 * kWidth * kHeight);
    unsigned state = 12345u;
    for (int c = 0; c < 3; ++c)
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x)
            {
                state = state * 1103515245u + 12345u;
                // The noise adds 0 to 40, so samples run from 1500 to at most 2466 (1500 + 160 +
                // 511 + 255 + 40), above the dark threshold of 1000 that the spot's 300 falls
                // under.
                samples[static_cast<std::size_t>(c) * kWidth * kHeight + y * kWidth + x] =
                    static_cast<std::uint16_t>(1500 + 80 * c + x + y / 2 + (state >> 16) % 41);
            }
    return samples;
}

void paintSpot(std::vector<std::uint16_t>& samples, int cx, int cy)
{
    for (int c = 0; c < 3; ++c)
        for (int y = cy - 1; y <= cy + 1; ++y)
            for (int x = cx - 1; x <= cx + 1; ++x)
                samples[static_cast<std::size_t>(c) * kWidth * kHeight + y * kWidth + x] = 300;
}

void dustCycle(benchmark::State& state)
{
    const int side = static_cast<int>(state.range(0));
    const int preset = static_cast<int>(state.range(1));
    const std::vector<std::uint16_t> original = []
    {
        auto s = texturedImage();
        paintSpot(s, 256, 256);
        return s;
    }();
    std::vector<std::uint16_t> image = original;
    const int plane = kWidth * kHeight;
    // Side 16 gives 248 here and 263 as the last column passed on, around a spot covering 255 to
    // 257.
    const int x0 = 256 - side / 2;
    const int y0 = 256 - side / 2;
    for (auto _ : state)
    {
        DreContext context;
        DRE_init(&context, kWidth, kHeight, 2, 12, 0, plane, 2 * plane, 1, 0, DRE_DUST, DRE_BUFFERS_ENGINE,
                 0);
        DRE_set_region(&context, x0, y0, x0 + side - 1, y0 + side - 1);
        DRE_set_params(&context,
                       {{DRE_DUST_POLARITY, 0}, {DRE_DUST_PRESET, preset}, {DRE_DUST_DARK_THRESHOLD, 1000}});
        DRE_detect(&context, image.data());
        DRE_init_target(&context, kWidth, kHeight, 2, 12, 0, plane, 2 * plane, 1, 0, DRE_DUST,
                        DRE_BUFFERS_ENGINE, 0);
        benchmark::DoNotOptimize(DRE_correct(&context, image.data()));
        DRE_release(&context);
        state.PauseTiming();
        // Each cycle must start from the same damaged samples.
        image = original;
        state.ResumeTiming();
    }
    state.SetLabel(std::to_string(side) + "x" + std::to_string(side) + " filter " +
                   (preset == 2 ? "45" : "11"));
}

BENCHMARK(dustCycle)->ArgsProduct({{16, 64}, {1, 2}})->Unit(benchmark::kMicrosecond);

} // namespace
