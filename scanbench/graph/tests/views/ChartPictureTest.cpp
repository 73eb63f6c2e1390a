/*
 * Checks the chart from the outside: the pictures CreateDib renders are read pixel by pixel, and
 * the chart is moved between its page and a separate top-level frame. The picture tests share two
 * curves on the range 0 to 10 and one fixed mapping from values to picture pixels, so any position
 * can be worked out from its value. The detach tests follow who is the chart's parent, and run
 * deferred deletions by hand to see that the outside frame is really gone.
 */
#include "ChartFixture.h"

#include "graph/AxisScale.h"

#include "graph/FrameGraphExterne.h"
#include "viewtest/GrabToPng.h"

#include <QImage>
#include <QPalette>
#include <QPointer>

#include <filesystem>

namespace
{

// A COLORREF keeps red in its low byte, so 0x0000FF is red and 0xFF0000 is blue.
constexpr COLORREF RED = 0x0000FF;
constexpr COLORREF BLUE = 0xFF0000;
constexpr int DIB_WIDTH = 400;
constexpr int DIB_HEIGHT = 200;

struct Bgr
{
    unsigned char b, g, r;
    friend bool operator==(const Bgr&, const Bgr&) = default;
};

const Bgr WHITE{255, 255, 255};
const Bgr BLACK{0, 0, 0};
const Bgr GREY{192, 192, 192};

// Takes y from the top row and does no bounds check of its own, so callers must stay inside the
// picture.
Bgr At(const CDib& dib, int x, int y)
{
    const unsigned char* p = dib.PixelPtrTopLeft(x, y);
    return {p[0], p[1], p[2]};
}

// Turns a COLORREF into the byte order of a 24-bit picture. RED, 0x0000FF, becomes {0, 0, 255}: no
// blue, no green, full red.
Bgr Of(COLORREF colour)
{
    return {static_cast<unsigned char>(colour >> 16), static_cast<unsigned char>(colour >> 8),
            static_cast<unsigned char>(colour)};
}

class ChartPictureTest : public ChartFixture
{
  protected:
    void SetUp() override
    {
        // The base must run first, because the chart exists only after it.
        ChartFixture::SetUp();
        const int red = chart->AddCurve(RED, "red", TRUE, TRUE, FALSE);
        const int blue = chart->AddCurve(BLUE, "blue", TRUE, TRUE, FALSE);
        chart->AddPoint(red, 3.3, 4.7, TRUE, -1);
        chart->AddPoint(red, 7.1, 2.9, TRUE, -1);
        chart->AddPoint(blue, 1.3, 6.3, TRUE, -1);
        chart->AddPoint(blue, 8.7, 8.9, TRUE, -1);
        chart->SetAxisFormat("Position", "mm", 2, AXIS_X, TRUE);
        chart->SetAxisFormat("Level", "V", 2, AXIS_Y, TRUE);
    }

    // The plot of a 400 x 200 picture at 96 dots per inch: right of and below 16-pixel rulers.
    static PlotScales PictureScales()
    {
        // Holds only while the chart keeps the range 0 to 10. The points added in SetUp all lie
        // inside it; a point outside would shift every position computed here.
        return PlotScales(CRect(16, 16, DIB_WIDTH, DIB_HEIGHT), {0, 10, 0, 10});
    }
};

TEST_F(ChartPictureTest, PictureShowsCurvesPlotRulersAndGrid)
{
    const auto dib = chart->CreateDib(DIB_WIDTH, DIB_HEIGHT);
    ASSERT_NE(dib, nullptr);
    ASSERT_EQ(dib->Width(), DIB_WIDTH);
    ASSERT_EQ(dib->Height(), DIB_HEIGHT);
    ASSERT_EQ(dib->BitCount(), 24);
    const PlotScales scales = PictureScales();

    EXPECT_EQ(At(*dib, int(scales.PixelX(3.3)), int(scales.PixelY(4.7))), Of(RED));
    EXPECT_EQ(At(*dib, int(scales.PixelX(7.1)) + 1, int(scales.PixelY(2.9)) - 1), Of(RED));
    EXPECT_EQ(At(*dib, int(scales.PixelX(8.7)), int(scales.PixelY(8.9))), Of(BLUE));
    // A spot clear of both curves: at x = 5.1 the red line is near 3.8 and the blue one near 7.6,
    // well below 9.3.
    EXPECT_EQ(At(*dib, int(scales.PixelX(5.1)), int(scales.PixelY(9.3))), WHITE);

    // Rulers: grey bands 16 pixels thick with their dark edge on the plot side.
    EXPECT_EQ(At(*dib, 1, 100), GREY);
    EXPECT_EQ(At(*dib, 15, 100), BLACK);
    EXPECT_EQ(At(*dib, 200, 1), GREY);
    EXPECT_EQ(At(*dib, 200, 15), BLACK);
    EXPECT_EQ(At(*dib, 8, 8), GREY);

    // Tick marks of the top ruler stand 4 pixels above its bottom edge.
    int ticks = 0;
    // Starts one column inside the plot and leaves out the last column, so the borders are not
    // taken for ticks.
    for (int x = 17; x < DIB_WIDTH - 1; ++x)
    {
        // Rows 12 to 14 together with the dark edge at row 15 make up the 4 pixels. Grey at row 11
        // tells a tick from a taller black stroke.
        const bool mark = At(*dib, x, 12) == BLACK && At(*dib, x, 13) == BLACK && At(*dib, x, 14) == BLACK;
        if (mark && At(*dib, x, 11) == GREY)
            ++ticks;
        // Nothing black may stand directly above the gap over a tick, so row 10 must be free as
        // well as row 11.
        EXPECT_FALSE(mark && At(*dib, x, 11) == GREY && At(*dib, x, 10) == BLACK) << x;
    }
    EXPECT_GE(ticks, 4);

    // The grid at x = 0 is dotted: one pixel in two.
    for (int y = 40; y < 80; ++y)
        EXPECT_EQ(At(*dib, 16, y), (y % 2 == At(*dib, 16, 40).b % 2 ? At(*dib, 16, 40) : At(*dib, 16, 41)))
            << y;
    // Without this check a column of one solid colour would pass the loop above.
    EXPECT_NE(At(*dib, 16, 40), At(*dib, 16, 41));
}

TEST_F(ChartPictureTest, PictureSizeIsClampedAndEmptySizesGiveNothing)
{
    // Width and height are cut separately, without keeping the proportions: 20000 becomes 16384
    // and 600 becomes 512.
    const auto big = chart->CreateDib(20000, 600);
    ASSERT_NE(big, nullptr);
    EXPECT_EQ(big->Width(), 16384);
    EXPECT_EQ(big->Height(), 512);
    EXPECT_EQ(chart->CreateDib(0, 100), nullptr);
    EXPECT_EQ(chart->CreateDib(100, 0), nullptr);
    EXPECT_EQ(chart->CreateDib(-5, 100), nullptr);

    // Create is never called on this chart, yet CreateDib must still return a picture of the
    // requested size, black throughout, although a curve was added.
    CGraphWnd uncreated(4);
    uncreated.AddCurve(RED, "never shown", TRUE, TRUE, FALSE);
    const auto blank = uncreated.CreateDib(50, 40);
    ASSERT_NE(blank, nullptr);
    EXPECT_EQ(blank->Width(), 50);
    // ASSERT stops at the first wrong pixel instead of reporting up to 2000 of them.
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 50; ++x)
            ASSERT_EQ(At(*blank, x, y), BLACK);
}

TEST_F(ChartPictureTest, PrintOfAChartWithHiddenRulersStillHasThem)
{
    CGraphContainer* container = Frame()->GetContainer();
    container->GetVRuler()->hide();
    container->GetHRuler()->hide();
    // Lets the panel take over the room of the hidden rulers. Its corner at (0, 0) then proves
    // that they are gone on screen, so the grey bands found below belong to the picture alone.
    container->LayoutChildren();
    EXPECT_EQ(Panel()->geometry().topLeft(), QPoint(0, 0));
    const auto dib = chart->CreateDib(DIB_WIDTH, DIB_HEIGHT);
    ASSERT_NE(dib, nullptr);
    EXPECT_EQ(At(*dib, 1, 100), GREY);
    EXPECT_EQ(At(*dib, 200, 1), GREY);
    // The same mapping with 16-pixel rulers still applies, because the picture is laid out apart
    // from the screen.
    const PlotScales scales = PictureScales();
    EXPECT_EQ(At(*dib, int(scales.PixelX(3.3)), int(scales.PixelY(4.7))), Of(RED));
}

TEST_F(ChartPictureTest, RangesWithEqualEndsStillDraw)
{
    // Both spans are zero here, x from 5 to 5 and y from 0 to 0, which leaves nothing to divide by
    // when values are scaled. A picture with its ruler must come out all the same.
    chart->SetRange(5, 5, 0, 0, TRUE);
    const auto dib = chart->CreateDib(DIB_WIDTH, DIB_HEIGHT);
    ASSERT_NE(dib, nullptr);
    EXPECT_EQ(At(*dib, 1, 100), GREY);
}

TEST_F(ChartPictureTest, GrabOfAChartWithRulersAndPointList)
{
    for (int i = 0; i <= 50; ++i)
        chart->AddPoint(0, i * 0.2, 5 + 4 * std::sin(i * 0.3), TRUE, -1);
    Settle();
    const std::filesystem::path file = viewtest::grab_to_png(*page);
    ASSERT_FALSE(file.empty());
    EXPECT_TRUE(std::filesystem::exists(file));
}

// Where none of the frame's parts lies (round the point list's dock, its title bar), the chart shows the
// window's colour (the frame's own separators aside), never what was on the screen before: an offscreen
// grab shows that as black.
TEST_F(ChartPictureTest, TheFramesUncoveredPartsShowTheWindowColour)
{
    // The page grab and childAt share coordinates because the chart sits at (0, 0) of the page.
    // childAt returns the frame itself only where none of the frame's children covers the point.
    const QImage grab = page->grab().toImage();
    const QColor fond = chart->palette().color(QPalette::Window);
    int libres = 0;
    int auFond = 0;
    int noirs = 0;
    for (int y = 0; y < HEIGHT; y += 4)
        for (int x = 0; x < WIDTH; x += 4)
            if (chart->childAt(x, y) == Frame())
            {
                ++libres;
                auFond += grab.pixelColor(x, y) == fond;
                noirs += grab.pixelColor(x, y) == QColor(Qt::black);
            }
    // With no uncovered point the check for black would pass without having looked at anything.
    ASSERT_GT(libres, 0);
    EXPECT_EQ(noirs, 0) << "of " << libres << " uncovered points";
    // Leaves up to a tenth for the separators: of 200 uncovered points, at least 181 must have the
    // window's colour.
    EXPECT_GT(auFond, libres * 9 / 10);
}

class DetachTest : public ChartFixture
{
  protected:
    // Null when the chart's parent is the page or when it has no parent, so it also tells whether
    // the chart is detached.
    static CFrameGraphExterne* OutsideFrame(QWidget* chart)
    {
        return qobject_cast<CFrameGraphExterne*>(chart->parentWidget());
    }
    // Runs pending deleteLater calls at once; processEvents alone does not reliably do so outside
    // an event loop.
    static void DeleteLater() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }
};

TEST_F(DetachTest, ToggleMovesTheChartOutAndBack)
{
    chart->AddCurve(RED, "a", TRUE, TRUE, FALSE);
    ToggleDetachedGraph(chart);
    // The QPointer turns null when the frame is deleted, which is how the end of the test sees
    // that it is gone.
    QPointer<CFrameGraphExterne> frame = OutsideFrame(chart);
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->windowTitle().toStdString(), "Courbes");
    EXPECT_TRUE(frame->isWindow());
    EXPECT_TRUE(frame->isVisible());
    EXPECT_EQ(chart->geometry(), frame->rect());
    frame->resize(300, 200);
    EXPECT_EQ(chart->size(), QSize(300, 200));

    // The page changes size while the chart is away, so the chart must come back at 700 x 350 and
    // not at its former 800 x 400.
    page->resize(700, 350);
    ToggleDetachedGraph(chart);
    EXPECT_EQ(chart->parentWidget(), page.get());
    EXPECT_EQ(chart->geometry(), QRect(0, 0, 700, 350));
    EXPECT_TRUE(chart->isVisible());
    DeleteLater();
    EXPECT_TRUE(frame.isNull());
    EXPECT_EQ(chart->GetCurveCount(), 1);
}

TEST_F(DetachTest, ClosingTheOutsideFrameGivesTheChartBack)
{
    ToggleDetachedGraph(chart);
    QPointer<CFrameGraphExterne> frame = OutsideFrame(chart);
    ASSERT_NE(frame, nullptr);
    QPointer<CGraphWnd> alive(chart);
    // Closing the frame must have the same effect as the second toggle: the chart survives and
    // returns to its page.
    frame->close();
    DeleteLater();
    ASSERT_FALSE(alive.isNull());
    EXPECT_TRUE(frame.isNull());
    EXPECT_EQ(chart->parentWidget(), page.get());
    // And it can go out again.
    ToggleDetachedGraph(chart);
    ASSERT_NE(OutsideFrame(chart), nullptr);
    ToggleDetachedGraph(chart);
    DeleteLater();
    EXPECT_EQ(chart->parentWidget(), page.get());
}

TEST_F(DetachTest, AChartWithoutParentStaysWhereItIs)
{
    // With no parent there is no page to come back to, so the toggle leaves the chart alone.
    CGraphWnd loose(2);
    ToggleDetachedGraph(&loose);
    EXPECT_EQ(loose.parentWidget(), nullptr);
}

} // namespace
