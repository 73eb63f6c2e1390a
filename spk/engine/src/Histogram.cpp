/*
 * Counts plane samples into int bins and answers questions about those bins: totals, percentiles,
 * threshold crossings, and local peaks and valleys. Both value histograms send their samples
 * through one binning helper, and the four local searches share one plateau-aware walk that
 * differs only in sign and direction. Nothing is kept between calls, and the caller owns the bins,
 * so they must be filled before a search. Hue-range detection, for example, builds a masked
 * histogram and then runs its peak, valley and percentile queries on it.
 */
#include "Histogram.h"

#include "BitMap.h"

#include <algorithm>

namespace dre
{
namespace
{

// Needs low <= high and at least one bin. A width below 1 counts as 1, which avoids a division by
// zero, and values past the last bin pile up in it: with low 0, high 255, width 10 and 20 bins,
// 230 gives 23 and lands in bin 19.
int binOf(int value, int low, int high, int binWidth, int binCount)
{
    const int v = std::clamp(value, low, high);
    return std::min((v - low) / std::max(1, binWidth), binCount - 1);
}

// Direction-aware extreme search: sign +1 finds maxima, -1 minima; step the
// search direction. The bin before the plateau (in the search direction) must
// be beyond the extreme, or be the first bin; the bin after it must exist.
int localExtreme(const int* bins, int binCount, int from, int sign, int step)
{
    for (int i = from; i >= 0 && i < binCount; i += step)
    {
        const int before = i - step;
        // An equal bin before i means i is inside a plateau, not at its start, so it is skipped.
        // For maxima going up through 3, 5, 5, 2 the answer is bin 1 from bin 0, but -1 from bin
        // 2.
        if (before >= 0 && before < binCount && sign * (bins[before] - bins[i]) >= 0)
            continue;
        int j = i + step;
        while (j >= 0 && j < binCount && bins[j] == bins[i])
            j += step;
        // The plateau reaches the end, so every bin still ahead belongs to it and no later start
        // can succeed.
        if (j < 0 || j >= binCount)
            return -1;
        if (sign * (bins[i] - bins[j]) > 0)
            return i;
    }
    return -1;
}

} // namespace

void valueHistogram(const Sample* plane, int count, int low, int high, int binWidth, int* bins, int binCount)
{
    std::fill(bins, bins + binCount, 0);
    for (int i = 0; i < count; ++i)
        ++bins[binOf(plane[i], low, high, binWidth, binCount)];
}

int valueHistogramMasked(const Sample* plane, int width, int height, const DreBitMap* map, int low, int high,
                         int binWidth, int* bins, int binCount)
{
    // Both checks come before the bins are cleared, so a failed call leaves the caller's bins as
    // they were.
    if (!map)
        return DRE_ERR_NULL_MAP;
    if (map->width != width || map->height != height)
        return DRE_ERR_SIZE;
    std::fill(bins, bins + binCount, 0);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if (mapGet(map, x, y))
                ++bins[binOf(plane[y * width + x], low, high, binWidth, binCount)];
    return DRE_OK;
}

// Integer division truncates: red 200 with green 50 and blue 80 gives 20000 / 80 = bin 250. The m
// == 0 case is split off first because it would divide by zero.
int redRatioBin(int red, int green, int blue)
{
    const int m = std::max(green, blue);
    if (m == 0)
        return red == 0 ? 0 : kRedRatioBins - 1;
    const long ratio = static_cast<long>(red) * 100 / m;
    return ratio < kRedRatioBins - 1 ? static_cast<int>(std::max(0L, ratio)) : kRedRatioBins - 1;
}

int redRatioHistogram(const Sample* planes, int width, int height, const DreRegion* rect,
                      int bins[kRedRatioBins])
{
    const DreRegion whole{0, 0, width - 1, height - 1};
    const DreRegion r = rect ? *rect : whole;
    // The corners are inclusive, so x1 == width is already outside. A rejected rectangle leaves
    // the bins untouched.
    if (r.x0 < 0 || r.y0 < 0 || r.x0 > r.x1 || r.y0 > r.y1 || r.x1 >= width || r.y1 >= height)
        return DRE_ERR_ARGUMENT;
    std::fill(bins, bins + kRedRatioBins, 0);
    const Sample* red = planeOf(planes, width, height, 0);
    const Sample* green = planeOf(planes, width, height, 1);
    const Sample* blue = planeOf(planes, width, height, 2);
    for (int y = r.y0; y <= r.y1; ++y)
        for (int x = r.x0; x <= r.x1; ++x)
        {
            const int i = y * width + x;
            ++bins[redRatioBin(red[i], green[i], blue[i])];
        }
    return DRE_OK;
}

double redRatioLevel(const int bins[kRedRatioBins], int count)
{
    long sum = 0;
    for (int i = kRedRatioBins - 1; i >= 0; --i)
    {
        sum += bins[i];
        // Strictly greater, so a count of 0 finds the highest non-empty bin. With 3 pixels in bin
        // 500, 4 in bin 400 and count 5, the sum passes 5 at bin 400 and the level is 4.0.
        if (sum > count)
            return i * 0.01;
    }
    return -0.01;
}

int histogramSum(const int* bins, int binCount, int start, int end, int* sum)
{
    if (start < 0 || end < start || end >= binCount)
        return DRE_ERR_HISTOGRAM;
    long total = 0;
    for (int i = start; i < end; ++i)
        total += bins[i];
    *sum = static_cast<int>(total);
    return DRE_OK;
}

// A count of 0 or less is reached at once and answers bin 0, even when all bins are empty.
int cumulativePosition(const int* bins, int binCount, int count)
{
    long sum = 0;
    for (int i = 0; i < binCount; ++i)
    {
        sum += bins[i];
        if (sum >= count)
            return i;
    }
    return -1;
}

// The target count is rounded to nearest: 95 percent of 50 pixels is 4800 / 100 = 48. An empty
// histogram gives target 0 and so bin 0, which lets callers take the maximum with an earlier
// threshold without a special case.
int percentilePosition(const int* bins, int binCount, int percent, int total)
{
    if (total == -1)
    {
        total = 0;
        for (int i = 0; i < binCount; ++i)
            total += bins[i];
    }
    return cumulativePosition(bins, binCount,
                              static_cast<int>((static_cast<long>(percent) * total + 50) / 100));
}

int histogramArgMax(const int* bins, int binCount, int from, int to, int* position)
{
    if (from == -1 && to == -1)
    {
        from = 0;
        to = binCount - 1;
    }
    if (from < 0 || to < from || to >= binCount)
        return DRE_ERR_HISTOGRAM;
    int best = from;
    // Strict comparison keeps the lowest bin when several share the maximum.
    for (int i = from + 1; i <= to; ++i)
        if (bins[i] > bins[best])
            best = i;
    *position = best;
    return DRE_OK;
}

int firstAbove(const int* bins, int binCount, int from, int value)
{
    for (int i = std::max(0, from); i < binCount; ++i)
        if (bins[i] > value)
            return i;
    return -1;
}

int firstBelow(const int* bins, int binCount, int from, int value)
{
    for (int i = std::max(0, from); i < binCount; ++i)
        if (bins[i] < value)
            return i;
    return -1;
}

// No bin count is passed, so from must already lie below the end of the bins; a negative from
// answers -1.
int lastNotAbove(const int* bins, int from, int value)
{
    for (int i = from; i >= 0; --i)
        if (bins[i] <= value)
            return i;
    return -1;
}

int lastNotBelow(const int* bins, int from, int value)
{
    for (int i = from; i >= 0; --i)
        if (bins[i] >= value)
            return i;
    return -1;
}

int nextLocalMax(const int* bins, int binCount, int from)
{
    return localExtreme(bins, binCount, std::max(0, from), +1, +1);
}

int nextLocalMin(const int* bins, int binCount, int from)
{
    return localExtreme(bins, binCount, std::max(0, from), -1, +1);
}

int previousLocalMax(const int* bins, int binCount, int from)
{
    return localExtreme(bins, binCount, std::min(from, binCount - 1), +1, -1);
}

int previousLocalMin(const int* bins, int binCount, int from)
{
    return localExtreme(bins, binCount, std::min(from, binCount - 1), -1, -1);
}

// For the bins 2, 4, 1, 3 nextLocalMin from 0 answers bin 0, which has nothing before it, while
// this answers bin 2.
int nextValley(const int* bins, int binCount, int from)
{
    // From bin 1 on every local minimum has a higher bin before it.
    return nextLocalMin(bins, binCount, std::max(1, from));
}

} // namespace dre
