// Band detection: the one band of rows (or columns) in which a channel mix
// stands out, found by lowering a level until the marks form a profile peak,
// then kept where the marks run along the band.

#include "Band.h"
#include "BitMap.h"
#include "DisplayColours.h"
#include "Filters.h"
#include "Frame.h"
#include "Histogram.h"
#include "PlaneArithmetic.h"
#include "Variants.h"

#include <algorithm>
#include <cmath>

namespace dre
{
namespace
{

// Finds at most one band in the region and leaves it as the defect map. bandDetect turns the image
// into a single stretched channel mix, then marks samples at ever lower levels until profilePeak
// accepts a line. bandEdges sets the band's limits round that line, and runsCheck may lower the
// level further within them. The steps share one Band: smoothed holds the counts behind the peak
// until runsCheck overwrites it with counts along the band, so the edges must be found first.
struct Band
{
    const DreBandParams* p;
    int width; // region
    int height;
    bool rows;      // a band of rows: the profile runs over rows
    int length;     // profile length
    int lineLength; // pixels of one profile line
    int smoothing;  // g
    Sample* mix;
    int* profile;
    int* smoothed;
    DreBitMap* marks;
};

// Mode 2 leaves the weighted sum undivided, while mode 1 rounds it back to the scale of one
// channel. With r = 100, g = 50 and channels 2, mode 2 gives 250 and mode 1 gives 251 / 3 = 83.
int mixOf(const DreBandParams& p, int r, int g)
{
    if (p.mode == 2)
        return p.channels == 2 ? 2 * r + g : p.channels == 3 ? r + g : p.channels == 4 ? g : r;
    return p.channels == 2   ? (g + 2 * r + 1) / 3
           : p.channels == 3 ? (r + g + 1) / 2
           : p.channels == 4 ? g
                             : r;
}

// Step 2: the channel mix, relieved of what blue explains in mode 1, stretched to 0..255.
void mixPlane(const DreBandParams& p, const Sample* display, Sample* mix, Sample* scratchPlanes, int* scratch,
              int w, int h)
{
    const std::size_t n = planeSamples(w, h);
    for (std::size_t i = 0; i < n; ++i)
        mix[i] = static_cast<Sample>(mixOf(p, display[i], display[n + i]));
    // The local mean of the mix, scaled by how far blue departs from its own local mean, is what
    // blue explains; only the excess stays. Mix 120 with mean 100, and blue 110 with mean 100,
    // leave 120 - 110 = 10. Negative results become 0.
    if (p.mode == 1)
    {
        Sample* meanMix = scratchPlanes;
        Sample* meanBlue = scratchPlanes + n;
        std::copy(mix, mix + n, meanMix);
        std::copy(display + 2 * n, display + 3 * n, meanBlue);
        movingAverage2D(meanMix, w, h, p.blurWidth, p.blurHeight, scratch);
        movingAverage2D(meanBlue, w, h, p.blurWidth, p.blurHeight, scratch);
        for (std::size_t i = 0; i < n; ++i)
        {
            // Without a blue mean there is no ratio to divide by, so the pixel keeps its plain
            // mix.
            if (meanBlue[i] == 0)
                continue;
            const double v = mix[i] - static_cast<double>(meanMix[i]) * display[2 * n + i] / meanBlue[i];
            mix[i] = static_cast<Sample>(v > 0 ? static_cast<int>(v) : 0);
        }
    }
    int lo = mix[0], hi = mix[0];
    for (std::size_t i = 1; i < n; ++i)
    {
        lo = std::min<int>(lo, mix[i]);
        hi = std::max<int>(hi, mix[i]);
    }
    planeRemap(mix, mix, n, lo, hi, 0, 255);
}

// Clears the map first, so the marks cover the whole region at this level only; any earlier
// trimming to the band is lost and keepBand has to follow again.
void markLevel(Band& b, int level)
{
    mapFill(b.marks, 0);
    for (int y = 0; y < b.height; ++y)
        for (int x = 0; x < b.width; ++x)
            if (b.mix[static_cast<std::size_t>(y) * b.width + x] >= level)
                mapPut(b.marks, x, y, 1);
}

// Marks per profile line (across: per line of the other direction), smoothed.
void smoothedCounts(Band& b, bool across, int* counts)
{
    // Rows are counted for a band of rows seen along its profile, or for a band of columns seen
    // across it. Each call overwrites the raw counts in b.profile.
    const bool perRow = b.rows != across;
    if (perRow)
        mapRowCounts(b.marks, b.profile);
    else
        mapColumnCounts(b.marks, b.profile);
    movingAverage(b.profile, counts, perRow ? b.height : b.width, b.smoothing);
}

// Step 4: the peak line of the smoothed profile, or -1 when the level gives none.
int profilePeak(Band& b, int minimumPeak)
{
    smoothedCounts(b, false, b.smoothed);
    const int margin = static_cast<int>(b.p->profileMargin * b.length);
    const int first = nextLocalMax(b.smoothed, b.length, margin);
    const int last = previousLocalMax(b.smoothed, b.length, b.length - margin - 1);
    if (first < 0 || last < 0 || first > last)
        return -1;
    int peak = first;
    histogramArgMax(b.smoothed, b.length, first, last, &peak);
    return b.smoothed[peak] >= minimumPeak ? peak : -1;
}

// Step 5: band edges round the peak, widened minimum by minimum up to the target width.
void bandEdges(const Band& b, int peak, int* left, int* right)
{
    const DreBandParams& p = *b.p;
    const int target = p.width == -1 ? static_cast<int>(p.widthFromLength * b.length)
                                     : static_cast<int>(p.widthFromExpected * p.width);
    // The band's foot is a fraction of the peak count: at 0.25, a peak of 80 puts it at 20. Each
    // edge is sought at a local minimum beyond the first line below the foot; a side without one
    // extends to the end of the profile.
    const int foot = static_cast<int>(p.footLevel * b.smoothed[peak]);
    int below = -1;
    for (int i = peak; i >= 0 && below < 0; --i)
        if (b.smoothed[i] < foot)
            below = i;
    *left = below >= 0 ? std::max(0, previousLocalMin(b.smoothed, b.length, below)) : 0;
    const int above = firstBelow(b.smoothed, b.length, peak, foot);
    *right = above >= 0 ? nextLocalMin(b.smoothed, b.length, above) : -1;
    if (*right < 0)
        *right = b.length - 1;
    // Widens on the side whose edge line has the higher count, or on the other side once that one
    // has no further minimum. It stops below the target width when both sides are exhausted.
    while (*right - *left + 1 < target)
    {
        const int l = *left > 0 ? previousLocalMin(b.smoothed, b.length, *left - 1) : -1;
        const int r = *right < b.length - 1 ? nextLocalMin(b.smoothed, b.length, *right + 1) : -1;
        if (l < 0 && r < 0)
            break;
        const bool leftFirst = b.smoothed[*left] >= b.smoothed[*right];
        if ((leftFirst && l >= 0) || r < 0)
            *left = l;
        else
            *right = r;
    }
}

void keepBand(Band& b, int left, int right)
{
    if (b.rows)
        mapKeepRect(b.marks, b.marks, 0, left, b.width - 1, right, 0);
    else
        mapKeepRect(b.marks, b.marks, left, 0, right, b.height - 1, 0);
}

// Step 6: lowers the level until the marks of the band run along it often
// enough; answers the level whose marks are kept.
int runsCheck(Band& b, int level, int left, int right)
{
    const DreBandParams& p = *b.p;
    const int bandWidth = right - left + 1;
    // The expected length is counted in band widths: a line of 400 pixels at 0.5 and a band 40
    // wide want 200 / 40 = 5 runs. A result of 0 passes at once.
    const int wanted = (p.length == -1 ? static_cast<int>(p.lengthFromLine * b.lineLength)
                                       : static_cast<int>(p.lengthFromExpected * p.length)) /
                       bandWidth;
    int cross = -1;
    for (;;)
    {
        keepBand(b, left, right);
        smoothedCounts(b, true, b.smoothed);
        if (cross < 0)
        {
            int top = 0;
            histogramArgMax(b.smoothed, b.lineLength, -1, -1, &top);
            // Fixed on the first pass, so that marks added by lower levels can rise above it;
            // recomputed each time, it would climb with them.
            cross = static_cast<int>(p.crossLevel * b.smoothed[top]);
        }
        int runs = 0;
        bool passed = wanted <= 0;
        for (int i = 0; i < b.lineLength && !passed; ++i)
        {
            // Only the first position of a run gets past this test.
            if (b.smoothed[i] <= cross || (i > 0 && b.smoothed[i - 1] > cross))
                continue;
            ++runs;
            int end = i;
            while (end + 1 < b.lineLength && b.smoothed[end + 1] > cross)
                ++end;
            // A run reaching the last position passes whatever the count, so an unbroken line
            // succeeds although it is a single run.
            passed = runs >= wanted || end == b.lineLength - 1;
        }
        if (passed)
            return level;
        const int lower = static_cast<int>(level * p.decay);
        // The marks of the current level, already trimmed to the band, stay in place when no lower
        // level is left.
        if (lower <= 0)
            return level;
        level = lower;
        markLevel(b, level);
    }
}

} // namespace

int bandDetect(DreContext* context, const void* image)
{
    const DreBandParams& p = context->band;
    DreBufferTable& t = context->detection;
    const DreRegion& region = context->region;
    Band b{};
    b.p = &p;
    b.width = region.x1 - region.x0 + 1;
    b.height = region.y1 - region.y0 + 1;
    // With direction -1 the band is taken to run along the longer side; a square region counts as
    // rows.
    b.rows = p.direction == 1 || (p.direction == -1 && b.width >= b.height);
    b.length = b.rows ? b.height : b.width;
    b.lineLength = b.rows ? b.width : b.height;
    b.mix = static_cast<Sample*>(t.buffers[kBandMix]);
    b.profile = static_cast<int*>(t.buffers[kBandProfile]);
    b.smoothed = b.profile + std::max(b.width, b.height);
    DreBitMap* defects = nullptr;
    int code = mapInitInBlock(t.buffers[kBandDefects], b.width, b.height, &defects);
    if (code == DRE_OK)
        code = mapInitInBlock(t.buffers[kBandMarks], b.width, b.height, &b.marks);
    if (code != DRE_OK)
        return code;
    context->defectMap = defects;
    // The defect map is not flagged because the correction reads it after this stage ends; the
    // marks map is not flagged either.
    t.release[kBandRaw] = t.release[kBandDisplay] = t.release[kBandMix] = t.release[kBandProfile] = 1;

    auto* raw = static_cast<Sample*>(t.buffers[kBandRaw]);
    auto* display = static_cast<Sample*>(t.buffers[kBandDisplay]);
    readDisplayColours(context->source, image, region, raw, display);
    // The raw plane and the profile buffer serve as scratch here: the display colours are already
    // computed and the profile is not yet in use.
    mixPlane(p, display, b.mix, raw, b.profile, b.width, b.height);

    const double window = p.width == -1 ? 0.05 * b.length : 0.1 * p.width;
    b.smoothing = std::max(p.minSmoothing, static_cast<int>(std::floor(window + 0.5)));
    // Makes the window odd: 200 lines of unknown band width give 0.05 * 200 = 10, which becomes
    // 11.
    b.smoothing |= 1;
    const int minimumPeak = static_cast<int>(std::floor(p.minPeak * b.lineLength + 0.5));

    int level = p.startLevel;
    int peak = -1;
    // Level 0 is never tried, as it would mark every sample. The truncation to int brings the
    // level down to 0 in the end, for example 64, 48, 36, 27, 20.
    while (level > 0)
    {
        markLevel(b, level);
        if ((peak = profilePeak(b, minimumPeak)) >= 0)
            break;
        level = static_cast<int>(level * p.decay);
    }
    if (peak < 0)
        return DRE_OK; // no band at any level: an empty map

    int left = 0, right = 0;
    bandEdges(b, peak, &left, &right);
    level = runsCheck(b, level, left, right);
    if (p.sensitivity != 50)
    {
        const int s = p.sensitivity;
        // Maps sensitivity 1 to level 255 and 100 to level 1, with 50 keeping the level found.
        // From level 64, sensitivity 25 shifts by 97 to 161, and 75 shifts by -32 to 32.
        const int shift = s < 50 ? ((s - 50) * (level - 255) + 24) / 49 : ((s - 50) * (level - 1) + 25) / -50;
        markLevel(b, level + shift);
        keepBand(b, left, right);
    }
    if (p.dilation >= 2)
        return mapDilate(defects, b.marks, 1, p.dilation, p.dilation);
    return mapCopy(defects, b.marks);
}

} // namespace dre
