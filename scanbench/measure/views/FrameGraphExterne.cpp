/*
 * Keeps a hosted widget stretched over a top-level window and tells the owner, through a handler,
 * when that window closes.
 */
#include "measure/FrameGraphExterne.h"

#include <QCloseEvent>
#include <QResizeEvent>

CFrameGraphExterne::CFrameGraphExterne()
    : QWidget(nullptr, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                           Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint)
{
}

CFrameGraphExterne::~CFrameGraphExterne() = default;

void CFrameGraphExterne::SetHostedWindow(QWidget* hosted)
{
    m_Hosted = hosted;
}

void CFrameGraphExterne::SetCloseHandler(std::function<void()> handler)
{
    m_OnClose = std::move(handler);
}

void CFrameGraphExterne::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // A hosted widget since moved to another parent keeps its geometry.
    if (m_Hosted && m_Hosted->parentWidget() == this)
        m_Hosted->setGeometry(0, 0, event->size().width(), event->size().height());
}

void CFrameGraphExterne::closeEvent(QCloseEvent* event)
{
    // Taking the handler out of the member first lets it install another while it runs; an empty
    // one is skipped.
    if (auto handler = std::move(m_OnClose))
        handler();
    event->accept();
}
