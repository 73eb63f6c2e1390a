// Scratch variant: parameters, validation, region and buffer plans.

#include "Frame.h"
#include "MedianWindow.h"
#include "ParamTable.h"
#include "Variants.h"

#include <algorithm>
#include <cmath>

namespace dre
{
namespace
{

// Counted from zero, 3 is the second map that detectionPlan adds, after two plane buffers and the
// first map. Changing the order of the plan entries would make this number point at another
// buffer.
constexpr int kSpareMap = 3;

bool medianTypes(const DreScratchParams& p)
{
    return p.type == 3 || p.type == 4;
}

// Without a region the sizes stay as they are; parameters may be set first, because setRegion runs
// this again.
void workSize(DreContext* context)
{
    if (!regionSet(context->region))
        return;
    const DreScratchParams& p = context->scratch;
    // Types 1 and 2 need room for half a filter window on every side: filter size 11 gives a
    // margin of 10, so a region 100 pixels wide works at 110. The region's corners are inclusive,
    // hence the + 1 below.
    const int margin = medianTypes(p) ? 0 : 2 * (p.filterSize / 2);
    context->detection.workWidth = context->region.x1 - context->region.x0 + 1 + margin;
    context->detection.workHeight = context->region.y1 - context->region.y0 + 1 + margin;
}

void filterSizeFromThickness(DreScratchParams& p)
{
    const int size = 4 * p.thickness + 1;
    // The result is odd and lies between 11 and 51, which is what validateDetection asks for types
    // 1 and 2. Thickness 1 gives 5, raised to 11; thickness 4 gives 17; 12 gives 49; from 13 on it
    // is 51.
    p.filterSize = 4 * p.thickness > 48 ? 51 : std::max(11, size);
}

int loadDefaults(DreContext* context)
{
    // The values go in by position, so their order must follow the members of the record. They
    // agree with the callbacks below: thickness 4 gives filter size 17, and type 3 gives fix mode
    // 2.
    context->scratch =
        DreScratchParams{3, 0.0f, 4, 10, 3.0f, 3.0f, 5.0f, 3, 200, 100, 99, 101, 17, 0.5f, 2, 5, 5, 6};
    return DRE_OK;
}

int workSizeAgain(DreContext* context, const DreParamValue&)
{
    workSize(context);
    return DRE_OK;
}

// Some rows write more than their own field: the type resets the fix mode and the thickness resets
// the filter size. A caller who wants other values has to set those after the type and the
// thickness.
constexpr ParamField<DreScratchParams> kScratchParams[] = {
    {DRE_SCRATCH_TYPE.id, &DreScratchParams::type, nullptr,
     [](DreContext* context, const DreParamValue& value) -> int
     {
         // Types 1 and 2 fill, the median types replace.
         context->scratch.fixMode = (value.asInt == 1 || value.asInt == 2) ? 1 : 2;
         // A change between filter and median types adds or drops the margin, so the work size has
         // to follow.
         return workSizeAgain(context, value);
     }},
    {DRE_SCRATCH_ANGLE.id, &DreScratchParams::angle},
    {DRE_SCRATCH_THICKNESS.id, &DreScratchParams::thickness, nullptr,
     [](DreContext* context, const DreParamValue& value) -> int
     {
         // The filter size comes first because the work size is derived from it.
         filterSizeFromThickness(context->scratch);
         return workSizeAgain(context, value);
     }},
    {DRE_SCRATCH_LENGTH.id, &DreScratchParams::length},
    {DRE_SCRATCH_STDDEV.id, &DreScratchParams::stdDev},
    {DRE_SCRATCH_STDDEV_LO.id, &DreScratchParams::stdDevLow},
    {DRE_SCRATCH_STDDEV_HI.id, &DreScratchParams::stdDevHigh},
    {DRE_SCRATCH_DILATION_FACTOR.id, &DreScratchParams::dilationFactor},
    {DRE_SCRATCH_DARK_THRESHOLD.id, &DreScratchParams::darkThreshold},
    {DRE_SCRATCH_LIGHT_THRESHOLD.id, &DreScratchParams::lightThreshold},
    {DRE_SCRATCH_DARK_ADAPTATION.id, &DreScratchParams::darkAdaptation},
    {DRE_SCRATCH_LIGHT_ADAPTATION.id, &DreScratchParams::lightAdaptation},
    {DRE_SCRATCH_FILTER_SIZE.id, &DreScratchParams::filterSize, nullptr, workSizeAgain},
    {DRE_SCRATCH_AVG_RATIO.id, &DreScratchParams::avgRatio},
    {DRE_SCRATCH_FIX_MODE.id, &DreScratchParams::fixMode},
    {DRE_SCRATCH_EROSION_SIZE.id, &DreScratchParams::fillWidth, &DreScratchParams::fillHeight},
    {DRE_EROSION_WINDOW_WIDTH.id, &DreScratchParams::fillWidth},
    {DRE_EROSION_WINDOW_HEIGHT.id, &DreScratchParams::fillHeight},
    {DRE_SCRATCH_EROSION_PIXELS.id, &DreScratchParams::fillPixels},
    {DRE_EROSION_PIXELS.id, &DreScratchParams::fillPixels},
};

// Rounds to the nearest of 0, 45, 90 and 135 degrees, with lines half a turn apart counted as the
// same: -30 becomes 150 and then 135, while 170 becomes 0.
float snappedAngle(float angle)
{
    // fmod keeps the sign of its input, so a negative angle needs a half turn added to land in the
    // range the tests below expect.
    float a = std::fmod(angle, 180.0f);
    if (a < 0)
        a += 180.0f;
    if (a >= 157.5f)
        return 0.0f;
    if (a >= 112.5f)
        return 135.0f;
    if (a >= 67.5f)
        return 90.0f;
    if (a >= 22.5f)
        return 45.0f;
    return 0.0f;
}

int validateDetection(DreContext* context)
{
    DreScratchParams& p = context->scratch;
    // Type 4 is tested on the angle as given, before any snapping: 88 degrees is refused here,
    // while type 3 takes it and snaps it to 90.
    bool ok = within(p.type, 1, 4) && (p.type != 4 || p.angle == 0.0f || p.angle == 90.0f) &&
              within(p.thickness, 1, 100) && within(p.length, 1, 100) && withinF(p.stdDev, 0, 100) &&
              withinF(p.stdDevLow, 0, 100) && withinF(p.stdDevHigh, 0, 100) &&
              oddWithin(p.dilationFactor, 1, 9);
    // The filter size sizes the margins of types 1 and 2; it may have been
    // written straight into the record.
    if (ok && !medianTypes(p))
        ok = oddWithin(p.filterSize, 1, 51);
    if (!ok)
        return DRE_ERR_STATE;
    // Validation changes the record: the median types go on with the snapped angle, types 1 and 2
    // keep theirs.
    if (medianTypes(p))
        p.angle = snappedAngle(p.angle);
    return DRE_OK;
}

int validateCorrection(DreContext* context)
{
    const DreScratchParams& p = context->scratch;
    if (p.fixMode == 2)
        return DRE_OK;
    // The fill window and pixel count matter to fix mode 1 alone, so mode 2 passes above without a
    // look at them.
    return p.fixMode == 1 && fillValid(p.fillWidth, p.fillHeight, p.fillPixels, 1, 9) ? DRE_OK
                                                                                      : DRE_ERR_STATE;
}

int setRegion(DreContext* context, int x0, int y0, int x1, int y1)
{
    const int code = storeRegion(context, x0, y0, x1, y1);
    // A refused region leaves the work size alone.
    if (code == DRE_OK)
        workSize(context);
    return code;
}

// Takes its sizes from workSize, so the region, type and filter size must be settled before the
// plan is made.
void detectionPlan(const DreContext* context, Plan& plan)
{
    const DreScratchParams& p = context->scratch;
    const int w = context->detection.workWidth;
    const int h = context->detection.workHeight;
    plan.add(planesBytes(w, h));
    plan.add(planesBytes(w, h));
    plan.add(mapBytes(w, h));
    plan.add(mapBytes(w, h));
    if (!medianTypes(p))
    {
        plan.add(histogramBytes(context));
        return;
    }
    // The window must span the larger of thickness and length on both sides of its centre: 4 and
    // 10 give 21.
    plan.add(medianWindowBytes(2 * std::max(p.thickness, p.length) + 1));
    if (p.type == 4)
    {
        // Validation leaves type 4 only the angles 0 and 90, so one test picks between a line per
        // row and a line per column.
        const std::size_t lines = static_cast<std::size_t>(p.angle != 0.0f ? w : h);
        plan.add(4 * lines);
        plan.add(8 * lines);
    }
}

void correctionPlan(const DreContext* context, Plan& plan)
{
    const int w = context->correction.workWidth;
    const int h = context->correction.workHeight;
    plan.add(planesBytes(w, h));
    plan.add(planesBytes(w, h));
    plan.add(mapBytes(w, h));
    // Only the neighbour fill needs a second map; the plan therefore depends on the fix mode and
    // must be made after it is set.
    if (context->scratch.fixMode == 1)
        plan.add(mapBytes(w, h));
}

int detect(DreContext* context, const void* image)
{
    if (!medianTypes(context->scratch))
        return scratchFilterDetect(context, image);
    return scratchMedianDetect(context, image);
}

} // namespace

// Filled by position: the entries must stay in the order of the members of DreOperations.
const DreOperations kScratchOperations = {
    mapRegionByScale,
    planStages<detectionPlan, correctionPlan>,
    checkBuffersAgainstPlan,
    detect,
    scratchCorrect,
    exportToSpare<kSpareMap>,
    setRegion,
    loadDefaults,
    setParameterFromTable<&DreContext::scratch, kScratchParams>,
    validateDetection,
    validateCorrection,
};

} // namespace dre
