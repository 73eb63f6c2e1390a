#include "graph/GraphFrame.h"

#include "graph/GraphPanel.h"
#include "graph/PointViewBar.h"
#include "graph/Ruler.h"

#include <QLayout>
#include <QPainter>

CGraphContainer::CGraphContainer(QWidget* parent) : QWidget(parent), m_VRuler(nullptr), m_HRuler(nullptr)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    m_HRuler = new FHRuler(this);
    m_VRuler = new FVRuler(this);
    m_HRuler->setGeometry(0, 0, 100, 100);
    m_VRuler->setGeometry(0, 0, 100, 100);
    m_HRuler->SetRange(0, 10, TRUE);
    m_VRuler->SetRange(0, 10, TRUE);
    m_Panel = new CGraphPanel(m_VRuler, m_HRuler, this);
    m_Panel->setGeometry(0, 0, 100, 100);
}

CGraphContainer::~CGraphContainer()
{
    delete m_Panel;
    m_Panel = nullptr;
}

void CGraphContainer::Forward(int code, LPARAM record)
{
    if (m_Panel)
        m_Panel->OnGraphNotify(static_cast<WPARAM>(code), record);
}

int CGraphContainer::GetMode() const
{
    return m_Panel ? m_Panel->GetMode() : 0;
}

bool CGraphContainer::GetRange(double* xMin, double* xMax, double* yMin, double* yMax) const
{
    if (!m_Panel)
        return false;
    const GraphRange r = m_Panel->GetRange();
    if (xMin)
        *xMin = r.xMin;
    if (xMax)
        *xMax = r.xMax;
    if (yMin)
        *yMin = r.yMin;
    if (yMax)
        *yMax = r.yMax;
    return true;
}

void CGraphContainer::FitHeight()
{
    if (m_Panel)
        m_Panel->Fit(FitKind::Height);
}

void CGraphContainer::Print(QPainter* painter, const CRect& rect)
{
    if (!m_Panel)
        return;
    const int tv = m_VRuler->Thickness(painter);
    const int th = m_HRuler->Thickness(painter);
    const CRect plot(rect.left + tv, rect.top + th, rect.right, rect.bottom);
    m_Panel->DrawInto(painter, plot);
    m_VRuler->Draw(painter, rect.left, rect.top, rect.left + tv, rect.bottom);
    m_HRuler->Draw(painter, rect.left, rect.top, rect.right, rect.top + th);
}

void CGraphContainer::LayoutChildren()
{
    const int w = m_VRuler->isHidden() ? 0 : RulerMetrics::ForResolution(logicalDpiX()).thickness;
    const int h = m_HRuler->isHidden() ? 0 : RulerMetrics::ForResolution(logicalDpiY()).thickness;
    m_VRuler->setGeometry(0, 0, w, height());
    m_HRuler->setGeometry(0, 0, width(), h);
    if (m_Panel)
        m_Panel->setGeometry(w, h, width() - w, height() - h);
}

void CGraphContainer::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    LayoutChildren();
}

CGraphFrame::CGraphFrame(QWidget* parent, int frameOption)
    : QMainWindow(parent, Qt::Widget), m_Container(new CGraphContainer(this)), m_Bar(nullptr),
      m_FrameOption(frameOption)
{
    // A main window is a top-level window unless told otherwise.
    setWindowFlags(Qt::Widget);
    m_Container->setObjectName(QStringLiteral("container"));
    setCentralWidget(m_Container);
    m_Bar = new CPointViewBar(this);
    setDockOptions(QMainWindow::AnimatedDocks);
    addDockWidget(Qt::RightDockWidgetArea, m_Bar);
    resizeDocks({m_Bar}, {150}, Qt::Horizontal);
}

CGraphFrame::~CGraphFrame() = default;

void CGraphFrame::RelayNotice(int code, LPARAM record)
{
    m_Container->Forward(code, record);
    m_Bar->OnGraphNotify(static_cast<WPARAM>(code), record);
}

int CGraphFrame::GetMode() const
{
    return m_Container->GetMode();
}

bool CGraphFrame::GetRange(double* xMin, double* xMax, double* yMin, double* yMax) const
{
    return m_Container->GetRange(xMin, xMax, yMin, yMax);
}

void CGraphFrame::FitHeight()
{
    m_Container->FitHeight();
}

void CGraphFrame::ShowPointViewBar(int flags)
{
    if (flags & 0x01)
        m_Bar->show();
    if (flags & 0x02)
        m_Bar->hide();
    // The plot takes or gives the bar's room now, not at the next event: a diagnostic test builds its
    // chart, hides the bar and draws while it holds the event loop.
    if (flags & 0x03)
        layout()->activate();
    if (flags & 0x04)
        m_Bar->OnGraphNotify(GN_LISTFREEZE, 0);
    if (flags & 0x08)
        m_Bar->OnGraphNotify(GN_LISTRESUME, 0);
}

void CGraphFrame::Print(QPainter* painter, const CRect& rect)
{
    m_Container->Print(painter, rect);
}

bool CGraphFrame::IsPointViewBarVisible() const
{
    return !m_Bar->isHidden();
}

void CGraphFrame::AddMenuItems(GraphMenu* menu)
{
    if (menu->GetItemCount() > 0)
        menu->AppendSeparator();
    auto view = std::make_unique<GraphMenu>();
    view->AppendItem(ID_GRAPH_VIEWPOINTS, "Points", IsPointViewBarVisible());
    menu->AppendPopup("View", std::move(view));
}

void CGraphFrame::OnMenuCommand(UINT id)
{
    if (id != ID_GRAPH_VIEWPOINTS)
        return;
    ShowPointViewBar(IsPointViewBarVisible() ? 0x02 : 0x01);
}
