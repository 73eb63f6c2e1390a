/*
 * Exercises the plot area through its offscreen image, mouse input and menu commands. Tests change
 * the chart, turn values into pixels with the panel's current scales, and look at the buffer there
 * to learn what was drawn. Since adding points, panning and zooming can change those scales, a
 * test that needs the earlier mapping copies it first. Ranges and modes are compared exactly
 * except after panning, where rounding is allowed for.
 */
#include "ChartFixture.h"

#include <QTest>

#include <cmath>

namespace
{

// The two reds differ in byte order: a COLORREF has red in the low byte, while a QRgb has it in
// the third and full alpha on top.
constexpr COLORREF CURVE_RED = 0x0000FF;
const QRgb RED_PIXEL = qRgb(255, 0, 0);
const QRgb WHITE_PIXEL = qRgb(255, 255, 255);

class PlotPanelTest : public ChartFixture
{
  protected:
    // No grid: its dots would fall on the points looked at.
    void SetUp() override
    {
        ChartFixture::SetUp();
        // Leaves out GM_AXIS, the flag that would draw the grid.
        chart->SetGraphMode(GM_AUTOEXTEND | GM_POINTMARKS, TRUE);
    }

    // A line is found within a pixel of the exact position.
    bool RedNear(QPoint p) const
    {
        // Looks at the 3 x 3 pixels round the point. valid keeps neighbours outside the image from
        // being read, so a point on the border can be tested too.
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
                if (Panel()->OffscreenImage().valid(p + QPoint(dx, dy)) &&
                    BufferAt(p + QPoint(dx, dy)) == RED_PIXEL)
                    return true;
        return false;
    }
    QPoint PixelOf(double x, double y) const
    {
        // Reads the scales on each call, so the result follows the current range. The panel must
        // already have scales; there is no check for null.
        const auto& scales = *Panel()->Scales();
        return QPoint(int(scales.PixelX(x)), int(scales.PixelY(y)));
    }
    // Forces full alpha, so that a pixel is compared by its colour alone with the constants above.
    QRgb BufferAt(QPoint p) const { return Panel()->OffscreenImage().pixel(p) | 0xFF000000; }
    // Scans the whole buffer, which suits tests that must show that a colour appears nowhere.
    bool AnyPixelOf(QRgb colour) const
    {
        const QImage& image = Panel()->OffscreenImage();
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if ((image.pixel(x, y) | 0xFF000000) == colour)
                    return true;
        return false;
    }
    // A mark a full repaint would paint over.
    QPoint PlantSentinel()
    {
        // Magenta near the top right corner, away from the curves. It survives when a single
        // segment is added and turns white when everything is repainted.
        const QPoint at(Panel()->width() - 3, 3);
        Panel()->OffscreenImage().setPixel(at, qRgb(255, 0, 255));
        return at;
    }
};

TEST_F(PlotPanelTest, StartsWithDefaultRangeAndModeAndAPaintedBuffer)
{
    EXPECT_EQ(Range(), (GraphRange{0, 10, 0, 10}));
    EXPECT_EQ(chart->GetGraphMode(), GM_AUTOEXTEND | GM_POINTMARKS);
    EXPECT_TRUE(Frame()->IsPointViewBarVisible());
    EXPECT_TRUE(Panel()->IsBufferValid());
    // No curve has been added yet, so a white pixel in the middle shows that the buffer was
    // painted and not merely allocated.
    EXPECT_EQ(BufferAt(PixelOf(5.3, 5.3)), WHITE_PIXEL);
}

TEST_F(PlotPanelTest, APointBeyondTheRangeWidensItOnlyWithAutoExtend)
{
    const int c = chart->AddCurve(CURVE_RED, "a", TRUE, TRUE, FALSE);
    chart->AddPoint(c, 12, 5, TRUE, -1);
    // Only the upper x end moves, from 10 to 12, as y = 5 was already inside. The ruler has to
    // follow the new range.
    EXPECT_EQ(Range(), (GraphRange{0, 12, 0, 10}));
    EXPECT_EQ(Frame()->GetContainer()->GetHRuler()->GetMax(), 12);

    chart->SetGraphMode(GM_POINTMARKS, TRUE);
    // Outside the range in both directions, yet without GM_AUTOEXTEND the point is stored and the
    // range stays as it is.
    chart->AddPoint(c, 20, -4, TRUE, -1);
    EXPECT_EQ(Range(), (GraphRange{0, 12, 0, 10}));

    // A reversed axis grows on the side of its smaller end.
    chart->SetGraphMode(GM_AUTOEXTEND, TRUE);
    chart->SetRange(10, 0, 10, 0, TRUE);
    // With both axes running from 10 down to 0, -3 passes the far x end, which goes from 0 to -3,
    // and 11 passes the near y end, which goes from 10 to 11. The direction of each axis is kept.
    chart->AddPoint(c, -3, 11, TRUE, -1);
    EXPECT_EQ(Range(), (GraphRange{10, -3, 11, 0}));
}

TEST_F(PlotPanelTest, AnAppendedPointDrawsOneSegmentAndAnInnerOneRepaintsAll)
{
    const int c = chart->AddCurve(CURVE_RED, "a", TRUE, TRUE, FALSE);
    chart->AddPoint(c, 1, 1, TRUE, -1);
    chart->AddPoint(c, 3, 3, TRUE, -1);
    // Pending repaints must be done before the mark is planted, or they would wipe it out and look
    // like a full repaint.
    Settle();
    const QPoint sentinel = PlantSentinel();

    chart->AddPoint(c, 5, 1, TRUE, -1);
    // (4, 2) is the middle of the new segment from (3, 3) to (5, 1).
    EXPECT_TRUE(RedNear(PixelOf(4, 2)));
    EXPECT_EQ(BufferAt(PixelOf(5, 1)), RED_PIXEL);
    EXPECT_NE(BufferAt(sentinel), WHITE_PIXEL);

    // At the start too.
    chart->AddPoint(c, 0, 3, TRUE, -1);
    // x = 0 sorts before the first point, so the new segment runs from (0, 3) to (1, 1), with
    // (0.5, 2) in its middle.
    EXPECT_TRUE(RedNear(PixelOf(0.5, 2)));
    EXPECT_NE(BufferAt(sentinel), WHITE_PIXEL);

    // x = 2 falls between the points at 1 and 3. The old line between them must disappear, which
    // only a full repaint can do.
    chart->AddPoint(c, 2, 9, TRUE, -1);
    EXPECT_EQ(BufferAt(sentinel), WHITE_PIXEL);
    EXPECT_EQ(BufferAt(PixelOf(2, 9)), RED_PIXEL);
    // (2, 2) lay on the old line from (1, 1) to (3, 3).
    EXPECT_FALSE(RedNear(PixelOf(2, 2)));
}

TEST_F(PlotPanelTest, WithoutRedrawNothingIsDrawnUntilRefresh)
{
    const int c = chart->AddCurve(CURVE_RED, "a", TRUE, TRUE, FALSE);
    for (int i = 0; i < 10; ++i)
        chart->AddPoint(c, i, i, FALSE, -1);
    // The FALSE passed to AddPoint stores the points without touching the buffer, which makes
    // adding many of them cheap; Refresh then draws them all.
    EXPECT_FALSE(AnyPixelOf(RED_PIXEL));
    chart->Refresh(-1);
    EXPECT_TRUE(RedNear(PixelOf(4.5, 4.5)));
}

TEST_F(PlotPanelTest, HiddenCurvesTakePointsWithoutDrawingOrWidening)
{
    const int c = chart->AddCurve(CURVE_RED, "a", TRUE, TRUE, FALSE);
    chart->GetCurve(c)->SetVisible(FALSE);
    chart->AddPoint(c, 1, 1, TRUE, -1);
    chart->AddPoint(c, 2, 2, TRUE, -1);
    // x = 40 would widen the range if the curve were visible. The hidden curve still keeps all
    // three points.
    chart->AddPoint(c, 40, 2, TRUE, -1);
    chart->Refresh(-1);
    EXPECT_EQ(chart->GetCurve(c)->GetCount(), 3);
    EXPECT_EQ(Range(), (GraphRange{0, 10, 0, 10}));
    EXPECT_FALSE(AnyPixelOf(RED_PIXEL));
}

TEST_F(PlotPanelTest, ScatterWithoutMarksShowsNothing)
{
    const int c = chart->AddCurve(CURVE_RED, "a", TRUE, TRUE, FALSE);
    for (int i = 1; i < 9; ++i)
        chart->AddPoint(c, i, 9 - i, TRUE, -1);
    EXPECT_TRUE(AnyPixelOf(RED_PIXEL));
    // Scatter drops the lines, and without GM_POINTMARKS no marks are left either, so no red
    // remains.
    chart->SetGraphMode(GM_SCATTER | GM_AXIS, TRUE);
    EXPECT_FALSE(AnyPixelOf(RED_PIXEL));
    chart->SetGraphMode(GM_SCATTER | GM_POINTMARKS, TRUE);
    EXPECT_EQ(BufferAt(PixelOf(3, 6)), RED_PIXEL);
    // Halfway between the points (3, 6) and (4, 5), where a connecting line would run.
    EXPECT_FALSE(RedNear(PixelOf(3.5, 5.5)));
}

TEST_F(PlotPanelTest, ShiftDragPansByTheSpanOfThePixelsMoved)
{
    CGraphPanel* panel = Panel();
    // The default range spans 10, so on a panel 500 pixels wide one pixel is worth 0.02 and a drag
    // of 10 pixels to the right shifts x to -0.2 and 9.8.
    const double perPixel = 10.0 / panel->width();
    QTest::mousePress(panel, Qt::LeftButton, Qt::ShiftModifier, QPoint(100, 100));
    QTest::mouseMove(panel, QPoint(110, 100));
    // The release lies 5 pixels lower than the last move, so it has to count towards the pan as
    // well.
    QTest::mouseRelease(panel, Qt::LeftButton, Qt::ShiftModifier, QPoint(110, 105));
    const GraphRange r = Range();
    EXPECT_NEAR(r.xMin, -10 * perPixel, 1e-9);
    EXPECT_NEAR(r.xMax, 10 - 10 * perPixel, 1e-9);
    // Dragging down moves the values up: the curves follow the mouse.
    const double yPerPixel = 10.0 / panel->height();
    EXPECT_NEAR(r.yMin, 5 * yPerPixel, 1e-9);
    EXPECT_FALSE(panel->IsZoomRectShown());
}

TEST_F(PlotPanelTest, RubberBandShowsTheZoomRectangleAndDoubleClickZooms)
{
    CGraphPanel* panel = Panel();
    // A click without movement must not leave an empty zoom rectangle behind.
    QTest::mouseClick(panel, Qt::LeftButton, Qt::NoModifier, QPoint(50, 50));
    EXPECT_FALSE(panel->IsZoomRectShown());

    QTest::mousePress(panel, Qt::LeftButton, Qt::NoModifier, QPoint(200, 150));
    QTest::mouseMove(panel, QPoint(150, 100));
    QTest::mouseRelease(panel, Qt::LeftButton, Qt::NoModifier, QPoint(100, 50));
    ASSERT_TRUE(panel->IsZoomRectShown());
    // The drag went up and to the left; the rectangle is stored with its corners sorted, and it
    // ends at the release point, not at the last move.
    EXPECT_EQ(panel->GetTracker().GetRect(), CRect(100, 50, 200, 150));

    // Copied before the double click, because zooming replaces the scales the expected values are
    // computed from.
    const auto scales = *panel->Scales();
    const CRect edge = panel->GetTracker().GetTrueRect();
    QTest::mouseDClick(panel, Qt::LeftButton, Qt::NoModifier, QPoint(150, 100));
    EXPECT_FALSE(panel->IsZoomRectShown());
    const GraphRange r = Range();
    EXPECT_DOUBLE_EQ(r.xMin, scales.x.PixelToValue(edge.left));
    EXPECT_DOUBLE_EQ(r.xMax, scales.x.PixelToValue(edge.right));
    // Pixels count downwards and values upwards, so the lower y end comes from the bottom edge.
    EXPECT_DOUBLE_EQ(r.yMin, scales.y.PixelToValue(edge.bottom));
    EXPECT_DOUBLE_EQ(r.yMax, scales.y.PixelToValue(edge.top));
}

TEST_F(PlotPanelTest, ZoomToolMovesTheRectangleAndApplyZooms)
{
    CGraphPanel* panel = Panel();
    // Without a rectangle the command must do nothing.
    SendGraphCommand(panel, ID_GRAPH_ZOOMAPPLY);
    EXPECT_EQ(Range(), (GraphRange{0, 10, 0, 10}));

    SendGraphCommand(panel, ID_GRAPH_ZOOMTOOL);
    ASSERT_TRUE(panel->IsZoomRectShown());
    EXPECT_EQ(panel->GetTracker().GetRect(), CRect(5, 5, 50, 50));
    QTest::mousePress(panel, Qt::LeftButton, Qt::NoModifier, QPoint(25, 25));
    QTest::mouseMove(panel, QPoint(125, 75));
    QTest::mouseRelease(panel, Qt::LeftButton, Qt::NoModifier, QPoint(125, 75));
    // The press at (25, 25) is inside the rectangle, so the drag by (100, 50) moves it whole: 5
    // becomes 105 and 50 becomes 150 in x.
    EXPECT_EQ(panel->GetTracker().GetRect(), CRect(105, 55, 150, 100));

    const GraphMenu before = BuildGraphContextMenu(panel);
    EXPECT_FALSE(before.Find(ID_GRAPH_ZOOMAPPLY)->greyed);
    EXPECT_TRUE(before.Find(ID_GRAPH_ZOOMTOOL)->checked);
    const auto scales = *panel->Scales();
    SendGraphCommand(panel, ID_GRAPH_ZOOMAPPLY);
    EXPECT_FALSE(panel->IsZoomRectShown());
    // The zoom takes the tracker's outer border, one pixel left of the rectangle's own edge at
    // 105.
    EXPECT_DOUBLE_EQ(Range().xMin, scales.x.PixelToValue(104));
    EXPECT_TRUE(BuildGraphContextMenu(panel).Find(ID_GRAPH_ZOOMAPPLY)->greyed);
}

TEST_F(PlotPanelTest, FitsTakeTheVisibleDataIncludingDegenerateData)
{
    const int a = chart->AddCurve(CURVE_RED, "a", TRUE, TRUE, FALSE);
    chart->AddPoint(a, 2, 5, FALSE, -1);
    chart->AddPoint(a, 4, 5, FALSE, -1);
    SendGraphCommand(Panel(), ID_GRAPH_FITWIDTH);
    EXPECT_EQ(Range(), (GraphRange{2, 4, 0, 10}));
    // Every y is 5: 0.9 times 5, opened by a tenth each way.
    SendGraphCommand(Panel(), ID_GRAPH_FITHEIGHT);
    // 0.9 times 5 is 4.5, and a tenth of that, 0.45, is taken off below and added above.
    EXPECT_DOUBLE_EQ(Range().yMin, 4.05);
    EXPECT_DOUBLE_EQ(Range().yMax, 4.95);
    EXPECT_EQ(BufferAt(PixelOf(3, 4.5)), WHITE_PIXEL);

    chart->ClearCurve(a, TRUE);
    chart->AddPoint(a, 0, 0, TRUE, -1);
    SendGraphCommand(Panel(), ID_GRAPH_FITPAGE);
    // A single point at zero has no extent and gives nothing to scale by, so each axis opens by 1
    // on both sides.
    EXPECT_EQ(Range(), (GraphRange{-1, 1, -1, 1}));
    EXPECT_EQ(BufferAt(PixelOf(0, 0)), RED_PIXEL);

    chart->SetRange(3, 3, 7, 7, TRUE);
    const GraphRange flat = Range();
    // Equal ends are spread apart when they are set, so the stored range never has a zero span
    // here.
    EXPECT_LT(flat.xMin, flat.xMax);
    EXPECT_LT(flat.yMin, flat.yMax);

    chart->AutoScaleY();
    // Only y is fitted, to the point at 0 and so from -1; x keeps what SetRange left.
    EXPECT_EQ(Range().xMin, flat.xMin);
    EXPECT_EQ(Range().yMin, -1);
}

TEST_F(PlotPanelTest, DeleteMenuListsOccupiedSlotsAndConfirmsTheFirst)
{
    chart->AddCurve(CURVE_RED, "consigne", TRUE, TRUE, FALSE);
    chart->AddCurve(CURVE_RED, "mesure", TRUE, TRUE, FALSE);
    chart->AddCurve(CURVE_RED, "other", TRUE, TRUE, FALSE);
    // Leaves slot 1 empty between two used ones, to show that the menu skips it without
    // renumbering the rest.
    chart->RemoveCurve(1, TRUE);

    const GraphMenu menu = BuildGraphContextMenu(Panel());
    const GraphMenu::Item* remove = menu.FindPopup("Delete...");
    ASSERT_NE(remove, nullptr);
    std::vector<std::pair<UINT, std::string>> items;
    for (const auto& item : remove->popup->Items())
        items.emplace_back(item.id, item.caption);
    // Identifiers follow the slot, 4109 plus its number: slot 0 gives 4109 and slot 2 gives 4111.
    // 4108 stands for all.
    EXPECT_EQ(items, (std::vector<std::pair<UINT, std::string>>{
                         {4109, "consigne"}, {4111, "other"}, {4108, "All"}}));
    // The frame adds its "View" popup after the panel's items.
    EXPECT_NE(menu.Find(ID_GRAPH_VIEWPOINTS), nullptr);
    EXPECT_TRUE(menu.Find(ID_GRAPH_POINTMARKS)->checked);
    EXPECT_FALSE(menu.Find(ID_GRAPH_SCATTER)->checked);

    SendGraphCommand(Panel(), 4111);
    EXPECT_EQ(chart->GetCurve(2), nullptr);
    // Slot 2 is deleted without a question; slot 0, tried next, asks first.
    EXPECT_TRUE(box.shown().empty());

    // Answers are queued before the command, because the box replies while the command is still
    // running.
    box.queueAnswer(IDNO);
    SendGraphCommand(Panel(), 4109);
    ASSERT_EQ(box.shown().size(), 1u);
    EXPECT_EQ(box.shown()[0].text, "Voulez vous effacer la courbe de consigne ?");
    EXPECT_EQ(box.shown()[0].type, MB_ICONQUESTION | MB_YESNO);
    EXPECT_NE(chart->GetCurve(0), nullptr);
    box.queueAnswer(IDYES);
    SendGraphCommand(Panel(), 4109);
    EXPECT_EQ(chart->GetCurve(0), nullptr);
    // With no curve left, the popup is missing altogether and not just empty.
    EXPECT_EQ(BuildGraphContextMenu(Panel()).FindPopup("Delete..."), nullptr);
}

TEST_F(PlotPanelTest, DeleteAllAndModeToggles)
{
    chart->AddCurve(CURVE_RED, "a", TRUE, TRUE, FALSE);
    chart->AddCurve(CURVE_RED, "b", TRUE, TRUE, FALSE);
    SendGraphCommand(Panel(), ID_GRAPH_DELETEALL);
    EXPECT_EQ(chart->GetCurveCount(), 0);

    SendGraphCommand(Panel(), ID_GRAPH_POINTMARKS);
    SendGraphCommand(Panel(), ID_GRAPH_SCATTER);
    SendGraphCommand(Panel(), ID_GRAPH_TRACEMOUSE);
    SendGraphCommand(Panel(), ID_GRAPH_AXIS);
    // Each command flips one flag. Starting from GM_AUTOEXTEND and GM_POINTMARKS, the marks go off
    // and the other three come on.
    EXPECT_EQ(chart->GetGraphMode(), GM_AUTOEXTEND | GM_SCATTER | GM_TRACEMOUSE | GM_AXIS);
}

TEST_F(PlotPanelTest, TooltipFollowsEveryFourthMoveWhenTracing)
{
    // One decimal for x and two for y, which explains the forms "0.0" and "9.97" expected below.
    chart->SetAxisFormat("", "mm", 1, AXIS_X, TRUE);
    chart->SetAxisFormat("", "V", 2, AXIS_Y, TRUE);
    CGraphPanel* panel = Panel();
    QTest::mouseMove(panel, QPoint(10, 10));
    EXPECT_TRUE(panel->toolTip().isEmpty());

    SendGraphCommand(panel, ID_GRAPH_TRACEMOUSE);
    // Moves to one place are not reported twice; (0, 0) means the centre to QTest.
    for (int i = CGraphPanel::TOOLTIP_EVERY; i >= 1; --i)
        QTest::mouseMove(panel, QPoint(i, 1));
    // The text belongs to the last of the counted moves, at (1, 1): just below the top of the
    // plot, hence slightly less than 10.
    EXPECT_EQ(panel->toolTip().toStdString(), "x=0.0 mm, y=9.97 V");
    const QPoint centre(panel->width() / 2, panel->height() / 2);
    // One move short of the count, so the old text has to stay; the move to the centre completes
    // it.
    for (int i = 1; i < CGraphPanel::TOOLTIP_EVERY; ++i)
        QTest::mouseMove(panel, centre + QPoint(i, 0));
    EXPECT_EQ(panel->toolTip().toStdString(), "x=0.0 mm, y=9.97 V");
    QTest::mouseMove(panel, centre);
    EXPECT_EQ(panel->toolTip().toStdString(), "x=5.0 mm, y=5.00 V");

    // Switching tracing off clears the tooltip, and a full count of further moves must not bring
    // it back.
    SendGraphCommand(panel, ID_GRAPH_TRACEMOUSE);
    for (int i = 0; i < CGraphPanel::TOOLTIP_EVERY; ++i)
        QTest::mouseMove(panel, QPoint(5 + i, 5));
    EXPECT_TRUE(panel->toolTip().isEmpty());
}

} // namespace
