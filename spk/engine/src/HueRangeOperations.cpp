// Hue-range variant: parameters, validation, region and buffer plans.

#include "Frame.h"
#include "Variants.h"

namespace dre
{
namespace
{

constexpr int kSpareMap = 4;

constexpr DreHueParams kHueDefaults = {300, 27, 0,   60,  96, 41, 1, 5,  5, 6,  50, 128, 0.7,
                                       50,  96, 160, 205, 15, 15, 1, 75, 5, 64, 0,  0};

int loadDefaults(DreContext* context)
{
    context->hue = kHueDefaults;
    return DRE_OK;
}

int setParameter(DreContext* context, int id, const DreParamValue* value)
{
    if (!context || !value)
        return DRE_ERR_ARGUMENT;
    DreHueParams& p = context->hue;
    const int v = value->asInt;
    switch (id)
    {
    case DRE_HUE_LOW.id:
        p.hueLow = v;
        break;
    case DRE_LIGHT_LOW.id:
        p.lightLow = v;
        break;
    case DRE_SAT_LOW.id:
        p.satLow = v;
        break;
    case DRE_HUE_HIGH.id:
        p.hueHigh = v;
        break;
    case DRE_LIGHT_HIGH.id:
        p.lightHigh = v;
        break;
    case DRE_SAT_HIGH.id:
        p.satHigh = v;
        break;
    case DRE_HUE_DILATION.id:
        p.dilation = v;
        break;
    case DRE_HUE_FILL_WIDTH.id:
    case DRE_EROSION_WINDOW_WIDTH.id:
        p.fillWidth = v;
        break;
    case DRE_HUE_FILL_HEIGHT.id:
    case DRE_EROSION_WINDOW_HEIGHT.id:
        p.fillHeight = v;
        break;
    case DRE_HUE_FILL_PIXELS.id:
    case DRE_EROSION_PIXELS.id:
        p.fillPixels = v;
        break;
    case DRE_HUE_SENSITIVITY.id:
        p.sensitivity = v;
        break;
    case DRE_HUE_PEAK_LIMIT.id:
        p.peakLimit = v;
        break;
    case DRE_HUE_PEAK_WEIGHT.id:
        p.peakWeight = value->asFloat;
        break;
    case DRE_HUE_VALLEY_A.id:
        p.valleyA = v;
        break;
    case DRE_HUE_VALLEY_B.id:
        p.valleyB = v;
        break;
    case DRE_HUE_VALLEY_C.id:
        p.valleyC = v;
        break;
    case DRE_HUE_VALLEY_D.id:
        p.valleyD = v;
        break;
    case DRE_HUE_PERCENTILE.id:
        p.percentile = v;
        break;
    case DRE_HUE_BORDER_PERCENT.id:
        p.borderPercent = v;
        break;
    case DRE_HUE_MIN_BORDER.id:
        p.minBorder = v;
        break;
    case DRE_HUE_BORDER_PERCENTILE.id:
        p.borderPercentile = v;
        break;
    case DRE_HUE_EROSION_STEPS.id:
        p.erosionSteps = v;
        break;
    case DRE_HUE_RAMP_WIDTH.id:
        p.rampWidth = v;
        break;
    default:
        break;
    }
    return DRE_OK;
}

int validateDetection(DreContext* context)
{
    const DreHueParams& p = context->hue;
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
    plan.add(2 * static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
    plan.add(2 * static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
}

void correctionPlan(const DreContext* context, Plan& plan)
{
    const int w = context->correction.workWidth;
    const int h = context->correction.workHeight;
    plan.add(planesBytes(w, h));
    plan.add(planesBytes(w, h));
    for (int i = 0; i < 4; ++i)
        plan.add(mapBytes(w, h));
}

} // namespace

const DreOperations kHueRangeOperations = {
    mapRegionByScale,
    planStages<detectionPlan, correctionPlan>,
    checkBuffersAgainstPlan,
    hueRangeDetect,
    hueRangeCorrect,
    exportToSpare<kSpareMap>,
    storeRegion,
    loadDefaults,
    setParameter,
    validateDetection,
    validateCorrection,
};

} // namespace dre
