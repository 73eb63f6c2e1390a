// Dust variant: parameters, validation, region and buffer plans.

#include "Frame.h"
#include "ParamTable.h"
#include "Variants.h"

#include <cmath>

namespace dre
{
namespace
{

// Indexes into the detection buffer table. They must match the order of the add calls in
// detectionPlan, where the fourth entry, index 3, is a map.
enum DustBuffer
{
    kInputPlanes = 0,
    kSpareMap = 3,
};

// Turns the ratio into a pixel count over the square filter: size 11 with ratio 0.4 gives 48.4,
// rounded to 48. A result below one is raised to one because validateDetection refuses less.
void recomputeAverageCount(DreDustParams& p)
{
    const int count = static_cast<int>(p.filterSize * (p.filterSize * p.avgRatio) + 0.5f);
    p.avgCount = count < 1 ? 1 : count;
}

int loadDefaults(DreContext* context)
{
    DRE_get_preset(1, 1, &context->dust);
    // The filter grows by 11 for each started 768 pixels of source width: 2000 pixels count as 3
    // steps and give 33. An even result such as 22, for 1000 pixels, becomes 23 because
    // validateDetection accepts odd sizes only.
    int size = 11 * ((context->source.width + 767) / 768);
    if ((size & 1) == 0)
        ++size;
    context->dust.filterSize = size;
    return DRE_OK;
}

int averageCountAgain(DreContext* context, const DreParamValue&)
{
    recomputeAverageCount(context->dust);
    return DRE_OK;
}

// The caller's order of parameters matters: setting size or ratio recomputes avgCount, and a
// preset overwrites the whole dust block, so an explicit count has to come after them.
constexpr ParamField<DreDustParams> kDustParams[] = {
    {DRE_DUST_POLARITY.id, &DreDustParams::polarity},
    {DRE_DUST_DARK_THRESHOLD.id, &DreDustParams::darkThreshold},
    {DRE_DUST_LIGHT_THRESHOLD.id, &DreDustParams::lightThreshold},
    {DRE_DUST_DARK_ADAPTATION.id, &DreDustParams::darkAdaptation},
    {DRE_DUST_LIGHT_ADAPTATION.id, &DreDustParams::lightAdaptation},
    {DRE_DUST_FILTER_SIZE.id, &DreDustParams::filterSize, nullptr,
     [](DreContext* context, const DreParamValue& value) -> int
     {
         averageCountAgain(context, value);
         dustWorkSize(context);
         return DRE_OK;
     }},
    {DRE_DUST_AVG_RATIO.id, &DreDustParams::avgRatio, nullptr, averageCountAgain},
    {DRE_DUST_DARK_STDDEV.id, &DreDustParams::darkStdDev},
    {DRE_DUST_LIGHT_STDDEV.id, &DreDustParams::lightStdDev},
    {DRE_DUST_DILATION_FACTOR.id, &DreDustParams::dilationFactor},
    {DRE_DUST_EROSION_SIZE.id, &DreDustParams::fillWidth, &DreDustParams::fillHeight},
    {DRE_EROSION_WINDOW_WIDTH.id, &DreDustParams::fillWidth},
    {DRE_EROSION_WINDOW_HEIGHT.id, &DreDustParams::fillHeight},
    {DRE_DUST_EROSION_PIXELS.id, &DreDustParams::fillPixels},
    {DRE_EROSION_PIXELS.id, &DreDustParams::fillPixels},
    {DRE_DUST_AVG_COUNT.id, &DreDustParams::avgCount},
    {DRE_DUST_PRESET.id,
     {},
     nullptr,
     [](DreContext* context, const DreParamValue& value) -> int
     {
         // The current polarity is passed in and so survives the preset. A refused kind leaves the
         // block unchanged.
         DreDustParams& p = context->dust;
         const int code = DRE_get_preset(p.polarity, value.asInt, &p);
         if (code != DRE_OK)
             return code;
         dustWorkSize(context);
         return DRE_OK;
     }},
};

int validateDetection(DreContext* context)
{
    const DreDustParams& p = context->dust;
    const int top = sampleTop(context);
    bool ok = within(p.polarity, 0, 2);
    if (p.polarity == 0)
        ok = ok && within(p.darkThreshold, 0, top) && adaptationValid(p.darkAdaptation) &&
             withinF(p.darkStdDev, 0, 10);
    else
        ok = ok && within(p.lightThreshold, 0, top) && adaptationValid(p.lightAdaptation) &&
             withinF(p.lightStdDev, 0, 10);
    // The size check runs first, so the square is formed only for sizes up to 51 and cannot
    // overflow.
    ok = ok && oddWithin(p.filterSize, 1, 51) && within(p.avgCount, 1, p.filterSize * p.filterSize) &&
         withinF(p.avgRatio, 0, 1) && oddWithin(p.dilationFactor, 1, 9);
    return ok ? DRE_OK : DRE_ERR_STATE;
}

int validateCorrection(DreContext* context)
{
    const DreDustParams& p = context->dust;
    return fillValid(p.fillWidth, p.fillHeight, p.fillPixels, 1, 9) ? DRE_OK : DRE_ERR_STATE;
}

// storeRegion sets the work size to the bare region, so dustWorkSize must follow it to add the
// margin.
int setRegion(DreContext* context, int x0, int y0, int x1, int y1)
{
    const int code = storeRegion(context, x0, y0, x1, y1);
    if (code == DRE_OK)
        dustWorkSize(context);
    return code;
}

void detectionPlan(const DreContext* context, Plan& plan)
{
    const int w = context->detection.workWidth;
    const int h = context->detection.workHeight;
    plan.add(planesBytes(w, h));
    plan.add(planesBytes(w, h));
    plan.add(mapBytes(w, h));
    plan.add(mapBytes(w, h));
    plan.add(histogramBytes(context));
}

// The order must match the Buffer enum that fillCorrection indexes with; the work size comes from
// mapRegionByScale.
void correctionPlan(const DreContext* context, Plan& plan)
{
    const int w = context->correction.workWidth;
    const int h = context->correction.workHeight;
    plan.add(planesBytes(w, h));
    plan.add(planesBytes(w, h));
    plan.add(mapBytes(w, h));
    plan.add(mapBytes(w, h));
}

} // namespace

// Adds the filter size less one to each side length: a region 100 wide with filter size 11 works
// on 110. Parameters may be set before the region, in which case nothing is computed until
// setRegion calls this again.
void dustWorkSize(DreContext* context)
{
    if (!regionSet(context->region))
        return;
    const int margin = context->dust.filterSize & ~1;
    context->detection.workWidth = context->region.x1 - context->region.x0 + 1 + margin;
    context->detection.workHeight = context->region.y1 - context->region.y0 + 1 + margin;
}

// Filled by position, so the entries must keep the member order of DreOperations.
const DreOperations kDustOperations = {
    mapRegionByScale,
    planStages<detectionPlan, correctionPlan>,
    checkBuffersAgainstPlan,
    dustDetect,
    dustCorrect,
    exportToSpare<kSpareMap>,
    setRegion,
    loadDefaults,
    setParameterFromTable<&DreContext::dust, kDustParams>,
    validateDetection,
    validateCorrection,
};

} // namespace dre
