// Red-eye correction: the blobs lose their saturation and are darkened, their
// fringe loses the red cast; on a reduced target the blob blocks turn grey.

#include "BitMap.h"
#include "ColourConversion.h"
#include "Frame.h"
#include "RedEye.h"
#include "Variants.h"

#include <algorithm>
#include <cmath>

namespace dre
{
namespace
{

enum CorrectionBuffer
{
    kWindowPlanes = 0,
    kHlsPlanes = 1,
    kMap2 = 2, // correction maps k live in buffer k
};

// A narrower band than kHueLow..kHueHigh of the redness test, for pixels that the blob surrounds
// without containing them.
constexpr int kEnclosedHueLow = 15420;
constexpr int kEnclosedHueHigh = 28270;

struct Window
{
    Sample* planes;
    int width;
    int height;
    ValueRange range; // red clip limits
};

// Holds values 0..65535 in signed samples: 40000 is stored as -25536, and get() restores it by
// going through the unsigned type. Values passed to put() must already lie in 0..65535.
struct Hls
{
    Sample* planes;
    std::size_t n;
    int get(int c, int i) const
    {
        return static_cast<std::uint16_t>(planes[c * n + static_cast<std::size_t>(i)]);
    }
    void put(int c, int i, int v)
    {
        planes[c * n + static_cast<std::size_t>(i)] = static_cast<Sample>(static_cast<std::uint16_t>(v));
    }
};

bool inside(const Window& w, int x, int y)
{
    return x >= 0 && y >= 0 && x < w.width && y < w.height;
}

// Converts an inclusive rectangle only; the other positions in the HLS planes keep whatever they
// held.
void toHls(const Window& w, Hls& hls, int x0, int y0, int x1, int y1)
{
    const std::size_t n = planeSamples(w.width, w.height);
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x)
        {
            const int i = y * w.width + x;
            int v[3];
            rgbToRotatedHls(w.planes[i], w.planes[n + i], w.planes[2 * n + i], w.range, {0, 65535}, v);
            for (int c = 0; c < 3; ++c)
                hls.put(c, i, v[c]);
        }
}

// Counts the lines through (x, y) that have blob pixels on both sides inside the box.
int enclosingLines(const DreBitMap* blob, int x, int y, int bx0, int by0, int bx1, int by1)
{
    static const int directions[4][2] = {{1, 0}, {0, 1}, {1, 1}, {1, -1}};
    int lines = 0;
    for (const auto& dir : directions)
    {
        bool sides[2] = {false, false};
        for (int s = 0; s < 2; ++s)
        {
            const int sign = s == 0 ? 1 : -1;
            // No end condition is needed: each direction moves at least one coordinate, so the
            // walk leaves the box sooner or later.
            for (int k = 1;; ++k)
            {
                const int px = x + sign * k * dir[0];
                const int py = y + sign * k * dir[1];
                if (px < bx0 || px > bx1 || py < by0 || py > by1)
                    break;
                if (mapGet(blob, px, py))
                {
                    sides[s] = true;
                    break;
                }
            }
        }
        lines += sides[0] && sides[1] ? 1 : 0;
    }
    return lines;
}

// Positions beyond the window do not count, so a blob cut off by the window border is not treated
// as having an edge there.
bool anyNeighbourOutside(const Window& w, const DreBitMap* map, int x, int y)
{
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx)
            if ((dx || dy) && inside(w, x + dx, y + dy) && !mapGet(map, x + dx, y + dy))
                return true;
    return false;
}

// The blob map is only read; the other three are overwritten by retone, so all four must be
// different maps.
struct RetoneMaps
{
    const DreBitMap* blob; // M
    DreBitMap* ring;
    DreBitMap* enclosed;
    DreBitMap* all;
};

// Works in three stages: find the enclosed pixels and the ring, change lightness and saturation in
// the HLS planes, then convert the marked pixels back. The sample planes stay unchanged until the
// last stage, so overlapping blob boxes can be converted repeatedly.
int retone(const Window& w, Hls& hls, const RetoneMaps& maps, const DreBlob* blobs, int count,
           const DreEyeParams& p)
{
    mapFill(maps.enclosed, 0);
    for (int b = 0; b < count; ++b)
    {
        const DreBlob& blob = blobs[b];
        // Two pixels of margin are needed: one for the ring round the blob and one for the ring's
        // outer neighbours, whose saturation is read below.
        const int x0 = std::max(0, blob.xMin - 2), y0 = std::max(0, blob.yMin - 2);
        const int x1 = std::min(w.width - 1, blob.xMax + 2), y1 = std::min(w.height - 1, blob.yMax + 2);
        toHls(w, hls, x0, y0, x1, y1);
        // Boxes with fewer than 4 columns or rows are not searched for enclosed pixels, but their
        // HLS values are needed all the same.
        if (blob.xMax - blob.xMin < 3 || blob.yMax - blob.yMin < 3)
            continue;
        // The outermost pixels are left out: from there at most one of the four lines has room on
        // both sides, and three are required.
        for (int y = y0 + 1; y <= y1 - 1; ++y)
            for (int x = x0 + 1; x <= x1 - 1; ++x)
            {
                const int hue = hls.get(0, y * w.width + x);
                if (mapGet(maps.blob, x, y) || hue < kEnclosedHueLow || hue > kEnclosedHueHigh)
                    continue;
                if (enclosingLines(maps.blob, x, y, x0, y0, x1, y1) >= 3)
                    mapPut(maps.enclosed, x, y, 1);
            }
    }
    // The blob and the enclosed pixels are taken out of the dilated map, which leaves three sets
    // without common pixels; all is their union.
    int code = mapDilate(maps.ring, maps.blob, 1, 3, 3);
    if (code == DRE_OK)
        code = mapLogical(maps.ring, maps.ring, maps.blob, MAP_A_AND_NOT_B);
    if (code == DRE_OK)
        code = mapLogical(maps.ring, maps.ring, maps.enclosed, MAP_A_AND_NOT_B);
    if (code == DRE_OK)
        code = mapLogical(maps.all, maps.blob, maps.ring, MAP_OR);
    if (code == DRE_OK)
        code = mapLogical(maps.all, maps.all, maps.enclosed, MAP_OR);
    if (code != DRE_OK)
        return code;
    for (int y = 0; y < w.height; ++y)
        for (int x = 0; x < w.width; ++x)
        {
            if (!mapGet(maps.blob, x, y))
                continue;
            const int i = y * w.width + x;
            // Pixels at the blob's edge get their own factor. With 0.4 a lightness of 30000
            // becomes 12000.
            const double factor = anyNeighbourOutside(w, maps.blob, x, y) ? p.edgeFactor : p.innerFactor;
            hls.put(2, i, 0);
            hls.put(1, i, static_cast<int>(hls.get(1, i) * factor + 0.5));
        }
    for (int y = 0; y < w.height; ++y)
        for (int x = 0; x < w.width; ++x)
        {
            const int i = y * w.width + x;
            if (!mapGet(maps.ring, x, y) || hls.get(2, i) == 0)
                continue;
            // Starts from the pixel's own value, so saturation can fall but not rise. Only
            // neighbours outside all are consulted, and these are never changed, so the scan order
            // has no influence on the result.
            int lowest = hls.get(2, i);
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx)
                    if (inside(w, x + dx, y + dy) && !mapGet(maps.all, x + dx, y + dy))
                        lowest = std::min(lowest, hls.get(2, (y + dy) * w.width + x + dx));
            hls.put(2, i, lowest);
        }
    const std::size_t n = planeSamples(w.width, w.height);
    for (int y = 0; y < w.height; ++y)
        for (int x = 0; x < w.width; ++x)
        {
            const int i = y * w.width + x;
            // Enclosed pixels turn grey but keep their lightness, unlike those of the blob.
            if (mapGet(maps.enclosed, x, y))
                hls.put(2, i, 0);
            // Pixels outside the three sets are not converted back and so keep their exact
            // samples.
            if (!mapGet(maps.all, x, y))
                continue;
            int rgb[3];
            rotatedHlsToRgb(hls.get(0, i), hls.get(1, i), hls.get(2, i), {0, 65535}, w.range, rgb);
            for (int c = 0; c < 3; ++c)
                w.planes[c * n + static_cast<std::size_t>(i)] = static_cast<Sample>(rgb[c]);
        }
    return DRE_OK;
}

// The state of one correction call. Map k is built in buffer k, so entries 0 and 1 of maps stay
// null.
struct Correction
{
    DreContext* context;
    Window window;
    EyeWindow place; // the window in target pixels
    DreBitMap* maps[8];
    Hls hls;
};

// The maps live inside the correction buffers, which must be allocated up to number 7 for this
// window size.
int initMaps(Correction& k)
{
    DreBufferTable& t = k.context->correction;
    for (int m = 2; m <= 7; ++m)
    {
        const int code = mapInitInBlock(t.buffers[m], k.window.width, k.window.height, &k.maps[m]);
        if (code != DRE_OK)
            return code;
    }
    return DRE_OK;
}

// Target and detection pixels correspond one to one here, so the detection's map is used directly
// and its size must equal the window's.
int correctSameScale(Correction& k, const DreBlob* blobs)
{
    const DreBitMap* blob = k.context->defectMap;
    if (blob->width != k.window.width || blob->height != k.window.height)
        return DRE_ERR_SIZE;
    int count = 0;
    // The list is filled from the front; the first empty record ends it.
    while (count < kBlobListEntries && blobs[count].count > 0)
        ++count;
    const int code = initMaps(k);
    return code != DRE_OK ? code
                          : retone(k.window, k.hls, {blob, k.maps[4], k.maps[5], k.maps[6]}, blobs, count,
                                   k.context->eye);
}

// Enlarged target: each blob grown again round its scaled best pixel.
int correctEnlarged(Correction& k, const DreBlob* blobs)
{
    DreContext* context = k.context;
    const DreEyeParams& p = context->eye;
    int code = initMaps(k);
    if (code != DRE_OK)
        return code;
    const Redness redness{p.level, k.window.range.low, k.window.range.high};
    rednessMap(k.window.planes, k.window.width, k.window.height, redness, k.maps[2]);
    const EyeWindow source = detectionWindow(context);
    DreBlob collected[2] = {};
    int found = 0;
    for (int i = 0; i < p.blobCount && i < kBlobListEntries && blobs[i].count > 0; ++i)
    {
        // Goes from the detection window to the source image, scales, then moves into the target
        // window. With source.x0 100, bestX 20, scale 2 and place.x0 190 the result is 240 - 190 =
        // 50.
        int x =
            static_cast<int>(context->scaleX * static_cast<float>(source.x0 + blobs[i].bestX)) - k.place.x0;
        int y =
            static_cast<int>(context->scaleY * static_cast<float>(source.y0 + blobs[i].bestY)) - k.place.y0;
        if (x < 0 || y < 0 || x >= k.window.width || y >= k.window.height)
            continue;
        // After scaling, the pixel need not pass the redness test, so a marked one nearby is
        // looked for; a negative x means none was found and the blob is dropped.
        if (!mapGet(k.maps[2], x, y))
        {
            mapNearestSet(k.maps[2], x, y, p.targetHalfSize, &x, &y);
            if (x < 0)
                continue;
        }
        // A copy, so the detection's list keeps its own statistics.
        DreBlob blob = blobs[i];
        blob.planes = k.window.planes;
        blob.windowWidth = k.window.width;
        blob.windowHeight = k.window.height;
        mapFill(k.maps[6], 0);
        // The first growth collects the connected red area, and finishBlob turns it into a
        // weighted score. That score is the accept level of the second growth, which starts at the
        // best pixel and stays within the first result; finishBlob must therefore run in between.
        if ((code = growBlob(&blob, redness, k.maps[6], k.maps[2], k.maps[7], x, y, false, 0.0)) != DRE_OK)
            return code;
        finishBlob(&blob, p.centreWeight);
        const double level = blob.weightedScore;
        mapFill(k.maps[5], 0);
        if ((code = growBlob(&blob, redness, k.maps[5], k.maps[6], k.maps[7], blob.bestX, blob.bestY, true,
                             level)) != DRE_OK)
            return code;
        finishBlob(&blob, p.centreWeight);
        // The shape test applies in region mode only, and keepAll switches it off. Map 3 gathers
        // the accepted blobs while maps 5 and 6 are emptied for each one.
        if (p.keepAll || !blob.regionMode || blobShapeOk(blob))
        {
            mapLogical(k.maps[3], k.maps[3], k.maps[5], MAP_OR);
            collected[found++] = blob;
        }
    }
    // Maps 5 and 6 are no longer needed for growing and serve as the enclosed and all maps.
    return retone(k.window, k.hls, {k.maps[3], k.maps[4], k.maps[5], k.maps[6]}, collected, found, p);
}

// Reduced target: a pixel whose block of detection pixels holds blob pixels turns grey.
void correctReduced(Correction& k)
{
    const DreContext* context = k.context;
    const DreBitMap* blob = context->defectMap;
    const EyeWindow source = detectionWindow(context);
    // Detection pixels per target pixel, rounded: a scale of 0.25 gives 4, 0.3 gives 3.
    const int ix = static_cast<int>(1.0f / context->scaleX + 0.5f);
    const int iy = static_cast<int>(1.0f / context->scaleY + 0.5f);
    const double inner = context->eye.innerFactor;
    const std::size_t n = planeSamples(k.window.width, k.window.height);
    for (int y = 0; y < k.window.height; ++y)
        for (int x = 0; x < k.window.width; ++x)
        {
            // The block's first pixel in detection window coordinates; it can be negative when the
            // two windows do not line up, which is why the loops start at 0 or later.
            const int sx0 = (k.place.x0 + x) * ix - source.x0;
            const int sy0 = (k.place.y0 + y) * iy - source.y0;
            int count = 0;
            for (int sy = std::max(0, sy0); sy < sy0 + iy && sy < blob->height; ++sy)
                for (int sx = std::max(0, sx0); sx < sx0 + ix && sx < blob->width; ++sx)
                    count += mapGet(blob, sx, sy);
            if (count == 0)
                continue;
            const std::size_t i = static_cast<std::size_t>(y) * k.window.width + x;
            Sample* p = k.window.planes;
            const double grey =
                std::clamp(0.299 * p[i] + 0.587 * p[n + i] + 0.114 * p[2 * n + i], 0.0, 65535.0);
            // Darkens in proportion to the blob's share of the block. With inner 0.4 and 8 of 16
            // pixels the factor is 1 - 0.6 * 0.5 = 0.7. The divisor is the full block even where
            // the map's edge cuts it.
            const double value = grey * (1.0 - (1.0 - inner) * count / (ix * iy));
            for (int c = 0; c < 3; ++c)
                p[c * n + i] = static_cast<Sample>(static_cast<int>(value + 0.5));
        }
}

} // namespace

// Reads the target window into planes, corrects it there by the method that suits the scale, and
// writes it back. It depends on the blob list and defect map left by the detection.
int redEyeCorrect(DreContext* context, void* image)
{
    DreBufferTable& t = context->correction;
    // Set before the first return, so the flags hold on the error paths as well.
    for (int i = 0; i < t.count; ++i)
        t.release[i] = 1;
    const auto* blobs = context->detection.count > kEyeBlobs
                            ? static_cast<const DreBlob*>(context->detection.buffers[kEyeBlobs])
                            : nullptr;
    if (!blobs || !context->defectMap)
        return DRE_ERR_STATE;
    // An empty first record means an empty list: success, with the image left untouched.
    if (blobs[0].count == 0)
        return DRE_OK;
    const DreGeometry layout = eyeLayout(context->target);
    Correction k{};
    k.context = context;
    k.place = eyeWindow(layout, context->targetRegion, context->eye.targetHalfSize);
    k.window = {static_cast<Sample*>(t.buffers[kWindowPlanes]),
                k.place.width,
                k.place.height,
                {layout.clip[0].low, layout.clip[0].high}};
    readImageRect(layout, image, k.place.x0, k.place.y0, k.place.width, k.place.height, k.window.planes,
                  k.place.width, k.place.height, 0, 0);
    int code = DRE_OK;
    // One reduced axis is enough to choose the block method, which works without the HLS planes
    // and the correction maps.
    if (context->scaleX < 1.0f || context->scaleY < 1.0f)
        correctReduced(k);
    else
    {
        k.hls = {static_cast<Sample*>(t.buffers[kHlsPlanes]), planeSamples(k.window.width, k.window.height)};
        code = context->scaled ? correctEnlarged(k, blobs) : correctSameScale(k, blobs);
    }
    // Nothing has been written to the image so far, so a failed correction leaves it unchanged.
    if (code != DRE_OK)
        return code;
    // The whole window is written, so in range mode 1 pixels outside the blobs pass through both
    // conversions too.
    writeBack(layout, image, k.window.planes, k.place.x0, k.place.y0, k.place.width, k.place.height);
    return DRE_OK;
}

} // namespace dre
