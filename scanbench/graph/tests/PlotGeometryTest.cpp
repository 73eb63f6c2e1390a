/*
 * Checks the arithmetic behind a plot: turning values into pixels, fitting and widening ranges,
 * clipping lines, sizing rulers, dragging a zoom rectangle and looking up menu commands. Most
 * tests pass plain numbers to a function or a small value object and compare the result, with no
 * window involved. The zoom tracker and the menu do keep state, so the order of steps in those two
 * tests matters.
 */
#include "graph/PlotGeometry.h"
#include "graph/GraphMenu.h"
#include "graph/RulerMetrics.h"
#include "graph/ZoomTracker.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>

namespace
{

TEST(PlotScalesTest, MapLeftAndBottomToTheMinimaAndKeepDegenerateRangesFinite)
{
    // Pixel y runs downwards, so the y minimum maps to the bottom edge. For 2.5 the result is (5 -
    // 2.5) / 10 * 100 = 25.
    const PlotScales scales(CRect(0, 0, 200, 100), GraphRange{0, 10, -5, 5});
    EXPECT_EQ(scales.PixelX(0), 0);
    EXPECT_EQ(scales.PixelX(10), 200);
    EXPECT_EQ(scales.PixelY(-5), 100);
    EXPECT_EQ(scales.PixelY(5), 0);
    EXPECT_EQ(scales.PixelY(2.5), 25);

    // A range with equal ends would divide by zero. It is opened by a tenth of the value each way,
    // 3 to 2.7 and 3.3, or to -1 and 1 when the value is 0, which puts the value in the middle of
    // the plot.
    const PlotScales flat(CRect(0, 0, 200, 100), GraphRange{3, 3, 0, 0});
    EXPECT_EQ(flat.Range(), (GraphRange{2.7, 3.3, -1, 1}));
    EXPECT_EQ(flat.PixelX(3), 100);
    EXPECT_EQ(flat.PixelY(0), 50);
}

// The axes not chosen by the kind must keep their ends from current; the others take theirs from
// data.
struct FitCase
{
    const char* name;
    FitKind kind;
    GraphRange current;
    GraphRange data;
    GraphRange expected;
};

class FitRangeTest : public testing::TestWithParam<FitCase>
{
};

TEST_P(FitRangeTest, FitsTheDataOnTheChosenAxes)
{
    const FitCase& c = GetParam();
    const GraphRange fitted = FitRange(c.kind, c.current, c.data);
    EXPECT_DOUBLE_EQ(fitted.xMin, c.expected.xMin);
    EXPECT_DOUBLE_EQ(fitted.xMax, c.expected.xMax);
    EXPECT_DOUBLE_EQ(fitted.yMin, c.expected.yMin);
    EXPECT_DOUBLE_EQ(fitted.yMax, c.expected.yMax);
}

// In AllXEqual, 5 becomes 4.5 and opens by 0.45 each way, giving 4.05 to 4.95. A tenth of zero
// would open nothing, so AllYZero falls back to -1 and 1.
INSTANTIATE_TEST_SUITE_P(
    Kinds, FitRangeTest,
    testing::Values(
        FitCase{"Width", FitKind::Width, {0, 10, 0, 10}, {2, 4, -3, 7}, {2, 4, 0, 10}},
        FitCase{"Height", FitKind::Height, {0, 10, 0, 10}, {2, 4, -3, 7}, {0, 10, -3, 7}},
        FitCase{"Page", FitKind::Page, {0, 10, 0, 10}, {2, 4, -3, 7}, {2, 4, -3, 7}},
        FitCase{"PageOnReversedAxesIncreases", FitKind::Page, {10, 0, 10, 0}, {2, 4, -3, 7}, {2, 4, -3, 7}},
        // Equal values become 0.9 times the value, then open by a tenth each way.
        FitCase{"AllXEqual", FitKind::Page, {0, 10, 0, 10}, {5, 5, 1, 2}, {4.05, 4.95, 1, 2}},
        FitCase{"AllYZero", FitKind::Height, {0, 10, 0, 10}, {1, 2, 0, 0}, {0, 10, -1, 1}}),
    [](const testing::TestParamInfo<FitCase>& info) { return info.param.name; });

TEST(WidenedRangeTest, WidensTheEndOnTheSideOfThePoint)
{
    // A point already inside gives no range at all, so a caller can tell that nothing has to
    // change.
    EXPECT_FALSE(WidenedRange({0, 10, 0, 10}, 5, 5).has_value());
    EXPECT_EQ(WidenedRange({0, 10, 0, 10}, 12, 5), (GraphRange{0, 12, 0, 10}));
    EXPECT_EQ(WidenedRange({0, 10, 0, 10}, -1, 11), (GraphRange{-1, 10, 0, 11}));
    // Reversed axes widen their smaller end, wherever it sits.
    EXPECT_EQ(WidenedRange({10, 0, 10, 0}, 12, -3), (GraphRange{12, 0, 10, -3}));
}

// Clipping keeps coordinates within reach of the drawing code while the direction of the line is
// preserved. The last argument is a margin that widens the rectangle on its sides.
TEST(ClipSegmentTest, KeepsTheVisiblePartOfFarSegments)
{
    const CRect rect(0, 0, 100, 100);
    const auto inside = ClipSegment({10, 10, 20, 30}, rect, 0);
    ASSERT_TRUE(inside.has_value());
    EXPECT_EQ(inside->x1, 20);
    EXPECT_EQ(inside->y1, 30);

    // The far end is cut at 110, which is the right edge 100 plus the margin 10.
    const auto far = ClipSegment({50, 50, 1e12, 50}, rect, 10);
    ASSERT_TRUE(far.has_value());
    EXPECT_EQ(far->x0, 50);
    EXPECT_DOUBLE_EQ(far->x1, 110);

    const auto diagonal = ClipSegment({-1e9, -1e9, 1e9, 1e9}, rect, 0);
    ASSERT_TRUE(diagonal.has_value());
    // A tolerance is needed because cutting a segment two billion units long leaves a small
    // rounding error.
    EXPECT_NEAR(diagonal->x0, 0, 1e-6);
    EXPECT_NEAR(diagonal->y1, 100, 1e-6);

    // Begins at x 200, beyond even the widened edge at 110, so nothing is left.
    EXPECT_FALSE(ClipSegment({200, 0, 300, 100}, rect, 10).has_value());
}

// Lengths grow with the resolution: 16 pixels at 96 become 16 * 300 / 96 = 50 at 300. The tick
// length would be 12.5 there and is 12. At very low resolutions the thickness and label room are
// still at least 1.
TEST(RulerMetricsTest, LengthsFollowTheResolution)
{
    const RulerMetrics at96 = RulerMetrics::ForResolution(96);
    EXPECT_EQ(at96.thickness, 16);
    EXPECT_EQ(at96.tickLength, 4);
    EXPECT_EQ(at96.fontHeight, 14);
    EXPECT_EQ(at96.labelRoom, 1);
    const RulerMetrics at300 = RulerMetrics::ForResolution(300);
    EXPECT_EQ(at300.thickness, 50);
    EXPECT_EQ(at300.tickLength, 12);
    EXPECT_EQ(at300.fontHeight, 44);
    EXPECT_EQ(at300.labelRoom, 5);
    const RulerMetrics tiny = RulerMetrics::ForResolution(3);
    EXPECT_EQ(tiny.thickness, 1);
    EXPECT_EQ(tiny.labelRoom, 1);
    EXPECT_EQ(MarkHalfSize(96), 1);
    EXPECT_EQ(MarkHalfSize(300), 3);

    // The count rounds up: 101 / 25 is 4.04 and gives 5. A negative length or a zero spacing gives
    // 0 instead of a division by zero.
    EXPECT_EQ(RulerTickCount(100, 25), 4);
    EXPECT_EQ(RulerTickCount(101, 25), 5);
    EXPECT_EQ(RulerTickCount(-10, 25), 0);
    EXPECT_EQ(RulerTickCount(100, 0), 0);
}

TEST(RulerTextTest, TicksOfAMillivoltRangeReadInUnitsOfTheExponent)
{
    const CAxisScale scale(16, 400, 0.001, 0.002);
    const AxisTicks ticks = scale.GetTicks(5);
    EXPECT_EQ(ticks.exponent, -3);
    // Stops the test before the two reads below could go past the end of the tick list.
    ASSERT_GE(ticks.Count(), 2);
    EXPECT_EQ(RulerTickText(ticks.values[0], ticks.exponent), "1.0");
    EXPECT_EQ(RulerTickText(ticks.values[1], ticks.exponent), "1.2");
    // The exponent is appended after a star and left out when it is 0. An empty unit leaves just
    // the star and the number.
    EXPECT_EQ(RulerAxisLabel("V", ticks.exponent), "V*-3");
    EXPECT_EQ(RulerAxisLabel("mm", 0), "mm");
    EXPECT_EQ(RulerAxisLabel("", 2), "*2");
}

TEST(ZoomTrackerTest, MovesByTheInsideAndResizesByAHandle)
{
    ZoomTracker tracker(CRect(10, 10, 50, 50));
    EXPECT_EQ(tracker.HitTest({30, 30}), ZoomTracker::HitMiddle);
    EXPECT_EQ(tracker.HitTest({10, 10}), ZoomTracker::HitTopLeft);
    // The right and bottom edges lie just outside a CRect, so 49 is the last pixel inside.
    EXPECT_EQ(tracker.HitTest({49, 49}), ZoomTracker::HitBottomRight);
    EXPECT_EQ(tracker.HitTest({49, 28}), ZoomTracker::HitRight);
    EXPECT_EQ(tracker.HitTest({60, 60}), ZoomTracker::HitNothing);

    ASSERT_TRUE(tracker.BeginTrack({30, 30}));
    // The drag moves by (5, -10) from where it began, and the whole rectangle shifts by that much.
    tracker.TrackTo({35, 20});
    EXPECT_TRUE(tracker.EndTrack());
    EXPECT_EQ(tracker.GetRect(), CRect(15, 0, 55, 40));

    // Dragging a corner past the opposite one turns the rectangle over.
    ASSERT_TRUE(tracker.BeginTrack({54, 39}));
    // The corner moves by (-49, -49), taking right from 55 to 6 and bottom from 40 to -9. With
    // left at 15 and top at 0 the sides have crossed, so they are swapped to keep left below right
    // and top below bottom.
    tracker.TrackTo({5, -10});
    tracker.EndTrack();
    EXPECT_EQ(tracker.GetRect(), CRect(6, -9, 15, 0));

    EXPECT_FALSE(tracker.BeginTrack({100, 100}));
    // No drag was started, so there is nothing to end. The next pair starts one but never moves,
    // and that also reports no change.
    EXPECT_FALSE(tracker.EndTrack());
    ASSERT_TRUE(tracker.BeginTrack({10, -5}));
    EXPECT_FALSE(tracker.EndTrack());
}

TEST(GraphMenuTest, FindsItemsThroughPopups)
{
    GraphMenu menu;
    menu.AppendItem(ID_GRAPH_POINTMARKS, "Point marks", true);
    menu.AppendSeparator();
    auto zoom = std::make_unique<GraphMenu>();
    zoom->AppendItem(ID_GRAPH_ZOOMAPPLY, "Apply", false, true);
    // The popup is handed over to the menu, so the local pointer is empty from here on and the
    // item must be looked up through the menu.
    menu.AppendPopup("Zoom", std::move(zoom));
    ASSERT_NE(menu.Find(ID_GRAPH_ZOOMAPPLY), nullptr);
    EXPECT_TRUE(menu.Find(ID_GRAPH_ZOOMAPPLY)->greyed);
    EXPECT_TRUE(menu.Items()[1].IsSeparator());
    EXPECT_EQ(menu.Find(ID_GRAPH_FITPAGE), nullptr);
    EXPECT_NE(menu.FindPopup("Zoom"), nullptr);
    // Both ends, 4097 and 4140, belong to the command range; the numbers next to them do not.
    EXPECT_TRUE(IsGraphCommand(4097));
    EXPECT_TRUE(IsGraphCommand(4140));
    EXPECT_FALSE(IsGraphCommand(4096));
    EXPECT_FALSE(IsGraphCommand(4141));
}

} // namespace
