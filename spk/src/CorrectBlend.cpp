// Repair of every defect by the engine over a rectangle around it, blended
// back so that only pixels on or next to an infrared defect keep the change.

#include "DefectRemover.h"

#include "SpkLog.h"

#include "platform/clock.h"

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <exception>
#include <functional>
#include <mutex>
#include <new>
#include <queue>
#include <vector>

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

CPlaneImage CImageDefectRemover::SavePatch(const SDefect& defect, dre::WorkBuffer& samples) const
{
    const Window w = blendWindow(defect, LateralMargin(defect), m_settings);
    const int pw = w.right - w.left + 1;
    const int ph = w.bottom - w.top + 1;
    CPlaneImage patch = colourPlanes(nullptr, pw, ph);
    // Zero-filled: samples outside the image read as 0.
    samples.reset(static_cast<uint8_t*>(dre::takeWorkBuffer(patch.totalSize)));
    if (!samples)
        throw std::bad_alloc();
    patch.data = samples.get();
    for (int y = w.top; y <= w.bottom; ++y)
        for (int x = w.left; x <= w.right; ++x)
            if (m_imageRGB.contains(x, y))
                for (int k = 0; k < 3; ++k)
                    patch.at16(k, x - w.left, y - w.top) = m_imageRGB.at16(k, x, y);
    return patch;
}

// Classifies the defect by its shape and sets the engine for its rectangle. A region the engine
// refuses keeps the one before, as do the settings of the other variant.
void CImageDefectRemover::EngineSetup(CMerixDr& engine, const SDefect& d) const
{
    const int m = LateralMargin(d);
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

namespace
{

// What a defect's repair may read or write in the colour image, clipped to it; left > right when nothing.
struct Footprint
{
    int left;
    int top;
    int right; // included
    int bottom;

    bool empty() const { return left > right || top > bottom; }
    bool meets(const Footprint& o) const
    {
        return !empty() && !o.empty() && left <= o.right && o.left <= right && top <= o.bottom &&
               o.top <= bottom;
    }
};

// Side of the squares that file the footprints for the overlap search.
constexpr int kCell = 128;

// The defects in the order their footprints allow: each one waits for the earlier ones whose
// footprints meet its own, so that every pixel sees the repairs in the order of the list.
class RepairOrder
{
  public:
    RepairOrder(const std::vector<Footprint>& footprints, int width, int height)
        : m_waiting(footprints.size(), 0), m_next(footprints.size())
    {
        const int columns = (width + kCell - 1) / kCell;
        const int rows = (height + kCell - 1) / kCell;
        std::vector<std::vector<int>> cells(size_t(std::max(columns * rows, 0)));
        std::vector<int> seen(footprints.size(), -1);
        for (int j = 0; j < int(footprints.size()); ++j)
        {
            const Footprint& f = footprints[size_t(j)];
            if (f.empty())
                continue;
            for (int cy = f.top / kCell; cy <= f.bottom / kCell; ++cy)
                for (int cx = f.left / kCell; cx <= f.right / kCell; ++cx)
                {
                    std::vector<int>& cell = cells[size_t(cy * columns + cx)];
                    for (const int i : cell)
                        if (seen[size_t(i)] != j && footprints[size_t(i)].meets(f))
                        {
                            seen[size_t(i)] = j;
                            m_next[size_t(i)].push_back(j);
                            ++m_waiting[size_t(j)];
                        }
                    cell.push_back(j);
                }
        }
        for (int j = 0; j < int(footprints.size()); ++j)
            if (m_waiting[size_t(j)] == 0)
                m_ready.push(j);
    }

    // Runs repair(j) for every defect on the calling thread and those threads runs that call it
    // too, each defect once and after those it waits for. The first exception ends the work and
    // is thrown again on the calling thread by rethrow.
    template <typename Repair> void work(const Repair& repair)
    {
        std::unique_lock lock(m_mutex);
        for (;;)
        {
            m_changed.wait(lock, [&] { return !m_ready.empty() || m_done == m_waiting.size() || m_failure; });
            if (m_done == m_waiting.size() || m_failure)
                return;
            const int j = m_ready.top();
            m_ready.pop();
            lock.unlock();
            std::exception_ptr failure;
            try
            {
                repair(j);
            }
            catch (...)
            {
                failure = std::current_exception();
            }
            lock.lock();
            if (failure && !m_failure)
                m_failure = failure;
            ++m_done;
            for (const int k : m_next[size_t(j)])
                if (--m_waiting[size_t(k)] == 0)
                    m_ready.push(k);
            m_changed.notify_all();
        }
    }

    void rethrow() const
    {
        if (m_failure)
            std::rethrow_exception(m_failure);
    }

  private:
    std::vector<int> m_waiting;
    std::vector<std::vector<int>> m_next;
    std::priority_queue<int, std::vector<int>, std::greater<>> m_ready;
    size_t m_done = 0;
    std::exception_ptr m_failure;
    std::mutex m_mutex;
    std::condition_variable m_changed;
};

// Repair threads beside the calling one at most.
constexpr int kRepairThreads = 4;

} // namespace

bool CImageDefectRemover::RepairDefect(CMerixDr& engine, const SDefect& defect,
                                       std::vector<EngineCycle>& failures)
{
    auto cycle = [&]
    {
        EngineSetup(engine, defect);
        const EngineCycle c = engine.Cycle();
        if (c.code != DRE_OK)
            failures.push_back(c);
        return c.code == DRE_OK;
    };
    engine.SetPass(1);
    dre::WorkBuffer samples;
    const CPlaneImage saved = SavePatch(defect, samples);
    bool repaired = cycle();
    if (m_settings.doBlend && Blend(defect, saved) == 0)
    {
        engine.SetPass(2);
        repaired = cycle() && repaired;
        Blend(defect, saved);
    }
    return repaired;
}

bool CImageDefectRemover::RGB_CorrectBlend()
{
    const DWORD start = GetTickCount();
    CMerixDr& engine = *m_merixDr;
    engine.SetImage(m_imageRGBCorrection);
    engine.SetPolarity(1);
    engine.SetPass(1);
    IDR_LOG("Nb Defects total=%d\n", int(m_defects.size()));
    const size_t count = m_defects.size();
    // Each defect's engine as the defects before it leave it, and what its repair may touch.
    std::vector<CMerixDr> engines;
    engines.reserve(count);
    std::vector<Footprint> footprints;
    footprints.reserve(count);
    const int width = m_imageRGB.width;
    const int height = m_imageRGB.height;
    for (const SDefect& defect : m_defects)
    {
        engine.SetPass(1);
        EngineSetup(engine, defect);
        engines.push_back(engine);
        CMerixDr second = engine;
        second.SetPass(2);
        const int margin = std::max(engine.ReadMargin(), second.ReadMargin());
        const Window w = blendWindow(defect, LateralMargin(defect), m_settings);
        footprints.push_back({std::max(0, std::min(w.left, engine.left() - margin)),
                              std::max(0, std::min(w.top, engine.top() - margin)),
                              std::min(width - 1, std::max(w.right, engine.right() + margin)),
                              std::min(height - 1, std::max(w.bottom, engine.bottom() + margin))});
    }
    std::vector<std::vector<EngineCycle>> failures(count);
    std::vector<char> repaired(count, 0);
    std::vector<char> secondPass(count, 0);
    RepairOrder order(footprints, width, height);
    auto repair = [&](int j)
    {
        CMerixDr own = engines[size_t(j)];
        repaired[size_t(j)] = RepairDefect(own, m_defects[size_t(j)], failures[size_t(j)]);
        secondPass[size_t(j)] = own.pass() == 2;
    };
    forBands(m_threads, kRepairThreads, 1, [&](int, int) { order.work(repair); });
    order.rethrow();
    // The failed cycles' lines in the order of the defects, and the engine as the last one left it.
    int failed = 0;
    for (size_t j = 0; j < count; ++j)
    {
        for (const EngineCycle& cycle : failures[j])
            CMerixDr::LogFailure(cycle);
        failed += !repaired[j];
    }
    if (count > 0)
    {
        engine = engines.back();
        engine.SetPass(secondPass.back() ? 2 : 1);
    }
    IDR_LOG("RGB_CorrectBlend %d defects %d ms", int(m_defects.size()), int(GetTickCount() - start));
    IDR_LOG("RGB_CorrectBlend %d repaired %d failed", int(m_defects.size()) - failed, failed);
    return true;
}

} // namespace spk
