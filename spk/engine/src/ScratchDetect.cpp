// Scratch detection of the median types: the region against its running median
// across the line, smoothed along it, thresholded from the deviation of each
// channel; type 4 keeps whole lines that hold enough high marks.

#include "BitMap.h"
#include "ChannelTests.h"
#include "Filters.h"
#include "Frame.h"
#include "MedianWindow.h"
#include "PlaneStats.h"
#include "Planes.h"
#include "Variants.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace dre
{
namespace
{

// Positions in the detection's buffer table; the blocks there must be planned in the same order
// and with sizes to match.
enum Buffer
{
    kInput = 0,
    kWork = 1,
    kDefects = 2,
    kMarks = 3,
    kMedianWindow = 4,
    kLineCounts = 5,
    kLineFractions = 6,
};

// The two perpendicular median directions: across the line to estimate the background, along it to
// smooth the contrast.
struct Directions
{
    int across;
    int along;
};

// The angle is one of 0, 45, 90 and 135 after the detection's validation.
Directions directionsOf(float angle)
{
    // Exact comparison is enough for the validated angles; any other value would be handled as 0.
    if (angle == 45.0f)
        return {MEDIAN_FALLING, MEDIAN_RISING};
    if (angle == 90.0f)
        return {MEDIAN_ROWS, MEDIAN_COLUMNS};
    if (angle == 135.0f)
        return {MEDIAN_RISING, MEDIAN_FALLING};
    return {MEDIAN_COLUMNS, MEDIAN_ROWS};
}

// work = |input - median across| + mid, then its median along the line.
int lineContrast(DreContext* context, const void* image, Sample* input, Sample* work, DreMedianWindow* window,
                 int top, int mid)
{
    const DreScratchParams& p = context->scratch;
    const int w = context->detection.workWidth;
    const int h = context->detection.workHeight;
    const Directions d = directionsOf(p.angle);
    // work starts as a copy, so a sample the median does not write would still hold its input
    // value.
    cutOut(context->source, image, context->region, 0, input);
    copyPlanes(work, input, w, h);
    // A thickness of 3 gives a window of 7 samples. A line that fills less than half of it drops
    // out of the median and so stands out in the difference.
    int code = directionalMedian(input, work, w, h, window, 2 * p.thickness + 1, d.across);
    if (code != DRE_OK)
        return code;
    const std::size_t count = 3 * planeSamples(w, h);
    // Overwrites input, as the median is already in work. With top 255 and mid 127, a sample of
    // 180 over a median of 150 becomes 157, and a difference of 200 is cut to 255. Darker and
    // lighter lines both end up above mid.
    for (std::size_t i = 0; i < count; ++i)
        input[i] = static_cast<Sample>(std::clamp(std::abs(input[i] - work[i]) + mid, 0, top));
    // A length of 1 would give a window of 3 and is not smoothed; 2 gives 5. Either way the result
    // ends in work, where the caller reads it.
    if (2 * p.length + 1 > 3)
        return directionalMedian(input, work, w, h, window, 2 * p.length + 1, d.along);
    copyPlanes(work, input, w, h);
    return DRE_OK;
}

// Mid stands for no contrast, so the threshold is counted from there. With mid 127, factor 2.5 and
// deviation 4.3, 10.75 is cut to 10 and the result is 137.
void thresholds(const double deviation[3], int mid, double factor, int out[3])
{
    for (int c = 0; c < 3; ++c)
        out[c] = mid + static_cast<int>(factor * deviation[c]);
}

// Rows (angle 0) or columns (angle 90) whose share of high marks stands out,
// with their weaker neighbours, become whole lines of marks.
int selectLines(DreContext* context, DreBitMap* marks)
{
    const DreScratchParams& p = context->scratch;
    const bool byRows = p.angle == 0.0f;
    const int lines = byRows ? marks->height : marks->width;
    auto* fractions = static_cast<double*>(context->detection.buffers[kLineFractions]);
    int code = byRows ? mapRowFractions(marks, fractions) : mapColumnFractions(marks, fractions);
    if (code != DRE_OK)
        return code;
    double mean = 0, deviation = 0;
    listMeanStdDev(fractions, lines, &mean, &deviation);
    // A profile one pixel thick with one entry per line. It comes from mapCreate and not from the
    // table, so the steps below pass code along instead of returning, to reach mapFree.
    DreBitMap* line = byRows ? mapCreate(1, lines) : mapCreate(lines, 1);
    if (!line)
        return DRE_ERR_MEMORY;
    // A line stands out against the other lines: with a mean of 0.05, a deviation of 0.02 and
    // stdDev 3, the limit is 0.11.
    code = mapMarkProfile(line, fractions, mean + p.stdDev * deviation);
    if (code == DRE_OK)
        code = mapBridgeProfile(line, fractions);
    if (code == DRE_OK)
        code = byRows ? mapSpreadColumn(marks, line, 0) : mapSpreadRow(marks, line, 0);
    mapFree(line);
    return code;
}

} // namespace

int scratchMedianDetect(DreContext* context, const void* image)
{
    const DreScratchParams& p = context->scratch;
    DreBufferTable& t = context->detection;
    const int w = t.workWidth;
    const int h = t.workHeight;
    const int top = sampleTop(context);
    const int mid = top / 2;
    auto* input = static_cast<Sample*>(t.buffers[kInput]);
    auto* work = static_cast<Sample*>(t.buffers[kWork]);
    // One window serves both medians of lineContrast, so the larger sets its size: thickness 3 and
    // length 10 need 21.
    DreMedianWindow* window =
        medianWindowInBuffer(t.buffers[kMedianWindow], 2 * std::max(p.thickness, p.length) + 1);
    int code = lineContrast(context, image, input, work, window, top, mid);
    if (code != DRE_OK)
        return code;

    double deviation[3];
    // Measured on the smoothed contrast, so the thresholds adapt to how uneven this region is in
    // each channel.
    if ((code = planeStdDev(work, w, h, nullptr, deviation)) != DRE_OK)
        return code;
    DreBitMap* defects = nullptr;
    DreBitMap* marks = nullptr;
    if ((code = mapInitInBlock(t.buffers[kDefects], w, h, &defects)) != DRE_OK ||
        (code = mapInitInBlock(t.buffers[kMarks], w, h, &marks)) != DRE_OK)
        return code;
    const int mids[3] = {mid, mid, mid};
    // With dilation the marks are gathered in marks and dilated into defects; without it they must
    // end in defects directly.
    const bool dilate = p.dilationFactor >= 2;
    if (p.type == 3)
    {
        int high[3];
        thresholds(deviation, mid, p.stdDev, high);
        code = markLight(work, w, h, mids, high, dilate ? marks : defects);
    }
    else
    {
        // Two levels: high marks decide which lines are taken, while low marks join the result
        // wherever they lie.
        int low[3], high[3];
        thresholds(deviation, mid, p.stdDevLow, low);
        thresholds(deviation, mid, p.stdDevHigh, high);
        code = markAnyAtLeast(work, w, h, low, defects);
        if (code == DRE_OK)
            code = markAnyAtLeast(work, w, h, high, marks);
        if (code == DRE_OK)
            code = selectLines(context, marks);
        // The union goes to the map that the next step reads: marks if it is dilated, defects if
        // it is already the result.
        if (code == DRE_OK)
            code = dilate ? mapLogical(marks, marks, defects, MAP_OR)
                          : mapLogical(defects, defects, marks, MAP_OR);
    }
    if (code == DRE_OK && dilate)
        code = mapDilate(defects, marks, 1, p.dilationFactor, p.dilationFactor);
    if (code != DRE_OK)
        return code;
    // The result stays in the kDefects block, so that entry is not among those released. A failure
    // above returns before the context's map is changed.
    context->defectMap = defects;
    t.release[kInput] = 1;
    t.release[kWork] = 1;
    t.release[kMedianWindow] = 1;
    return DRE_OK;
}

} // namespace dre
