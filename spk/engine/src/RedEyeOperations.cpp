// Red-eye variant: parameters, validation, region, its own region mapping and
// buffer plans.

#include "Frame.h"
#include "ParamTable.h"
#include "RedEyeBlob.h"
#include "Variants.h"

#include <algorithm>

namespace dre
{
namespace
{

// In detectionPlan's order, entry 4 is the last of the four maps, one that redEyeDetect does not
// mark for release.
constexpr int kSpareMap = 4;

// The regionSet test comes first so that an unset region with equal corners does not pass for a
// point.
bool pointRegion(const DreRegion& r)
{
    return regionSet(r) && r.x0 == r.x1 && r.y0 == r.y1;
}

int loadDefaults(DreContext* context)
{
    // The values are positional and must follow the member order of DreEyeParams. The percentile
    // of -1 is the one value outside 5 to 95 that validateDetection accepts.
    context->eye = DreEyeParams{1, 1.6f, 2, 0, 0, 1, -1.0f, 61, 30, 0.5f, 0.7f, 30, 1.6f};
    return DRE_OK;
}

void setWindow(DreContext* context, int value)
{
    DreEyeParams& p = context->eye;
    // A value below 61 asks for a size derived from the image: a 4000 x 3000 source gives 3000 /
    // 32 = 93, while a small one stays at 61.
    if (value < 61)
        value = std::max(61, std::min(context->source.width, context->source.height) / 32);
    // An odd size leaves halfSize pixels on both sides of the centre: 64 becomes 65, with a half
    // of 32.
    if ((value & 1) == 0)
        ++value;
    p.windowSize = value;
    p.halfSize = value / 2;
    // A point region takes its work size from the window. setRegion does the same from halfSize,
    // so window and point may be set in either order.
    if (pointRegion(context->region))
    {
        p.blobCount = 1;
        context->detection.workWidth = value;
        context->detection.workHeight = value;
    }
}

// Rows with a member pointer name the field to store; rows with a function handle the value
// themselves. Apart from the reserved value, ranges are checked only by the two validate
// functions.
constexpr ParamField<DreEyeParams> kRedEyeParams[] = {
    {DRE_EYE_RESERVED.id,
     {},
     nullptr,
     [](DreContext* context, const DreParamValue& value) -> int
     {
         if (value.asInt != 1)
             return DRE_ERR_ARGUMENT;
         context->eye.reserved = value.asInt;
         return DRE_OK;
     }},
    {DRE_EYE_RATIO.id, &DreEyeParams::ratio},
    {DRE_EYE_COUNT.id, &DreEyeParams::blobCount},
    {DRE_EYE_KEEP_ALL.id, &DreEyeParams::keepAll},
    {DRE_EYE_SENSITIVITY.id, &DreEyeParams::sensitivity},
    {DRE_EYE_CENTRE_WEIGHT.id, &DreEyeParams::centreWeight},
    // A whole percentile kept as a float.
    {DRE_EYE_PERCENTILE.id,
     {},
     nullptr,
     [](DreContext* context, const DreParamValue& value) -> int
     {
         context->eye.percentile = static_cast<float>(value.asInt);
         return DRE_OK;
     }},
    {DRE_EYE_WINDOW.id,
     {},
     nullptr,
     [](DreContext* context, const DreParamValue& value) -> int
     {
         // A plain store would leave halfSize and a point's work size behind.
         setWindow(context, value.asInt);
         return DRE_OK;
     }},
    {DRE_EYE_INNER_FACTOR.id, &DreEyeParams::innerFactor},
    {DRE_EYE_EDGE_FACTOR.id, &DreEyeParams::edgeFactor},
};

int validateDetection(DreContext* context)
{
    const DreEyeParams& p = context->eye;
    // -1 is the default set by loadDefaults and compares exactly as a float.
    const bool percentileOk = p.percentile == -1.0f || withinF(p.percentile, 5, 95);
    const bool ok = within(p.reserved, 0, 1) && withinF(p.ratio, 1, 3) && within(p.blobCount, 1, 2) &&
                    within(p.sensitivity, -100, 100) && within(p.centreWeight, 1, 100) && percentileOk;
    return ok ? DRE_OK : DRE_ERR_STATE;
}

// Kept apart from validateDetection, which does not look at these two factors.
int validateCorrection(DreContext* context)
{
    const DreEyeParams& p = context->eye;
    return withinF(p.innerFactor, 0, 1) && withinF(p.edgeFactor, 0, 1) ? DRE_OK : DRE_ERR_STATE;
}

int setRegion(DreContext* context, int x0, int y0, int x1, int y1)
{
    const int code = checkRegion(context, x0, y0, x1, y1);
    if (code != DRE_OK)
        return code;
    const bool pointX = x0 == x1;
    const bool pointY = y0 == y1;
    // A line one pixel wide or high is refused: (10, 20) to (10, 40) is equal in x only. freshBlob
    // relies on this when it tests x alone.
    if (pointX != pointY)
        return DRE_ERR_DEGENERATE;
    // Stored only after the checks, so a refused call leaves the earlier region in place.
    context->region = {x0, y0, x1, y1};
    if (pointX)
    {
        context->eye.blobCount = 1;
        context->detection.workWidth = 2 * context->eye.halfSize + 1;
        context->detection.workHeight = 2 * context->eye.halfSize + 1;
    }
    else
    {
        // Corners are inclusive: x from 10 to 109 is 100 pixels wide.
        context->detection.workWidth = x1 - x0 + 1;
        context->detection.workHeight = y1 - y0 + 1;
    }
    return DRE_OK;
}

// Carries the detection region over to the correction's image and sets the correction's work size,
// which correctionPlan reads. It therefore needs the region set first.
int mapRegion(DreContext* context)
{
    if (!context)
        return DRE_ERR_ARGUMENT;
    const DreRegion& r = context->region;
    if (!regionSet(r))
        return DRE_ERR_STATE;
    DreEyeParams& p = context->eye;
    if (!context->scaled)
    {
        context->scaleX = 1.0f;
        context->scaleY = 1.0f;
        context->targetRegion = r;
        p.targetHalfSize = p.halfSize;
        context->correction.workWidth = context->detection.workWidth;
        context->correction.workHeight = context->detection.workHeight;
        return DRE_OK;
    }
    ScaleFactors f{};
    const int code = scaleFactors(context, &f);
    if (code != DRE_OK)
        return code;
    const int w = r.x1 - r.x0 + 1;
    const int h = r.y1 - r.y0 + 1;
    // Whole-number factors, truncating when reduced. At a reduction by 4, x0 = 103 and w = 50 give
    // tx = 25 and tw = 12; at an enlargement by 2 they give 206 and 100.
    const int tx = f.enlarged ? f.dx * r.x0 : r.x0 / f.ix;
    const int ty = f.enlarged ? f.dy * r.y0 : r.y0 / f.iy;
    const int tw = f.enlarged ? f.dx * w : w / f.ix;
    const int th = f.enlarged ? f.dy * h : h / f.iy;
    // The window scales with scaleX and is made odd again: 61 at 0.5 gives 30, then 31, so the
    // target half is 15.
    int m = static_cast<int>(context->scaleX * static_cast<float>(2 * p.halfSize + 1));
    if ((m & 1) == 0)
        ++m;
    const bool point = pointRegion(r);
    const DreRegion t = point ? DreRegion{tx, ty, tx, ty} : DreRegion{tx, ty, tx + tw - 1, ty + th - 1};
    // A region narrower than the reduction factor shrinks to 0 and is refused. A point is exempt,
    // since its work size comes from m.
    if ((!point && (tw < 1 || th < 1)) || t.x1 >= context->target.width || t.y1 >= context->target.height)
        return DRE_ERR_ARGUMENT;
    context->targetRegion = t;
    p.targetHalfSize = m / 2;
    context->correction.workWidth = point ? m : tw;
    context->correction.workHeight = point ? m : th;
    return DRE_OK;
}

// Planes first, then four maps, then the blob list; kSpareMap counts on this order. The work size
// must already be set by setRegion or setWindow.
void detectionPlan(const DreContext* context, Plan& plan)
{
    const int w = context->detection.workWidth;
    const int h = context->detection.workHeight;
    plan.add(planesBytes(w, h));
    for (int i = 0; i < 4; ++i)
        plan.add(mapBytes(w, h));
    plan.add(kBlobListBytes);
}

void correctionPlan(const DreContext* context, Plan& plan)
{
    const int w = context->correction.workWidth;
    const int h = context->correction.workHeight;
    plan.add(planesBytes(w, h));
    // A reduced target needs just the one set of planes. Otherwise a second set and six maps
    // follow, eight entries in total.
    if (context->scaleX < 1.0f || context->scaleY < 1.0f)
        return;
    plan.add(planesBytes(w, h));
    for (int i = 0; i < 6; ++i)
        plan.add(mapBytes(w, h));
}

} // namespace

// The entries are positional, so their order must match the members of DreOperations.
const DreOperations kRedEyeOperations = {
    mapRegion,
    planStages<detectionPlan, correctionPlan>,
    checkBuffersAgainstPlan,
    redEyeDetect,
    redEyeCorrect,
    exportToSpare<kSpareMap>,
    setRegion,
    loadDefaults,
    setParameterFromTable<&DreContext::eye, kRedEyeParams>,
    validateDetection,
    validateCorrection,
};

} // namespace dre
