// Dust detection: candidates darker or lighter than their surroundings, their
// difference to a nearest-values mean, and thresholds from the deviation of
// that difference over the region.

#include "BitMap.h"
#include "ChannelTests.h"
#include "Frame.h"
#include "NearestValues.h"
#include "PlaneStats.h"
#include "Planes.h"
#include "Variants.h"

#include <algorithm>
#include <cstdlib>

namespace dre
{
namespace
{

// Indices into the buffer table of the context. Input and work hold three sample planes each, the
// next two hold one-bit maps, and the last is integer scratch space for the filter.
enum Buffer
{
    kInput = 0,
    kWork = 1,
    kDefects = 2,
    kMarks = 3,
    kHistograms = 4,
};

// One polarity of the candidate search. The threshold is an absolute sample value; adaptation is a
// percentage of the local window mean that the sample is also compared with.
struct Search
{
    bool active;
    int threshold;
    int adaptation; // -1 off
};

// The value range of the difference planes, where mid stands for no difference: a top of 255 gives
// a mid of 128.
struct Levels
{
    int top;
    int mid;
};

// Window sums of each channel, slid one column at a time along a row.
class WindowSums
{
  public:
    // The window reaches half_ pixels to each side of its centre, so side is taken as odd: 5 gives
    // half_ 2 and sums over 25 pixels.
    WindowSums(const Sample* planes, int width, int height, int side)
        : planes_(planes), width_(width), plane_(planeSamples(width, height)), half_(side / 2)
    {
    }

    // Must be called before slide, once for each row. The entire window has to lie inside the
    // planes, as nothing here checks bounds.
    void start(int x, int y)
    {
        y_ = y;
        for (long& s : sums_)
            s = 0;
        for (int k = x - half_; k <= x + half_; ++k)
            addColumn(k, +1);
    }
    // x is the new centre and must be one more than the last. With side 5, moving to 10 drops
    // column 7 and adds column 12, which spares summing the whole window again.
    void slide(int x)
    {
        addColumn(x - half_ - 1, -1);
        addColumn(x + half_, +1);
    }
    long operator[](int c) const { return sums_[c]; }

  private:
    void addColumn(int x, int sign)
    {
        for (int c = 0; c < 3; ++c)
            for (int j = y_ - half_; j <= y_ + half_; ++j)
                sums_[c] += sign * planes_[c * plane_ + static_cast<std::size_t>(j) * width_ + x];
    }

    const Sample* planes_;
    int width_;
    std::size_t plane_;
    int half_;
    int y_ = 0;
    long sums_[3] = {};
};

// Every channel must pass. With side 5 and adaptation 80 the factor is 31, so for a window sum of
// 2500 (mean 100) a value of 80 passes with 2480 and 81 fails with 2511.
bool darkCandidate(const int v[3], const WindowSums& sums, const Search& search, long factor)
{
    for (int c = 0; c < 3; ++c)
        if (v[c] > search.threshold || (search.adaptation != -1 && factor * v[c] > sums[c]))
            return false;
    return true;
}

// The mirror of darkCandidate: each channel must reach the threshold and, if adaptive, the scaled
// mean. With factor 20 and a window sum of 2500, 125 passes and 124 fails.
bool lightCandidate(const int v[3], const WindowSums& sums, const Search& search, long factor)
{
    for (int c = 0; c < 3; ++c)
        if (v[c] < search.threshold || (search.adaptation != -1 && factor * v[c] < sums[c]))
            return false;
    return true;
}

// Scales a sample so that it compares with a window sum without a division per pixel. The integer
// division truncates: side 5 and adaptation 80 give 31, not 31.25. Values of 0 and -1 give 0,
// which avoids dividing by them; at -1 the factor is not used.
long adaptationFactor(int side, const Search& search)
{
    return search.adaptation > 0 ? static_cast<long>(side) * side * 100 / search.adaptation : 0;
}

// Marks (top) into the first plane of work the pixels at least side / 2 from
// every border that pass the dark or the light search.
void markCandidates(const Sample* input, Sample* work, int width, int height, int side, const Search& dark,
                    const Search& light, int top)
{
    // The margin keeps each window inside the planes. Pixels that fail are not written, so they
    // keep what work held before.
    const int half = side / 2;
    const std::size_t n = planeSamples(width, height);
    const long darkFactor = adaptationFactor(side, dark);
    const long lightFactor = adaptationFactor(side, light);
    // The window sums matter only to an adaptive search.
    const bool adaptive = (dark.active && dark.adaptation != -1) || (light.active && light.adaptation != -1);
    WindowSums sums(input, width, height, side);
    for (int y = half; y < height - half; ++y)
        for (int x = half; x < width - half; ++x)
        {
            // Sums cannot be carried from the end of one row to the next, so each row starts
            // afresh.
            if (adaptive && x == half)
                sums.start(x, y);
            else if (adaptive)
                sums.slide(x);
            const std::size_t i = static_cast<std::size_t>(y) * width + x;
            const int v[3] = {input[i], input[n + i], input[2 * n + i]};
            if ((dark.active && darkCandidate(v, sums, dark, darkFactor)) ||
                (light.active && lightCandidate(v, sums, light, lightFactor)))
                work[i] = static_cast<Sample>(top);
        }
}

// work = input - mean + mid (or its absolute value for both polarities), clipped.
void differencePlanes(const Sample* input, Sample* work, std::size_t count, bool absolute,
                      const Levels& levels)
{
    // Work comes in holding the mean and is overwritten in place. With mid 128, input 100 and mean
    // 120 give 108, or 148 as an absolute difference; differences too large for the range are
    // clipped at 0 or top.
    for (std::size_t i = 0; i < count; ++i)
    {
        const int d = input[i] - work[i];
        work[i] = static_cast<Sample>(std::clamp((absolute ? std::abs(d) : d) + levels.mid, 0, levels.top));
    }
}

void channelThresholds(const double deviation[3], int polarity, double factor, const Levels& levels,
                       int out[3])
{
    // Caps the distance of a threshold from mid in proportion to the range: 27 for a top of 255. A
    // strongly varying region therefore cannot push the threshold out of reach.
    const int limit = (levels.top * 54 / 255) / 2;
    for (int c = 0; c < 3; ++c)
    {
        if (polarity == 0)
        {
            int t = static_cast<int>(levels.mid - 1 - factor * deviation[c] + 0.5);
            // The 1 added here suits the strict comparison in markDark. With mid 128, factor 3 and
            // deviation 4, t is 115 and the result 116, so 115 still counts; deviation 20 gives t
            // = 67, which the cap raises to 101, hence 102.
            out[c] = std::max(t, levels.mid - limit) + 1;
        }
        else
        {
            int t = static_cast<int>(levels.mid + 1 + factor * deviation[c] + 0.5);
            // Mirrored for the strict comparison in markLight: the same numbers give t = 141 and
            // the result 140, so 141 is the first value that counts.
            out[c] = std::min(t, levels.mid + limit) - 1;
        }
    }
}

} // namespace

// Runs the whole detection for dust and scratches: cut out the region with a border, mark
// candidates, filter, take differences, derive thresholds and mark defects. The steps share the
// work buffer, each overwriting the result of the one before, so their order is fixed. On an error
// the code is returned at once and the context's defect map pointer stays unchanged.
int nearestValuesDetect(DreContext* context, const void* image, const NearestValuesDetection& settings)
{
    DreBufferTable& t = context->detection;
    const int side = settings.filterSize;
    const int half = side / 2;
    const int w = t.workWidth;
    const int h = t.workHeight;
    if (w < side || h < side)
        return DRE_ERR_ARGUMENT;
    auto* input = static_cast<Sample*>(t.buffers[kInput]);
    auto* work = static_cast<Sample*>(t.buffers[kWork]);
    const Levels levels{sampleTop(context), (sampleTop(context) + 1) / 2};

    cutOut(context->source, image, context->region, half, input);

    const Search dark{settings.polarity == 0 || settings.polarity == 2, settings.darkThreshold,
                      settings.darkAdaptation};
    const Search light{settings.polarity == 1 || settings.polarity == 2, settings.lightThreshold,
                       settings.lightAdaptation};
    markCandidates(input, work, w, h, side, dark, light, levels.top);

    // The share of the window to average, truncated: side 5 and ratio 0.5 give 12 of 25 values.
    const int wanted =
        static_cast<int>(static_cast<float>(side) * settings.avgRatio * static_cast<float>(side));
    // Work is passed both as the marks and as the output; its content afterwards is what
    // differencePlanes subtracts.
    int code = nearestValuesFilter(input, w, h, work, side, wanted, histogramBins(context),
                                   static_cast<int*>(t.buffers[kHistograms]), work);
    if (code != DRE_OK)
        return code;
    differencePlanes(input, work, 3 * planeSamples(w, h), settings.absoluteDifference, levels);

    // Leaves out the border where no full window fits. Its size, w - 2 x half by h - 2 x half,
    // must equal the region's, or the marking below returns DRE_ERR_SIZE.
    const DreRegion interior{half, half, w - half - 1, h - half - 1};
    double deviation[3];
    planeStdDev(work, w, h, &interior, deviation);
    int thresholds[3];
    channelThresholds(deviation, settings.lightThresholds ? 1 : 0, settings.deviationFactor, levels,
                      thresholds);

    const int rw = context->region.x1 - context->region.x0 + 1;
    const int rh = context->region.y1 - context->region.y0 + 1;
    DreBitMap* defects = nullptr;
    DreBitMap* marks = nullptr;
    if ((code = mapInitInBlock(t.buffers[kDefects], rw, rh, &defects)) != DRE_OK ||
        (code = mapInitInBlock(t.buffers[kMarks], rw, rh, &marks)) != DRE_OK)
        return code;
    // With mid as the first limit, no channel may deviate to the opposite side, while a single one
    // beyond its threshold is enough.
    const int mids[3] = {levels.mid, levels.mid, levels.mid};
    // A factor below 2 needs no dilation, so the test writes straight into the final map;
    // otherwise marks takes the raw result and mapDilate produces defects from it.
    DreBitMap* target = settings.dilationFactor < 2 ? defects : marks;
    code = settings.lightThresholds ? markLight(work, w, h, mids, thresholds, target, &interior)
                                    : markDark(work, w, h, mids, thresholds, target, &interior);
    if (code == DRE_OK && target == marks)
        code = mapDilate(defects, marks, 1, settings.dilationFactor, settings.dilationFactor);
    if (code != DRE_OK)
        return code;

    // The published map lives inside the kDefects block, so that buffer is not flagged for release
    // along with the working buffers.
    context->defectMap = defects;
    t.release[kInput] = 1;
    t.release[kWork] = 1;
    t.release[kHistograms] = 1;
    return DRE_OK;
}

int dustDetect(DreContext* context, const void* image)
{
    // Polarity 0 searches dark, 1 light and 2 both. Both polarities together use absolute
    // differences, which never fall below mid, and so take the light thresholds and the light
    // deviation factor. The values are matched to the settings by position, so their order
    // matters.
    const DreDustParams& p = context->dust;
    return nearestValuesDetect(context, image,
                               {p.polarity, p.filterSize, p.avgRatio, p.darkThreshold, p.lightThreshold,
                                p.darkAdaptation, p.lightAdaptation, p.polarity == 2, p.polarity != 0,
                                p.polarity == 0 ? p.darkStdDev : p.lightStdDev, p.dilationFactor});
}

// Types 1 and 2 look for light, or dark and light, lines as dust is looked for,
// always measuring the distance to the nearest-values mean with light thresholds.
int scratchFilterDetect(DreContext* context, const void* image)
{
    // Type 1 becomes polarity 1 and any other type polarity 2. Absolute differences lie at or
    // above mid, which is why light thresholds serve both.
    const DreScratchParams& p = context->scratch;
    return nearestValuesDetect(context, image,
                               {p.type == 1 ? 1 : 2, p.filterSize, p.avgRatio, p.darkThreshold,
                                p.lightThreshold, p.darkAdaptation, p.lightAdaptation, true, true, p.stdDev,
                                p.dilationFactor});
}

} // namespace dre
