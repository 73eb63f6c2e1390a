/*
 * Holds the bookkeeping that the variants share: buffer sizes, the region, and its mapping from
 * source to target. The region stored during detection sets that stage's work size, and
 * mapRegionByScale derives the target region and the correction work size from it. Those work
 * sizes feed the buffer plans, which serve both to allocate engine buffers and to check the
 * caller's. Everything passes through the context, so the region has to be stored before it can be
 * mapped.
 */
#include "Frame.h"

#include "BitMap.h"
#include "Planes.h"

#include <algorithm>
#include <cmath>

namespace dre
{

// Negative sizes count as zero, so they cannot turn into huge unsigned byte counts.
std::size_t planesBytes(int width, int height)
{
    return planeSetBytes(std::max(0, width), std::max(0, height));
}

std::size_t mapBytes(int width, int height)
{
    return dreMapBufferBytes(std::max(0, width), std::max(0, height));
}

// One bin per sample value: 8 bits give 256. Luma/chroma mode adds two bits and gives 1024.
int histogramBins(const DreContext* context)
{
    int depth = context->source.bitDepth + (context->source.rangeMode == DRE_RANGE_LUMA_CHROMA ? 2 : 0);
    return 1 << std::min(depth, 16);
}

std::size_t histogramBytes(const DreContext* context)
{
    return 12 * static_cast<std::size_t>(histogramBins(context));
}

int planForStage(DreContext* context, int* count, std::size_t* sizes, StagePlan detection,
                 StagePlan correction)
{
    if (!context || !count || !sizes)
        return DRE_ERR_ARGUMENT;
    *count = 0;
    Plan plan{count, sizes};
    if (context->stage == DRE_STAGE_DETECTION)
        detection(context, plan);
    else if (context->stage == DRE_STAGE_CORRECTION)
        correction(context, plan);
    else
        return DRE_ERR_STATE;
    return DRE_OK;
}

// Uses the same plan as engine mode. Extra or larger buffers are accepted; too few, or one that is
// too small, gives DRE_ERR_MEMORY.
int checkBuffersAgainstPlan(DreContext* context, int count, const std::size_t* sizes)
{
    if (!context || !sizes || !context->ops.planBuffers)
        return DRE_ERR_ARGUMENT;
    int planned = 0;
    std::size_t plannedSizes[DRE_MAX_BUFFERS] = {};
    const int code = context->ops.planBuffers(context, &planned, plannedSizes);
    if (code != DRE_OK)
        return code;
    if (count < planned)
        return DRE_ERR_MEMORY;
    for (int i = 0; i < planned; ++i)
        if (sizes[i] < plannedSizes[i])
            return DRE_ERR_MEMORY;
    return DRE_OK;
}

// Only sets the marks. Freeing is left to the entry points, which do it for engine buffers alone.
void releaseAllBuffers(DreBufferTable& table)
{
    for (int i = 0; i < table.count; ++i)
        table.release[i] = 1;
}

// Copies the map into a spare detection buffer and hands out the copy, so the caller can change it
// without altering the map used for correction. The copy lives only as long as that buffer.
int exportDefectMap(DreContext* context, int spareBuffer, DreBitMap** map)
{
    if (!context || !map)
        return DRE_ERR_ARGUMENT;
    if (context->stage != DRE_STAGE_DETECTION && context->stage != DRE_STAGE_CORRECTION)
        return DRE_ERR_STATE;
    const DreBitMap* defects = context->defectMap;
    const DreRegion& r = context->region;
    // The map must match the stored region exactly; after the region is changed, an older map is
    // refused.
    if (!defects || defects->width != r.x1 - r.x0 + 1 || defects->height != r.y1 - r.y0 + 1)
        return DRE_ERR_STATE;
    // An index past the count gives null, and the null test then stops before the size at that
    // index is read.
    void* spare = spareBuffer < context->detection.count ? context->detection.buffers[spareBuffer] : nullptr;
    if (!spare || context->detection.sizes[spareBuffer] < mapBytes(defects->width, defects->height))
        return DRE_ERR_STATE;
    DreBitMap* copy = nullptr;
    if (mapInitInBlock(spare, defects->width, defects->height, &copy) != DRE_OK ||
        mapCopy(copy, defects) != DRE_OK)
        return DRE_ERR_STATE;
    *map = copy;
    return DRE_OK;
}

// Both corners are inclusive, so a region of one pixel has x0 equal to x1 and counts as set.
bool regionSet(const DreRegion& region)
{
    return region.x0 >= 0 && region.y0 >= 0 && region.x1 >= region.x0 && region.y1 >= region.y0;
}

int checkRegion(const DreContext* context, int x0, int y0, int x1, int y1)
{
    if (!context)
        return DRE_ERR_ARGUMENT;
    if (context->stage != DRE_STAGE_DETECTION)
        return DRE_ERR_STATE;
    if (x0 < 0 || x0 > x1 || x1 >= context->source.width || y0 < 0 || y0 > y1 || y1 >= context->source.height)
        return DRE_ERR_ARGUMENT;
    return DRE_OK;
}

// Corners 0 and 99 give a work size of 100. No filter margin is included; a variant that needs one
// adds it afterwards.
int storeRegion(DreContext* context, int x0, int y0, int x1, int y1)
{
    const int code = checkRegion(context, x0, y0, x1, y1);
    if (code != DRE_OK)
        return code;
    context->region = {x0, y0, x1, y1};
    context->detection.workWidth = x1 - x0 + 1;
    context->detection.workHeight = y1 - y0 + 1;
    return DRE_OK;
}

int scaleFactors(DreContext* context, ScaleFactors* factors)
{
    const float sx = static_cast<float>(context->target.width) / static_cast<float>(context->source.width);
    const float sy = static_cast<float>(context->target.height) / static_cast<float>(context->source.height);
    context->scaleX = sx;
    context->scaleY = sy;
    *factors = {};
    factors->dx = static_cast<int>(sx + 0.001f);
    factors->dy = static_cast<int>(sy + 0.001f);
    if (factors->dx > 0 && factors->dy > 0 && std::fabs(sx - static_cast<float>(factors->dx)) < 0.001f &&
        std::fabs(sy - static_cast<float>(factors->dy)) < 0.001f)
    {
        factors->enlarged = true;
        return DRE_OK;
    }
    const float rx = 1.0f / sx;
    const float ry = 1.0f / sy;
    factors->ix = static_cast<int>(rx + 0.001f);
    factors->iy = static_cast<int>(ry + 0.001f);
    if (factors->ix <= 0 || factors->iy <= 0 || std::fabs(rx - static_cast<float>(factors->ix)) >= 0.001f ||
        std::fabs(ry - static_cast<float>(factors->iy)) >= 0.001f)
        return DRE_ERR_ARGUMENT;
    return DRE_OK;
}

int mapRegionByScale(DreContext* context)
{
    if (!context)
        return DRE_ERR_ARGUMENT;
    const DreRegion& r = context->region;
    if (!regionSet(r))
        return DRE_ERR_STATE;
    DreRegion t = r;
    if (!context->scaled)
    {
        context->scaleX = 1.0f;
        context->scaleY = 1.0f;
    }
    else
    {
        ScaleFactors f{};
        const int code = scaleFactors(context, &f);
        if (code != DRE_OK)
            return code;
        // Enlarging 10..19 by 2 gives 20..39, so the last pixel is covered in full. Reducing it by
        // 3 starts at 10 / 3 = 3 and keeps 10 / 3 = 3 pixels, giving 3..5.
        if (f.enlarged)
            t = {f.dx * r.x0, f.dy * r.y0, f.dx * (r.x1 + 1) - 1, f.dy * (r.y1 + 1) - 1};
        else
            t = {r.x0 / f.ix, r.y0 / f.iy, (r.x1 - r.x0 + 1) / f.ix + r.x0 / f.ix - 1,
                 (r.y1 - r.y0 + 1) / f.iy + r.y0 / f.iy - 1};
    }
    // A region too small for the reduction, or one that the rounding of the
    // scale pushes past the target's edge, has no target region.
    if (t.x1 < t.x0 || t.y1 < t.y0 || t.x1 >= context->target.width || t.y1 >= context->target.height)
        return DRE_ERR_ARGUMENT;
    // Stored only after all checks, so a refused mapping keeps the earlier target region and work
    // size.
    context->targetRegion = t;
    context->correction.workWidth = t.x1 - t.x0 + 1;
    context->correction.workHeight = t.y1 - t.y0 + 1;
    return DRE_OK;
}

// Gives a signed whole factor: 3.0 becomes 3, 0.333 becomes -3 and exactly 1.0 becomes -1. The
// scale must be above zero because its inverse is taken.
int mapScaleFactor(float scale)
{
    if (scale > 1.0f)
        return static_cast<int>(scale + 0.001f);
    return -static_cast<int>(1.0f / scale + 0.001f);
}

} // namespace dre
