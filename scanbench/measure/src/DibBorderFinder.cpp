/*
 * Finds dark borders and cross marks in a 24-bit picture. FindBorders scans lines inward from the
 * sides against a grey threshold, which FindBordersByHistogram derives from the median grey. The
 * cross searches take the column and row with the extreme sums as a candidate centre; CheckCross
 * then sets thresholds, follows the four arms outward, and tests proportions, centring and
 * corners. The public searches call Valide before reading a pixel, and the cross helpers rely on
 * that and check nothing again. Border thresholds are on the 0 to 255 grey scale, cross thresholds
 * on the 0 to 765 channel-sum scale.
 */
#include "measure/DibBorderFinder.h"

#include "measure/MeasureImage.h"

#include "rasterlib/Dib.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace
{

constexpr int kReach = 100;      // longest arm looked for
constexpr int kBand = 4;         // pixels averaged at each arm position
// Must be at least kBand: an arm position next to the margin reads kBand pixels further outward.
constexpr int kMargin = 4;       // distance kept from the picture's edges
constexpr int kHalfSegment = 2;  // half-length of the centre segments
// On the channel-sum scale, so 60 corresponds to a grey of 20.
constexpr double kPlancher = 60; // lowest arm threshold
// Largest distance in pixels, per axis, between the centre and the middle of the arms' extent.
constexpr double kCentreTolerance = 5;

} // namespace

// Picture coordinates where the four arms end; right and bottom are positions reached, not one
// past them.
struct CDibBorderFinder::Arms
{
    int top = 0;
    int bottom = 0;
    int left = 0;
    int right = 0;
};

bool CDibBorderFinder::Valide() const
{
    // Lines are read three bytes a pixel: any other depth would read past the rows.
    return m_pDib && m_pDib->IsOK() && m_pDib->BitCount() == 24 && m_pDib->Width() > 0 &&
           m_pDib->Height() > 0;
}

// Sum of the three channels, 0 to 765, not their mean. The coordinates are not checked here.
unsigned CDibBorderFinder::Pixel(int x, int y) const
{
    const unsigned char* p = m_pDib->PixelPtrTopLeft(x, y);
    return unsigned(p[0]) + p[1] + p[2];
}

// Lowest grey level, or with runningMean a value folded in row order, so the last pixels weigh
// most: from 255, levels 100 and 50 give 177, then 113. An unusable picture gives 0, the same as a
// black one.
int CDibBorderFinder::Donne_NiveauMin(bool runningMean) const
{
    if (!Valide())
        return 0;
    int level = 255;
    const int width = int(m_pDib->Width());
    for (int y = 0; y < int(m_pDib->Height()); ++y)
    {
        const unsigned char* p = m_pDib->PixelPtrTopLeft(0, y);
        for (int x = 0; x < width; ++x, p += 3)
        {
            const int b = (p[0] + p[1] + p[2]) / 3;
            // As the engine relies on: with the flag, each pixel halves the way to it.
            level = runningMean ? (level + b) >> 1 : std::min(level, b);
        }
    }
    return level;
}

// Returns whether a dark line was met on a requested side. A null pointer skips its side, and -1
// reports a side whose outermost line is already bright. With the first three columns and rows
// dark, left is 3 but top is 2. Outputs are untouched when the picture is unusable.
bool CDibBorderFinder::FindBorders(unsigned threshold, int* left, int* right, int* top, int* bottom) const
{
    if (!Valide())
        return false;
    const int width = int(m_pDib->Width());
    const int height = int(m_pDib->Height());
    // Mean channel value of the column, truncated, so the threshold compares on the 0 to 255 scale
    // whatever the height.
    auto columnBright = [&](int x)
    {
        unsigned sum = 0;
        for (int y = 0; y < height; ++y)
            sum += Pixel(x, y);
        return sum / (3u * unsigned(height)) >= threshold;
    };
    auto rowBright = [&](int y)
    {
        unsigned sum = 0;
        const unsigned char* p = m_pDib->PixelPtrTopLeft(0, y);
        for (int x = 0; x < 3 * width; ++x)
            sum += p[x];
        return sum / (3u * unsigned(width)) >= threshold;
    };
    // Set in the loops' increment, which runs only after a line has been found dark.
    bool dark = false;
    // The left side reports the first bright column, the other three the last
    // dark line: the engine reads them so.
    if (left)
    {
        *left = -1;
        // Scans stop at the middle, so an entirely dark picture gives left = width / 2.
        for (int i = 0; i < width / 2 && !columnBright(i); ++i, dark = true)
            *left = i + 1;
    }
    if (right)
    {
        *right = -1;
        for (int i = width - 1; i >= width / 2 && !columnBright(i); --i, dark = true)
            *right = i;
    }
    if (top)
    {
        *top = -1;
        for (int i = 0; i < height / 2 && !rowBright(i); ++i, dark = true)
            *top = i;
    }
    if (bottom)
    {
        *bottom = -1;
        for (int i = height - 1; i > height / 2 && !rowBright(i); --i, dark = true)
            *bottom = i;
    }
    return dark;
}

// The threshold is a percentage of the median grey: 50 percent of a median of 200 gives 100. All
// four sides are requested, so FindBorders replaces the zeros set here.
bool CDibBorderFinder::FindBordersByHistogram(unsigned percent, int& left, int& right, int& top,
                                              int& bottom) const
{
    if (!Valide())
        return false;
    left = right = top = bottom = 0;
    // The grey level of a pixel is its channel sum times 1/3, truncated, as a
    // measurement image of channel A scaled by 1/3 would bin it.
    std::array<int, 766> grey{};
    // Channel sums run from 0 to 765, hence 766 entries; the last maps to 255, the top bin.
    for (int s = 0; s < 766; ++s)
        grey[std::size_t(s)] = int(double(s) * (1.0 / 3.0));
    std::array<unsigned long long, 256> histogram{};
    const int width = int(m_pDib->Width());
    const int height = int(m_pDib->Height());
    for (int y = 0; y < height; ++y)
    {
        const unsigned char* p = m_pDib->PixelPtrTopLeft(0, y);
        for (int x = 0; x < width; ++x, p += 3)
            ++histogram[std::size_t(grey[std::size_t(p[0] + p[1] + p[2])])];
    }
    const auto half = static_cast<unsigned long long>(double(width) * height * 0.5);
    unsigned long long running = 0;
    unsigned median = 0;
    // The median is the first level whose running count exceeds half the pixels: greys 10, 10,
    // 200, 200 give 200, as two is not more than half of four. Stopping at 255 keeps the index
    // inside the histogram.
    for (; median < 255; ++median)
    {
        running += histogram[median];
        if (running > half)
            break;
    }
    return FindBorders(percent * median / 100, &left, &right, &top, &bottom);
}

bool CDibBorderFinder::FindDarkCross(const CRect& area, CPoint& centre) const
{
    return FindCross(area, centre, Kind::Dark);
}

bool CDibBorderFinder::FindBrightCross(const CRect& area, CPoint& centre) const
{
    return FindCross(area, centre, Kind::Bright);
}

// Projects the area on both axes: a dark cross lies where the column and row sums are lowest, a
// bright one where they are highest. The centre is written before CheckCross judges it, so it
// holds a rejected candidate when the result is false.
bool CDibBorderFinder::FindCross(const CRect& area, CPoint& centre, Kind kind) const
{
    if (!Valide())
        return false;
    CRect wanted = area;
    wanted.NormalizeRect();
    CRect cut;
    // The centre counts from the part of the area inside the picture.
    if (!cut.IntersectRect(CRect(0, 0, int(m_pDib->Width()), int(m_pDib->Height())), wanted))
        return false;
    const CMeasureImage image(*m_pDib, 'A', &cut);
    const CMeasureVector columns = image.Donne_SommeParColonne();
    const CMeasureVector rows = image.Donne_SommeParLigne();
    int x = 0, y = 0;
    if (kind == Kind::Dark)
    {
        columns.Donne_Minimum(&x);
        rows.Donne_Minimum(&y);
    }
    else
    {
        columns.Donne_Maximum(&x);
        rows.Donne_Maximum(&y);
    }
    // The profile positions count from the cut area: with cut.left 40, column 12 is picture column
    // 52.
    centre = CPoint(x + cut.left, y + cut.top);
    return CheckCross(centre, kind);
}

// Averages up to five pixels along each axis through the centre. A dark cross takes three times
// that mean, a bright one 0.7 times, and neither goes below kPlancher: dark means of 90 and 10
// give 270 and 60, a bright mean of 600 gives 420.
bool CDibBorderFinder::ArmThresholds(CPoint centre, Kind kind, double& vertical, double& horizontal) const
{
    const int width = int(m_pDib->Width());
    const int height = int(m_pDib->Height());
    unsigned sumV = 0, sumH = 0;
    int countV = 0, countH = 0;
    for (int d = -kHalfSegment; d <= kHalfSegment; ++d)
    {
        // The last row and the last column are never used.
        if (centre.y + d >= 0 && centre.y + d <= height - 2)
        {
            sumV += Pixel(centre.x, centre.y + d);
            ++countV;
        }
        if (centre.x + d >= 0 && centre.x + d <= width - 2)
        {
            sumH += Pixel(centre.x + d, centre.y);
            ++countH;
        }
    }
    // A picture one pixel wide or high leaves a segment empty; failing here avoids a division by
    // zero.
    if (countV == 0 || countH == 0)
        return false;
    const double factor = kind == Kind::Dark ? 3.0 : 0.7;
    vertical = std::max(double(sumV) / countV * factor, kPlancher);
    horizontal = std::max(double(sumH) / countH * factor, kPlancher);
    return true;
}

// Walks from the centre in each direction until a band of kBand pixels, read outward, lies on the
// ground. Vertical arms use the vertical threshold, horizontal arms the horizontal one.
bool CDibBorderFinder::FindArms(CPoint centre, Kind kind, double vertical, double horizontal,
                                Arms& arms) const
{
    const int width = int(m_pDib->Width());
    const int height = int(m_pDib->Height());
    const int x = centre.x;
    const int y = centre.y;
    // The ground around a dark cross is brighter than the threshold; around a bright cross it is
    // darker.
    auto ground = [kind](unsigned sum, double threshold)
    {
        const double mean = sum / double(kBand);
        return kind == Kind::Dark ? mean > threshold : mean < threshold;
    };
    auto band = [&](int dx, int dy, int fx, int fy)
    {
        unsigned sum = 0;
        for (int k = 0; k < kBand; ++k)
            sum += Pixel(fx + k * dx, fy + k * dy);
        return sum;
    };
    // Each arm ends on the ground, or at the picture's margin; one that runs
    // the whole reach fails.
    int c = y;
    // The position is tested before the band is read: at c = 4 the band covers rows 4 to 1, so no
    // read leaves the picture.
    for (; c > y - kReach && c >= kMargin && !ground(band(0, -1, x, c), vertical); --c)
    {
    }
    // Tells an arm that used up its reach from one stopped by the margin. From y = 200 a stop at
    // 100 fails; from y = 50 the walk ends at 3 and the arm counts as reaching row 0.
    if (c >= kMargin && c <= y - kReach)
        return false;
    arms.top = c < kMargin ? 0 : c;

    c = y;
    for (; c < y + kReach && c < height - kMargin && !ground(band(0, 1, x, c), vertical); ++c)
    {
    }
    if (c < height - kMargin && c >= y + kReach)
        return false;
    arms.bottom = c >= height - kMargin ? height - 1 : c;

    c = x;
    for (; c < x + kReach && c < width - kMargin && !ground(band(1, 0, c, y), horizontal); ++c)
    {
    }
    if (c < width - kMargin && c >= x + kReach)
        return false;
    arms.right = c >= width - kMargin ? width - 1 : c;

    c = x;
    for (; c > x - kReach && c >= kMargin && !ground(band(-1, 0, c, y), horizontal); --c)
    {
    }
    if (c >= kMargin && c <= x - kReach)
        return false;
    arms.left = c < kMargin ? 0 : c;
    return true;
}

// The four corner squares of the arms' extent must lie on the ground, which separates a cross from
// a filled spot. Their side is a quarter of the extent's width: arms from 100 to 180 give squares
// of 20.
bool CDibBorderFinder::CornersOnGround(const Arms& arms, Kind kind, double vertical, double horizontal) const
{
    const int q = (arms.right - arms.left) / 4;
    if (q <= 0)
        return false;
    const std::array<CRect, 4> corners = {
        CRect(arms.left, arms.top, arms.left + q, arms.top + q),
        CRect(arms.right - q, arms.top, arms.right, arms.top + q),
        CRect(arms.right - q, arms.bottom - q, arms.right, arms.bottom),
        CRect(arms.left, arms.bottom - q, arms.left + q, arms.bottom),
    };
    for (const CRect& corner : corners)
    {
        const CMeasureImage square(*m_pDib, 'A', &corner);
        // Tested before the mean, which would divide by zero for an empty square.
        if (square.Donne_Nombre() == 0)
            return false;
        const double mean = square.Donne_Moyenne();
        // The stricter of the two thresholds applies, so a corner must count as ground on both
        // axes.
        const bool onGround = kind == Kind::Dark ? mean >= std::max(vertical, horizontal)
                                                 : mean <= std::min(vertical, horizontal);
        if (!onGround)
            return false;
    }
    return true;
}

// The centre must be inside the picture before any pixel is read, and the thresholds must exist
// before FindArms uses them.
bool CDibBorderFinder::CheckCross(CPoint centre, Kind kind) const
{
    if (centre.x < 0 || centre.y < 0 || centre.x >= int(m_pDib->Width()) || centre.y >= int(m_pDib->Height()))
        return false;
    double vertical = 0, horizontal = 0;
    Arms arms;
    if (!ArmThresholds(centre, kind, vertical, horizontal) ||
        !FindArms(centre, kind, vertical, horizontal, arms))
        return false;
    const int w = arms.right - arms.left;
    const int h = arms.bottom - arms.top;
    // A flat extent fails here rather than dividing by zero.
    if (h <= 0)
        return false;
    // Width and height may differ by about a fifth: 90 by 100 passes, 70 by 100 does not.
    const double ratio = double(w) / h;
    if (ratio < 0.8 || ratio > 1.2)
        return false;
    if (std::abs(centre.x - (arms.left + w / 2.0)) > kCentreTolerance ||
        std::abs(centre.y - (arms.top + h / 2.0)) > kCentreTolerance)
        return false;
    return CornersOnGround(arms, kind, vertical, horizontal);
}

// Works from the picture's size alone. The caller's rectangle is normalised even on failure, but
// moved only on success.
bool CDibBorderFinder::FitRectInside(CRect& rect) const
{
    if (!m_pDib)
        return false;
    const int width = int(m_pDib->Width());
    const int height = int(m_pDib->Height());
    rect.NormalizeRect();
    // One axis: [low, high) moved inside [kMargin, size - kMargin], its length kept where it fits.
    auto fit = [](int& low, int& high, int size)
    {
        // With size 100, [90, 110) becomes [76, 96) and [-10, 10) becomes [4, 24). A length that
        // does not fit is cut to [4, 96).
        const int length = high - low;
        if (low >= kMargin)
        {
            const int cut = std::min(high, size - kMargin);
            if (cut != high)
                low = std::max(cut - length, kMargin);
            high = cut;
        }
        else
        {
            low = kMargin;
            high = std::min(kMargin + length, size - kMargin);
        }
    };
    CRect moved = rect;
    fit(moved.top, moved.bottom, height);
    fit(moved.left, moved.right, width);
    if (moved.Height() < 9 || moved.Width() < 9)
        return false;
    rect = moved;
    return true;
}
