/*
 * Times preparing a strip of 40 pictures again after one mark has changed; the pictures are built
 * and handed over before the timing.
 */
#include "graph/StaticImageListModel.h"

#include <benchmark/benchmark.h>

namespace
{

// The strip rebuilds every thumbnail at each mark toggle: 40 prescans of
// 600 x 400 on an 800-pixel-wide strip.
void BM_PrepareImages(benchmark::State& state)
{
    StaticImageListModel strip;
    for (int i = 0; i < 40; ++i)
    {
        auto prescan = std::make_unique<CDib>(600, 400, 24);
        for (int y = 0; y < 400; ++y)
            for (int x = 0; x < 600; ++x)
            {
                unsigned char* p = prescan->PixelPtrTopLeft(x, y);
                // The picture's index shifts this channel, so neighbours differ; the cast wraps at
                // 256, so x = 300 in picture 5 gives 305 - 256 = 49.
                p[0] = static_cast<unsigned char>(x + i);
                p[1] = static_cast<unsigned char>(y);
                p[2] = static_cast<unsigned char>(x ^ y);
            }
        strip.AddImage(std::move(prescan));
        strip.SetImageNumbers(i, i, false, i + 1, i, i + 1);
    }
    for (auto _ : state)
    {
        // Inverting the stored mark makes each pass a real change, never a repeat of the same
        // value.
        strip.SetImageMark(0, !strip.Item(0).marque);
        benchmark::DoNotOptimize(strip.PrepareImages(800));
    }
}
BENCHMARK(BM_PrepareImages)->Unit(benchmark::kMillisecond);

} // namespace
