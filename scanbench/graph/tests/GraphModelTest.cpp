/*
 * Checks the chart's data model through its public calls and through the notices it sends over a
 * frame link. A change to curves, points or axis formats is made in the model and then announced;
 * view settings belong to the panel, so the model asks the link for them and forwards requests. A
 * recording link stores a copy of each notice, and the tests compare the order of the codes and
 * the contents of the records. Without a link the data calls still work and the view calls do
 * nothing.
 */
#include "graph/GraphModel.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace
{

// Copies every notice it is sent, as the panel and the bar would see it.
struct Received
{
    int code = 0;
    GRAPH_NOTICE point;
    GRAPH_VIEW_NOTICE view;
    GRAPH_AXIS_NOTICE axis;
    LPARAM flags = 0;
};

class RecordingFrame : public GraphFrameLink
{
  public:
    void RelayNotice(int code, LPARAM record) override
    {
        // The record arrives as a pointer inside an LPARAM, so its contents are copied at once
        // instead of keeping the pointer after the call returns.
        Received r;
        r.code = code;
        // The code decides which type the pointer is cast to. The range test relies on the point
        // and curve codes being consecutive and sharing GRAPH_NOTICE; a new code placed between
        // them would be read as that type too.
        if (code >= GN_POINTADDED && code <= GN_CURVECLEARED)
            r.point = *reinterpret_cast<const GRAPH_NOTICE*>(record);
        else if (code == GN_VIEWCHANGED)
            r.view = *reinterpret_cast<const GRAPH_VIEW_NOTICE*>(record);
        else if (code == GN_AXISFORMAT)
            r.axis = *reinterpret_cast<const GRAPH_AXIS_NOTICE*>(record);
        else
            r.flags = record;
        notices.push_back(r);
    }
    int GetMode() const override { return mode; }
    // Four different fixed values, so a test can tell that a notice took its range from the panel
    // and which bound went where.
    bool GetRange(double* xMin, double* xMax, double* yMin, double* yMax) const override
    {
        *xMin = 1;
        *xMax = 2;
        *yMin = 3;
        *yMax = 4;
        return true;
    }
    void FitHeight() override { ++fits; }
    void ShowPointViewBar(int flags) override { barFlags.push_back(flags); }

    std::vector<int> Codes() const
    {
        std::vector<int> codes;
        for (const Received& r : notices)
            codes.push_back(r.code);
        return codes;
    }

    std::vector<Received> notices;
    std::vector<int> barFlags;
    int mode = GM_DEFAULT;
    int fits = 0;
};

// Lets a test connect the model to a recording link, or leave it unconnected, without creating a
// window.
class TestChart : public GraphModel
{
  public:
    explicit TestChart(int maxCurves) : GraphModel(maxCurves) {}
    void Attach(GraphFrameLink* link) { SetFrameLink(link); }
};

class GraphModelTest : public testing::Test
{
  protected:
    void SetUp() override { chart.Attach(&frame); }

    TestChart chart{4};
    RecordingFrame frame;
};

TEST_F(GraphModelTest, CurvesTakeTheFirstFreeSlot)
{
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(chart.AddCurve(0x00FF00, "c", TRUE, TRUE, FALSE), i);
    EXPECT_EQ(chart.AddCurve(0, "full", TRUE, TRUE, FALSE), -1);
    // The slots are freed in the order 3, 1 and filled in the order 1, 3: the lowest free slot
    // wins, not the one freed last. Removing a curve does not shift the others, so their indexes
    // stay valid.
    EXPECT_EQ(chart.RemoveCurve(3, TRUE), 3);
    EXPECT_EQ(chart.RemoveCurve(1, TRUE), 1);
    EXPECT_EQ(chart.GetCurveCount(), 2);
    EXPECT_EQ(chart.AddCurve(0, "again", TRUE, TRUE, FALSE), 1);
    EXPECT_EQ(chart.AddCurve(0, "again", TRUE, TRUE, FALSE), 3);
    EXPECT_EQ(chart.GetCurve(3)->GetTitle(), "again");
    EXPECT_TRUE(chart.GetCurve(3)->IsVisible());
    // GetIndex is not the slot: the curve in slot 3 still reports -1.
    EXPECT_EQ(chart.GetCurve(3)->GetIndex(), -1);
    // A refused curve announces nothing.
    EXPECT_EQ(frame.Codes(), (std::vector<int>{4, 4, 4, 4, 5, 5, 4, 4}));
}

TEST_F(GraphModelTest, IndexesOutsideTheTableFindNothing)
{
    chart.AddCurve(0, "a", TRUE, TRUE, FALSE);
    frame.notices.clear();
    // The table has 4 slots, so these are just below it, just past it and far past it.
    for (int bad : {-1, 4, 100})
    {
        EXPECT_EQ(chart.GetCurve(bad), nullptr) << bad;
        EXPECT_EQ(chart.RemoveCurve(bad, TRUE), -1) << bad;
        EXPECT_EQ(chart.AddPoint(bad, 1, 1, TRUE, -1), -1) << bad;
        EXPECT_EQ(chart.SetPoint(bad, 0, 1, 1, TRUE), -1) << bad;
        EXPECT_EQ(chart.RemovePoint(bad, 0, TRUE), -1) << bad;
        // For ClearCurve -1 means all curves, so the empty slot 2 is used in its place.
        chart.ClearCurve(bad == -1 ? 2 : bad, TRUE);
    }
    // Slot 1 is inside the table but empty, and it is refused like an index outside it.
    EXPECT_EQ(chart.RemoveCurve(1, TRUE), -1);
    EXPECT_TRUE(frame.notices.empty());
}

TEST_F(GraphModelTest, FirstAndNextWalkOccupiedSlots)
{
    chart.AddCurve(0, "a", TRUE, TRUE, FALSE);
    chart.AddCurve(0, "b", TRUE, TRUE, FALSE);
    chart.AddCurve(0, "c", TRUE, TRUE, FALSE);
    chart.RemoveCurve(0, TRUE);
    // Starts at a value that is no valid slot, to show that GetFirstCurve sets it. During the walk
    // it holds the current curve's slot, and it ends at -1.
    int pos = 99;
    std::vector<std::string> titles;
    std::vector<int> slots;
    for (CGraphProps* c = chart.GetFirstCurve(&pos); c; c = chart.GetNextCurve(&pos))
    {
        titles.push_back(c->GetTitle());
        slots.push_back(pos);
    }
    EXPECT_EQ(titles, (std::vector<std::string>{"b", "c"}));
    EXPECT_EQ(slots, (std::vector<int>{1, 2}));
    EXPECT_EQ(pos, -1);

    TestChart empty(3);
    EXPECT_EQ(empty.GetFirstCurve(&pos), nullptr);
    EXPECT_EQ(pos, -1);
}

TEST_F(GraphModelTest, AddPointReturnsItsIndexArgumentAndAnnouncesThePosition)
{
    const int c = chart.AddCurve(0, "a", TRUE, TRUE, FALSE);
    frame.notices.clear();
    // The return value only echoes the index argument, so it says nothing about success; the real
    // position is in the notice. Sorted by X, 5 lands at 0, then 1 lands at 0 before it, and 3
    // lands at 1 although index 0 was asked for.
    EXPECT_EQ(chart.AddPoint(c, 5, 50, TRUE, -1), -1);
    EXPECT_EQ(chart.AddPoint(c, 1, 10, FALSE, -1), -1);
    // An ordered curve puts an insert by its rules; the notice tells where.
    EXPECT_EQ(chart.AddPoint(c, 3, 30, TRUE, 0), 0);
    // A position the collection refuses is not announced.
    EXPECT_EQ(chart.AddPoint(c, 9, 90, TRUE, 7), 7);
    EXPECT_EQ(chart.GetCurve(c)->GetCount(), 3);

    ASSERT_EQ(frame.notices.size(), 3u);
    const std::vector<std::pair<int, BOOL>> expected = {{0, TRUE}, {0, FALSE}, {1, TRUE}};
    for (std::size_t i = 0; i < expected.size(); ++i)
    {
        EXPECT_EQ(frame.notices[i].code, GN_POINTADDED);
        EXPECT_EQ(frame.notices[i].point.curve, c);
        EXPECT_EQ(frame.notices[i].point.point, expected[i].first);
        EXPECT_EQ(frame.notices[i].point.redraw, expected[i].second);
        EXPECT_EQ(frame.notices[i].point.sender, &chart);
    }
    double xMin = 0, xMax = 0, yMin = 0, yMax = 0;
    EXPECT_TRUE(chart.GetDataBounds(&xMin, &xMax, &yMin, &yMax));
    EXPECT_EQ(xMin, 1);
    EXPECT_EQ(yMax, 50);
}

TEST_F(GraphModelTest, SetPointAnnouncesEvenARefusedIndexAndRemoveRecomputesBounds)
{
    const int c = chart.AddCurve(0, "a", TRUE, TRUE, FALSE);
    chart.AddPoint(c, 1, 10, TRUE, -1);
    chart.AddPoint(c, 2, 20, TRUE, -1);
    chart.AddPoint(c, 3, 30, TRUE, -1);
    frame.notices.clear();

    // Changing X from 1 to 4 moves the point behind 2 and 3, so the new position 2 is returned.
    // The refused index 3 returns -1, yet its notice goes out with the index as given.
    EXPECT_EQ(chart.SetPoint(c, 0, 4, 5, TRUE), 2);
    EXPECT_EQ(chart.SetPoint(c, 3, 4, 5, TRUE), -1);
    EXPECT_EQ(chart.RemovePoint(c, 2, FALSE), 2);
    // An index past the end is echoed and announced as well, so a receiver must not take a remove
    // notice as proof that a point is gone.
    EXPECT_EQ(chart.RemovePoint(c, 9, TRUE), 9);
    EXPECT_EQ(frame.Codes(), (std::vector<int>{3, 3, 2, 2}));
    EXPECT_EQ(frame.notices[1].point.point, 3);
    // Removing (4, 5) must shrink the bounds again: while it was present the largest X was 4 and
    // the smallest Y was 5.
    EXPECT_EQ(chart.GetCurve(c)->GetXMax(), 3);
    EXPECT_EQ(chart.GetCurve(c)->GetYMin(), 20);
}

TEST_F(GraphModelTest, ClearingEveryCurveKeepsThemAndAnnouncesMinusOne)
{
    chart.AddCurve(0, "a", TRUE, TRUE, FALSE);
    chart.AddCurve(0, "b", TRUE, TRUE, FALSE);
    chart.AddPoint(0, 1, 1, TRUE, -1);
    chart.AddPoint(1, 2, 2, TRUE, -1);
    frame.notices.clear();
    chart.ClearCurve(-1, TRUE);
    EXPECT_EQ(chart.GetCurveCount(), 2);
    EXPECT_EQ(chart.GetCurve(0)->GetCount(), 0);
    EXPECT_EQ(chart.GetCurve(1)->GetCount(), 0);
    EXPECT_EQ(chart.GetCurve(1)->GetXMax(), 0);
    // One notice with curve -1 stands for all curves, so a receiver has to treat -1 as the whole
    // chart and not as an index.
    ASSERT_EQ(frame.notices.size(), 1u);
    EXPECT_EQ(frame.notices[0].code, GN_CURVECLEARED);
    EXPECT_EQ(frame.notices[0].point.curve, -1);
}

TEST_F(GraphModelTest, DataBoundsSkipHiddenAndEmptyCurves)
{
    double box[4] = {7, 7, 7, 7};
    EXPECT_FALSE(chart.GetDataBounds(&box[0], &box[1], &box[2], &box[3]));
    chart.AddCurve(0, "a", TRUE, TRUE, FALSE);
    chart.AddCurve(0, "empty", TRUE, TRUE, FALSE);
    chart.AddCurve(0, "hidden", TRUE, TRUE, FALSE);
    chart.AddCurve(0, "b", TRUE, TRUE, FALSE);
    EXPECT_FALSE(chart.GetDataBounds(&box[0], &box[1], &box[2], &box[3]));
    // When there is nothing to measure the call returns FALSE and leaves the outputs alone, so the
    // 7s survive.
    EXPECT_EQ(box[0], 7);
    chart.AddPoint(0, 1, 5, TRUE, -1);
    chart.AddPoint(0, 2, 6, TRUE, -1);
    chart.AddPoint(2, -100, 100, TRUE, -1);
    chart.GetCurve(2)->SetVisible(FALSE);
    chart.AddPoint(3, 4, -1, TRUE, -1);
    EXPECT_TRUE(chart.GetDataBounds(&box[0], &box[1], &box[2], &box[3]));
    // The union of curves 0 and 3: X from 1 to 4, Y from -1 to 6. The hidden curve's -100 and 100
    // would show up here if it were counted.
    EXPECT_THAT(box, testing::ElementsAre(1, 4, -1, 6));
}

TEST_F(GraphModelTest, AxisOneIsXInGetWhileAnyNonZeroAxisIsXInSet)
{
    chart.SetAxisFormat("X-Axis", "mm", 4, AXIS_X, TRUE);
    EXPECT_EQ(chart.GetAxisFormat(AXIS_X)->GetName(), "X-Axis");
    EXPECT_EQ(chart.GetAxisFormat(AXIS_Y)->GetName(), "");
    EXPECT_EQ(chart.GetAxisFormat(2), chart.GetAxisFormat(AXIS_Y));

    // Axis 2 is written to the X format, although GetAxisFormat(2) above returns the Y format. The
    // notice carries the axis number as passed, not reduced to 0 or 1.
    chart.SetAxisFormat("Other", "V", 1, 2, FALSE);
    EXPECT_EQ(chart.GetAxisFormat(AXIS_X)->GetName(), "Other");
    EXPECT_EQ(chart.GetAxisFormat(AXIS_Y)->GetName(), "");

    ASSERT_EQ(frame.notices.size(), 2u);
    EXPECT_EQ(frame.notices[0].code, GN_AXISFORMAT);
    EXPECT_EQ(frame.notices[0].axis.axis, 1);
    EXPECT_EQ(frame.notices[0].axis.redraw, TRUE);
    EXPECT_EQ(frame.notices[1].axis.axis, 2);
    EXPECT_EQ(frame.notices[1].axis.redraw, FALSE);

    std::string text;
    // Formatting follows the rule of the setter: axis 2 picks the X format, with one decimal and
    // the unit V.
    chart.FormatAxisValue(1.23456, 2, 1, &text);
    EXPECT_EQ(text, "1.2 V");
    chart.SetAxisFormat("Pos", "mm", 3, AXIS_Y, TRUE);
    // The format number selects the value alone, with its unit, or with name and unit. An unknown
    // number empties the text, which still holds the previous result at that point.
    const std::vector<std::pair<int, std::string>> formats = {
        {0, "1.235"}, {1, "1.235 mm"}, {2, "Pos: 1.235 mm"}, {3, ""}};
    for (const auto& [format, expected] : formats)
    {
        chart.FormatAxisValue(1.23456, AXIS_Y, format, &text);
        EXPECT_EQ(text, expected);
    }
}

TEST_F(GraphModelTest, ViewOperationsCarryTheOtherHalfFromThePanel)
{
    chart.SetRange(-1, 1, -2, 2, TRUE);
    // Set after SetRange, so the first notice carries GM_DEFAULT as the panel's mode at that time.
    // SetGraphMode later sends its own 0x03 with the panel's range of 1 to 4.
    frame.mode = 0x1F;
    chart.SetGraphMode(0x03, FALSE);
    chart.Refresh(-1);
    chart.AutoScaleY();
    chart.ShowPointViewBar(0x0C);
    // Only three notices for five calls: AutoScaleY and ShowPointViewBar go through their own link
    // methods.
    ASSERT_EQ(frame.Codes(), (std::vector<int>{8, 8, 10}));
    const GRAPH_VIEW_NOTICE& range = frame.notices[0].view;
    EXPECT_EQ(range.xMin, -1);
    EXPECT_EQ(range.yMax, 2);
    EXPECT_EQ(range.mode, GM_DEFAULT);
    EXPECT_EQ(range.redraw, TRUE);
    const GRAPH_VIEW_NOTICE& mode = frame.notices[1].view;
    EXPECT_EQ(mode.mode, 0x03);
    EXPECT_EQ(mode.xMin, 1);
    EXPECT_EQ(mode.yMax, 4);
    EXPECT_EQ(mode.redraw, FALSE);
    EXPECT_EQ(frame.notices[2].flags, -1);
    EXPECT_EQ(frame.fits, 1);
    EXPECT_EQ(frame.barFlags, std::vector<int>{0x0C});
    // The model keeps no copy of the mode. It asks the link, which still answers 0x1F because the
    // recorder does not act on the 0x03 it was sent.
    EXPECT_EQ(chart.GetGraphMode(), 0x1F);
}

TEST(GraphModelUncreatedTest, ChangesDataSilentlyBeforeTheFrameExists)
{
    TestChart chart(2);
    const int c = chart.AddCurve(0xFF, "early", TRUE, TRUE, FALSE);
    chart.AddPoint(c, 1, 2, TRUE, -1);
    chart.SetAxisFormat("X", "s", 2, AXIS_X, TRUE);
    chart.SetRange(0, 1, 0, 1, TRUE);
    chart.SetGraphMode(0, TRUE);
    chart.Refresh(-1);
    chart.ShowPointViewBar(1);
    chart.AutoScaleY();
    EXPECT_EQ(chart.GetGraphMode(), 0);
    double x = 42;
    // One variable can serve as all four outputs because nothing is written without a link.
    chart.GetRange(&x, &x, &x, &x);
    EXPECT_EQ(x, 42);
    EXPECT_EQ(chart.GetCurve(c)->GetCount(), 1);
    EXPECT_EQ(chart.GetAxisFormat(AXIS_X)->GetUnit(), "s");

    // Attached later, it announces only what comes after.
    RecordingFrame frame;
    chart.Attach(&frame);
    // The curve and the first point added earlier are not replayed on attaching, so one code is
    // expected.
    chart.AddPoint(c, 3, 4, TRUE, -1);
    EXPECT_EQ(frame.Codes(), std::vector<int>{GN_POINTADDED});
}

#ifndef NDEBUG
// Built only without NDEBUG, the macro that also switches assert off, so release builds do not
// expect the call to end the process.
TEST(GraphModelDeathTest, ACallFromAnotherThreadIsCaught)
{
    // The threadsafe style runs the test binary again for the child process instead of continuing
    // from a bare fork, which matters because the statement starts a thread.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    TestChart chart(2);
    // The chart is created on the test's thread and used from another one. The empty pattern
    // accepts whatever message the process prints as it dies.
    EXPECT_DEATH(std::thread([&] { chart.AddCurve(0, "late", TRUE, TRUE, FALSE); }).join(), "");
}
#endif

} // namespace
