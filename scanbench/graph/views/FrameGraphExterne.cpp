#include "graph/FrameGraphExterne.h"

#include <QCloseEvent>
#include <QEvent>
#include <QResizeEvent>

CFrameGraphExterne::CFrameGraphExterne()
    : QWidget(nullptr, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                           Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint)
{
}

// The hosted window is not ours: it goes back through the close handler, or
// leaves unparented and hidden, before the frame deletes its children.
CFrameGraphExterne::~CFrameGraphExterne()
{
    if (auto handler = std::move(m_OnClose))
        handler();
    if (QWidget* hosted = m_Hosted.data(); hosted && hosted->parentWidget() == this)
    {
        hosted->hide();
        hosted->setParent(nullptr);
    }
}

void CFrameGraphExterne::SetHostedWindow(QWidget* hosted)
{
    m_Hosted = hosted;
}

void CFrameGraphExterne::SetCloseHandler(std::function<void()> handler)
{
    m_OnClose = std::move(handler);
}

void CFrameGraphExterne::FitHosted(const QSize& client)
{
    QWidget* hosted = m_Hosted.data();
    if (!hosted || hosted->parentWidget() != this)
        return;
    hosted->setGeometry(0, 0, client.width(), client.height());
    hosted->update();
}

void CFrameGraphExterne::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    FitHosted(isMinimized() ? QSize(0, 0) : event->size());
}

// A minimised frame has no client area: the chart shrinks to nothing with it
// and gets the frame's size back when the frame is restored.
void CFrameGraphExterne::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::WindowStateChange)
        FitHosted(isMinimized() ? QSize(0, 0) : size());
}

void CFrameGraphExterne::closeEvent(QCloseEvent* event)
{
    if (auto handler = std::move(m_OnClose))
        handler();
    event->accept();
}
