/*
 * Measures value ranges and standard deviations of planes, rectangles, masked areas and plain
 * lists. The deviation functions share one method: a single sweep gathers the sum, the sum of
 * squares and the count in long double, and deviationOf turns them into a result. The deviation is
 * that of the whole population, dividing by n and not by n - 1.
 */
#include "PlaneStats.h"

#include "BitMap.h"

#include <cmath>

namespace dre
{
namespace
{

double deviationOf(long double sum, long double squares, long double n)
{
    if (n <= 0)
        return 0.0;
    // Mean of squares minus square of the mean: 2 and 4 give 20 / 2 - 36 / 4 = 1. Rounding can
    // push a flat area slightly below zero, which would make the root NaN, so such a variance
    // counts as 0.
    const long double variance = squares / n - (sum * sum) / (n * n);
    return variance > 0 ? static_cast<double>(std::sqrt(variance)) : 0.0;
}

} // namespace

void planeMinMax(const Sample* planes, int width, int height, int minimum[3], int maximum[3])
{
    const std::size_t n = planeSamples(width, height);
    for (int c = 0; c < 3; ++c)
    {
        const Sample* plane = planeOf(planes, width, height, c);
        // Starting from the first sample requires a plane that is not empty.
        int lo = plane[0];
        int hi = plane[0];
        for (std::size_t i = 1; i < n; ++i)
        {
            if (plane[i] < lo)
                lo = plane[i];
            if (plane[i] > hi)
                hi = plane[i];
        }
        minimum[c] = lo;
        maximum[c] = hi;
    }
}

int planeStdDev(const Sample* planes, int width, int height, const DreRegion* rect, double deviation[3])
{
    // Both corners are inclusive, so x0 = 2 and x1 = 5 span 4 columns. An empty image yields x1 =
    // -1 and fails the check below.
    const DreRegion whole{0, 0, width - 1, height - 1};
    const DreRegion r = rect ? *rect : whole;
    if (r.x0 < 0 || r.y0 < 0 || r.x0 > r.x1 || r.y0 > r.y1 || r.x1 >= width || r.y1 >= height)
        return DRE_ERR_ARGUMENT;
    for (int c = 0; c < 3; ++c)
    {
        const Sample* plane = planeOf(planes, width, height, c);
        long double sum = 0;
        long double squares = 0;
        for (int y = r.y0; y <= r.y1; ++y)
            for (int x = r.x0; x <= r.x1; ++x)
            {
                const long double v = plane[y * width + x];
                sum += v;
                squares += v * v;
            }
        deviation[c] =
            deviationOf(sum, squares, static_cast<long double>(r.x1 - r.x0 + 1) * (r.y1 - r.y0 + 1));
    }
    return DRE_OK;
}

// An empty list gives 0 for both results.
void listMeanStdDev(const double* values, int count, double* mean, double* deviation)
{
    long double sum = 0;
    long double squares = 0;
    for (int i = 0; i < count; ++i)
    {
        sum += values[i];
        squares += static_cast<long double>(values[i]) * values[i];
    }
    *mean = count > 0 ? static_cast<double>(sum / count) : 0.0;
    *deviation = deviationOf(sum, squares, count);
}

int maskedStdDev(const Sample* planes, int width, int height, const DreBitMap* a, const DreBitMap* b,
                 double deviation[3])
{
    if (!a || !b)
        return DRE_ERR_NULL_MAP;
    if (a->width != width || a->height != height || b->width != width || b->height != height)
        return DRE_ERR_SIZE;
    long double sum[3] = {};
    long double squares[3] = {};
    long double n = 0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            // A pixel counts when it is set in a and clear in b.
            if (!mapGet(a, x, y) || mapGet(b, x, y))
                continue;
            n += 1;
            for (int c = 0; c < 3; ++c)
            {
                const long double v = planeOf(planes, width, height, c)[y * width + x];
                sum[c] += v;
                squares[c] += v * v;
            }
        }
    // If no pixel qualified, n is 0 and each deviation is 0 with DRE_OK, just as for an area of
    // constant value.
    for (int c = 0; c < 3; ++c)
        deviation[c] = deviationOf(sum[c], squares[c], n);
    return DRE_OK;
}

} // namespace dre
