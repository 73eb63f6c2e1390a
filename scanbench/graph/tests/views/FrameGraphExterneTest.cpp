/*
 * Tests the top-level frame that holds a detached chart: how it sizes the chart, and who gets the
 * chart when the frame goes away. Most tests call Host, which builds the frame by hand, and then
 * resize or destroy it; the last goes through ToggleDetachedGraph instead. The chart must outlive
 * its frame in each of these endings, so TearDown has to cope with a chart that belongs to the
 * page, to the frame or to nobody.
 */
#include "graph/FrameGraphExterne.h"

#include "graph/GraphWnd.h"

#include "platform/memory_message_box.h"

#include <QApplication>
#include <QPointer>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>

namespace
{

// A page holding a created chart, and an outside frame the test fills itself.
class FrameGraphExterneTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        previousBox = platform::install_message_box(&box);
        page = std::make_unique<QWidget>();
        page->resize(640, 320);
        chart = new CGraphWnd(4);
        const CRect rect(0, 0, 640, 320);
        ASSERT_TRUE(chart->Create("Graph Window", &rect, page.get(), 11000, WS_CHILD | WS_VISIBLE, 1));
        chart->AddCurve(0x0000FF, "kept", TRUE, TRUE, FALSE);
        page->show();
    }

    void TearDown() override
    {
        // Goes first, because destroying the frame may hand the chart to the page or leave it
        // without a parent, and the next step depends on which.
        frame.reset();
        // A chart the frame let go has no owner left.
        if (QPointer<CGraphWnd> alive(chart); alive && !alive->parentWidget())
            delete alive.data();
        page.reset();
        // Runs deletions still pending while the test's message box is installed.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        platform::install_message_box(previousBox);
    }

    // Moves the chart into a fresh frame, as the chart's detach does.
    void Host()
    {
        frame = std::make_unique<CFrameGraphExterne>();
        frame->SetHostedWindow(chart);
        chart->setParent(frame.get());
        frame->resize(500, 300);
        // Qt hides a widget when its parent changes, so the chart has to be shown again.
        chart->show();
        frame->show();
        QApplication::processEvents();
    }

    platform::MemoryMessageBox box;
    platform::MessageBoxService* previousBox = nullptr;
    std::unique_ptr<QWidget> page;
    std::unique_ptr<CFrameGraphExterne> frame;
    CGraphWnd* chart = nullptr;
};

TEST_F(FrameGraphExterneTest, ChartFillsTheClientAreaDownToNothing)
{
    Host();
    EXPECT_EQ(chart->geometry(), QRect(0, 0, 500, 300));
    // Includes an empty size and a wide, flat one. The chart is compared with the size the frame
    // really has, since the window system may not grant the one asked for.
    const QSize sizes[] = {{320, 240}, {1, 1}, {0, 0}, {900, 40}};
    for (const QSize& size : sizes)
    {
        frame->resize(size);
        EXPECT_EQ(chart->geometry(), QRect(QPoint(0, 0), frame->size()))
            << size.width() << "x" << size.height();
    }
}

TEST_F(FrameGraphExterneTest, MinimisedFrameShrinksTheChartToNothingUntilRestored)
{
    Host();
    // While minimised the chart is 0 x 0 although the frame keeps its normal size for later;
    // restoring must bring the chart back to the full area.
    frame->setWindowState(Qt::WindowMinimized);
    EXPECT_EQ(chart->size(), QSize(0, 0));
    frame->setWindowState(Qt::WindowNoState);
    EXPECT_EQ(chart->geometry(), QRect(QPoint(0, 0), frame->size()));
}

TEST_F(FrameGraphExterneTest, DeletedFrameHandsTheChartToItsCloseHandler)
{
    Host();
    QPointer<CGraphWnd> alive(chart);
    // The handler runs while the frame is being destroyed. Giving the chart a new parent at that
    // moment keeps it from being deleted along with the frame's children.
    frame->SetCloseHandler(
        [this]
        {
            chart->setParent(page.get());
            chart->show();
        });
    frame.reset();
    ASSERT_FALSE(alive.isNull());
    EXPECT_EQ(chart->parentWidget(), page.get());
    EXPECT_EQ(chart->GetCurveCount(), 1);
}

TEST_F(FrameGraphExterneTest, DeletedFrameWithoutHandlerLetsTheChartGoHidden)
{
    Host();
    QPointer<CGraphWnd> alive(chart);
    // Without a handler the frame lets go of the chart, which ends up hidden and without an owner;
    // TearDown then deletes it.
    frame.reset();
    ASSERT_FALSE(alive.isNull());
    EXPECT_EQ(chart->parentWidget(), nullptr);
    EXPECT_FALSE(chart->isVisible());
    EXPECT_EQ(chart->GetCurveCount(), 1);
}

TEST_F(FrameGraphExterneTest, ToggledChartSurvivesItsFrameAndComesBackToItsPage)
{
    ToggleDetachedGraph(chart);
    auto* outside = qobject_cast<CFrameGraphExterne*>(chart->parentWidget());
    ASSERT_NE(outside, nullptr);
    // Shrinks the chart to nothing first, so that the page's full rectangle below shows that the
    // chart is laid out anew on its return.
    outside->resize(0, 0);
    EXPECT_EQ(chart->size(), QSize(0, 0));
    QPointer<CGraphWnd> alive(chart);
    // Deletes the frame outright instead of closing it or toggling, and the chart must still find
    // its way back.
    delete outside;
    ASSERT_FALSE(alive.isNull());
    EXPECT_EQ(chart->parentWidget(), page.get());
    EXPECT_EQ(chart->geometry(), page->rect());
    EXPECT_TRUE(chart->isVisible());
    // It can go out and back again.
    ToggleDetachedGraph(chart);
    ASSERT_NE(qobject_cast<CFrameGraphExterne*>(chart->parentWidget()), nullptr);
    ToggleDetachedGraph(chart);
    EXPECT_EQ(chart->parentWidget(), page.get());
}

} // namespace
