// Defects are collected from the two-level mask as chains of one run per row,
// going downward; each pixel is taken once, its run blanked as it is taken.

#include "DefectRemover.h"

#include "SpkLog.h"

#include <algorithm>
#include <climits>

namespace spk
{

namespace
{

constexpr uint8_t kClear = 255;

} // namespace

void CImageDefectRemover::IR_FindDefects(CPlaneImage& work)
{
    // Every zero also darkens its left, upper and upper-left neighbours, once.
    for (int y = 0; y + 1 < work.height; ++y)
        for (int x = 1; x < work.width; ++x)
            if (work.at8(x, y + 1) == 0)
            {
                work.at8(x, y) = 0;
                work.at8(x - 1, y) = 0;
                work.at8(x - 1, y + 1) = 0;
            }
    for (int y = 0; y < work.height; ++y)
        for (int x = 0; x < work.width; ++x)
            if (work.at8(x, y) < kClear)
                ExtractDefect(work, x, y);
    IDR_LOG("nb of defects = %d\n", int(m_defects.size()));
}

void CImageDefectRemover::ExtractDefect(CPlaneImage& work, int x, int y)
{
    SDefect defect;
    defect.top = defect.left = INT_MAX;
    defect.bottom = defect.right = INT_MIN;
    int row = y;
    int column = x;
    while (work.at8(column, row) < kClear)
    {
        int c0 = column;
        while (c0 > 0 && work.at8(c0 - 1, row) < kClear)
            --c0;
        int c1 = c0 + 1;
        while (c1 < work.width && work.at8(c1, row) < kClear)
            ++c1;
        std::fill(work.byteRow(row) + c0, work.byteRow(row) + c1, kClear);
        defect.runs.push_back({c0, c1, row});
        defect.area += c1 - c0;
        defect.left = std::min(defect.left, c0);
        defect.right = std::max(defect.right, c1);
        defect.top = std::min(defect.top, row);
        defect.bottom = std::max(defect.bottom, row + 1);
        if (++row >= work.height)
            break;
        const int from = std::max(c0 - 1, 0);
        const int to = std::min(c1, work.width - 1);
        column = -1;
        for (int c = from; c <= to; ++c)
            if (work.at8(c, row) < kClear)
            {
                column = c;
                break;
            }
        if (column < 0)
            break;
    }
    if (defect.area >= m_settings.minDefectSize && defect.area <= m_settings.maxDefectSize)
        m_defects.push_back(std::move(defect));
}

} // namespace spk
