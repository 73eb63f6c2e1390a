// Repair of every defect by the engine over a rectangle around it, blended
// back so that only pixels on or next to an infrared defect keep the change.

#include "DefectRemover.h"

#include "SpkLog.h"

#include "platform/clock.h"

#include <algorithm>
#include <cmath>

namespace spk
{

namespace
{

constexpr int kRegionMarginY = 3;
constexpr float kNoDefectNear = 100.0f;
// The nearest infrared defect is looked for from 3 before to 2 after the pixel.
constexpr int kNearBefore = 3;
constexpr int kNearAfter = 2;

struct Window
{
    int left;
    int top;
    int right; // included
    int bottom;
};

bool isDefect(const CPlaneImage& mask, int x, int y)
{
    return mask.contains(x, y) && mask.at8(x, y) < 255;
}

} // namespace

int CImageDefectRemover::LateralMargin(const SDefect& defect) const
{
    return (defect.left + defect.right) / 2 * 4 / m_imageRGB.width;
}

namespace
{

Window blendWindow(const SDefect& d, int margin, const RemoverSettings& s)
{
    return {d.left + d.shiftX - (s.enlargeForDrX + margin), d.top + d.shiftY - (s.enlargeForDrY + 1),
            d.right + d.shiftX + (s.enlargeForDrX + margin), d.bottom + d.shiftY + (s.enlargeForDrY + 1)};
}

} // namespace

CPlaneImage CImageDefectRemover::SavePatch(const SDefect& defect) const
{
    const Window w = blendWindow(defect, LateralMargin(defect), m_settings);
    const int pw = w.right - w.left + 1;
    const int ph = w.bottom - w.top + 1;
    CPlaneImage patch = colourPlanes(nullptr, pw, ph);
    patch.owned.assign(patch.totalSize, 0);
    patch.data = patch.owned.data();
    for (int y = w.top; y <= w.bottom; ++y)
        for (int x = w.left; x <= w.right; ++x)
            if (m_imageRGB.contains(x, y))
                for (int k = 0; k < 3; ++k)
                    patch.at16(k, x - w.left, y - w.top) = m_imageRGB.at16(k, x, y);
    return patch;
}

// Classifies the defect by its shape and has the engine repair its rectangle.
bool CImageDefectRemover::EngineRun(const SDefect& d)
{
    const int m = LateralMargin(d);
    CMerixDr& engine = *m_merixDr;
    engine.SetRegion(d.top + d.shiftY - kRegionMarginY, d.bottom + d.shiftY + kRegionMarginY,
                     d.left + d.shiftX - m, d.right + d.shiftX + m);
    const int w = d.right - d.left;
    const int h = d.bottom - d.top;
    const float ratio = float(w) / float(h);
    auto dust = [&](int kind)
    {
        engine.SetVariant(DRE_DUST);
        engine.SetPresetKind(kind);
    };
    auto scratch = [&](double angle)
    {
        engine.SetVariant(DRE_SCRATCH);
        engine.SetScratchAngle(angle);
        engine.SetScratchType(3);
    };
    if (ratio > 2.0f)
        h < 7 ? scratch(0) : dust(3);
    else if (ratio < 0.5f)
        w < 7 ? scratch(90) : dust(3);
    else if (ratio > 0.75f && ratio < 1.5f)
        dust(w < 7 && h < 7 ? 1 : 2);
    else
        dust(3);
    return engine.Correct().code == DRE_OK;
}

int CImageDefectRemover::Blend(const SDefect& d, const CPlaneImage& saved)
{
    const Window w = blendWindow(d, LateralMargin(d), m_settings);
    const CPlaneImage& rgb = m_imageRGB;
    auto changedAt = [&](int x, int y)
    {
        for (int k = 0; k < 3; ++k)
            if (rgb.at16(k, x, y) != saved.at16(k, x - w.left, y - w.top))
                return true;
        return false;
    };
    int changed = 0, marked = 0;
    for (int y = w.top; y <= w.bottom; ++y)
        for (int x = w.left; x <= w.right; ++x)
            if (rgb.contains(x, y))
            {
                changed += changedAt(x, y);
                marked += isDefect(m_transformedIR, x - d.shiftX, y - d.shiftY);
            }
    if (changed < 3 * marked / 2)
        return 0;
    for (int y = w.top; y <= w.bottom; ++y)
        for (int x = w.left; x <= w.right; ++x)
        {
            if (!rgb.contains(x, y) || !changedAt(x, y))
                continue;
            const int px = x - d.shiftX;
            const int py = y - d.shiftY;
            float distance = kNoDefectNear;
            for (int qy = py - kNearBefore; qy <= py + kNearAfter; ++qy)
                for (int qx = px - kNearBefore; qx <= px + kNearAfter; ++qx)
                    if (isDefect(m_transformedIR, qx, qy))
                        distance = std::min(distance,
                                            std::sqrt(float((qx - px) * (qx - px) + (qy - py) * (qy - py))));
            if (distance <= 0.0f)
                continue;
            const float c = std::max(0.0f, 1.0f - distance * 0.5f);
            for (int k = 0; k < 3; ++k)
            {
                const float old = saved.at16(k, x - w.left, y - w.top);
                rgb.at16(k, x, y) = uint16_t(old * (1.0f - c) + float(rgb.at16(k, x, y)) * c);
            }
        }
    return changed;
}

bool CImageDefectRemover::RGB_CorrectBlend()
{
    const DWORD start = GetTickCount();
    CMerixDr& engine = *m_merixDr;
    engine.SetImage(m_imageRGBCorrection);
    engine.SetPolarity(1);
    engine.SetPass(1);
    IDR_LOG("Nb Defects total=%d\n", int(m_defects.size()));
    int failed = 0;
    for (const SDefect& defect : m_defects)
    {
        engine.SetPass(1);
        const CPlaneImage saved = SavePatch(defect);
        bool repaired = EngineRun(defect);
        if (m_settings.doBlend && Blend(defect, saved) == 0)
        {
            engine.SetPass(2);
            repaired = EngineRun(defect) && repaired;
            Blend(defect, saved);
        }
        failed += !repaired;
    }
    IDR_LOG("RGB_CorrectBlend %d defects %d ms", int(m_defects.size()), int(GetTickCount() - start));
    IDR_LOG("RGB_CorrectBlend %d repaired %d failed", int(m_defects.size()) - failed, failed);
    return true;
}

} // namespace spk
