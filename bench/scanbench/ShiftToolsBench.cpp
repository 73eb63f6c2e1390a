// The picture-shifting tools' work per applied burst of arrow clicks: one
// LED/CCD composition of a 6000-pixel-wide three-band picture (bands of 1000
// rows) and one prescan/scan blend of 6000 x 4000 at a shift of (7, -3), each
// beside one plain copy of the same picture's bytes.

#include "measure/DecalageImages.h"

#include "testcharts/TestCharts.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

namespace
{

testcharts::Chart Paint(const char* name, const testcharts::Options& options)
{
    testcharts::Chart chart;
    testcharts::Paint(name, options, chart);
    return chart;
}

// The buffer is sized by the pitch, so any row padding is copied too, and it is allocated before
// the timing. Nothing reads the copy, so the two calls after it keep the compiler from removing
// it.
void CopyBytes(benchmark::State& state, CDib& source)
{
    std::vector<unsigned char> copy(std::size_t(source.Pitch()) * std::size_t(source.Height()));
    for (auto _ : state)
    {
        std::memcpy(copy.data(), source.GetBits(), copy.size());
        benchmark::DoNotOptimize(copy.data());
        benchmark::ClobberMemory();
    }
}

testcharts::Chart& Bands()
{
    // Painted at the first call and then shared by the composition and its copy floor. Callers get
    // a reference, so a write into it would change the input of whatever runs next.
    static testcharts::Chart chart =
        Paint("led-ccd",
              {{"width", 6000}, {"height", 3000}, {"band", 1000}, {"ccd_line", 3000}, {"led_line", 2990}});
    return chart;
}

testcharts::Chart& Scan(bool prescan)
{
    // Both pictures are painted at the first call, whichever is asked for; callers fetch them
    // before their timed loop, so the painting is not counted.
    static testcharts::Chart scan = Paint("prescan-scan", {{"width", 6000}, {"height", 4000}});
    static testcharts::Chart other =
        Paint("prescan-scan", {{"width", 6000}, {"height", 4000}, {"prescan", 1}});
    return prescan ? other : scan;
}

void BM_LedCcdCompose(benchmark::State& state)
{
    CDib& source = Bands().picture;
    CDib display(source);
    int s = 3;
    for (auto _ : state)
    {
        // The rectangles cut the 3000 rows at 1000 and 2000, matching the chart's band option;
        // they must change together.
        decalage::ComposeBandes(source, display, {0, 0, 6000, 1000}, {0, 1000, 6000, 2000},
                                {0, 2000, 6000, 3000}, s);
        // The shift alternates between 3 and -3, so no pass repeats the one before and both
        // directions are timed.
        s = -s;
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_LedCcdCompose)->Unit(benchmark::kMillisecond);

void BM_LedCcdCopyFloor(benchmark::State& state)
{
    CopyBytes(state, Bands().picture);
}
BENCHMARK(BM_LedCcdCopyFloor)->Unit(benchmark::kMillisecond);

void BM_PrescanScanBlend(benchmark::State& state)
{
    CDib& scan = Scan(false).picture;
    CDib& prescan = Scan(true).picture;
    // Made once from the scan, so it has the scan's size and its allocation stays out of the
    // timing.
    CDib blend(scan);
    for (auto _ : state)
    {
        decalage::MelangeDecale(blend, scan, prescan, 4, CPoint(7, -3));
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_PrescanScanBlend)->Unit(benchmark::kMillisecond);

void BM_PrescanScanCopyFloor(benchmark::State& state)
{
    CopyBytes(state, Scan(false).picture);
}
BENCHMARK(BM_PrescanScanCopyFloor)->Unit(benchmark::kMillisecond);

} // namespace
