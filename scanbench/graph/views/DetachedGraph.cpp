/*
 * Moves a chart between its page and a separate top-level frame, one chart at a time.
 * ToggleDetachedGraph chooses the direction from the chart's current parent: Detach records that
 * parent and hands the chart over, and Attach reverses this and doubles as the frame's close
 * handler. They share one static record, whose QPointer members become null when a widget is
 * destroyed.
 */
#include "graph/GraphWnd.h"

#include "graph/FrameGraphExterne.h"

#include <QPointer>

namespace
{

// One chart at a time lives in the outside frame.
struct DetachedChart
{
    QPointer<CFrameGraphExterne> frame;
    QPointer<QWidget> chart;
    QPointer<QWidget> formerParent;
};

DetachedChart& Detached()
{
    static DetachedChart detached;
    return detached;
}

constexpr int DEFAULT_FRAME_WIDTH = 640;
constexpr int DEFAULT_FRAME_HEIGHT = 480;

void Attach()
{
    DetachedChart& d = Detached();
    QPointer<CFrameGraphExterne> frame = d.frame;
    QPointer<QWidget> chart = d.chart;
    QPointer<QWidget> parent = d.formerParent;
    // Cleared before any widget is touched, so a nested call finds nothing left to attach.
    d = DetachedChart{};
    if (frame)
    {
        frame->SetCloseHandler(nullptr);
        frame->hide();
    }
    if (chart)
    {
        // The chart must leave the frame before the frame is deleted, or it would be destroyed as
        // its child. Changing the parent hides a widget, hence the show that follows.
        chart->setParent(parent);
        if (parent)
            chart->setGeometry(parent->rect());
        chart->show();
    }
    if (frame)
    {
        frame->SetHostedWindow(nullptr);
        // Deferred because this can run inside the frame's own close event.
        frame->deleteLater();
    }
}

void Detach(QWidget* chart)
{
    DetachedChart& d = Detached();
    // Must be read before setParent below replaces it.
    d.formerParent = chart->parentWidget();
    d.chart = chart;
    d.frame = new CFrameGraphExterne();
    d.frame->setWindowTitle(QStringLiteral("Courbes"));
    d.frame->SetHostedWindow(chart);
    // Closing the frame gives the chart back instead of destroying it with the frame.
    d.frame->SetCloseHandler([] { Attach(); });
    d.frame->resize(DEFAULT_FRAME_WIDTH, DEFAULT_FRAME_HEIGHT);
    chart->setParent(d.frame);
    chart->setGeometry(0, 0, d.frame->width(), d.frame->height());
    chart->show();
    d.frame->show();
}

} // namespace

void ToggleDetachedGraph(QWidget* chart)
{
    if (!chart || !chart->parentWidget())
        return;
    DetachedChart& d = Detached();
    if (d.frame && chart->parentWidget() == d.frame)
    {
        Attach();
        return;
    }
    // The record has room for one chart, so another one still outside goes home first.
    if (d.frame)
        Attach();
    Detach(chart);
}
