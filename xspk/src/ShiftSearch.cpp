#include "ShiftSearch.h"

#include <algorithm>

namespace xspk
{

ShiftSearch::ShiftSearch(const std::vector<uint16_t>& grey, const MaskPlane& rawMask, int markedMean)
    : m_grey(grey), m_mask(rawMask), m_markedMean(markedMean)
{
}

Shift ShiftSearch::search(const std::vector<SearchWindow>& windows, Shift start, SearchRange range) const
{
    Shift best = start;
    double bestScore = 0;
    for (int dx = start.x - range.x; dx < start.x + range.x; ++dx)
        for (int dy = start.y - range.y; dy < start.y + range.y; ++dy)
        {
            const double s = score(windows, dx, dy);
            if (s > bestScore)
            {
                bestScore = s;
                best = {dx, dy};
            }
        }
    return best;
}

double ShiftSearch::score(const std::vector<SearchWindow>& windows, int dx, int dy) const
{
    const int width = m_mask.width();
    const int height = m_mask.height();
    double sum = 0;
    for (const SearchWindow& w : windows)
    {
        const int left = std::max({w.left, 0, -dx});
        const int right = std::min({w.right, width, width - dx});
        const int top = std::max({w.top, 0, -dy});
        const int bottom = std::min({w.bottom, height, height - dy});
        for (int y = top; y < bottom; ++y)
        {
            const uint16_t* greyRow = m_grey.data() + size_t(y) * size_t(width);
            for (int x = left; x < right; ++x)
            {
                const int m = m_mask.at(x + dx, y + dy);
                if (m <= m_markedMean)
                    sum += double(greyRow[x]) * double(255 - m);
            }
        }
    }
    return sum;
}

} // namespace xspk
