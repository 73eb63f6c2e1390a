// The measurement toolkit on full-resolution 6000 x 4000 24-bit charts, beside
// one plain pass summing every byte of the same picture, and the spectrum at
// the engine's sizes, planned per call and with a plan kept.

#include "measure/DibBorderFinder.h"
#include "measure/MeasureImage.h"
#include "measure/MeasureVector.h"

#include "testcharts/TestCharts.h"

#include <benchmark/benchmark.h>
#include <fftw3.h>

#include <cmath>
#include <map>
#include <memory>
#include <string>

namespace
{

constexpr int kWidth = 6000;
constexpr int kHeight = 4000;

// Charts painted once per process.
CDib& Chart(const std::string& name, const testcharts::Options& options = {})
{
    // The name alone is the key: options count only on the first call for a name, and a later call
    // with other options gets the picture already painted. Map nodes do not move, so returned
    // references stay good as charts are added.
    static std::map<std::string, testcharts::Chart> charts;
    auto it = charts.find(name);
    if (it == charts.end())
    {
        testcharts::Options full = options;
        // Width and height are set after the copy, so they win over any size in the caller's
        // options.
        full["width"] = kWidth;
        full["height"] = kHeight;
        testcharts::Chart chart;
        testcharts::Paint(name, full, chart);
        it = charts.emplace(name, std::move(chart)).first;
    }
    return it->second.picture;
}

CDib& Wedge()
{
    return Chart("grey-wedge", {{"steps", 16}, {"noise", 3}});
}

const CMeasureImage& WedgeA()
{
    // Cut once and shared as const; a benchmark that changes the plane works on its own copy.
    static const CMeasureImage image(Wedge(), 'A');
    return image;
}

void SetBytes(benchmark::State& state, const CDib& dib)
{
    // The product is widened to 64 bits from its first factor. One picture is 72,000,000 bytes, so
    // 30 iterations already pass the signed 32-bit limit.
    state.SetBytesProcessed(std::int64_t(state.iterations()) * dib.Width() * dib.Height() * 3);
}

void BM_ByteSum(benchmark::State& state)
{
    const CDib& dib = Wedge();
    for (auto _ : state)
    {
        // A white picture would sum to 72,000,000 x 255, about 18.4 billion, too much for 32 bits.
        std::uint64_t sum = 0;
        for (int y = 0; y < int(dib.Height()); ++y)
        {
            const unsigned char* p = dib.PixelPtrTopLeft(0, y);
            // The loop counts bytes, not pixels: 18,000 per row. Going through the row pointer
            // leaves out any padding at the end of a row.
            for (int x = 0; x < 3 * int(dib.Width()); ++x)
                sum += p[x];
        }
        benchmark::DoNotOptimize(sum);
    }
    SetBytes(state, dib);
}
BENCHMARK(BM_ByteSum)->Unit(benchmark::kMillisecond);

void BM_CutChannel(benchmark::State& state)
{
    // Benchmark arguments are integers, so the channel letter travels as its character code: 'A'
    // arrives as 65.
    const char channel = char(state.range(0));
    const CDib& wedge = Wedge();
    for (auto _ : state)
    {
        CMeasureImage image(wedge, channel);
        benchmark::DoNotOptimize(image.Valeurs());
    }
    SetBytes(state, Wedge());
    state.SetLabel(std::string(1, channel));
}
BENCHMARK(BM_CutChannel)->Arg('A')->Arg('L')->Unit(benchmark::kMillisecond);

void BM_RowProfile(benchmark::State& state)
{
    const CMeasureImage& image = WedgeA();
    for (auto _ : state)
        benchmark::DoNotOptimize(image.Donne_MoyenneParLigne().Valeurs());
}
BENCHMARK(BM_RowProfile)->Unit(benchmark::kMillisecond);

void BM_ColumnProfile(benchmark::State& state)
{
    const CMeasureImage& image = WedgeA();
    for (auto _ : state)
        benchmark::DoNotOptimize(image.Donne_MoyenneParColonne().Valeurs());
}
BENCHMARK(BM_ColumnProfile)->Unit(benchmark::kMillisecond);

void BM_Histogram(benchmark::State& state)
{
    // Copying WedgeA keeps the shared plane unchanged, and the static makes the scaling by a third
    // happen once, outside the timed loop.
    static const CMeasureImage grey = []
    {
        CMeasureImage image(WedgeA());
        image.MultiplyBy(1.0 / 3.0);
        return image;
    }();
    for (auto _ : state)
        benchmark::DoNotOptimize(grey.Histogram(0, 255).Valeurs());
}
BENCHMARK(BM_Histogram)->Unit(benchmark::kMillisecond);

void BM_MaxLocalDifferenceWhole(benchmark::State& state)
{
    const CMeasureImage& image = WedgeA();
    // The result object lives across iterations, so its construction is not timed here, unlike in
    // the zones benchmark below.
    CMeasureImage difference;
    for (auto _ : state)
    {
        difference.MaxLocalDifference(image);
        benchmark::DoNotOptimize(difference.Valeurs());
    }
}
BENCHMARK(BM_MaxLocalDifferenceWhole)->Unit(benchmark::kMillisecond);

// The engine's three sharpness zones: cut from the picture, then the local difference.
void BM_MaxLocalDifferenceZones(benchmark::State& state)
{
    // Three zones of 600 x 200 pixels, near the top left, the centre and the bottom right of the
    // 6000 x 4000 chart.
    const CRect zones[] = {{300, 300, 900, 500}, {2700, 1900, 3300, 2100}, {5100, 3500, 5700, 3700}};
    const CDib& wedge = Wedge();
    for (auto _ : state)
        for (const CRect& zone : zones)
        {
            CMeasureImage difference;
            difference.MaxLocalDifference(CMeasureImage(wedge, 'A', &zone));
            benchmark::DoNotOptimize(difference.Donne_Moyenne());
        }
}
BENCHMARK(BM_MaxLocalDifferenceZones)->Unit(benchmark::kMillisecond);

void BM_NormalizeCreateDib(benchmark::State& state)
{
    CMeasureImage image(WedgeA());
    for (auto _ : state)
    {
        // Normalize rewrites the image in place, so from the second iteration on it starts from
        // values it has already stretched.
        image.Normalize(0, 255);
        // CreateDib returns a new picture that the caller owns; freeing it at the end of each pass
        // is part of the measured time.
        const std::unique_ptr<CDib> dib(image.CreateDib());
        benchmark::DoNotOptimize(dib.get());
    }
}
BENCHMARK(BM_NormalizeCreateDib)->Unit(benchmark::kMillisecond);

CDib& Frame()
{
    return Chart("bordered-frame",
                 {{"left", 150}, {"right", 120}, {"top", 90}, {"bottom", 80}, {"noise", 3}});
}

void BM_FindBorders(benchmark::State& state)
{
    const CDibBorderFinder finder(&Frame());
    for (auto _ : state)
    {
        int left = 0, right = 0, top = 0, bottom = 0;
        benchmark::DoNotOptimize(finder.FindBorders(100, &left, &right, &top, &bottom));
    }
}
BENCHMARK(BM_FindBorders)->Unit(benchmark::kMillisecond);

void BM_FindBordersByHistogram(benchmark::State& state)
{
    const CDibBorderFinder finder(&Frame());
    for (auto _ : state)
    {
        int left = 0, right = 0, top = 0, bottom = 0;
        benchmark::DoNotOptimize(finder.FindBordersByHistogram(50, left, right, top, bottom));
    }
}
BENCHMARK(BM_FindBordersByHistogram)->Unit(benchmark::kMillisecond);

void BM_FindDarkCross(benchmark::State& state)
{
    // The cross is centred on (3100, 1900), the middle of the 400 x 400 rectangle searched below.
    // Move both together, or the search may miss the cross.
    CDib& cross = Chart("cross", {{"cx", 3100}, {"cy", 1900}, {"arm_x", 60}, {"arm_y", 60}, {"noise", 3}});
    const CDibBorderFinder finder(&cross);
    for (auto _ : state)
    {
        CPoint centre;
        benchmark::DoNotOptimize(finder.FindDarkCross(CRect(2900, 1700, 3300, 2100), centre));
    }
}
BENCHMARK(BM_FindDarkCross)->Unit(benchmark::kMicrosecond);

CMeasureVector Signal(int count)
{
    CMeasureVector v(count);
    // A sine with a period of about 17 samples, plus a ramp from 0 to 0.6 that restarts every 7
    // samples, so the spectrum has several peaks.
    for (int i = 0; i < count; ++i)
        v.SetValue(i, std::sin(0.37 * i) + 0.1 * (i % 7));
    return v;
}

void BM_FftPerCall(benchmark::State& state)
{
    const CMeasureVector v = Signal(int(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(v.FftMagnitude().Valeurs());
}
BENCHMARK(BM_FftPerCall)->Arg(512)->Arg(4096)->Arg(65536)->Unit(benchmark::kMicrosecond);

// What a plan kept per size would cost: the same transform and magnitudes
// without planning.
void BM_FftReusedPlan(benchmark::State& state)
{
    const int n = int(state.range(0));
    const CMeasureVector v = Signal(n);
    double* in = fftw_alloc_real(std::size_t(n));
    // A transform of n real values gives n / 2 + 1 complex bins: 257 for n = 512.
    fftw_complex* out = fftw_alloc_complex(std::size_t(n / 2 + 1));
    // The plan is tied to these two arrays, which is why each iteration copies the signal into the
    // input array first. FFTW_ESTIMATE chooses a plan without running trial transforms.
    fftw_plan plan = fftw_plan_dft_r2c_1d(n, in, out, FFTW_ESTIMATE);
    for (auto _ : state)
    {
        CMeasureVector magnitude(n);
        std::copy_n(v.Valeurs(), n, in);
        fftw_execute(plan);
        for (int k = 0; k < n; ++k)
        {
            // The upper half of a real signal's spectrum mirrors the lower half with equal
            // magnitudes. For n = 512, k = 300 is read from bin 212.
            const fftw_complex& bin = out[k <= n / 2 ? k : n - k];
            magnitude.Valeurs()[k] = std::sqrt(bin[0] * bin[0] + bin[1] * bin[1]);
        }
        benchmark::DoNotOptimize(magnitude.Valeurs());
    }
    fftw_destroy_plan(plan);
    fftw_free(out);
    fftw_free(in);
}
BENCHMARK(BM_FftReusedPlan)->Arg(512)->Arg(4096)->Arg(65536)->Unit(benchmark::kMicrosecond);

} // namespace
