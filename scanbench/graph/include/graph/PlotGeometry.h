#pragma once

#include "graph/AxisScale.h"

#include "platform/Point.h"
#include "platform/Rect.h"

#include <optional>

// The visible range of a plot: each min is the value at the left (X) or
// bottom (Y) edge and may exceed its max (a reversed axis).
struct GraphRange
{
    double xMin = 0.0;
    double xMax = 10.0;
    double yMin = 0.0;
    double yMax = 10.0;

    friend bool operator==(const GraphRange&, const GraphRange&) = default;
};

// The two scales of a plot drawn in a rectangle: X from its left to its right
// edge, Y from its bottom to its top edge. Degenerate ends are widened first.
struct PlotScales
{
    CAxisScale x;
    CAxisScale y;

    PlotScales(const CRect& rect, const GraphRange& range);
    GraphRange Range() const;
    // Truncated pixel of a point.
    long long PixelX(double value) const { return TruncatePixel(x.ValueToPixel(value)); }
    long long PixelY(double value) const { return TruncatePixel(y.ValueToPixel(value)); }
};

enum class FitKind
{
    Width,
    Height,
    Page,
};

// The range a fit gives for the data box (x min, x max, y min, y max of the
// visible curves): always increasing on the fitted axes, the other axis kept.
GraphRange FitRange(FitKind kind, const GraphRange& current, const GraphRange& data);

// The range widened so that (x, y) lies inside it, each end on its own side
// even on a reversed axis; nothing when the point is already inside.
std::optional<GraphRange> WidenedRange(const GraphRange& range, double x, double y);

// Half the side of a point mark for a resolution (1 at 96 dots per inch).
int MarkHalfSize(int dotsPerInch);

// A segment between two pixels clipped to a rectangle grown by margin on
// every side; nothing when it misses it. Keeps far points from reaching the
// painter while the visible part keeps its slope.
struct PixelSegment
{
    double x0, y0, x1, y1;
};
std::optional<PixelSegment> ClipSegment(PixelSegment segment, const CRect& rect, int margin);
