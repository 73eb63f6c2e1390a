#include "DefectRemover.h"

#include "SpkLog.h"
#include "SpkSettings.h"

#include "platform/clock.h"

#include <algorithm>

namespace spk
{

CImageDefectRemover::CImageDefectRemover(const std::string& suffix, const std::string& folder,
                                         const CPlaneImage& rgb, const CPlaneImage& infrared, bool positive,
                                         Threads threads)
    : m_imageIR(infrared), m_imageRGB(rgb), m_imageRGBCorrection(rgb),
      m_merixDr(std::make_unique<CMerixDr>(suffix, folder)), m_threads(threads)
{
    ReadSettings(suffix, folder, positive);
}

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
    s.percentRed = positive ? settings.readInt(detection, "PERCENT_RED_IN_IR_POSI", 3)
                            : settings.readInt(detection, "PERCENT_RED_IN_IR_NEGA", 5);
}

void CImageDefectRemover::FlipInfrared()
{
    CPlaneImage& ir = m_imageIR;
    forBands(m_threads, ir.height / 2, kBandRows,
             [&](int first, int end)
             {
                 for (int i = first; i < end; ++i)
                     std::swap_ranges(ir.byteRow(i), ir.byteRow(i) + ir.width, ir.byteRow(ir.height - 1 - i));
             });
}

void CImageDefectRemover::Negative()
{
    constexpr int kBlock = 1 << 16;
    const size_t size = m_imageIR.totalSize;
    uint8_t* data = m_imageIR.data;
    forBands(m_threads, int((size + kBlock - 1) / kBlock), 4,
             [&](int first, int end)
             {
                 std::for_each(data + size_t(first) * kBlock, data + std::min(size, size_t(end) * kBlock),
                               [](uint8_t& b) { b = uint8_t(255 - b); });
             });
}

int CImageDefectRemover::Run()
{
    DWORD start = GetTickCount();
    if (m_settings.flipIrDib)
        FlipInfrared();
    CPlaneImage work = m_imageIR.copy();
    IDR_LOG("\tm_ImageIR.Flip() / ImageIR.CopyImage() dw = %d\n", int(GetTickCount() - start));
    start = GetTickCount();
    IR_Transform(work);
    IDR_LOG("\tIR_Transform() dw = %d\n", int(GetTickCount() - start));
    m_transformedIR = work.copy();
    start = GetTickCount();
    IR_FindDefects(work);
    IDR_LOG("\tIR_FindDefects() dw = %d\n", int(GetTickCount() - start));
    start = GetTickCount();
    Negative();
    IDR_LOG("\tNegative() dw = %d\n", int(GetTickCount() - start));
    if (m_defects.empty())
        return 0;
    start = GetTickCount();
    IR_Convolve();
    IDR_LOG("\tIR_Convolve() dw = %d\n", int(GetTickCount() - start));
    return int(m_defects.size());
}

} // namespace spk
