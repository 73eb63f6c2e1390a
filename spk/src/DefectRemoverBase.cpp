/*
 * Takes an infrared plane through defect detection, from raw samples to a list of defects. The
 * constructor settles which workspace is used and loads the settings; Run then fills a work copy
 * while it flips and inverts the plane itself, thresholds the copy into a mask, keeps that mask in
 * m_transformedIR, searches it and, if something was found, convolves. The steps hand results on
 * through members and workspace buffers, so their order is fixed.
 */
#include "DefectRemover.h"

#include "SpkLog.h"
#include "SpkSettings.h"

#include "platform/clock.h"

#include <algorithm>
#include <cstring>

namespace spk
{

// A workspace passed in is used but not owned, so it must outlive this object; with null the
// object makes its own. The same suffix and folder go to CMerixDr, which reads its own settings
// file from them.
CImageDefectRemover::CImageDefectRemover(const std::string& suffix, const std::string& folder,
                                         const CPlaneImage& rgb, const CPlaneImage& infrared, bool positive,
                                         Threads threads, SpkWorkspace* workspace)
    : m_imageIR(infrared), m_imageRGB(rgb), m_imageRGBCorrection(rgb),
      m_merixDr(std::make_unique<CMerixDr>(suffix, folder)), m_threads(threads),
      m_ownWorkspace(workspace ? nullptr : std::make_unique<SpkWorkspace>()),
      m_workspace(workspace ? workspace : m_ownWorkspace.get())
{
    ReadSettings(suffix, folder, positive);
}

// The fallback for a .cst key is the same field of a default-constructed RemoverSettings, so
// defaults are changed there and not here.
void CImageDefectRemover::ReadSettings(const std::string& suffix, const std::string& folder, bool positive)
{
    RemoverSettings& s = m_settings;
    const RemoverSettings d;
    const SettingsFile constants(settingsPath(folder, "IDR" + suffix + ".cst"));
    IDR_LOG("CImageDefectRemover::ReadSettings() %s", constants.path().c_str());
    const char* detection = "DEFECT_DETECTION";
    s.correlationSizeX = constants.readInt(detection, "CORRELATION_SIZE_X", d.correlationSizeX);
    s.correlationSizeY = constants.readInt(detection, "CORRELATION_SIZE_Y", d.correlationSizeY);
    s.enlargeDefectBy = constants.readInt(detection, "ENLARGE_DEFECT_BY", d.enlargeDefectBy);
    s.minDefectSize = constants.readInt(detection, "MIN_DEFECT_SIZE", d.minDefectSize);
    s.maxDefectSize = constants.readInt(detection, "MAX_DEFECT_SIZE", d.maxDefectSize);
    s.lutDefinitionMethod = constants.readInt(detection, "LUT_DEFINITION_METHOD", d.lutDefinitionMethod);
    s.lutProportionCeil = constants.readFloat(detection, "LUT_PROPORTION_CEIL", d.lutProportionCeil);
    s.lutStdDevMult = constants.readFloat(detection, "LUT_STDDEV_MULT", d.lutStdDevMult);
    s.enlargeForConvolveX = constants.readInt(detection, "ENLARGE_FOR_CONVOLVE_X", d.enlargeForConvolveX);
    s.enlargeForConvolveY = constants.readInt(detection, "ENLARGE_FOR_CONVOLVE_Y", d.enlargeForConvolveY);
    s.doBlend = constants.readBool("BLEND_AFTER_DR", "DO_BLEND", d.doBlend);
    s.uncorrectThreshold = constants.readFloat("BLEND_AFTER_DR", "UNCORRECT_TRESHOLD", d.uncorrectThreshold);
    s.blendStrength = constants.readFloat("BLEND_AFTER_DR", "BLEND_STRENGTH", d.blendStrength);
    s.enlargeForDrX = constants.readInt("MERIX_DR", "ENLARGE_FOR_DR_X", d.enlargeForDrX);
    s.enlargeForDrY = constants.readInt("MERIX_DR", "ENLARGE_FOR_DR_Y", d.enlargeForDrY);
    s.saveAfterTransform = constants.readBool("DEBUG", "SAVE_AFTER_TRANSFORM", d.saveAfterTransform);
    s.saveAfterConvolve = constants.readBool("DEBUG", "SAVE_AFTER_CONVOLVE", d.saveAfterConvolve);
    s.flipIrDib = constants.readBool("DEBUG", "FLIP_IR_DIB", d.flipIrDib);

    const SettingsFile settings(settingsPath(folder, "IDR.ini"));
    IDR_LOG("CImageDefectRemover::ReadSettings() %s", settings.path().c_str());
    // The file name carries no suffix here, and the film's polarity picks both the key and the
    // fallback: 3 for positive, 5 for negative.
    s.percentRed = positive ? settings.readInt(detection, "PERCENT_RED_IN_IR_POSI", 3)
                            : settings.readInt(detection, "PERCENT_RED_IN_IR_NEGA", 5);
}

namespace
{

// A function of its own, so that no store can change n and the loop goes on vectors.
void invertRow(const uint8_t* __restrict in, uint8_t* __restrict out, size_t n)
{
    for (size_t x = 0; x < n; ++x)
        out[x] = uint8_t(255 - in[x]);
}

} // namespace

// Leaves work as the plain copy and m_imageIR as its inverse, both flipped if flipIrDib is set.
// The plane is changed in place although ir is const, so a second call would start from inverted
// samples.
void CImageDefectRemover::FlipCopyNegate(CPlaneImage& work)
{
    const CPlaneImage& ir = m_imageIR;
    const size_t rowBytes = size_t(ir.stride);
    const size_t width = size_t(ir.width);
    // A row of work from the plane's row `from`, whose own row keeps its padding; then the plane's
    // row `to` inverted from it.
    auto take = [&](int to, int from)
    {
        uint8_t* out = work.byteRow(to);
        std::memcpy(out, ir.byteRow(from), width);
        // The stride must be at least the width, or this unsigned difference wraps to a huge
        // count.
        std::memcpy(out + width, ir.byteRow(to) + width, rowBytes - width);
    };
    auto invert = [&](int y) { invertRow(work.byteRow(y), ir.byteRow(y), rowBytes); };
    const bool flip = m_settings.flipIrDib;
    // With a flip one step handles two rows: height 5 gives 3 steps, for rows 0 and 4, 1 and 3,
    // then 2 alone. No row belongs to two steps, so bands can run in parallel.
    const int pairs = flip ? (ir.height + 1) / 2 : ir.height;
    forBands(m_threads, pairs, kBandRows,
             [&](int first, int end)
             {
                 for (int i = first; i < end; ++i)
                 {
                     const int j = flip ? ir.height - 1 - i : i;
                     // Both rows must be copied before either is inverted, since inverting row i
                     // overwrites the samples that row j of work still needs.
                     take(i, j);
                     if (j != i)
                         take(j, i);
                     invert(i);
                     if (j != i)
                         invert(j);
                 }
             });
}

// Returns the number of defects, 0 if there are none. The tick differences are unsigned, so they
// stay right when the counter wraps.
int CImageDefectRemover::Run()
{
    DWORD start = GetTickCount();
    CPlaneImage work = m_imageIR.sameLayoutOver(m_workspace->work.take(m_imageIR.totalSize));
    FlipCopyNegate(work);
    IDR_LOG("\tm_ImageIR.Flip() / ImageIR.CopyImage() dw = %d\n", int(GetTickCount() - start));
    start = GetTickCount();
    IR_Transform(work);
    IDR_LOG("\tIR_Transform() dw = %d\n", int(GetTickCount() - start));
    // The mask gets a buffer of its own, so m_transformedIR keeps it as IR_Transform left it,
    // whatever is done to work later.
    m_transformedIR = work.sameLayoutOver(m_workspace->transformed.take(work.totalSize));
    forBands(m_threads, work.height, kBandRows,
             [&](int first, int end)
             {
                 std::memcpy(m_transformedIR.byteRow(first), work.byteRow(first),
                             size_t(end - first) * size_t(work.stride));
             });
    start = GetTickCount();
    IR_FindDefects(work);
    IDR_LOG("\tIR_FindDefects() dw = %d\n", int(GetTickCount() - start));
    // The plane was inverted with the flip.
    start = GetTickCount();
    IDR_LOG("\tNegative() dw = %d\n", int(GetTickCount() - start));
    if (m_defects.empty())
        return 0;
    start = GetTickCount();
    IR_Convolve();
    IDR_LOG("\tIR_Convolve() dw = %d\n", int(GetTickCount() - start));
    return int(m_defects.size());
}

} // namespace spk
