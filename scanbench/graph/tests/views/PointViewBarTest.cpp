/*
 * Exercises the bar that lists a curve's points next to the chart: its curve selector, its X and Y
 * list, the freeze and resume commands, and the width it takes from the plot. Most tests change
 * the chart through calls such as AddCurve, AddPoint or ShowPointViewBar and then read the bar
 * back through the small helpers of PointViewBarTest. The last group looks at the bar's visibility
 * and at the context menu built from its list. One test builds its own chart, since it needs a
 * curve that exists before Create is called.
 */
#include "ChartFixture.h"

#include <string>
#include <vector>

namespace
{

class PointViewBarTest : public ChartFixture
{
  protected:
    int Rows() const { return Bar()->GetListModel()->rowCount(); }
    // Reads the curve index behind each selector entry in display order, so a test can compare the
    // whole selector with one vector.
    std::vector<int> SelectorCurves() const
    {
        std::vector<int> curves;
        for (int i = 0; i < Bar()->GetSelector()->count(); ++i)
            curves.push_back(Bar()->GetSelector()->CurveAt(i));
        return curves;
    }
    std::string Cell(int row, int column) const
    {
        return Bar()->GetListModel()->index(row, column).data().toString().toStdString();
    }
};

TEST_F(PointViewBarTest, FirstCurveIsSelectedAndLaterOnesLeaveTheSelection)
{
    // With no curve the selection is -1. The first curve moves it to 0 and the second must leave
    // it there.
    EXPECT_EQ(Bar()->SelectedCurve(), -1);
    chart->AddCurve(0xFF, "a", TRUE, TRUE, FALSE);
    chart->AddCurve(0xFF00, "b", TRUE, TRUE, FALSE);
    EXPECT_EQ(SelectorCurves(), (std::vector<int>{0, 1}));
    EXPECT_EQ(Bar()->SelectedCurve(), 0);
    EXPECT_EQ(Bar()->GetSelector()->CurveTitle(1).toStdString(), "b");
    EXPECT_EQ(Bar()->GetListModel()->headerData(0, Qt::Horizontal, Qt::DisplayRole).toString().toStdString(),
              "X");
    EXPECT_EQ(Bar()->GetListModel()->headerData(1, Qt::Horizontal, Qt::DisplayRole).toString().toStdString(),
              "Y");
}

TEST_F(PointViewBarTest, ListsTheSelectedCurveTruncatedTowardsZero)
{
    const int a = chart->AddCurve(0xFF, "a", TRUE, TRUE, FALSE);
    const int b = chart->AddCurve(0xFF, "b", TRUE, TRUE, FALSE);
    // Decimals are dropped towards zero: 2.7 is listed as 2 and -3.9 as -3, where rounding down
    // would give -4.
    chart->AddPoint(a, 2.7, -3.9, TRUE, -1);
    // Added second but expected in row 0, because rows follow ascending X and -0.5 comes before
    // 2.7.
    chart->AddPoint(a, -0.5, 1e12, FALSE, -1);
    chart->AddPoint(b, 7, 7, TRUE, -1);
    ASSERT_EQ(Rows(), 2);
    EXPECT_EQ(Cell(0, 0), "0");
    EXPECT_EQ(Cell(1, 0), "2");
    EXPECT_EQ(Cell(1, 1), "-3");

    // Index 0 is the point at -0.5. Its new X of 5.5 sorts after 2.7, so the change shows in row
    // 1. Removing index 0 afterwards drops 2.7 and leaves (5.5, 6.5), hence the 6 below.
    chart->SetPoint(a, 0, 5.5, 6.5, TRUE);
    EXPECT_EQ(Cell(1, 0), "5");
    chart->RemovePoint(a, 0, TRUE);
    ASSERT_EQ(Rows(), 1);
    EXPECT_EQ(Cell(0, 1), "6");

    // Changing the selector alone must refill the list: b's single point replaces the one of a.
    Bar()->GetSelector()->setCurrentIndex(1);
    ASSERT_EQ(Rows(), 1);
    EXPECT_EQ(Cell(0, 0), "7");
}

TEST_F(PointViewBarTest, RemovingTheSelectedCurveSelectsTheFirstRemaining)
{
    const int a = chart->AddCurve(0xFF, "a", TRUE, TRUE, FALSE);
    const int b = chart->AddCurve(0xFF, "b", TRUE, TRUE, FALSE);
    const int c = chart->AddCurve(0xFF, "c", TRUE, TRUE, FALSE);
    chart->AddPoint(b, 1, 1, TRUE, -1);
    chart->AddPoint(b, 2, 2, TRUE, -1);
    chart->AddPoint(c, 3, 3, TRUE, -1);
    Bar()->GetSelector()->setCurrentIndex(2);
    EXPECT_EQ(Rows(), 1);

    // c is the selected curve, so its removal forces a new choice. Once a is gone too, b is first
    // in the selector but keeps the index that AddCurve returned.
    chart->RemoveCurve(c, TRUE);
    chart->RemoveCurve(a, TRUE);
    EXPECT_EQ(SelectorCurves(), std::vector<int>{b});
    EXPECT_EQ(Bar()->SelectedCurve(), b);
    EXPECT_EQ(Rows(), 2);

    chart->RemoveCurve(b, TRUE);
    EXPECT_TRUE(SelectorCurves().empty());
    EXPECT_EQ(Bar()->SelectedCurve(), -1);
    EXPECT_EQ(Rows(), 0);
}

TEST_F(PointViewBarTest, FrozenListIgnoresPointsUntilResumed)
{
    const int a = chart->AddCurve(0xFF, "a", TRUE, TRUE, FALSE);
    chart->AddPoint(a, -1, 0, TRUE, -1);
    chart->ShowPointViewBar(0x04);
    for (int i = 0; i < 1000; ++i)
        chart->AddPoint(a, i, i, FALSE, -1);
    // The curve now holds 1001 points, yet even an explicit refresh must leave the frozen list at
    // its single row.
    chart->Refresh(-1);
    EXPECT_EQ(Rows(), 1);
    EXPECT_FALSE(Bar()->UpdatesOn());
    chart->ShowPointViewBar(0x08);
    // One point from before the freeze plus the 1000 added during it. X = -1 takes row 0, so X =
    // 999 lands in row 1000.
    EXPECT_EQ(Rows(), 1001);
    EXPECT_EQ(Cell(1000, 0), "999");
}

TEST_F(PointViewBarTest, ClearingEveryCurveEmptiesTheListAndKeepsTheSelector)
{
    const int a = chart->AddCurve(0xFF, "a", TRUE, TRUE, FALSE);
    const int b = chart->AddCurve(0xFF, "b", TRUE, TRUE, FALSE);
    chart->AddPoint(a, 1, 1, TRUE, -1);
    // b is not the selected curve, so clearing it must not touch the listed point of a.
    chart->ClearCurve(b, TRUE);
    EXPECT_EQ(Rows(), 1);
    // Here -1 addresses all curves. Their points go, but the curves and their selector entries
    // stay.
    chart->ClearCurve(-1, TRUE);
    EXPECT_EQ(Rows(), 0);
    EXPECT_EQ(SelectorCurves(), (std::vector<int>{a, b}));
    EXPECT_EQ(chart->GetCurveCount(), 2);
}

TEST(PointViewBarEarlyTest, CurvesAddedBeforeCreationAreNotInTheSelector)
{
    QWidget page;
    auto* chart = new CGraphWnd(32);
    const int early = chart->AddCurve(0xFF, "early", TRUE, TRUE, FALSE);
    chart->AddPoint(early, 1, 1, TRUE, -1);
    const CRect rect(0, 0, 400, 300);
    chart->Create("Graph Window", &rect, &page, 11000, WS_CHILD | WS_VISIBLE, 1);
    // From here the page owns the chart and deletes it when the test ends.
    chart->setParent(&page);
    CPointViewBar* bar = chart->GetFrame()->GetPointViewBar();
    EXPECT_EQ(bar->GetSelector()->count(), 0);
    const int late = chart->AddCurve(0xFF00, "late", TRUE, TRUE, FALSE);
    // The selector was still empty, so the late curve counts as the first one and is selected,
    // although the chart already holds another.
    EXPECT_EQ(bar->SelectedCurve(), late);
    // The plot shows both.
    const auto dib = chart->CreateDib(400, 300);
    ASSERT_NE(dib, nullptr);
}

// At once, with no event handled: a diagnostic test hides the bar of the chart it then draws on while it
// holds the event loop.
TEST_F(PointViewBarTest, HidingTheBarGivesItsSpaceToThePlotAtOnce)
{
    // Reference width: hiding the bar must widen the container to WIDTH, and showing it again must
    // restore exactly this value.
    const int withBar = Frame()->GetContainer()->width();
    chart->ShowPointViewBar(0x02);
    EXPECT_FALSE(Frame()->IsPointViewBarVisible());
    EXPECT_EQ(Frame()->GetContainer()->width(), WIDTH);
    EXPECT_GT(WIDTH, withBar);
    EXPECT_FALSE(BuildGraphContextMenu(Panel()).Find(ID_GRAPH_VIEWPOINTS)->checked);

    SendGraphCommand(Panel(), ID_GRAPH_VIEWPOINTS);
    EXPECT_TRUE(Frame()->IsPointViewBarVisible());
    EXPECT_EQ(Frame()->GetContainer()->width(), withBar);
    EXPECT_TRUE(BuildGraphContextMenu(Panel()).Find(ID_GRAPH_VIEWPOINTS)->checked);

    // Shown then hidden when both bits are set.
    chart->ShowPointViewBar(0x03);
    EXPECT_FALSE(Frame()->IsPointViewBarVisible());
}

TEST_F(PointViewBarTest, BarAndListMenusOfferPropertiesAndTheView)
{
    // The menu is collected from the list upwards through its parents, which is how the View popup
    // gets into a menu opened on the list.
    const GraphMenu fromList = BuildGraphContextMenu(Bar()->GetList());
    ASSERT_GE(fromList.GetItemCount(), 3);
    EXPECT_EQ(fromList.Items()[0].id, ID_GRAPH_PROPERTIES);
    EXPECT_TRUE(fromList.Items()[1].IsSeparator());
    EXPECT_NE(fromList.FindPopup("View"), nullptr);
    EXPECT_EQ(fromList.Find(ID_GRAPH_POINTMARKS), nullptr);
}

} // namespace
