/*
 * Converts between plot ranges and pixel scales, and computes the ranges and clipped segments
 * needed for drawing. The functions take their input by value or const reference and return new
 * results, so no state is shared between calls.
 */
#include "graph/PlotGeometry.h"

#include <algorithm>
#include <cmath>

namespace
{

CAxisScale MakeScale(double pixel0, double pixel1, double value0, double value1)
{
    // The values are local copies, so the caller's range is not altered; PlotScales::Range reports
    // the widened one.
    WidenDegenerateRange(value0, value1);
    return CAxisScale(pixel0, pixel1, value0, value1);
}

} // namespace

PlotScales::PlotScales(const CRect& rect, const GraphRange& range)
    : x(MakeScale(rect.left, rect.right, range.xMin, range.xMax)),
      y(MakeScale(rect.bottom, rect.top, range.yMin, range.yMax))
{
}

GraphRange PlotScales::Range() const
{
    return {x.GetValue0(), x.GetValue1(), y.GetValue0(), y.GetValue1()};
}

GraphRange FitRange(FitKind kind, const GraphRange& current, const GraphRange& data)
{
    GraphRange fitted = data;
    if (fitted.xMin == fitted.xMax)
        fitted.xMin = fitted.xMax = fitted.xMin * 0.9;
    if (fitted.yMin == fitted.yMax)
        fitted.yMin = fitted.yMax = fitted.yMin * 0.9;
    WidenDegenerateRange(fitted.xMin, fitted.xMax);
    WidenDegenerateRange(fitted.yMin, fitted.yMax);
    // Both axes are fitted first, then the one the kind does not cover is put back from the
    // current range.
    if (kind == FitKind::Width)
    {
        fitted.yMin = current.yMin;
        fitted.yMax = current.yMax;
    }
    else if (kind == FitKind::Height)
    {
        fitted.xMin = current.xMin;
        fitted.xMax = current.xMax;
    }
    return fitted;
}

std::optional<GraphRange> WidenedRange(const GraphRange& range, double x, double y)
{
    GraphRange widened = range;
    // The references pick whichever end is lower or higher, so a reversed axis stays reversed.
    // With xMin 10 and xMax 0, x = 12 moves xMin to 12. A point already inside yields nullopt.
    double& xLow = widened.xMin <= widened.xMax ? widened.xMin : widened.xMax;
    double& xHigh = widened.xMin <= widened.xMax ? widened.xMax : widened.xMin;
    if (x < xLow)
        xLow = x;
    if (x > xHigh)
        xHigh = x;
    double& yLow = widened.yMin <= widened.yMax ? widened.yMin : widened.yMax;
    double& yHigh = widened.yMin <= widened.yMax ? widened.yMax : widened.yMin;
    if (y < yLow)
        yLow = y;
    if (y > yHigh)
        yHigh = y;
    if (widened == range)
        return std::nullopt;
    return widened;
}

int MarkHalfSize(int dotsPerInch)
{
    // The cast truncates: 96 dpi gives 1.09, hence 1, and 300 dpi gives 3.4, hence 3.
    return static_cast<int>(dotsPerInch * 0.011428571428571429);
}

std::optional<PixelSegment> ClipSegment(PixelSegment s, const CRect& rect, int margin)
{
    // Liang-Barsky against the grown rectangle.
    const double left = rect.left - margin;
    const double right = rect.right + margin;
    const double top = rect.top - margin;
    const double bottom = rect.bottom + margin;
    const double dx = s.x1 - s.x0;
    const double dy = s.y1 - s.y0;
    double t0 = 0.0;
    double t1 = 1.0;
    const double p[4] = {-dx, dx, -dy, dy};
    const double q[4] = {s.x0 - left, right - s.x0, s.y0 - top, bottom - s.y0};
    for (int i = 0; i < 4; ++i)
    {
        // The segment runs parallel to this edge, so no division is possible: it is either outside
        // altogether or not limited by this edge.
        if (p[i] == 0.0)
        {
            if (q[i] < 0.0)
                return std::nullopt;
            continue;
        }
        const double t = q[i] / p[i];
        // Negative p means entering, which raises t0; positive means leaving, which lowers t1. For
        // x from -10 to 10 against a left edge at 0, t = -10 / -20 = 0.5, so the result starts at
        // x = 0. Once t0 passes t1 nothing is left inside.
        if (p[i] < 0.0)
            t0 = std::max(t0, t);
        else
            t1 = std::min(t1, t);
        if (t0 > t1)
            return std::nullopt;
    }
    return PixelSegment{s.x0 + t0 * dx, s.y0 + t0 * dy, s.x0 + t1 * dx, s.y0 + t1 * dy};
}
