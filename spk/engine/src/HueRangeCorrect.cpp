// Hue-range correction: the defects filled from the valid pixels of their
// colour class, then blended into the unrepaired region by their strength.

#include "BitMap.h"
#include "Frame.h"
#include "HueRange.h"
#include "NeighbourFill.h"
#include "Variants.h"

#include <algorithm>
#include <cmath>

namespace dre
{
namespace
{

// Slots of the correction buffer table. The four maps must stay consecutive, because
// hueRangeCorrect initialises them in one loop and indexes its map array by these values.
enum Buffer
{
    kUnrepaired = 0,
    kFilled = 1,
    kDefectMap = 2,
    kSpareMap = 3,
    kValidMap = 4,
    kValidNext = 5,
};

constexpr int kBorderPixels = 3;

// Strength of the source pixel (or the rounded mean of the source block)
// under target region pixel (x, y).
int strengthAt(const DreContext* context, const Sample* strength, int x, int y)
{
    const int sw = context->region.x1 - context->region.x0 + 1;
    const int sh = context->region.y1 - context->region.y0 + 1;
    // Without scaling both factors are -1, so the block below is a single pixel and the strength
    // is read one to one.
    const int fx = context->scaled ? mapScaleFactor(context->scaleX) : -1;
    const int fy = context->scaled ? mapScaleFactor(context->scaleY) : -1;
    // Enlarged on both axes: with factor 2, target column 7 reads source column 3. The clamp keeps
    // target pixels past the last whole step on the last source row or column.
    if (fx > 0 && fy > 0)
        return strength[static_cast<std::size_t>(std::min(y / fy, sh - 1)) * sw + std::min(x / fx, sw - 1)];
    // An axis that is enlarged contributes one source pixel, a reduced one a block: with fx -2,
    // target column 3 averages source columns 6 and 7.
    const int bx = fx > 0 ? 1 : -fx;
    const int by = fy > 0 ? 1 : -fy;
    const int x0 = fx > 0 ? x / fx : x * bx;
    const int y0 = fy > 0 ? y / fy : y * by;
    long sum = 0;
    int count = 0;
    for (int j = y0; j < y0 + by && j < sh; ++j)
        for (int i = x0; i < x0 + bx && i < sw; ++i)
        {
            sum += strength[static_cast<std::size_t>(j) * sw + i];
            ++count;
        }
    // A block wholly outside the region has strength 0, which leaves the target pixel as it was.
    return count > 0 ? static_cast<int>((sum + count / 2) / count) : 0;
}

} // namespace

int hueRangeCorrect(DreContext* context, void* image)
{
    DreBufferTable& t = context->correction;
    // Done first so that every return below, errors included, hands the buffers back; they are
    // still used until this call ends.
    releaseAllBuffers(t);
    const DreBufferTable& d = context->detection;
    // The count test covers the highest slot read here, so the class map and the strength plane
    // are either both taken or both null.
    const auto* klass =
        d.count > kHueStrength ? static_cast<const DreBitMap*>(d.buffers[kHueClass]) : nullptr;
    const auto* strength =
        d.count > kHueStrength ? static_cast<const Sample*>(d.buffers[kHueStrength]) : nullptr;
    if (!context->defectMap || !klass || !strength)
        return DRE_ERR_STATE;
    // No defects: success without touching the image.
    if (mapAllClear(context->defectMap))
        return DRE_OK;
    const DreHueParams& p = context->hue;
    const int w = t.workWidth;
    const int h = t.workHeight;
    DreBitMap* maps[6] = {};
    for (int m = kDefectMap; m <= kValidNext; ++m)
        if (const int code = mapInitInBlock(t.buffers[m], w, h, &maps[m]); code != DRE_OK)
            return code;
    int code = scaleDefectMap(context, maps[kDefectMap]);
    if (code == DRE_OK)
        code = scaleMapToTarget(context, klass, maps[kValidMap]);
    if (code != DRE_OK)
        return code;
    auto* unrepaired = static_cast<Sample*>(t.buffers[kUnrepaired]);
    auto* filledPlanes = static_cast<Sample*>(t.buffers[kFilled]);
    cutOut(context->target, image, context->targetRegion, 0, unrepaired);
    // Valid pixels: the colour class without the defects.
    mapLogical(maps[kValidMap], maps[kValidMap], maps[kDefectMap], MAP_A_AND_NOT_B);
    Sample* filled = nullptr;
    // The fill reports through the last argument which plane buffer holds its result, so it is
    // copied to filledPlanes when it ended up elsewhere, before unrepaired is loaded again.
    code = neighbourFill(unrepaired, filledPlanes, w, h,
                         {maps[kDefectMap], maps[kSpareMap], maps[kValidMap], maps[kValidNext]},
                         {p.fillWidth, p.fillHeight, p.fillPixels, kBorderPixels}, &filled);
    if (code != DRE_OK)
        return code;
    if (filled != filledPlanes)
        copyPlanes(filledPlanes, filled, w, h);

    // The fill worked with both plane buffers and all the maps, so the original pixels and the
    // defect map are produced afresh for the blend. This works because the image has not been
    // written yet.
    cutOut(context->target, image, context->targetRegion, 0, unrepaired);
    if ((code = scaleDefectMap(context, maps[kDefectMap])) != DRE_OK)
        return code;
    const std::size_t n = planeSamples(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
        {
            if (!mapGet(maps[kDefectMap], x, y))
                continue;
            // Strength 51 gives share 0.2, so an original 200 with a filled 100 becomes 0.8 * 200
            // + 0.2 * 100 = 180. Full strength takes the filled value alone, and pixels outside
            // the defect map keep their original value.
            const double share = std::clamp(strengthAt(context, strength, x, y) / 255.0, 0.0, 1.0);
            const std::size_t i = static_cast<std::size_t>(y) * w + x;
            for (int c = 0; c < 3; ++c)
            {
                Sample& v = unrepaired[c * n + i];
                v = static_cast<Sample>(
                    std::floor((1.0 - share) * v + share * filledPlanes[c * n + i] + 0.5));
            }
        }
    writeBack(context->target, image, unrepaired, context->targetRegion.x0, context->targetRegion.y0, w, h);
    return DRE_OK;
}

} // namespace dre
