/*
 * Drives the DRE engine to detect and correct dust or scratches in one region of a 16-bit,
 * three-channel image. The constructor loads the tuning values, the setters store the image,
 * region, pass and defect kind, and nothing reaches the engine until Correct or ReadMargin builds
 * a fresh context through Configure. Correct then detects and corrects in place on the image's own
 * data, while ReadMargin uses the configured context just to work out how far detection reads
 * beyond the region. Image and region must therefore be set before either call, and a setter
 * affects the calls that follow it.
 */
#include "MerixDr.h"

#include "SecondPass.h"
#include "SpkLog.h"
#include "SpkSettings.h"

#include <algorithm>

namespace spk
{

namespace
{

// Handed to the engine as the sample depth next to the two bytes per sample, so samples are
// declared as 12-bit values, 0 to 4095, in 16-bit storage.
constexpr int kBitDepth = 12;

} // namespace

CMerixDr::CMerixDr(const std::string& suffix, const std::string& folder)
{
    ReadSettings(suffix, folder);
}

// The fallback for a key is the same field of a default-constructed MerixSettings. The values are
// stored as read, without a range check here.
void CMerixDr::ReadSettings(const std::string& suffix, const std::string& folder)
{
    const SettingsFile file(settingsPath(folder, "MXR" + suffix + ".cst"));
    MXR_LOG("CMerixDr::ReadSettings() %s", file.path().c_str());
    MerixSettings& s = m_settings;
    const MerixSettings d;
    // These flags matter on the second pass alone. The first chooses NewRule over OldRule, and the
    // other three decide which parameters NewRule steps.
    s.applyNewAggressivity = file.readBool("GENERAL", "APPLY_NEW_AGGRESSIVITY", d.applyNewAggressivity);
    s.modifyDilation = file.readBool("GENERAL", "MODIFY_DILATION", d.modifyDilation);
    s.modifyFilterSize = file.readBool("GENERAL", "MODIFY_FILTERSIZE", d.modifyFilterSize);
    s.modifyStdDev = file.readBool("GENERAL", "MODIFY_STDDEV", d.modifyStdDev);
    const char* scratch = "DR_SCRATCH_PARAMS";
    const char* dust = "DR_DUST_PARAMS";
    s.scratchStdDevStep = file.readFloat(scratch, "SCRATCH_STDDEV_STEP", d.scratchStdDevStep);
    s.scratchFilterSizeStep = file.readInt(scratch, "SCRATCH_FILTERSIZE_STEP", d.scratchFilterSizeStep);
    s.scratchDilationStep = file.readInt(scratch, "SCRATCH_DILATION_STEP", d.scratchDilationStep);
    s.dustStdDevStep = file.readFloat(dust, "DUST_STDDEV_STEP", d.dustStdDevStep);
    s.dustFilterSizeStep = file.readInt(dust, "DUST_FILTERSIZE_STEP", d.dustFilterSizeStep);
    s.dustDilationStep = file.readInt(dust, "DUST_DILATION_STEP", d.dustDilationStep);
    s.scratchThickness = file.readInt(scratch, "SCRATCH_THICKNESS", d.scratchThickness);
    s.scratchStdDev = file.readFloat(scratch, "SCRATCH_STDDEV", d.scratchStdDev);
    s.scratchStdDevLow = file.readFloat(scratch, "SCRATCH_STDDEV_LO", d.scratchStdDevLow);
    s.scratchStdDevHigh = file.readFloat(scratch, "SCRATCH_STDDEV_HI", d.scratchStdDevHigh);
    s.scratchDilationFactor = file.readInt(scratch, "SCRATCH_DILATION_FACTOR", d.scratchDilationFactor);
    s.scratchDarkThreshold = file.readInt(scratch, "SCRATCH_DARK_THRESHOLD", d.scratchDarkThreshold);
    s.scratchLightThreshold = file.readInt(scratch, "SCRATCH_LIGHT_THRESHOLD", d.scratchLightThreshold);
    s.scratchDarkAdaptation = file.readInt(scratch, "SCRATCH_DARK_ADAPTATION", d.scratchDarkAdaptation);
    s.scratchLightAdaptation = file.readInt(scratch, "SCRATCH_LIGHT_ADAPTATION", d.scratchLightAdaptation);
    s.scratchFilterSize = file.readInt(scratch, "SCRATCH_FILTER_SIZE", d.scratchFilterSize);
    s.scratchAvgRatio = file.readFloat(scratch, "SCRATCH_AVG_RATIO", d.scratchAvgRatio);
    s.scratchFixMode = file.readInt(scratch, "SCRATCH_FIX_MODE", d.scratchFixMode);
    // Dust and scratches have separate erosion windows in the file although the engine takes one
    // set; VariantParameters passes on the set of the current variant.
    s.scratchErosionWindowWidth =
        file.readInt(scratch, "SCRATCH_EROSION_WINDOW_WIDTH", d.scratchErosionWindowWidth);
    s.scratchErosionWindowHeight =
        file.readInt(scratch, "SCRATCH_EROSION_WINDOW_HEIGHT", d.scratchErosionWindowHeight);
    s.scratchErosionPixels = file.readInt(scratch, "SCRATCH_EROSION_PIXELS", d.scratchErosionPixels);
    s.dustDarkStdDev = file.readFloat(dust, "DUST_DARK_STDDEV", d.dustDarkStdDev);
    s.dustLightStdDev = file.readFloat(dust, "DUST_LIGHT_STDDEV", d.dustLightStdDev);
    s.dustDilationFactor = file.readInt(dust, "DUST_DILATION_FACTOR", d.dustDilationFactor);
    s.dustDarkThreshold = file.readInt(dust, "DUST_DARK_THRESHOLD", d.dustDarkThreshold);
    s.dustLightThreshold = file.readInt(dust, "DUST_LIGHT_THRESHOLD", d.dustLightThreshold);
    s.dustDarkAdaptation = file.readInt(dust, "DUST_DARK_ADAPTATION", d.dustDarkAdaptation);
    s.dustLightAdaptation = file.readInt(dust, "DUST_LIGHT_ADAPTATION", d.dustLightAdaptation);
    s.dustFilterSize = file.readInt(dust, "DUST_FILTER_SIZE", d.dustFilterSize);
    s.dustAvgRatio = file.readFloat(dust, "DUST_AVG_RATIO", d.dustAvgRatio);
    s.dustErosionSize = file.readInt(dust, "DUST_EROSION_SIZE", d.dustErosionSize);
    s.dustErosionWindowWidth = file.readInt(dust, "DUST_EROSION_WINDOW_WIDTH", d.dustErosionWindowWidth);
    s.dustErosionWindowHeight = file.readInt(dust, "DUST_EROSION_WINDOW_HEIGHT", d.dustErosionWindowHeight);
    s.dustErosionPixels = file.readInt(dust, "DUST_EROSION_PIXELS", d.dustErosionPixels);
}

// The layout is checked before the pointer, so a null image of the wrong format gives -5 and not
// -1. On failure the image set earlier stays in use.
int CMerixDr::SetImage(const CPlaneImage& image)
{
    if (image.bytesPerSample != 2 || image.channels != 3)
        return -5;
    if (!image.data)
        return -1;
    m_image = image;
    return 0;
}

// The bounds are inclusive, as the + 1 in ReadMargin shows. Columns 10 to 11 are refused and 10 to
// 12 accepted, so a region has at least three rows and three columns. A refused region leaves the
// previous one in force. Limits against the image size are not checked here.
int CMerixDr::SetRegion(int top, int bottom, int left, int right)
{
    if (right - left <= 1 || bottom - top <= 1)
        return -5;
    m_top = top;
    m_bottom = bottom;
    m_left = left;
    m_right = right;
    return 0;
}

// The value 2 brings in the second-pass rules in TypeParameters; other values count as a first
// pass.
int CMerixDr::SetPass(int pass)
{
    m_pass = pass;
    return 0;
}

int CMerixDr::SetPolarity(int polarity)
{
    m_polarity = polarity;
    return 0;
}

// DRE_SCRATCH selects the scratch parameters; the parameter methods here treat other values as
// dust.
int CMerixDr::SetVariant(int variant)
{
    m_variant = variant;
    return 0;
}

// Needed for scratches too on a second pass under OldRule, which looks up the dust preset for both
// variants.
int CMerixDr::SetPresetKind(int kind)
{
    m_presetKind = kind;
    return 0;
}

// Used as given, except that OldRule replaces it with 3 on the second pass.
int CMerixDr::SetScratchType(int type)
{
    m_scratchType = type;
    return 0;
}

// The comparison is exact, so an angle has to be passed as one of these four values: 44.9 or 180
// returns -1 and keeps the earlier angle.
int CMerixDr::SetScratchAngle(double angle)
{
    if (angle != 0 && angle != 45 && angle != 90 && angle != 135)
        return -1;
    m_scratchAngle = angle;
    return 0;
}

// Detection and correction are initialised with the same arguments through this one place, so that
// both see the same image layout, depth and variant.
int CMerixDr::InitEngine(DreContext& context, bool target) const
{
    const CPlaneImage& i = m_image;
    const auto init = target ? &DRE_init_target : &DRE_init;
    return init(&context, i.width, i.height, i.bytesPerSample, kBitDepth, int(i.offsets[0]),
                int(i.offsets[1]), int(i.offsets[2]), 1, 0, m_variant, DRE_BUFFERS_ENGINE, DRE_RANGE_PLAIN);
}

// Loads the values from the settings file into the context. TypeParameters runs after it and has
// the last word on parameters that both set, such as the scratch thickness.
int CMerixDr::VariantParameters(DreContext& context) const
{
    const MerixSettings& s = m_settings;
    if (m_variant != DRE_SCRATCH)
        return DRE_set_params(&context, {{DRE_DUST_DARK_THRESHOLD, s.dustDarkThreshold},
                                         {DRE_DUST_LIGHT_THRESHOLD, s.dustLightThreshold},
                                         {DRE_DUST_FILTER_SIZE, s.dustFilterSize},
                                         {DRE_DUST_AVG_RATIO, double(s.dustAvgRatio)},
                                         {DRE_DUST_DARK_STDDEV, double(s.dustDarkStdDev)},
                                         {DRE_DUST_LIGHT_STDDEV, double(s.dustLightStdDev)},
                                         {DRE_DUST_EROSION_SIZE, s.dustErosionSize},
                                         {DRE_DUST_DARK_ADAPTATION, s.dustDarkAdaptation},
                                         {DRE_DUST_LIGHT_ADAPTATION, s.dustLightAdaptation},
                                         {DRE_DUST_DILATION_FACTOR, s.dustDilationFactor},
                                         {DRE_EROSION_WINDOW_WIDTH, s.dustErosionWindowWidth},
                                         {DRE_EROSION_WINDOW_HEIGHT, s.dustErosionWindowHeight},
                                         {DRE_EROSION_PIXELS, s.dustErosionPixels}});
    // These go into the engine's record as they are, unchecked.
    DreScratchParams& r = context.scratch;
    // Values written straight into the record can't produce an error code, so the returned result
    // speaks for the parameters in the call below alone.
    r.darkThreshold = s.scratchDarkThreshold;
    r.lightThreshold = s.scratchLightThreshold;
    r.darkAdaptation = s.scratchDarkAdaptation;
    r.lightAdaptation = s.scratchLightAdaptation;
    r.filterSize = s.scratchFilterSize;
    r.avgRatio = s.scratchAvgRatio;
    r.fixMode = s.scratchFixMode;
    return DRE_set_params(&context, {{DRE_SCRATCH_THICKNESS, s.scratchThickness},
                                     {DRE_SCRATCH_STDDEV, double(s.scratchStdDev)},
                                     {DRE_SCRATCH_STDDEV_LO, double(s.scratchStdDevLow)},
                                     {DRE_SCRATCH_STDDEV_HI, double(s.scratchStdDevHigh)},
                                     {DRE_SCRATCH_DILATION_FACTOR, s.scratchDilationFactor},
                                     {DRE_EROSION_WINDOW_WIDTH, s.scratchErosionWindowWidth},
                                     {DRE_EROSION_WINDOW_HEIGHT, s.scratchErosionWindowHeight},
                                     {DRE_EROSION_PIXELS, s.scratchErosionPixels}});
}

// The type's own parameters, then on the second pass the chosen rule.
int CMerixDr::TypeParameters(DreContext& context) const
{
    // These come from the setters and members rather than from the file, and are applied on both
    // passes.
    int result =
        m_variant == DRE_SCRATCH
            ? DRE_set_params(&context, {{DRE_DUST_POLARITY, m_polarity},
                                        {DRE_SCRATCH_TYPE, m_scratchType},
                                        {DRE_SCRATCH_ANGLE, m_scratchAngle},
                                        {DRE_SCRATCH_THICKNESS, m_scratchThickness}})
            : DRE_set_params(&context, {{DRE_DUST_POLARITY, m_polarity}, {DRE_DUST_PRESET, m_presetKind}});
    if (m_pass != 2)
        return result;
    // OldRule runs even after a failure above and is given that result, which it returns only if
    // it can't read the preset. NewRule is skipped after a failure, because it builds on the
    // values already in the context.
    if (!m_settings.applyNewAggressivity)
        return OldRule(context, result);
    return result == DRE_OK ? NewRule(context) : result;
}

// Steps the parameters whose flags are set, by the amounts from the settings file. Scratches start
// from the values now in the context, dust from the engine's preset, so dust values from the file
// are not the base here. With the three flags off, nothing is changed.
int CMerixDr::NewRule(DreContext& context) const
{
    const MerixSettings& s = m_settings;
    int result = DRE_OK;
    if (m_variant == DRE_SCRATCH)
    {
        DreScratchParams& r = context.scratch;
        // Deviation and filter size are written directly into the record, while the dilation goes
        // through DRE_set_params and is the one step here that can fail.
        if (s.modifyStdDev)
            r.stdDev = steppedDeviation(r.stdDev, s.scratchStdDevStep);
        if (s.modifyFilterSize)
            r.filterSize = steppedFilterSize(r.filterSize, s.scratchFilterSizeStep);
        if (s.modifyDilation)
            result = DRE_set_params(&context, {{DRE_SCRATCH_DILATION_FACTOR,
                                                steppedDilation(r.dilationFactor, s.scratchDilationStep)}});
        return result;
    }
    DreDustParams preset{};
    // The preset is fetched before the flags are looked at, so an unknown polarity or kind fails
    // the cycle even when there is nothing to step.
    if ((result = DRE_get_preset(m_polarity, m_presetKind, &preset)) != DRE_OK)
        return result;
    // Of the two dust deviations the light one is stepped; the dark one keeps its value. A failure
    // ends the method at once, and parameters set before it remain in the context.
    if (s.modifyStdDev &&
        (result = DRE_set_params(
             &context, {{DRE_DUST_LIGHT_STDDEV,
                         double(steppedDeviation(preset.lightStdDev, s.dustStdDevStep))}})) != DRE_OK)
        return result;
    if (s.modifyFilterSize &&
        (result = DRE_set_params(&context, {{DRE_DUST_FILTER_SIZE,
                                             steppedFilterSize(preset.filterSize, s.dustFilterSizeStep)}})) !=
            DRE_OK)
        return result;
    if (s.modifyDilation)
        result = DRE_set_params(&context, {{DRE_DUST_DILATION_FACTOR,
                                            steppedDilation(preset.dilationFactor, s.dustDilationStep)}});
    return result;
}

// Moves the second pass by the halfway functions instead of the steps from the file. Without a
// preset there is nothing to start from, so the context stays as it is and the earlier result is
// passed back.
int CMerixDr::OldRule(DreContext& context, int typeResult) const
{
    DreDustParams preset{};
    if (DRE_get_preset(m_polarity, m_presetKind, &preset) != DRE_OK)
        return typeResult;
    // The dilation comes from the dust preset even for scratches. The type is fixed at 3 here,
    // whatever SetScratchType stored.
    if (m_variant == DRE_SCRATCH)
        return DRE_set_params(&context,
                              {{DRE_DUST_POLARITY, m_polarity},
                               {DRE_SCRATCH_TYPE, 3},
                               {DRE_SCRATCH_ANGLE, m_scratchAngle},
                               {DRE_SCRATCH_THICKNESS, m_scratchThickness},
                               {DRE_SCRATCH_DILATION_FACTOR, halfwayDilation(preset.dilationFactor)}});
    return DRE_set_params(&context, {{DRE_DUST_POLARITY, m_polarity},
                                     {DRE_DUST_PRESET, m_presetKind},
                                     {DRE_DUST_FILTER_SIZE, halfwayFilterSize(preset.filterSize)}});
}

// Stops at the first step that fails and returns its code with the step's name for the log. The
// caller has to release the context in either case, as a step that succeeded earlier may have left
// buffers in it.
EngineCycle CMerixDr::Configure(DreContext& context)
{
    // This overwrites the context without releasing it, so a context that still holds engine
    // buffers must not be passed in.
    context = DreContext{};
    // The conditions treat a nonzero code as failure, which relies on DRE_OK being 0.
    if (const int code = InitEngine(context, false))
        return {code, "DRE_init"};
    if (const int code = DRE_set_region(&context, m_left, m_top, m_right, m_bottom))
        return {code, "DRE_set_region"};
    if (const int code = VariantParameters(context))
        return {code, "variant parameters"};
    if (const int code = TypeParameters(context))
        return {code, "type parameters"};
    return {};
}

// The engine is released whatever step failed, so that no buffer of a failed
// cycle stays allocated.
EngineCycle CMerixDr::Cycle()
{
    // A new context for each cycle keeps parameters of an earlier pass or variant from carrying
    // over.
    DreContext context{};
    EngineCycle cycle = Configure(context);
    if (cycle.code == DRE_OK)
    {
        // The order matters: the target can be set up only in a context that has been through
        // detection, and correction needs both. The else chain ends at the first failure, so a
        // failed detection leaves the correction undone.
        if (const int code = DRE_detect(&context, m_image.data))
            cycle = {code, "DRE_detect"};
        else if (const int code = InitEngine(context, true))
            cycle = {code, "DRE_init_target"};
        else if (const int code = DRE_correct(&context, m_image.data))
            cycle = {code, "DRE_correct"};
    }
    DRE_release(&context);
    // The region is reported on success as well, and set last because the assignments above
    // replace the whole cycle.
    cycle.top = m_top;
    cycle.bottom = m_bottom;
    cycle.left = m_left;
    cycle.right = m_right;
    return cycle;
}

// The step name is read only when the code reports a failure, so a successful cycle needs none.
void CMerixDr::LogFailure(const EngineCycle& cycle)
{
    if (cycle.code != DRE_OK)
        MXR_LOG("CMerixDr::Correct() %s failed (%d) top=%d bottom=%d left=%d right=%d", cycle.step,
                cycle.code, cycle.top, cycle.bottom, cycle.left, cycle.right);
}

// A failure is logged and also returned, so the caller still has to check the code.
EngineCycle CMerixDr::Correct()
{
    const EngineCycle cycle = Cycle();
    LogFailure(cycle);
    return cycle;
}

// The detection reads its filter's half width around the region (the larger of the two variants'
// filters and of the work planes' margins, to stay on the safe side); the correction reads and writes
// the region alone.
int CMerixDr::ReadMargin()
{
    DreContext context{};
    int margin = 0;
    if (Configure(context).code == DRE_OK)
    {
        const int width = m_right - m_left + 1;
        const int height = m_bottom - m_top + 1;
        // For columns 100 to 199 the width is 100. With filter sizes of 9 and 15, a work plane 120
        // wide and no larger excess in height, the largest value is 20 and the margin 20 / 2 + 1 =
        // 11. The 0 in the list keeps a work plane smaller than the region from giving a negative
        // margin.
        margin = std::max({context.dust.filterSize, context.scratch.filterSize,
                           context.detection.workWidth - width, context.detection.workHeight - height, 0});
        margin = margin / 2 + 1;
    }
    // Released on failure too, and only after the sizes have been read from the context.
    DRE_release(&context);
    return margin;
}

} // namespace spk
