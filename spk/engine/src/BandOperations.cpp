// Band variant: parameters, validation, region and buffer plans.

#include "Frame.h"
#include "Variants.h"

#include <algorithm>

namespace dre
{
namespace
{

constexpr int kSpareMap = 5;

constexpr DreBandParams kBandDefaults = {1,  1,  -1,   -1, -1,  50,   5,   2,   5,    5,   6,   23,
                                         23, 64, 0.75, 5,  0.1, 0.07, 0.9, 0.2, 0.25, 0.9, 0.5, 0.5};

int loadDefaults(DreContext* context)
{
    context->band = kBandDefaults;
    return DRE_OK;
}

int setParameter(DreContext* context, int id, const DreParamValue* value)
{
    if (!context || !value)
        return DRE_ERR_ARGUMENT;
    DreBandParams& p = context->band;
    const int v = value->asInt;
    switch (id)
    {
    case DRE_BAND_MODE.id:
        p.mode = v;
        if (v == 1)
        {
            p.startLevel = 64;
            p.decay = 0.75;
        }
        else if (v == 2)
        {
            p.startLevel = 240;
            p.decay = 0.9;
        }
        break;
    case DRE_BAND_CHANNELS.id:
        p.channels = v;
        break;
    case DRE_BAND_DIRECTION.id:
        p.direction = v;
        break;
    case DRE_BAND_WIDTH.id:
        p.width = v;
        break;
    case DRE_BAND_LENGTH.id:
        p.length = v;
        break;
    case DRE_BAND_SENSITIVITY.id:
        p.sensitivity = v;
        break;
    case DRE_BAND_DILATION.id:
        p.dilation = v;
        break;
    case DRE_BAND_FIX_MODE.id:
        p.fixMode = v;
        break;
    case DRE_EROSION_WINDOW_WIDTH.id:
        p.fillWidth = v;
        break;
    case DRE_EROSION_WINDOW_HEIGHT.id:
        p.fillHeight = v;
        break;
    case DRE_EROSION_PIXELS.id:
        p.fillPixels = v;
        break;
    default:
        break;
    }
    return DRE_OK;
}

bool unknownOrPositive(int v)
{
    return v == -1 || v > 0;
}

int validateDetection(DreContext* context)
{
    const DreBandParams& p = context->band;
    const bool ok = within(p.mode, 1, 2) && within(p.channels, 1, 4) &&
                    (p.direction == 1 || p.direction == 2 || p.direction == -1) &&
                    unknownOrPositive(p.width) && unknownOrPositive(p.length) &&
                    within(p.sensitivity, 1, 100) && oddWithin(p.dilation, 1, 21);
    return ok ? DRE_OK : DRE_ERR_STATE;
}

int validateCorrection(DreContext* context)
{
    const DreBandParams& p = context->band;
    if (p.fixMode == 2)
        return DRE_OK;
    return p.fixMode == 1 && fillValid(p.fillWidth, p.fillHeight, p.fillPixels, 1, 9) ? DRE_OK
                                                                                      : DRE_ERR_STATE;
}

void detectionPlan(const DreContext* context, Plan& plan)
{
    const int w = context->detection.workWidth;
    const int h = context->detection.workHeight;
    plan.add(planesBytes(w, h));
    plan.add(planesBytes(w, h));
    plan.add(2 * static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
    plan.add(8 * static_cast<std::size_t>(std::max(w, h)));
    plan.add(mapBytes(w, h));
    plan.add(mapBytes(w, h));
}

void correctionPlan(const DreContext* context, Plan& plan)
{
    const int w = context->correction.workWidth;
    const int h = context->correction.workHeight;
    plan.add(planesBytes(w, h));
    plan.add(planesBytes(w, h));
    for (int i = 0; i < 3; ++i)
        plan.add(mapBytes(w, h));
}

} // namespace

const DreOperations kBandOperations = {
    mapRegionByScale,
    planStages<detectionPlan, correctionPlan>,
    checkBuffersAgainstPlan,
    bandDetect,
    bandCorrect,
    exportToSpare<kSpareMap>,
    storeRegion,
    loadDefaults,
    setParameter,
    validateDetection,
    validateCorrection,
};

} // namespace dre
