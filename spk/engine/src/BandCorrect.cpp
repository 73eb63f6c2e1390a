// Band correction: a neighbour fill, or a directional fill whose search
// length follows the depth of the defect.

#include "BitMap.h"
#include "DirectionalFill.h"
#include "Frame.h"
#include "Variants.h"

namespace dre
{
namespace
{

// Repairs the marked pixels of the target image in one of two ways. bandCorrect passes fix mode 1
// to the shared neighbour fill; otherwise it needs the defect map left by detection and runs
// directionalCorrection, which scales that map to the target, measures its thickness with
// defectDepth and fills each marked pixel with a search length derived from it.
enum Buffer
{
    kTarget = 0,
    kOutput = 1,
    kDefectMap = 2,
    kDepthMap = 3,
    kErodedMap = 4,
};

// The number of 3 x 3 erosions after which the map is empty.
int defectDepth(const DreBitMap* defects, DreBitMap* work, DreBitMap* eroded)
{
    // Erodes a copy, because the caller still needs the defect map to choose the pixels to fill.
    mapCopy(work, defects);
    int depth = 0;
    while (!mapAllClear(work))
    {
        mapErode(eroded, work, 3, 3);
        mapCopy(work, eroded);
        ++depth;
    }
    return depth;
}

int directionalCorrection(DreContext* context, void* image)
{
    DreBufferTable& t = context->correction;
    const int w = t.workWidth;
    const int h = t.workHeight;
    DreBitMap* maps[5] = {};
    for (int m = kDefectMap; m <= kErodedMap; ++m)
        if (const int code = mapInitInBlock(t.buffers[m], w, h, &maps[m]); code != DRE_OK)
            return code;
    if (const int code = scaleDefectMap(context, maps[kDefectMap]); code != DRE_OK)
        return code;
    auto* target = static_cast<Sample*>(t.buffers[kTarget]);
    auto* output = static_cast<Sample*>(t.buffers[kOutput]);
    cutOut(context->target, image, context->targetRegion, 0, target);
    // A long band 5 pixels thick, clear of the region's edges, erodes to 3, 1 and 0: depth 3,
    // search length 6.
    const int searchLength = 2 * defectDepth(maps[kDefectMap], maps[kDepthMap], maps[kErodedMap]);
    // The whole rectangle is written back, so unmarked pixels must start with the values cut out
    // of the image.
    copyPlanes(output, target, w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (mapGet(maps[kDefectMap], x, y))
                if (const int code =
                        directionalFillPixel(target, output, w, h, maps[kDefectMap], x, y, searchLength);
                    code != DRE_OK)
                    return code;
    writeBack(context->target, image, output, context->targetRegion.x0, context->targetRegion.y0, w, h);
    return DRE_OK;
}

} // namespace

int bandCorrect(DreContext* context, void* image)
{
    const DreBandParams& p = context->band;
    if (p.fixMode == 1)
        return fillCorrection(context, image, p.fillWidth, p.fillHeight, p.fillPixels);
    DreBufferTable& t = context->correction;
    releaseAllBuffers(t);
    if (!context->defectMap)
        return DRE_ERR_STATE;
    // An empty map counts as success and leaves the image untouched.
    if (mapAllClear(context->defectMap))
        return DRE_OK;
    return directionalCorrection(context, image);
}

} // namespace dre
