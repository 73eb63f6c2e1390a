// Correction by neighbour fill: the defect map scaled to the target region,
// the region filled from its valid pixels and written back.

#include "BitMap.h"
#include "Frame.h"
#include "NeighbourFill.h"
#include "Planes.h"
#include "Variants.h"

namespace dre
{
namespace
{

// Indexes into the correction table, in the order in which correctionPlan adds the buffers.
enum Buffer
{
    kTarget = 0,
    kOutput = 1,
    kScaledMap = 2,
    kSpareMap = 3,
};

constexpr int kBorderPixels = 3;

} // namespace

// Equal image sizes need only a copy. Otherwise the scales stored by mapRegionByScale become whole
// factors, positive to enlarge and negative to reduce.
int scaleMapToTarget(const DreContext* context, const DreBitMap* source, DreBitMap* result)
{
    if (!source)
        return DRE_ERR_STATE;
    if (!context->scaled)
        return mapCopy(result, source);
    return mapScale(result, source, mapScaleFactor(context->scaleX), mapScaleFactor(context->scaleY));
}

int scaleDefectMap(DreContext* context, DreBitMap* result)
{
    return scaleMapToTarget(context, context->defectMap, result);
}

int fillCorrection(DreContext* context, void* image, int fillWidth, int fillHeight, int fillPixels)
{
    DreBufferTable& t = context->correction;
    // Marked before the first return, so engine buffers are given back on every path out of here.
    releaseAllBuffers(t);
    if (!context->defectMap)
        return DRE_ERR_STATE;
    // Without defects the image is left untouched and counts as corrected.
    if (mapAllClear(context->defectMap))
        return DRE_OK;
    const int w = t.workWidth;
    const int h = t.workHeight;
    DreBitMap* defects = nullptr;
    DreBitMap* spare = nullptr;
    // Both maps are built inside the planned buffers, at the target region's size rather than the
    // source region's.
    int code = mapInitInBlock(t.buffers[kScaledMap], w, h, &defects);
    if (code == DRE_OK)
        code = mapInitInBlock(t.buffers[kSpareMap], w, h, &spare);
    if (code == DRE_OK)
        code = scaleDefectMap(context, defects);
    if (code != DRE_OK)
        return code;
    auto* target = static_cast<Sample*>(t.buffers[kTarget]);
    auto* output = static_cast<Sample*>(t.buffers[kOutput]);
    cutOut(context->target, image, context->targetRegion, 0, target);
    Sample* filled = nullptr;
    code = neighbourFill(target, output, w, h, FillMaps{defects, spare, nullptr, nullptr},
                         FillWindow{fillWidth, fillHeight, fillPixels, kBorderPixels}, &filled);
    if (code != DRE_OK)
        return code;
    // The fill reports through its last argument where the result lies, so that pointer is written
    // back instead of assuming the output planes.
    writeBack(context->target, image, filled, context->targetRegion.x0, context->targetRegion.y0, w, h);
    return DRE_OK;
}

int dustCorrect(DreContext* context, void* image)
{
    const DreDustParams& p = context->dust;
    return fillCorrection(context, image, p.fillWidth, p.fillHeight, p.fillPixels);
}

} // namespace dre
