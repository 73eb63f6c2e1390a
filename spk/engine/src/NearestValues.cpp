/*
 * Smooths chosen pixels by averaging the window values nearest to each pixel's own value, which
 * leaves values far from it out once enough are found. The filter finds each channel's value
 * range, keeps one histogram per channel over the window and hands it to nearestValuesMean for
 * each candidate pixel. Along a run of candidates the histograms slide by a column; any gap forces
 * a rebuild. Output must not overlap planes, as later windows still read earlier input pixels.
 */
#include "NearestValues.h"

#include "Histogram.h"
#include "PlaneStats.h"

#include <algorithm>

namespace dre
{

// Needs low <= centre <= high. Bins are taken whole, so more than wanted values may enter: with
// counts 9:2 and 10:1, centre 10 and wanted 2, all three are taken, and 28 / 3 rounds to 9.
int nearestValuesMean(const int* histogram, int low, int high, int wanted, int centre)
{
    auto count = [&](int v) { return histogram[v - low]; };
    if (count(centre) >= wanted)
        return centre;
    long sum = static_cast<long>(centre) * count(centre);
    long taken = count(centre);
    auto take = [&](int v)
    {
        sum += static_cast<long>(v) * count(v);
        taken += count(v);
    };
    int i = 1;
    for (; centre - i >= low && centre + i <= high && taken < wanted; ++i)
    {
        take(centre - i);
        take(centre + i);
    }
    // One side has reached its bound, so the other goes on alone from the same distance i.
    for (; centre - i >= low && taken < wanted; ++i)
        take(centre - i);
    for (; centre + i <= high && taken < wanted; ++i)
        take(centre + i);
    if (taken == 0)
        return centre;
    // Floor division keeps the rounding half up for negative samples too.
    const long numerator = sum + taken / 2;
    // Sum -8 over 3 values gives a numerator of -7; division truncates to -2 and the step down
    // makes it -3, the rounded mean.
    long q = numerator / taken;
    if (numerator % taken != 0 && numerator < 0)
        --q;
    return static_cast<int>(q);
}

int nearestValuesFilter(const Sample* planes, int width, int height, const Sample* candidates, int side,
                        int wanted, int histogramBins, int* histograms, Sample* output)
{
    int minimum[3];
    int maximum[3];
    planeMinMax(planes, width, height, minimum, maximum);
    // Checked before anything is written, so output is untouched on failure.
    for (int c = 0; c < 3; ++c)
        if (maximum[c] - minimum[c] + 1 > histogramBins)
            return DRE_ERR_HISTOGRAM;
    const int half = side / 2;
    const Sample* in[3];
    Sample* out[3];
    int* hist[3];
    for (int c = 0; c < 3; ++c)
    {
        in[c] = planeOf(planes, width, height, c);
        out[c] = planeOf(output, width, height, c);
        hist[c] = histograms + c * histogramBins;
    }
    auto addColumn = [&](int x, int y, int delta)
    {
        for (int c = 0; c < 3; ++c)
            for (int j = y - half; j <= y + half; ++j)
                hist[c][in[c][j * width + x] - minimum[c]] += delta;
    };
    for (int y = half; y < height - half; ++y)
    {
        bool inRun = false;
        for (int x = half; x < width - half; ++x)
        {
            const int i = y * width + x;
            // The candidate is read before this pixel's output is written, which lets candidates
            // share output's first plane.
            if (candidates[i] == 0)
            {
                inRun = false;
                for (int c = 0; c < 3; ++c)
                    out[c][i] = in[c][i];
                continue;
            }
            if (!inRun)
            {
                for (int c = 0; c < 3; ++c)
                    std::fill(hist[c], hist[c] + (maximum[c] - minimum[c] + 1), 0);
                for (int k = x - half; k <= x + half; ++k)
                    addColumn(k, y, +1);
                inRun = true;
            }
            else
            {
                // For side 5 and x = 10, column 7 leaves and column 12 enters, which leaves
                // columns 8 to 12.
                addColumn(x - half - 1, y, -1);
                addColumn(x + half, y, +1);
            }
            for (int c = 0; c < 3; ++c)
                out[c][i] =
                    static_cast<Sample>(nearestValuesMean(hist[c], minimum[c], maximum[c], wanted, in[c][i]));
        }
    }
    return DRE_OK;
}

} // namespace dre
