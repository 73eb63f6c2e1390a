// Redness, working level, blob growth and blob statistics of the red-eye variant.

#include "RedEye.h"

#include "BitMap.h"
#include "ColourConversion.h"
#include "Frame.h"
#include "Histogram.h"
#include "Trapezoid.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace dre
{
namespace
{

// Limits on the rotated hue, shared by the yes/no test and the score so that both reject the same
// hues outside them.
constexpr int kHueLow = 10794;
constexpr int kHueHigh = 32896;

// Passed through mapGrowRegion as the user pointer. It lives on the stack of growBlob and points
// to the caller's objects, so it is valid only during that call.
struct Growth
{
    DreBlob* blob;
    const Redness* redness;
    bool refined;
    double acceptLevel;
};

// Coordinates are relative to the blob's window and are not checked; blob.planes must match
// windowWidth and windowHeight.
double scoreAt(const DreBlob& blob, const Redness& redness, int x, int y)
{
    const std::size_t n = planeSamples(blob.windowWidth, blob.windowHeight);
    const std::size_t i = static_cast<std::size_t>(y) * blob.windowWidth + x;
    return rednessScore(redness, blob.planes[i], blob.planes[n + i], blob.planes[2 * n + i]);
}

void accumulate(DreBlob& blob, int x, int y, double score)
{
    // The first pixel sets the box, because clearStatistics leaves the old box in place.
    if (blob.count == 0)
    {
        blob.xMin = blob.xMax = x;
        blob.yMin = blob.yMax = y;
    }
    ++blob.count;
    blob.xMin = std::min(blob.xMin, x);
    blob.xMax = std::max(blob.xMax, x);
    blob.yMin = std::min(blob.yMin, y);
    blob.yMax = std::max(blob.yMax, y);
    blob.sumX += x;
    blob.sumY += y;
    // Widened before multiplying, so that the product itself is formed in 64 bits.
    blob.sumXX += static_cast<std::int64_t>(x) * x;
    blob.sumXY += static_cast<std::int64_t>(x) * y;
    blob.sumYY += static_cast<std::int64_t>(y) * y;
    blob.scoreSum += score;
    // The first pixel is taken whatever its score; later ones must be strictly better, so ties
    // keep the earlier pixel.
    if (blob.count == 1 || score > blob.bestScore)
    {
        blob.bestScore = score;
        blob.bestX = x;
        blob.bestY = y;
    }
}

// Returns 1 to take the pixel and 0 to refuse it; only pixels taken enter the statistics. In the
// refined growth with acceptLevel 0.8, a step from score 1.0 to 0.6 is taken, a step from 1.0 to
// 0.4 is not. A negative fromX means there is no pixel to compare with, so the pixel is taken.
int acceptPixel(void* user, int fromX, int fromY, int toX, int toY)
{
    auto* growth = static_cast<Growth*>(user);
    const double score = scoreAt(*growth->blob, *growth->redness, toX, toY);
    if (growth->refined && fromX >= 0)
    {
        const double from = scoreAt(*growth->blob, *growth->redness, fromX, fromY);
        if (score < growth->acceptLevel && std::fabs(score - from) > 0.5)
            return 0;
    }
    accumulate(*growth->blob, toX, toY, score);
    return 1;
}

// Window, planes and parameters stay, so the same record can be grown a second time.
void clearStatistics(DreBlob& blob)
{
    blob.count = 0;
    blob.sumX = blob.sumY = blob.sumXX = blob.sumXY = blob.sumYY = 0;
    blob.bestScore = blob.scoreSum = blob.weightedScore = blob.elongation = 0.0;
}

} // namespace

bool rednessTest(const Redness& redness, int r, int g, int b)
{
    const int m = std::max(g, b);
    // Without green and blue there is no ratio to form, so any positive red passes. At level 1.5
    // the pixel 120, 60, 80 has ratio 1.5 and goes on to the hue test.
    if (m > 0 ? static_cast<double>(r) / m < redness.level : r <= 0)
        return false;
    int hls[3];
    rgbToRotatedHls(r, g, b, {redness.redLow, redness.redHigh}, {0, 65535}, hls);
    return hls[0] >= kHueLow && hls[0] <= kHueHigh;
}

// The score is a product of ratio, hue, lightness and saturation weights, so one weight of 0 makes
// the whole score 0.
double rednessScore(const Redness& redness, int r, int g, int b)
{
    const int m = std::max(g, b);
    double a = 0.0;
    if (m == 0)
        a = r > 0 ? 1.0 : 0.0;
    else
    {
        const double ratio = static_cast<double>(r) / m;
        a = ratio > 3.0 ? 1.0 : trapezoid(ratio, redness.level, 1.5 * redness.level, 4.0, 4.0);
    }
    // The product would be 0 anyway, so the colour conversion is saved.
    if (a == 0.0)
        return 0.0;
    int hls[3];
    rgbToRotatedHls(r, g, b, {redness.redLow, redness.redHigh}, {0, 65535}, hls);
    return a * trapezoid(hls[0], kHueLow, 20560, 23130, kHueHigh) *
           trapezoid(hls[1], 0, 17990, 37265, 65535) * trapezoid(hls[2], 0, 65535, 65536, 65536);
}

// Range mode 1 yields values from -345 to 566; with this copy readImageRect cuts them to the 8-bit
// range. The caller's layout is not changed.
DreGeometry eyeLayout(const DreGeometry& layout)
{
    DreGeometry copy = layout;
    if (layout.rangeMode == DRE_RANGE_LUMA_CHROMA)
        for (auto& clip : copy.clip)
            clip = {0, 255};
    return copy;
}

EyeWindow eyeWindow(const DreGeometry& layout, const DreRegion& region, int halfSize)
{
    // A region of a single pixel stands for point mode. With halfSize 10 and the point at x = 4
    // the window covers columns 0..14, so near an edge the point is not in its middle.
    if (region.x0 != region.x1 || region.y0 != region.y1)
        return {region.x0, region.y0, region.x1 - region.x0 + 1, region.y1 - region.y0 + 1};
    const int x0 = std::max(0, region.x0 - halfSize);
    const int y0 = std::max(0, region.y0 - halfSize);
    const int x1 = std::min(layout.width - 1, region.x0 + halfSize);
    const int y1 = std::min(layout.height - 1, region.y0 + halfSize);
    return {x0, y0, x1 - x0 + 1, y1 - y0 + 1};
}

EyeWindow detectionWindow(const DreContext* context)
{
    return eyeWindow(context->source, context->region, context->eye.halfSize);
}

// Works in hundredths of the ratio. A negative sensitivity raises the level so that fewer pixels
// pass, a positive one lowers it so that more pass; the size is the percentage of the pixels
// between the ratio and 3.00 or 1.00.
double workingLevel(const Sample* planes, int width, int height, double ratio, int sensitivity)
{
    if (sensitivity == 0)
        return ratio;
    int bins[kRedRatioBins];
    redRatioHistogram(planes, width, height, nullptr, bins);
    long sums[kRedRatioBins] = {}; // sums[i] = bins i..499
    for (int i = kRedRatioBins - 2; i >= 0; --i)
        sums[i] = sums[i + 1] + bins[i];
    const int b = static_cast<int>(ratio * 100);
    int level = 0;
    if (sensitivity < 0)
    {
        // No pixels lie between the two levels, so there is nothing to shift by.
        if (sums[b] == sums[300])
            return ratio;
        // With 1000 pixels from b up, 200 from 300 up and sensitivity -25, the target is 1000 -
        // 199 = 801; the first higher bin with at most 801 pixels becomes the level.
        const long target = sums[b] + (sensitivity * (sums[b] - sums[300]) + 50) / 100;
        level = 301;
        for (int i = b + 1; i <= 300; ++i)
            if (sums[i] <= target)
            {
                level = i;
                break;
            }
    }
    else
    {
        if (sums[b] == sums[100])
            return ratio;
        // With 1000 pixels from b up, 3000 from 100 up and sensitivity 50, the target is 2000; the
        // search goes down to the first bin that reaches it.
        const long target = sums[b] + ((sums[100] - sums[b]) * sensitivity + 50) / 100;
        level = 99;
        for (int i = b - 1; i >= 100; --i)
            if (sums[i] >= target)
            {
                level = i;
                break;
            }
    }
    return level * 0.01;
}

// Only sets bits and never clears any, so the map has to come in empty.
void rednessMap(const Sample* planes, int width, int height, const Redness& redness, DreBitMap* map)
{
    const std::size_t n = planeSamples(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            const std::size_t i = static_cast<std::size_t>(y) * width + x;
            if (rednessTest(redness, planes[i], planes[n + i], planes[2 * n + i]))
                mapPut(map, x, y, 1);
        }
}

// The statistics restart with each growth, but result is not cleared here; a caller that reuses a
// map must empty it first.
int growBlob(DreBlob* blob, const Redness& redness, DreBitMap* result, DreBitMap* source, DreBitMap* waiting,
             int x, int y, bool refined, double acceptLevel)
{
    clearStatistics(*blob);
    Growth growth{blob, &redness, refined, acceptLevel};
    return mapGrowRegion(result, 1, source, 1, waiting, x, y, acceptPixel, &growth, true);
}

// Needs the sums of a completed growth; an empty blob is left as it is.
void finishBlob(DreBlob* blob, int centreWeight)
{
    const double n = blob->count;
    if (n <= 0)
        return;
    blob->centreX = static_cast<int>(blob->sumX / blob->count);
    blob->centreY = static_cast<int>(blob->sumY / blob->count);
    const double sx = static_cast<double>(blob->sumX);
    const double sy = static_cast<double>(blob->sumY);
    const double sxx = static_cast<double>(blob->sumXX) - sx * sx / n;
    const double syy = static_cast<double>(blob->sumYY) - sy * sy / n;
    const double sxy = static_cast<double>(blob->sumXY) - sx * sy / n;
    const double f = sxx + syy;
    // d is the squared difference of the two principal spreads, so r is the smaller over the
    // larger. A block 4 wide and 2 high has sxx 10, syy 2, d 64 and r = 4 / 20, giving an
    // elongation of about 0.894, just over the limit in blobShapeOk. Equal spreads, or a single
    // pixel, give d = 0 and keep 0.
    const double d = f * f - 4 * (sxx * syy - sxy * sxy);
    blob->elongation = 0.0;
    if (d > 0)
    {
        const double h = std::sqrt(d);
        const double r = f > 0 ? (f - h) / (f + h) : (f + h) / (f - h);
        blob->elongation = std::sqrt(std::max(0.0, 1.0 - r));
    }
    blob->weightedScore = blob->scoreSum / n;
    // The distance is the sum of the horizontal and vertical offsets from the window centre. Below
    // 2 the weighted score stays the plain mean.
    if (centreWeight >= 2)
    {
        const int cx = (blob->windowWidth - 1) / 2;
        const int cy = (blob->windowHeight - 1) / 2;
        const int distance = std::abs(blob->centreX - cx) + std::abs(blob->centreY - cy);
        blob->weightedScore *= centreWeight * trapezoid(distance, -1, 0, 0, cx + cy);
    }
}

bool blobShapeOk(const DreBlob& blob)
{
    // A round blob has no elongation at all (0): it passes with the others.
    return blob.count > 4 && blob.elongation <= 0.89;
}

} // namespace dre
