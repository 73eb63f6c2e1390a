#include "Corrector.h"

#include "algframe/AlgLog.h"
#include "platform/clock.h"

#include <climits>
#include <cstdlib>
#include <numeric>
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

// Groups of regions per pass, more than threads so that uneven regions still share out.
constexpr int kRegionGroups = 16;

Colour average(const Colour& a, const Colour& b)
{
    return {(a.red + b.red) / 2, (a.green + b.green) / 2, (a.blue + b.blue) / 2};
}

int findRoot(std::vector<int>& parent, int i)
{
    int root = i;
    while (parent[size_t(root)] != root)
        root = parent[size_t(root)];
    while (parent[size_t(i)] != root)
        i = std::exchange(parent[size_t(i)], root);
    return root;
}

void joinRegions(std::vector<int>& parent, int a, int b)
{
    a = findRoot(parent, a);
    b = findRoot(parent, b);
    if (a != b)
        parent[size_t(std::max(a, b))] = std::min(a, b);
}

} // namespace

Corrector::Corrector(float greyMean, float greyStdDev, spk::Threads threads)
    : m_greyMean(greyMean), m_greyStdDev(greyStdDev), m_threads(threads)
{
}

std::vector<Corrector::Positions> Corrector::MaskedGroups(const MaskPlane& mask, int width, int height) const
{
    Positions positions;
    std::vector<int> parent;
    // Each column's masked pixel in the row above and in this row, by its index; -1 for none. The
    // columns set are listed, so that a row's entries are cleared without going over the whole row.
    std::vector<int> above(size_t(std::max(width, 0)), -1);
    std::vector<int> here(above.size(), -1);
    std::vector<int> aboveSet;
    std::vector<int> hereSet;
    for (int y = 1; y <= height - 2; ++y)
    {
        const uint8_t* row = &mask.at(0, y);
        for (int x = nextMarked(row, 1, width - 1); x < width - 1; x = nextMarked(row, x + 1, width - 1))
        {
            const int i = int(positions.size());
            positions.push_back({x, y});
            parent.push_back(i);
            here[size_t(x)] = i;
            hereSet.push_back(x);
            for (const int n :
                 {here[size_t(x - 1)], above[size_t(x - 1)], above[size_t(x)], above[size_t(x + 1)]})
                if (n >= 0)
                    joinRegions(parent, i, n);
        }
        for (const int x : aboveSet)
            above[size_t(x)] = -1;
        aboveSet.clear();
        std::swap(above, here);
        std::swap(aboveSet, hereSet);
    }
    // Regions in the order of their first pixel, cut into groups of about equal pixel counts.
    const size_t total = positions.size();
    std::vector<int> groupOfRoot(total, -1);
    std::vector<int> regionSize(total, 0);
    for (size_t i = 0; i < total; ++i)
        ++regionSize[size_t(findRoot(parent, int(i)))];
    const int groups = m_threads == spk::Threads::One ? 1 : kRegionGroups;
    std::vector<Positions> result(static_cast<size_t>(groups));
    size_t given = 0;
    int group = 0;
    for (size_t i = 0; i < total; ++i)
    {
        const int root = findRoot(parent, int(i));
        if (groupOfRoot[size_t(root)] < 0)
        {
            while (group + 1 < groups && given >= total * size_t(group + 1) / size_t(groups))
                ++group;
            groupOfRoot[size_t(root)] = group;
            given += size_t(regionSize[size_t(root)]);
        }
        result[size_t(groupOfRoot[size_t(root)])].push_back(positions[i]);
    }
    return result;
}

// The sweeps keep the prefill's groups: the prefill only unmarks pixels, which may split a region but
// never joins two, so no pixel of a group still touches one of another group.
void Corrector::Correct(const ColourPlanes& rgb, MaskPlane& mask)
{
    DWORD start = GetTickCount();
    const std::vector<Positions> groups = MaskedGroups(mask, rgb.width(), rgb.height());
    PrefillGroups(rgb, mask, groups);
    CORRECTOR_LOG0("VerifyIrandPrefill: %d ms", int(GetTickCount() - start));
    start = GetTickCount();
    SweepGroups(rgb, mask, groups);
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

int Corrector::Prefill(const ColourPlanes& rgb, MaskPlane& mask, const Positions& group) const
{
    const int settledBelow = int(m_greyMean);
    int toSettle = 0;
    for (const auto& [x, y] : group)
    {
        ++toSettle;
        const int grey = rgb.grey(x, y);
        const Colour candidate = Candidate(rgb, mask, x, y, grey);
        mask.at(x, y) = kPrefilled;
        if (greyOf(candidate) < grey)
        {
            rgb.setColour(rgb.index(x, y), candidate);
            if (grey < settledBelow)
                --toSettle;
        }
        else
        {
            mask.at(x, y) = kUnmarked;
            --toSettle;
        }
    }
    return toSettle;
}

void Corrector::VerifyIrandPrefill(const ColourPlanes& rgb, MaskPlane& mask)
{
    PrefillGroups(rgb, mask, MaskedGroups(mask, rgb.width(), rgb.height()));
}

void Corrector::PrefillGroups(const ColourPlanes& rgb, MaskPlane& mask, const std::vector<Positions>& groups)
{
    std::vector<int> added(groups.size(), 0);
    spk::forBands(m_threads, int(groups.size()), 1,
                  [&](int first, int end)
                  {
                      for (int g = first; g < end; ++g)
                          added[size_t(g)] = Prefill(rgb, mask, groups[size_t(g)]);
                  });
    m_pixelsToSettle += std::accumulate(added.begin(), added.end(), 0);
}

int Corrector::Sweep(const ColourPlanes& rgb, MaskPlane& mask, const Positions& group) const
{
    const int settleBelow = int(m_greyStdDev);
    const int width = rgb.width();
    int settled = 0;
    for (const auto& [x, y] : group)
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
            ++settled;
        }
    }
    return settled;
}

// Pixels are updated in place in pixel order, so a sweep's later pixels see the new values of its
// earlier ones. Only masked pixels are visited. Every region takes the same number of sweeps: the
// sweeps go on while any pixel of the frame is left to settle.
void Corrector::FastInpainting(const ColourPlanes& rgb, MaskPlane& mask)
{
    SweepGroups(rgb, mask, MaskedGroups(mask, rgb.width(), rgb.height()));
}

void Corrector::SweepGroups(const ColourPlanes& rgb, MaskPlane& mask, const std::vector<Positions>& groups)
{
    std::vector<int> settled(groups.size(), 0);
    m_sweeps = 0;
    while (m_pixelsToSettle > 0 && m_sweeps < kMaxInpaintingSweeps)
    {
        ++m_sweeps;
        spk::forBands(m_threads, int(groups.size()), 1,
                      [&](int first, int end)
                      {
                          for (int g = first; g < end; ++g)
                              settled[size_t(g)] = Sweep(rgb, mask, groups[size_t(g)]);
                      });
        m_pixelsToSettle -= std::accumulate(settled.begin(), settled.end(), 0);
    }
}

} // namespace xspk
