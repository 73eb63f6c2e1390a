/*
 * Finds the colour layer and the columns where clock-like bars run along the strip. chooseLayer
 * picks the layer with the larger spread of values, and testLines then scans a band column by
 * column until one profile yields a clock. The locate methods run that scan on an upper and a
 * lower range of rows, because the track may lean, and combine merges the two results into one
 * SideInterface whose note is non-zero only when both ranges found a clock.
 */
#include "TrackLocation.h"

#include "BarcodeTrack.h"
#include "DxLog.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace dx
{

namespace
{

constexpr int FOUND_NOTE = 1000;

} // namespace

Layer TrackLocation::chooseLayer(int x0, int x1) const
{
    const double n = double(m_strip.height) * double(x1 - x0);
    double sumRed = 0, sumGreen = 0, squaresRed = 0, squaresGreen = 0;
    for (int y = 0; y < m_strip.height; ++y)
    {
        for (int x = x0; x < x1; ++x)
        {
            const double red = m_strip.value10(x, y, Layer::Red);
            const double green = m_strip.value10(x, y, Layer::Green);
            sumRed += red;
            sumGreen += green;
            squaresRed += red * red;
            squaresGreen += green * green;
        }
    }
    const double meanRed = n > 0 ? sumRed / n : 0.0;
    const double meanGreen = n > 0 ? sumGreen / n : 0.0;
    // Rounding can push the variance of an even layer slightly below zero, and the clamp keeps the
    // square root from giving NaN.
    const double devRed = n > 0 ? std::sqrt(std::max(squaresRed / n - meanRed * meanRed, 0.0)) : 0.0;
    const double devGreen = n > 0 ? std::sqrt(std::max(squaresGreen / n - meanGreen * meanGreen, 0.0)) : 0.0;
    DX_LOG0("X0 = %d x1 = %d -- mr = %.4f mv = %.4f", x0, x1, meanRed * 0.25, meanGreen * 0.25);
    if (devGreen < devRed)
    {
        DX_LOG0("etv (%.3f) < etr (%.3f) | CB CHERCHE SUR COUCHE ROUGE", devGreen * 0.25, devRed * 0.25);
        return Layer::Red;
    }
    DX_LOG0("etv (%.3f) >= etr (%.3f) | CB ok sur couche verte", devGreen * 0.25, devRed * 0.25);
    return Layer::Green;
}

LineTest TrackLocation::testLines(int x0, int x1, int y0, int y1, Layer layer, int kindMax, int kindMin) const
{
    // A tenth of the band is left out at each end. A band from 0 to 60 gives d = 6 and scans
    // columns 6 to 54 in max(48 / 3, 30) = 30 steps; the floor of 30 also keeps tests - 1 above
    // zero.
    const int d = (x1 - x0) / 10;
    const int a = x0 + d;
    const int b = x1 - d;
    const int tests = std::max((b - a) / 3, 30);
    y1 = std::min(y1, m_strip.height);
    if (y0 >= y1)
        y0 = 0;
    const bool leftSide = x0 < m_strip.width / 2;

    std::vector<float> profile(size_t(std::max(y1 - y0, 0)));
    for (int i = 0; i < tests; ++i)
    {
        const double step = double(i) / double(tests - 1);
        // Both sides are scanned from the outer edge of the strip inwards, so the first hit is the
        // outermost column that shows a clock.
        const double t = leftSide ? step : 1.0 - step;
        const int c = static_cast<int>((1.0 - t) * a + t * b);
        for (int y = y0; y < y1; ++y)
            profile[size_t(y - y0)] = float(m_strip.value10(c, y, layer));
        const ClockSearch search =
            searchClock(extractEdges(profile.data(), int(profile.size())), kindMax, kindMin);
        if (search.candidates.empty())
            continue;
        double period = 0.0;
        for (const ClockCandidate& candidate : search.candidates)
            period += candidate.period;
        period /= double(search.candidates.size());
        const double first = search.candidates.front().position;
        DX_LOG0("test des lignes %f %f %f a partir de la colonne %d", first - 1.5 * period,
                first - 0.5 * period, first + 0.5 * period, c);
        return {FOUND_NOTE, c};
    }
    return {};
}

SideInterface TrackLocation::combine(const LineTest& top, const LineTest& bottom, int middle,
                                     bool belowOneIsMissing) const
{
    SideInterface side{0, top.column, bottom.column};
    const int missingBelow = belowOneIsMissing ? 1 : 0;
    // A missing column is borrowed from the other half, or set to the middle of the band when that
    // half has no note either. With top {1000, 30} and bottom {0, -1} the result is 30, 30 and
    // note 0.
    if (side.top < missingBelow)
        side.top = bottom.note == 0 ? middle : side.bottom;
    if (side.bottom < missingBelow)
        side.bottom = top.note == 0 ? middle : side.top;
    side.note = top.note * bottom.note;
    if (std::min(top.note, bottom.note) < 0)
        side.note = -side.note;
    return side;
}

void TrackLocation::locate135(Layer layerA, Layer layerB, SideInterface& sideA, SideInterface& sideB) const
{
    const int half = m_strip.height / 2;
    const int height = m_strip.height;
    const int x0A = leftBandBegin(), x1A = leftBandEnd();
    sideA = combine(testLines(x0A, x1A, 0, half, layerA, 1, 0),
                    testLines(x0A, x1A, half, height, layerA, 1, 0), m_interfaceMax / 2, false);
    const int x0B = rightBandBegin(), x1B = rightBandEnd();
    sideB =
        combine(testLines(x0B, x1B, 0, half, layerB, 1, 0), testLines(x0B, x1B, half, height, layerB, 1, 0),
                m_strip.width - m_interfaceMax / 2, false);
    DX_LOG0("[A] note %d h %d b %d [B] note %d h %d b %d", sideA.note, sideA.top, sideA.bottom, sideB.note,
            sideB.top, sideB.bottom);
}

SideInterface TrackLocation::locateAps(Layer layer) const
{
    const int split = std::min(m_strip.height, APS_FID_ROWS);
    const LineTest top = testLines(leftBandBegin(), leftBandEnd(), 0, split, layer, 3, 1);
    LineTest bottom{0, 0};
    // The second test must be skipped on a short strip: with y0 equal to the height, testLines
    // would restart at row 0 and scan the top again. The preset column 0 counts as missing because
    // combine is called with belowOneIsMissing.
    if (m_strip.height > APS_FID_ROWS)
        bottom = testLines(leftBandBegin(), leftBandEnd(), split, m_strip.height, layer, 3, 1);
    const SideInterface side = combine(top, bottom, m_interfaceMax / 2, true);
    DX_LOG0("[A] note %d h %d b %d", side.note, side.top, side.bottom);
    return side;
}

} // namespace dx
