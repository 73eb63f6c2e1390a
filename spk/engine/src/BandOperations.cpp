// Band variant: parameters, validation, region and buffer plans.

#include "Frame.h"
#include "ParamTable.h"
#include "Variants.h"

#include <algorithm>

namespace dre
{
namespace
{

// Supplies the band variant's operation table: defaults, parameter setters, range checks and
// buffer sizes, with detection and correction themselves plugged in from elsewhere. Both plans add
// buffers in the order of the indices their stage uses, so a plan and its enum must change
// together. The spare map index 5 is the marks map of the detection plan, which bandDetect leaves
// unflagged for release.
constexpr int kSpareMap = 5;

// Values follow the field order of DreBandParams. The three -1 entries leave direction, width and
// length to be derived from the region, and 64 with 0.75 repeats what setting mode 1 would store.
constexpr DreBandParams kBandDefaults = {1,  1,  -1,   -1, -1,  50,   5,   2,   5,    5,   6,   23,
                                         23, 64, 0.75, 5,  0.1, 0.07, 0.9, 0.2, 0.25, 0.9, 0.5, 0.5};

int loadDefaults(DreContext* context)
{
    context->band = kBandDefaults;
    return DRE_OK;
}

// Start level and decay have no id of their own and change only through the mode. The blur sizes
// and the profile fractions have none either, so they keep their defaults.
constexpr ParamField<DreBandParams> kBandParams[] = {
    {DRE_BAND_MODE.id, &DreBandParams::mode, nullptr,
     [](DreContext* context, const DreParamValue& value) -> int
     {
         // Each mode brings its profile's start level and decay.
         DreBandParams& p = context->band;
         if (value.asInt == 1)
         {
             p.startLevel = 64;
             p.decay = 0.75;
         }
         else if (value.asInt == 2)
         {
             p.startLevel = 240;
             p.decay = 0.9;
         }
         return DRE_OK;
     }},
    {DRE_BAND_CHANNELS.id, &DreBandParams::channels},
    {DRE_BAND_DIRECTION.id, &DreBandParams::direction},
    {DRE_BAND_WIDTH.id, &DreBandParams::width},
    {DRE_BAND_LENGTH.id, &DreBandParams::length},
    {DRE_BAND_SENSITIVITY.id, &DreBandParams::sensitivity},
    {DRE_BAND_DILATION.id, &DreBandParams::dilation},
    {DRE_BAND_FIX_MODE.id, &DreBandParams::fixMode},
    {DRE_EROSION_WINDOW_WIDTH.id, &DreBandParams::fillWidth},
    {DRE_EROSION_WINDOW_HEIGHT.id, &DreBandParams::fillHeight},
    {DRE_EROSION_PIXELS.id, &DreBandParams::fillPixels},
};

// Zero is refused: a size is either -1 for unknown or a real pixel count.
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
    // The directional fill uses none of the fill window settings, so they are checked for mode 1
    // only.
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
    // One plane of two-byte samples for the mix, where the two buffers before it hold three
    // channels each.
    plan.add(2 * static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
    // Two int arrays of the longer side, for the counts and their smoothed copy: a 300 x 200 area
    // takes 2400 bytes, and the second array starts at int 300.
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
    // The scaled defect map and the two maps that defectDepth alternates between; they are planned
    // whatever the fix mode.
    for (int i = 0; i < 3; ++i)
        plan.add(mapBytes(w, h));
}

} // namespace

// The entries are positional and must keep the order of DreOperations; no slot is null, so this
// variant offers every operation.
const DreOperations kBandOperations = {
    mapRegionByScale,
    planStages<detectionPlan, correctionPlan>,
    checkBuffersAgainstPlan,
    bandDetect,
    bandCorrect,
    exportToSpare<kSpareMap>,
    storeRegion,
    loadDefaults,
    setParameterFromTable<&DreContext::band, kBandParams>,
    validateDetection,
    validateCorrection,
};

} // namespace dre
