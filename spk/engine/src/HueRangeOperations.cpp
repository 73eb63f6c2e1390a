// Hue-range variant: parameters, validation, region and buffer plans.

#include "Frame.h"
#include "ParamTable.h"
#include "Variants.h"

namespace dre
{
namespace
{

// Gathers what sets the hue-range variant apart into one constant operations table that points at
// the functions doing the work. Defaults are copied into context->hue, parameter ids then
// overwrite single fields there, and the two validators read the same struct back. Setting a
// parameter stores it unchecked, so a bad range surfaces as DRE_ERR_STATE from a validator. The
// plan functions size buffers from the work sizes held in the context, which therefore have to be
// set first.
constexpr int kSpareMap = 4;

constexpr DreHueParams kHueDefaults = {300, 27, 0,   60,  96, 41, 1, 5,  5, 6,  50, 128, 0.7,
                                       50,  96, 160, 205, 15, 15, 1, 75, 5, 64, 0,  0};

int loadDefaults(DreContext* context)
{
    context->hue = kHueDefaults;
    return DRE_OK;
}

// Two ids may share one field: the hue fill sizes and the erosion sizes both write fillWidth,
// fillHeight and fillPixels, so whichever is set last wins. An id absent from this table is
// accepted and changes nothing.
constexpr ParamField<DreHueParams> kHueRangeParams[] = {
    {DRE_HUE_LOW.id, &DreHueParams::hueLow},
    {DRE_LIGHT_LOW.id, &DreHueParams::lightLow},
    {DRE_SAT_LOW.id, &DreHueParams::satLow},
    {DRE_HUE_HIGH.id, &DreHueParams::hueHigh},
    {DRE_LIGHT_HIGH.id, &DreHueParams::lightHigh},
    {DRE_SAT_HIGH.id, &DreHueParams::satHigh},
    {DRE_HUE_DILATION.id, &DreHueParams::dilation},
    {DRE_HUE_FILL_WIDTH.id, &DreHueParams::fillWidth},
    {DRE_EROSION_WINDOW_WIDTH.id, &DreHueParams::fillWidth},
    {DRE_HUE_FILL_HEIGHT.id, &DreHueParams::fillHeight},
    {DRE_EROSION_WINDOW_HEIGHT.id, &DreHueParams::fillHeight},
    {DRE_HUE_FILL_PIXELS.id, &DreHueParams::fillPixels},
    {DRE_EROSION_PIXELS.id, &DreHueParams::fillPixels},
    {DRE_HUE_SENSITIVITY.id, &DreHueParams::sensitivity},
    {DRE_HUE_PEAK_LIMIT.id, &DreHueParams::peakLimit},
    {DRE_HUE_PEAK_WEIGHT.id, &DreHueParams::peakWeight},
    {DRE_HUE_VALLEY_A.id, &DreHueParams::valleyA},
    {DRE_HUE_VALLEY_B.id, &DreHueParams::valleyB},
    {DRE_HUE_VALLEY_C.id, &DreHueParams::valleyC},
    {DRE_HUE_VALLEY_D.id, &DreHueParams::valleyD},
    {DRE_HUE_PERCENTILE.id, &DreHueParams::percentile},
    {DRE_HUE_BORDER_PERCENT.id, &DreHueParams::borderPercent},
    {DRE_HUE_MIN_BORDER.id, &DreHueParams::minBorder},
    {DRE_HUE_BORDER_PERCENTILE.id, &DreHueParams::borderPercentile},
    {DRE_HUE_EROSION_STEPS.id, &DreHueParams::erosionSteps},
    {DRE_HUE_RAMP_WIDTH.id, &DreHueParams::rampWidth},
};

int validateDetection(DreContext* context)
{
    const DreHueParams& p = context->hue;
    // Low and high limits are checked separately and never against each other, so a hueLow of 300
    // with a hueHigh of 60 passes.
    const bool ok = within(p.hueLow, 0, 360) && within(p.hueHigh, 0, 360) && within(p.lightLow, 0, 100) &&
                    within(p.lightHigh, 0, 100) && within(p.satLow, 0, 100) && within(p.satHigh, 0, 100) &&
                    oddWithin(p.dilation, 1, 5);
    return ok ? DRE_OK : DRE_ERR_STATE;
}

int validateCorrection(DreContext* context)
{
    const DreHueParams& p = context->hue;
    return fillValid(p.fillWidth, p.fillHeight, p.fillPixels, 3, 5) ? DRE_OK : DRE_ERR_STATE;
}

void detectionPlan(const DreContext* context, Plan& plan)
{
    const int w = context->detection.workWidth;
    const int h = context->detection.workHeight;
    plan.add(planesBytes(w, h));
    plan.add(planesBytes(w, h));
    for (int i = 0; i < 3; ++i)
        plan.add(mapBytes(w, h));
    // The cast comes before the product, so it is computed in size_t and not in int. A 640 x 480
    // work area gives 614400 bytes for each of these two blocks.
    plan.add(2 * static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
    plan.add(2 * static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
}

void correctionPlan(const DreContext* context, Plan& plan)
{
    const int w = context->correction.workWidth;
    const int h = context->correction.workHeight;
    // Two plane sets and four maps, as many as neighbourFill takes when it is given its valid
    // maps.
    plan.add(planesBytes(w, h));
    plan.add(planesBytes(w, h));
    for (int i = 0; i < 4; ++i)
        plan.add(mapBytes(w, h));
}

} // namespace

// Entries are matched to members by position. validateDetection and validateCorrection have the
// same signature, so the compiler would not notice them being swapped.
const DreOperations kHueRangeOperations = {
    mapRegionByScale,
    planStages<detectionPlan, correctionPlan>,
    checkBuffersAgainstPlan,
    hueRangeDetect,
    hueRangeCorrect,
    exportToSpare<kSpareMap>,
    storeRegion,
    loadDefaults,
    setParameterFromTable<&DreContext::hue, kHueRangeParams>,
    validateDetection,
    validateCorrection,
};

} // namespace dre
