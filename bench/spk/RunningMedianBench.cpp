// The running median window sliding over a line, against sorting every window
// anew, as the directional median of the scratch detection uses it.

#include "MedianWindow.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

namespace
{

// Times two ways of getting the median of 21-value windows over the same 4096 pseudo-random
// values: one updates a window value by value, the other copies and sorts it anew at each step.
// Both sum their medians and hand the sum to DoNotOptimize, so the work can't be dropped.
constexpr int kValues = 4096;
constexpr int kLength = 21;

std::vector<int> line()
{
    std::vector<int> values(kValues);
    unsigned state = 99u;
    for (int& v : values)
    {
        state = state * 1103515245u + 12345u;
        // The shift discards the low bits, which repeat with short periods in a generator modulo
        // 2^32; the remainder keeps values within 0 to 4095.
        v = static_cast<int>((state >> 16) % 4096);
    }
    return values;
}

void runningMedian(benchmark::State& state)
{
    const std::vector<int> values = line();
    std::vector<unsigned char> buffer(dre::medianWindowBytes(kLength));
    DreMedianWindow* window = dre::medianWindowInBuffer(buffer.data(), kLength);
    for (auto _ : state)
    {
        long sum = 0;
        int median = 0;
        dre::medianStart(window, values.data(), kLength, kLength);
        for (int j = kLength; j < kValues; ++j)
        {
            dre::medianReplace(window, values[static_cast<std::size_t>(j)]);
            dre::medianValue(window, &median);
            sum += median;
        }
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(runningMedian)->Unit(benchmark::kMicrosecond);

void resortedMedian(benchmark::State& state)
{
    const std::vector<int> values = line();
    std::vector<int> window(kLength);
    for (auto _ : state)
    {
        long sum = 0;
        for (int j = kLength; j < kValues; ++j)
        {
            // The window ends at j: for j = 21 it holds values 1 to 21, and the loop yields 4096 -
            // 21 = 4075 medians.
            std::copy(values.begin() + j - kLength + 1, values.begin() + j + 1, window.begin());
            std::sort(window.begin(), window.end());
            sum += window[kLength / 2];
        }
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(resortedMedian)->Unit(benchmark::kMicrosecond);

} // namespace
