#include "Corrector.h"

#include "algframe/AlgLog.h"
#include "platform/clock.h"

#include <climits>
#include <cstdlib>
#include <vector>

#define CORRECTOR_LOG0(...) LogSeverite0("corrector", __FILE__, __LINE__, __VA_ARGS__)

namespace xspk
{

namespace
{

// Neighbours at least this high in the mask are usable: prefilled or unmarked.
constexpr int kUsable = kPrefilled;
// Neighbours this high are untouched pixels whose colour may be averaged.
constexpr int kUntouched = 254;

Colour average(const Colour& a, const Colour& b)
{
    return {(a.red + b.red) / 2, (a.green + b.green) / 2, (a.blue + b.blue) / 2};
}

} // namespace

Corrector::Corrector(float greyMean, float greyStdDev) : m_greyMean(greyMean), m_greyStdDev(greyStdDev) {}

void Corrector::Correct(const ColourPlanes& rgb, MaskPlane& mask)
{
    DWORD start = GetTickCount();
    VerifyIrandPrefill(rgb, mask);
    CORRECTOR_LOG0("VerifyIrandPrefill: %d ms", int(GetTickCount() - start));
    start = GetTickCount();
    FastInpainting(rgb, mask);
    CORRECTOR_LOG0("FastInpainting: %d ms", int(GetTickCount() - start));
}

// The colour a masked pixel would take: across the most alike pair of opposite
// neighbours when even the closest neighbour is far from it, else the mean of
// its untouched neighbours, else its closest neighbour.
Colour Corrector::Candidate(const ColourPlanes& rgb, const MaskPlane& mask, int x, int y, int grey) const
{
    int closestDistance = INT_MAX;
    Colour closest{0, 0, 0};
    Colour sum{0, 0, 0};
    int summed = 0;
    int pairDistance = 255;
    bool pairFound = false;
    Colour pair{0, 0, 0};
    for (int ny = y - 1; ny <= y + 1; ++ny)
        for (int nx = x - 1; nx <= x + 1; ++nx)
        {
            if ((nx == x && ny == y) || mask.at(nx, ny) < kUsable)
                continue;
            const Colour c = rgb.colour(nx, ny);
            const int g = greyOf(c);
            if (std::abs(g - grey) < closestDistance)
            {
                closestDistance = std::abs(g - grey);
                closest = c;
            }
            if (mask.at(nx, ny) >= kUntouched)
            {
                sum = {sum.red + c.red, sum.green + c.green, sum.blue + c.blue};
                ++summed;
            }
            // Right, below and below-right, each with its opposite neighbour.
            const bool pairEnd =
                (nx == x + 1 && ny == y) || (nx == x && ny == y + 1) || (nx == x + 1 && ny == y + 1);
            if (!pairEnd)
                continue;
            const int ox = 2 * x - nx;
            const int oy = 2 * y - ny;
            if (mask.at(ox, oy) < kUsable)
                continue;
            const Colour opposite = rgb.colour(ox, oy);
            const int distance = std::abs(g - greyOf(opposite));
            if (distance < pairDistance)
            {
                pairDistance = distance;
                pair = average(c, opposite);
                pairFound = true;
            }
        }
    if (pairFound && float(closestDistance) > m_greyStdDev)
        return pair;
    if (summed > 0)
        return {sum.red / summed, sum.green / summed, sum.blue / summed};
    return closest;
}

void Corrector::VerifyIrandPrefill(const ColourPlanes& rgb, MaskPlane& mask)
{
    const int settledBelow = int(m_greyMean);
    for (int y = 1; y <= rgb.height() - 2; ++y)
        for (int x = 1; x <= rgb.width() - 2; ++x)
        {
            if (mask.at(x, y) == kUnmarked)
                continue;
            ++m_pixelsToSettle;
            const int grey = rgb.grey(x, y);
            const Colour candidate = Candidate(rgb, mask, x, y, grey);
            mask.at(x, y) = kPrefilled;
            if (greyOf(candidate) < grey)
            {
                rgb.setColour(rgb.index(x, y), candidate);
                if (grey < settledBelow)
                    --m_pixelsToSettle;
            }
            else
            {
                mask.at(x, y) = kUnmarked;
                --m_pixelsToSettle;
            }
        }
}

// Pixels are updated in place in scan order, so a sweep's later pixels see
// the new values of its earlier ones. Only masked pixels are visited.
void Corrector::FastInpainting(const ColourPlanes& rgb, MaskPlane& mask)
{
    std::vector<std::pair<int, int>> positions;
    for (int y = 1; y <= rgb.height() - 2; ++y)
        for (int x = 1; x <= rgb.width() - 2; ++x)
            if (mask.at(x, y) != kUnmarked)
                positions.push_back({x, y});
    const int settleBelow = int(m_greyStdDev);
    const int width = rgb.width();
    m_sweeps = 0;
    while (m_pixelsToSettle > 0 && m_sweeps < kMaxInpaintingSweeps)
    {
        ++m_sweeps;
        for (const auto& [x, y] : positions)
        {
            uint8_t& m = mask.at(x, y);
            if (m == kUnmarked)
                continue;
            const size_t i = rgb.index(x, y);
            const int oldGrey = rgb.grey(i);
            for (int p = 0; p < 3; ++p)
            {
                uint16_t* s = rgb.plane(p) + i;
                // Summed wider than the samples, so no sum wraps.
                const int sum = s[-width - 1] + s[-width] + s[-width + 1] + s[-1] + s[1] + s[width - 1] +
                                s[width] + s[width + 1];
                *s = uint16_t(sum >> 3);
            }
            if (std::abs(oldGrey - rgb.grey(i)) < settleBelow)
            {
                m = kUnmarked;
                --m_pixelsToSettle;
            }
        }
    }
}

} // namespace xspk
