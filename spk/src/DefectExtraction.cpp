// Defects are collected from the two-level mask as chains of one run per row,
// going downward; each pixel is taken once, its run blanked as it is taken.

#include "DefectRemover.h"

#include "SpkLog.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <vector>

namespace spk
{

namespace
{

constexpr uint8_t kClear = 255;

} // namespace

namespace
{

// One row of the darkening. Every zero of the plane from column 1 and row 1 on darkens its left,
// upper and upper-left neighbours; the zeros it makes darken nothing more. So a row's result reads
// only the row and the one below as they were: row is rewritten in place left to right (each
// sample read before it is written), below is the next row's original samples or null for the
// last row, first tells the plane's first row.
template <bool HasBelow, bool First> void darkenRowAs(uint8_t* row, const uint8_t* below, int width)
{
    auto darkened = [&](int x, bool right)
    {
        bool zero = false;
        if constexpr (HasBelow)
            zero = (x >= 1 && below[x] == 0) || (right && below[x + 1] == 0);
        if constexpr (!First)
            zero = zero || (right && row[x + 1] == 0);
        return zero;
    };
    if (width <= 0)
        return;
    if (darkened(0, width > 1))
        row[0] = 0;
    // The inner columns without their edge tests, so that the loop runs on vectors.
    for (int x = 1; x + 1 < width; ++x)
    {
        bool zero = false;
        if constexpr (HasBelow)
            zero = (below[x] == 0) | (below[x + 1] == 0);
        if constexpr (!First)
            zero = zero | (row[x + 1] == 0);
        row[x] = zero ? uint8_t(0) : row[x];
    }
    if (width > 1 && darkened(width - 1, false))
        row[width - 1] = 0;
}

void darkenRow(uint8_t* row, const uint8_t* below, int width, bool first)
{
    if (below)
        first ? darkenRowAs<true, true>(row, below, width) : darkenRowAs<true, false>(row, below, width);
    else
        first ? darkenRowAs<false, true>(row, below, width) : darkenRowAs<false, false>(row, below, width);
}

// The first column from x on whose sample is below clear, or width.
int nextMarked(const uint8_t* row, int x, int width)
{
    for (; x < width && (x & 7) != 0; ++x)
        if (row[x] < kClear)
            return x;
    for (; x + 8 <= width; x += 8)
    {
        uint64_t word;
        std::memcpy(&word, row + x, sizeof word);
        if (word != ~uint64_t{0})
            break;
    }
    for (; x < width; ++x)
        if (row[x] < kClear)
            return x;
    return width;
}

} // namespace

void CImageDefectRemover::IR_FindDefects(CPlaneImage& work)
{
    const int width = work.width;
    const int height = work.height;
    // Bands of rows of their own cut, each keeping the original of the row below its last one,
    // which the next band rewrites.
    const int bands = m_threads == Threads::One ? 1 : std::clamp(height / kBandRows, 1, 16);
    auto bound = [&](int b) { return int(int64_t(height) * b / bands); };
    std::vector<std::vector<uint8_t>> belowLast(static_cast<size_t>(bands));
    for (int b = 0; b + 1 < bands; ++b)
        belowLast[size_t(b)].assign(work.byteRow(bound(b + 1)), work.byteRow(bound(b + 1)) + width);
    forBands(m_threads, bands, 1,
             [&](int firstBand, int endBand)
             {
                 for (int b = firstBand; b < endBand; ++b)
                     for (int y = bound(b); y < bound(b + 1); ++y)
                     {
                         const uint8_t* below = y + 1 >= height         ? nullptr
                                                : y + 1 == bound(b + 1) ? belowLast[size_t(b)].data()
                                                                        : work.byteRow(y + 1);
                         darkenRow(work.byteRow(y), below, width, y == 0);
                     }
             });
    for (int y = 0; y < height; ++y)
        for (int x = nextMarked(work.byteRow(y), 0, width); x < width;
             x = nextMarked(work.byteRow(y), x + 1, width))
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
