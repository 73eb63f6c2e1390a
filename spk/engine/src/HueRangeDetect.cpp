// Hue-range detection: the pixels of a hue, lightness and saturation box
// whose red minus green stands out get a strength, and the strong ones form
// the defect map.

#include "BitMap.h"
#include "ColourConversion.h"
#include "DisplayColours.h"
#include "Frame.h"
#include "Histogram.h"
#include "HueRange.h"
#include "PlaneArithmetic.h"
#include "PlaneStats.h"
#include "Trapezoid.h"
#include "Variants.h"

#include <algorithm>
#include <cmath>

namespace dre
{
namespace
{

// One bin for each measure value 0..255, used with bin width 1, so a bin index is also a threshold
// level.
constexpr int kBins = 256;

// Region size in pixels; n is the samples per plane and so the offset from one colour plane to the
// next.
struct Region
{
    int width;
    int height;
    std::size_t n;
};

// Steps 3 to 5: hue, lightness and saturation of the display colours, and the
// colour class of the box.
void colourClass(const DreHueParams& p, const Sample* display, const Region& r, DreBitMap* klass)
{
    const HueBox box = hueBox(p);
    for (int y = 0; y < r.height; ++y)
        for (int x = 0; x < r.width; ++x)
        {
            const std::size_t i = static_cast<std::size_t>(y) * r.width + x;
            int v[3];
            rgbToHlsMax(display[i], display[r.n + i], display[2 * r.n + i], {0, 255}, {0, 255}, v);
            // Bits are only set here, so the class map must arrive clear.
            if (box.contains(v[0], v[1], v[2]))
                mapPut(klass, x, y, 1);
        }
}

// Step 6: red - green, clipped, stretched from its own extremes to 0..255.
void redMinusGreen(const Sample* display, Sample* measure, const Region& r)
{
    // The extremes start reversed so that the first sample sets both. They are taken over the
    // whole region, not just the class, so the class's own histogram need not reach 0 or 255.
    int lo = 255, hi = 0;
    for (std::size_t i = 0; i < r.n; ++i)
    {
        measure[i] = static_cast<Sample>(std::clamp(display[i] - display[r.n + i], 0, 255));
        lo = std::min<int>(lo, measure[i]);
        hi = std::max<int>(hi, measure[i]);
    }
    planeRemap(measure, measure, r.n, lo, hi, 0, 255);
}

int highestNonEmpty(const int* bins, int from, int down)
{
    for (int i = from; i >= down; --i)
        if (bins[i] > 0)
            return i;
    return -1;
}

// First count above t met from v in the direction step; 0 when none.
int firstCountAbove(const int* bins, int v, int step, int t)
{
    for (int i = v + step; i >= 0 && i < kBins; i += step)
        if (bins[i] > t)
            return bins[i];
    return 0;
}

// Steps 7a to 7d: the bin that separates the stain from its class, or -1.
int separatingBin(const DreHueParams& p, const int* bins, int* peakOut)
{
    int peak = 0;
    histogramArgMax(bins, kBins, -1, -1, &peak);
    // A peak above the limit gives way to the highest non-empty bin from the limit down to 50.
    // With limit 150, a peak at 180 and bin 120 the highest one filled below the limit, the peak
    // becomes 120. When that range is empty the original peak stays.
    if (peak > p.peakLimit)
    {
        const int lower = highestNonEmpty(bins, std::min(p.peakLimit, kBins - 1), 50);
        if (lower >= 0)
            peak = lower;
    }
    *peakOut = peak;
    const int peakCount = bins[peak];
    int chosen = -1;
    double bestScore = 0.0;
    // Stepping by 2 loses no valley: the bin after a valley is either level with it, hence not the
    // start of a plateau, or higher than it.
    for (int v = nextValley(bins, kBins, peak + 1); v >= 0; v = nextValley(bins, kBins, v + 2))
    {
        const int t = bins[v];
        const int left = firstCountAbove(bins, v, -1, t);
        const int right = firstCountAbove(bins, v, +1, t);
        // Mixes the mean height of the shoulders with the depth below the peak. With shoulders 30
        // and 50, valley count 10, peak count 100, peakWeight 0.5 and a trapezoid factor of 1, the
        // score is 40 * 0.5 + 0.5 * 90 = 65. A valley whose factor is 0 can never be chosen, as
        // the score must exceed 0.
        const double score = trapezoid(v, p.valleyA, p.valleyB, p.valleyC, p.valleyD) *
                             ((left + right) / 2.0 * (1.0 - p.peakWeight) + p.peakWeight * (peakCount - t));
        if (score > bestScore)
        {
            bestScore = score;
            chosen = v;
        }
    }
    if (chosen >= 0)
        return chosen;
    // No usable valley: take the first non-empty bin from the peak up whose count is at most
    // halfway between the peak's count and that of the highest non-empty bin. Counts 100 and 4
    // give limit 52. With an empty class the limit is 0 and the answer is -1.
    const int top = highestNonEmpty(bins, kBins - 1, 0);
    const int limit = (peakCount + (top >= 0 ? bins[top] : 0)) / 2;
    for (int b = peak; b < 255; ++b)
        if (bins[b] > 0 && bins[b] <= limit)
            return b;
    return -1;
}

// Step 7e: raised to the class percentile and to the border percentile.
int raiseByPercentiles(const DreHueParams& p, const int* bins, const Sample* measure, const DreBitMap* klass,
                       const Region& r, int b)
{
    b = std::max(b, percentilePosition(bins, kBins, p.percentile));
    auto margin = [&](int extent)
    {
        // Half of borderPercent goes to each side, rounded: extent 400 at 10 percent gives 4100 /
        // 200 = 20 pixels. A margin below minBorder, or one reaching the middle, is replaced by
        // minBorder.
        const int m = (extent * p.borderPercent + 100) / 200;
        return (m < p.minBorder || m >= extent / 2) ? p.minBorder : m;
    };
    const int mx = margin(r.width);
    const int my = margin(r.height);
    int border[kBins] = {};
    for (int y = 0; y < r.height; ++y)
        for (int x = 0; x < r.width; ++x)
        {
            const bool frame = x < mx || x >= r.width - mx || y < my || y >= r.height - my;
            if (frame && mapGet(klass, x, y))
                ++border[measure[static_cast<std::size_t>(y) * r.width + x]];
        }
    // When no class pixel lies in the frame, the border histogram is empty, its percentile is bin
    // 0 and b stands.
    return std::max(b, percentilePosition(border, kBins, p.borderPercentile));
}

// Step 7f: the first level from b up (then over the non-empty bins) whose
// brighter pixels erode away within the erosion steps; kNoThreshold when none.
int levelThatErodes(const DreHueParams& p, const int* bins, const Sample* measure, const Region& r, int b,
                    DreBitMap* marks, DreBitMap* eroded)
{
    for (int level = b; level < kBins;)
    {
        // Erosion consumes the marks, so they are rebuilt from the measure for each level. Every
        // bright pixel of the region takes part, not only those of the class.
        mapFill(marks, 0);
        for (int y = 0; y < r.height; ++y)
            for (int x = 0; x < r.width; ++x)
                if (measure[static_cast<std::size_t>(y) * r.width + x] > level)
                    mapPut(marks, x, y, 1);
        for (int step = 0;; ++step)
        {
            // Tested before each erosion and once after the last, so with erosionSteps 2 the marks
            // may vanish after 0, 1 or 2 erosions.
            if (mapAllClear(marks))
                return level;
            if (step == p.erosionSteps)
                break;
            mapErode(eroded, marks, 3, 3);
            mapCopy(marks, eroded);
        }
        // Levels with an empty bin are skipped, since moving the threshold onto one changes
        // nothing for the class pixels.
        do
            ++level;
        while (level < kBins && bins[level] == 0);
    }
    return kNoThreshold;
}

// Step 7g: the low threshold moved by the sensitivity onto a non-empty bin, and the high one.
void strengthThresholds(DreHueParams& p, const int* bins, int peak, int b)
{
    // Sensitivity 50 keeps b, 100 lowers it to min(peak, 96) and 0 moves it to 254, linearly in
    // between. With b 150 and peak 90, sensitivity 75 gives 150 - 1525 / 50 = 120, and 25 gives
    // 150 + 2625 / 50 = 202.
    const int s = p.sensitivity;
    int low = b;
    if (s > 50)
        low = b - ((s - 50) * (b - std::min(peak, 96)) + 25) / 50;
    else if (s < 50)
        low = b + ((50 - s) * (254 - b) + 25) / 50;
    low = std::clamp(low, 0, kBins - 1);
    // The nearest non-empty bin wins; at equal distance the side sensitivity already favours does,
    // upward below 50 and downward otherwise. From an empty bin 120 with 117 and 123 filled,
    // sensitivity 75 takes 117.
    if (bins[low] == 0)
    {
        const int first = s < 50 ? +1 : -1;
        for (int d = 1; d < kBins; ++d)
        {
            const int a = low + first * d;
            const int c = low - first * d;
            if (a >= 0 && a < kBins && bins[a] > 0)
            {
                low = a;
                break;
            }
            if (c >= 0 && c < kBins && bins[c] > 0)
            {
                low = c;
                break;
            }
        }
    }
    p.lowThreshold = low;
    // The ramp never goes past the midpoint between low and 255: low 120 with rampWidth 100 gives
    // min(220, 187) = 187.
    p.highThreshold = std::min(low + p.rampWidth, (low + 255) / 2);
}

// Marks and eroded are scratch maps whose contents are overwritten. The thresholds are left in p,
// where strengthPlane reads them.
void thresholds(DreHueParams& p, const Sample* measure, const DreBitMap* klass, const Region& r,
                DreBitMap* marks, DreBitMap* eroded)
{
    int bins[kBins];
    valueHistogramMasked(measure, r.width, r.height, klass, 0, 255, 1, bins, kBins);
    // Set before any early return: 256 lies above every measure value, so without a threshold all
    // strengths become 0 and the defect map stays empty.
    p.lowThreshold = p.highThreshold = kNoThreshold;
    int peak = 0;
    int b = separatingBin(p, bins, &peak);
    if (b < 0)
        return;
    b = raiseByPercentiles(p, bins, measure, klass, r, b);
    b = levelThatErodes(p, bins, measure, r, b, marks, eroded);
    if (b != kNoThreshold)
        strengthThresholds(p, bins, peak, b);
}

// Step 8: 0..255 along the ramp from the low to the high threshold, inside the class.
void strengthPlane(const DreHueParams& p, const Sample* measure, const DreBitMap* klass, const Region& r,
                   Sample* strength)
{
    const int low = p.lowThreshold;
    const int high = p.highThreshold;
    for (int y = 0; y < r.height; ++y)
        for (int x = 0; x < r.width; ++x)
        {
            const std::size_t i = static_cast<std::size_t>(y) * r.width + x;
            const int a = measure[i];
            int value = 0;
            if (mapGet(klass, x, y) && a > low)
                value = a < high ? static_cast<int>(255.0 * (a - low) / (high - low) + 0.5) : 255;
            strength[i] = static_cast<Sample>(value);
        }
}

} // namespace

// Converts degrees and percentages to 0..255, rounded. Hues 340 to 20 become 241 and 14, which
// wraps: shift 241, low 227, high 255. Hue 250 then maps to 491 mod 255 = 236 and is inside, while
// hue 100 maps to 86 and is outside.
HueBox hueBox(const DreHueParams& p)
{
    HueBox box{{(p.hueLow * 255 + 180) / 360, (p.lightLow * 255 + 50) / 100, (p.satLow * 255 + 50) / 100},
               {(p.hueHigh * 255 + 180) / 360, (p.lightHigh * 255 + 50) / 100, (p.satHigh * 255 + 50) / 100},
               0};
    if (box.high[0] < box.low[0])
    {
        box.shift = 255 - box.high[0];
        box.low[0] -= box.high[0];
        box.high[0] = 255;
    }
    return box;
}

bool HueBox::contains(int hue, int lightness, int saturation) const
{
    const int h = shift ? (hue + shift) % 255 : hue;
    return h >= low[0] && h <= high[0] && lightness >= low[1] && lightness <= high[1] &&
           saturation >= low[2] && saturation <= high[2];
}

int hueRangeDetect(DreContext* context, const void* image)
{
    // A reference into the context, so the thresholds found here remain there after the call.
    DreHueParams& p = context->hue;
    DreBufferTable& t = context->detection;
    const DreRegion& region = context->region;
    const Region r{region.x1 - region.x0 + 1, region.y1 - region.y0 + 1,
                   planeSamples(region.x1 - region.x0 + 1, region.y1 - region.y0 + 1)};
    auto* raw = static_cast<Sample*>(t.buffers[kHueRaw]);
    auto* display = static_cast<Sample*>(t.buffers[kHueDisplay]);
    auto* measure = static_cast<Sample*>(t.buffers[kHueMeasure]);
    auto* strength = static_cast<Sample*>(t.buffers[kHueStrength]);
    DreBitMap* defects = nullptr;
    DreBitMap* klass = nullptr;
    DreBitMap* spare = nullptr;
    int code = mapInitInBlock(t.buffers[kHueDefects], r.width, r.height, &defects);
    if (code == DRE_OK)
        code = mapInitInBlock(t.buffers[kHueClass], r.width, r.height, &klass);
    if (code == DRE_OK)
        code = mapInitInBlock(t.buffers[kHueSpare], r.width, r.height, &spare);
    if (code != DRE_OK)
        return code;

    readDisplayColours(context->source, image, region, raw, display);
    colourClass(p, display, r, klass);
    redMinusGreen(display, measure, r);
    // The defect and spare maps are lent as scratch for the erosion test, which is why both are
    // cleared before the final marks are set.
    thresholds(p, measure, klass, r, defects, spare);
    strengthPlane(p, measure, klass, r, strength);

    mapFill(defects, 0);
    mapFill(spare, 0);
    // Dilation needs separate input and output maps, so the marks go to the spare map and are
    // dilated into defects. Below 2 they are set in defects directly; either way the result ends
    // up there.
    DreBitMap* marks = p.dilation >= 2 ? spare : defects;
    for (int y = 0; y < r.height; ++y)
        for (int x = 0; x < r.width; ++x)
            if (strength[static_cast<std::size_t>(y) * r.width + x] > 0)
                mapPut(marks, x, y, 1);
    if (marks == spare && (code = mapDilate(defects, spare, 1, p.dilation, p.dilation)) != DRE_OK)
        return code;
    // Points into the caller's kHueDefects buffer, so that one must not be released. The class map
    // and strength plane are kept too because hueRangeCorrect reads them; only the buffers needed
    // for the measurement go back.
    context->defectMap = defects;
    t.release[kHueRaw] = 1;
    t.release[kHueDisplay] = 1;
    t.release[kHueMeasure] = 1;
    return DRE_OK;
}

} // namespace dre
