#include "graph/GraphPanel.h"

#include "graph/GraphPropertyPages.h"
#include "graph/GraphWnd.h"
#include "graph/Ruler.h"

#include "QtColor.h"

#include "platform/message_box.h"
#include "toolbase/FonctionsChaines.h"

#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QToolTip>

#include <algorithm>

namespace
{

// Far segments are cut this many pixels outside the picture before drawing.
constexpr int CLIP_MARGIN = 1000;
constexpr const char* CONFIRM_DELETE_FIRST = "Voulez vous effacer la courbe de consigne ?";

QRect ToQRect(const CRect& r)
{
    return QRect(r.left, r.top, r.Width(), r.Height());
}

CRect Normalised(CPoint a, CPoint b)
{
    CRect r(a.x, a.y, b.x, b.y);
    r.NormalizeRect();
    return r;
}

QPen CurvePen(COLORREF colour)
{
    QPen pen(ToQColor(colour));
    pen.setWidth(0);
    return pen;
}

int ClampToInt(long long v)
{
    return static_cast<int>(std::clamp<long long>(v, -(1LL << 24), 1LL << 24));
}

// A curve's marks and segments on one painter, as the full picture and the
// appended point draw them.
class CurveStroke
{
  public:
    CurveStroke(QPainter* painter, COLORREF colour, int half, const CRect& area)
        : m_Painter(painter), m_Colour(ToQColor(colour)), m_Half(half), m_Area(area)
    {
        m_Painter->setPen(CurvePen(colour));
    }

    void Mark(long long x, long long y)
    {
        if (x < m_Area.left - CLIP_MARGIN || x > m_Area.right + CLIP_MARGIN || y < m_Area.top - CLIP_MARGIN ||
            y > m_Area.bottom + CLIP_MARGIN)
            return;
        const int ix = static_cast<int>(x);
        const int iy = static_cast<int>(y);
        m_Painter->fillRect(QRect(ix - m_Half, iy - m_Half, 2 * m_Half + 1, 2 * m_Half + 1), m_Colour);
    }

    void Line(long long x0, long long y0, long long x1, long long y1)
    {
        const auto visible =
            ClipSegment({double(x0), double(y0), double(x1), double(y1)}, m_Area, CLIP_MARGIN);
        if (visible)
            m_Painter->drawLine(QLineF(visible->x0, visible->y0, visible->x1, visible->y1));
    }

  private:
    QPainter* m_Painter;
    QColor m_Colour;
    int m_Half;
    CRect m_Area;
};

} // namespace

CGraphPanel::CGraphPanel(FVRuler* vRuler, FHRuler* hRuler, QWidget* parent)
    : QWidget(parent), m_VRuler(vRuler), m_HRuler(hRuler), m_Tracker(CRect(10, 10, 50, 50))
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_NoSystemBackground);
    setMouseTracking(true);
}

CGraphPanel::~CGraphPanel()
{
    delete m_GeneralPage;
}

CRect CGraphPanel::ClientRect() const
{
    return CRect(0, 0, width(), height());
}

GraphRange CGraphPanel::GetRange() const
{
    return m_Scales ? m_Scales->Range() : GraphRange{};
}

void CGraphPanel::RebuildScales(const GraphRange& range)
{
    m_Scales.emplace(ClientRect(), range);
}

int CGraphPanel::SetMode(int mode, BOOL redraw)
{
    const int old = m_Mode;
    if (mode != m_Mode)
    {
        m_Mode = mode;
        if (redraw)
            FullRepaint();
    }
    return old;
}

void CGraphPanel::SetRange(const GraphRange& range, BOOL redraw)
{
    if (range == GetRange())
        return;
    RebuildScales(range);
    const GraphRange shown = GetRange();
    m_VRuler->SetRange(shown.yMin, shown.yMax, FALSE);
    m_HRuler->SetRange(shown.xMin, shown.xMax, FALSE);
    if (redraw)
    {
        RepaintRulers();
        FullRepaint();
    }
}

void CGraphPanel::RepaintRulers()
{
    m_VRuler->repaint();
    m_HRuler->repaint();
}

void CGraphPanel::Fit(FitKind kind)
{
    CGraphWnd* chart = GetGraphWnd();
    GraphRange data;
    if (!chart || !chart->GetDataBounds(&data.xMin, &data.xMax, &data.yMin, &data.yMax))
        return;
    SetRange(FitRange(kind, GetRange(), data), TRUE);
}

void CGraphPanel::resizeEvent(QResizeEvent* event)
{
    RebuildScales(GetRange());
    QWidget::resizeEvent(event);
    m_BufferValid = false;
    if (width() < 1 || height() < 1)
    {
        m_Buffer = QImage();
        return;
    }
    m_Buffer = QImage(size(), QImage::Format_RGB32);
    if (m_Buffer.isNull())
        return;
    // The buffer draws at the screen's resolution, as a compatible context would.
    m_Buffer.setDotsPerMeterX(qRound(logicalDpiX() / 0.0254));
    m_Buffer.setDotsPerMeterY(qRound(logicalDpiY() / 0.0254));
}

void CGraphPanel::FullRepaint(const QRect& target)
{
    if (m_Buffer.isNull())
        return;
    {
        QPainter painter(&m_Buffer);
        DrawPicture(&painter, ClientRect());
    }
    m_BufferValid = true;
    update(target.isNull() ? rect() : target);
}

void CGraphPanel::paintEvent(QPaintEvent* event)
{
    if (m_Buffer.isNull() || event->rect().isEmpty())
        return;
    if (!m_BufferValid)
    {
        QPainter painter(&m_Buffer);
        DrawPicture(&painter, ClientRect());
        m_BufferValid = true;
    }
    QPainter painter(this);
    painter.drawImage(event->rect(), m_Buffer, event->rect());
    if (!m_ZoomRect && !m_Band)
        return;
    const QRect r = ToQRect(m_Tracker.GetRect()).normalized();
    painter.setPen(CurvePen(0));
    painter.setBrush(QBrush(Qt::black, Qt::BDiagPattern));
    painter.drawRect(r.adjusted(0, 0, -1, -1));
    if (m_ZoomRect && !m_Band)
        for (int h = ZoomTracker::HitTopLeft; h <= ZoomTracker::HitLeft; ++h)
            painter.fillRect(ToQRect(m_Tracker.HandleRect(static_cast<ZoomTracker::Hit>(h))), Qt::black);
}

void CGraphPanel::DrawInto(QPainter* painter, const CRect& rect)
{
    DrawPicture(painter, rect);
}

void CGraphPanel::DrawPicture(QPainter* painter, const CRect& rect)
{
    painter->fillRect(ToQRect(rect), ToQColor(BACKGROUND));
    DrawCurves(painter, rect);
    if (m_Mode & GM_AXIS)
        DrawGrid(painter, rect);
}

void CGraphPanel::DrawCurves(QPainter* painter, const CRect& rect)
{
    CGraphWnd* chart = GetGraphWnd();
    if (!chart)
        return;
    painter->save();
    painter->setClipRect(ToQRect(rect));
    const PlotScales scales(rect, GetRange());
    const int half = MarkHalfSize(PainterDpiY(painter));
    int pos = -1;
    for (CGraphProps* curve = chart->GetFirstCurve(&pos); curve; curve = chart->GetNextCurve(&pos))
    {
        if (curve->GetCount() == 0 || !curve->IsVisible())
            continue;
        CurveStroke stroke(painter, curve->GetColor(), half, rect);
        long long px = scales.PixelX(curve->PointAt(0).x);
        long long py = scales.PixelY(curve->PointAt(0).y);
        if (m_Mode & GM_POINTMARKS)
            stroke.Mark(px, py);
        for (int i = 1; i < curve->GetCount(); ++i)
        {
            const long long x = scales.PixelX(curve->PointAt(i).x);
            const long long y = scales.PixelY(curve->PointAt(i).y);
            if (x == px && y == py)
                continue;
            if (m_Mode & GM_POINTMARKS)
                stroke.Mark(x, y);
            if (!(m_Mode & GM_SCATTER))
                stroke.Line(px, py, x, y);
            px = x;
            py = y;
        }
    }
    painter->restore();
}

void CGraphPanel::DrawGrid(QPainter* painter, const CRect& rect)
{
    if (!m_Scales)
        return;
    const PlotScales scales(rect, GetRange());
    painter->save();
    painter->setClipRect(ToQRect(rect));
    QPen dotted(Qt::black);
    dotted.setWidth(0);
    dotted.setDashPattern({1.0, 1.0});
    painter->setPen(dotted);
    painter->setBrush(Qt::NoBrush);
    const AxisTicks xTicks =
        scales.x.GetTicks(m_HRuler->TickCount(painter, rect.left, rect.top, rect.right, rect.bottom));
    for (double pixel : xTicks.pixels)
    {
        const int x = ClampToInt(TruncatePixel(pixel));
        painter->drawLine(x, rect.bottom, x, rect.top);
    }
    const AxisTicks yTicks =
        scales.y.GetTicks(m_VRuler->TickCount(painter, rect.left, rect.top, rect.right, rect.bottom));
    for (double pixel : yTicks.pixels)
    {
        const int y = ClampToInt(TruncatePixel(pixel));
        painter->drawLine(rect.right, y, rect.left, y);
    }
    painter->restore();
}

void CGraphPanel::OnGraphNotify(WPARAM code, LPARAM lParam)
{
    switch (code)
    {
    case GN_POINTADDED:
        OnPointAdded(*reinterpret_cast<const GRAPH_NOTICE*>(lParam));
        break;
    case GN_POINTREMOVED:
    case GN_POINTCHANGED:
    case GN_CURVEREMOVED:
    case GN_CURVECLEARED:
        if (reinterpret_cast<const GRAPH_NOTICE*>(lParam)->redraw)
            FullRepaint();
        break;
    case GN_VIEWCHANGED:
    {
        const auto& view = *reinterpret_cast<const GRAPH_VIEW_NOTICE*>(lParam);
        SetMode(view.mode, view.redraw);
        SetRange({view.xMin, view.xMax, view.yMin, view.yMax}, view.redraw);
        break;
    }
    case GN_AXISFORMAT:
        OnAxisFormat(*reinterpret_cast<const GRAPH_AXIS_NOTICE*>(lParam));
        break;
    case GN_REFRESH:
        if (lParam & 0x01)
            FullRepaint();
        if (lParam & 0x04)
            RepaintRulers();
        break;
    default:
        break;
    }
}

void CGraphPanel::OnPointAdded(const GRAPH_NOTICE& notice)
{
    if (!notice.sender)
        return;
    const CGraphProps* curve = notice.sender->GetCurve(notice.curve);
    double x = 0.0;
    double y = 0.0;
    if (!curve || !curve->IsVisible() || curve->GetPoint(notice.point, &x, &y) < 0)
        return;
    if (m_Mode & GM_AUTOEXTEND)
    {
        if (const auto widened = WidenedRange(GetRange(), x, y))
        {
            SetRange(*widened, FALSE);
            // The rulers follow the widened range along with the plot.
            if (notice.redraw)
            {
                RepaintRulers();
                FullRepaint();
            }
            return;
        }
    }
    if (!notice.redraw || m_Buffer.isNull() || !m_Scales)
        return;
    const int count = curve->GetCount();
    if (notice.point != 0 && notice.point != count - 1)
    {
        FullRepaint();
        return;
    }
    const long long px = m_Scales->PixelX(x);
    const long long py = m_Scales->PixelY(y);
    long long nx = px;
    long long ny = py;
    const int half = MarkHalfSize(logicalDpiY());
    {
        QPainter painter(&m_Buffer);
        CurveStroke stroke(&painter, curve->GetColor(), half, ClientRect());
        if (count < 2)
        {
            if (m_Mode & GM_POINTMARKS)
                stroke.Mark(px, py);
        }
        else
        {
            const auto& neighbour = curve->PointAt(notice.point == 0 ? 1 : notice.point - 1);
            nx = m_Scales->PixelX(neighbour.x);
            ny = m_Scales->PixelY(neighbour.y);
            if (nx != px || ny != py)
            {
                if (!(m_Mode & GM_SCATTER))
                    stroke.Line(px, py, nx, ny);
                if (m_Mode & GM_POINTMARKS)
                    stroke.Mark(px, py);
            }
        }
    }
    const int grow = half + 2;
    const int left = ClampToInt(std::min(px, nx)) - grow;
    const int top = ClampToInt(std::min(py, ny)) - grow;
    const int right = ClampToInt(std::max(px, nx)) + 1 + grow;
    const int bottom = ClampToInt(std::max(py, ny)) + 1 + grow;
    update(QRect(left, top, right - left, bottom - top).intersected(rect()));
}

void CGraphPanel::OnAxisFormat(const GRAPH_AXIS_NOTICE& notice)
{
    if (!notice.sender)
        return;
    const CGraphAxisFormat* format = notice.sender->GetAxisFormat(notice.axis != 0 ? AXIS_X : AXIS_Y);
    FRuler* ruler = notice.axis != 0 ? static_cast<FRuler*>(m_HRuler) : static_cast<FRuler*>(m_VRuler);
    ruler->SetTexts(format->GetUnit().c_str(), format->LabelText().c_str());
    if (notice.redraw)
        ruler->repaint();
}

void CGraphPanel::mouseMoveEvent(QMouseEvent* event)
{
    const CPoint point(event->position().toPoint().x(), event->position().toPoint().y());
    if (--m_TooltipCountdown < 1)
    {
        CGraphWnd* chart = GetGraphWnd();
        if ((m_Mode & GM_TRACEMOUSE) && chart && m_Scales)
        {
            std::string x;
            std::string y;
            chart->FormatAxisValue(m_Scales->x.PixelToValue(point.x), AXIS_X, 1, &x);
            chart->FormatAxisValue(m_Scales->y.PixelToValue(point.y), AXIS_Y, 1, &y);
            const QString text = QString::fromStdString(FormateTexte("x=%s, y=%s", x.c_str(), y.c_str()));
            setToolTip(text);
            if (isVisible())
                QToolTip::showText(event->globalPosition().toPoint(), text, this);
        }
        else if (!toolTip().isEmpty())
        {
            setToolTip(QString());
            QToolTip::hideText();
        }
        m_TooltipCountdown = TOOLTIP_EVERY;
    }
    if (m_Panning)
    {
        PanTo(point);
    }
    else if (m_Band)
    {
        const CRect before = Normalised(m_BandStart, m_BandEnd);
        m_BandEnd = point;
        const CRect after = Normalised(m_BandStart, m_BandEnd);
        m_Tracker.SetRect(after);
        InvalidateBand(before, after);
    }
    else if (m_ZoomRect && m_Tracker.IsTracking())
    {
        const CRect before = m_Tracker.GetTrueRect();
        m_Tracker.TrackTo(point);
        InvalidateBand(before, m_Tracker.GetTrueRect());
    }
    else
    {
        UpdateCursor(point);
    }
}

void CGraphPanel::UpdateCursor(CPoint point)
{
    static const Qt::CursorShape shapes[] = {Qt::SizeFDiagCursor, Qt::SizeBDiagCursor, Qt::SizeFDiagCursor,
                                             Qt::SizeBDiagCursor, Qt::SizeVerCursor,   Qt::SizeHorCursor,
                                             Qt::SizeVerCursor,   Qt::SizeHorCursor,   Qt::SizeAllCursor};
    const ZoomTracker::Hit hit = m_ZoomRect ? m_Tracker.HitTest(point) : ZoomTracker::HitNothing;
    if (hit == ZoomTracker::HitNothing)
        unsetCursor();
    else
        setCursor(shapes[hit]);
}

void CGraphPanel::InvalidateBand(const CRect& before, const CRect& after)
{
    update(ToQRect(before).united(ToQRect(after)).adjusted(-2, -2, 2, 2));
}

void CGraphPanel::PanTo(CPoint point)
{
    m_PanPrevious = m_PanCurrent;
    m_PanCurrent = point;
    if (!m_Scales)
        return;
    const double dx = m_Scales->x.PixelToValue(m_PanPrevious.x) - m_Scales->x.PixelToValue(m_PanCurrent.x);
    const double dy = m_Scales->y.PixelToValue(m_PanPrevious.y) - m_Scales->y.PixelToValue(m_PanCurrent.y);
    const GraphRange r = GetRange();
    SetRange({r.xMin + dx, r.xMax + dx, r.yMin + dy, r.yMax + dy}, TRUE);
}

void CGraphPanel::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    const CPoint point(event->position().toPoint().x(), event->position().toPoint().y());
    if (event->modifiers() & Qt::ShiftModifier)
    {
        m_Panning = true;
        m_PanPrevious = m_PanCurrent = point;
    }
    else if (!m_ZoomRect)
    {
        m_Band = true;
        m_BandStart = m_BandEnd = point;
    }
    else
    {
        m_Tracker.BeginTrack(point);
    }
}

void CGraphPanel::mouseReleaseEvent(QMouseEvent* event)
{
    const CPoint point(event->position().toPoint().x(), event->position().toPoint().y());
    if (event->button() == Qt::RightButton)
    {
        ShowGraphContextMenu(this, event->globalPosition().toPoint());
        return;
    }
    if (event->button() != Qt::LeftButton)
        return;
    if (m_Panning)
    {
        m_Panning = false;
        PanTo(point);
    }
    else if (m_Band)
    {
        const CRect before = Normalised(m_BandStart, m_BandEnd);
        m_BandEnd = point;
        m_Band = false;
        const CRect after = Normalised(m_BandStart, m_BandEnd);
        m_Tracker.SetRect(after);
        if (!(m_BandEnd == m_BandStart))
            m_ZoomRect = true;
        InvalidateBand(before, after);
    }
    else if (m_Tracker.IsTracking())
    {
        m_Tracker.TrackTo(point);
        m_Tracker.EndTrack();
        update();
    }
}

void CGraphPanel::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    const CPoint point(event->position().toPoint().x(), event->position().toPoint().y());
    CRect r = m_Tracker.GetRect();
    r.NormalizeRect();
    if (m_ZoomRect && point.x >= r.left && point.x < r.right && point.y >= r.top && point.y < r.bottom)
        ApplyZoom();
}

void CGraphPanel::ApplyZoom()
{
    if (!m_ZoomRect)
        return;
    m_ZoomRect = false;
    if (!m_Scales)
        return;
    const CRect r = m_Tracker.GetTrueRect();
    SetRange({m_Scales->x.PixelToValue(r.left), m_Scales->x.PixelToValue(r.right),
              m_Scales->y.PixelToValue(r.bottom), m_Scales->y.PixelToValue(r.top)},
             TRUE);
    update();
}

void CGraphPanel::ToggleMode(int bits, BOOL redraw)
{
    SetMode((m_Mode & bits) == bits ? m_Mode & ~bits : m_Mode | bits, redraw);
}

void CGraphPanel::AddMenuItems(GraphMenu* menu)
{
    menu->AppendItem(ID_GRAPH_POINTMARKS, "Point marks", m_Mode & GM_POINTMARKS);
    menu->AppendItem(ID_GRAPH_SCATTER, "Scatter graph", m_Mode & GM_SCATTER);
    menu->AppendItem(ID_GRAPH_TRACEMOUSE, "Trace mouse coordinates", m_Mode & GM_TRACEMOUSE);
    menu->AppendItem(ID_GRAPH_AXIS, "Axis", m_Mode & GM_AXIS);
    menu->AppendSeparator();

    auto zoom = std::make_unique<GraphMenu>();
    zoom->AppendItem(ID_GRAPH_ZOOMTOOL, "Zoom tool", m_ZoomRect);
    zoom->AppendItem(ID_GRAPH_ZOOMAPPLY, "Apply", false, !m_ZoomRect);
    menu->AppendPopup("Zoom", std::move(zoom));

    auto fit = std::make_unique<GraphMenu>();
    fit->AppendItem(ID_GRAPH_FITWIDTH, "Width");
    fit->AppendItem(ID_GRAPH_FITHEIGHT, "Height");
    fit->AppendItem(ID_GRAPH_FITPAGE, "Page");
    menu->AppendPopup("Fit...", std::move(fit));

    menu->AppendSeparator();
    menu->AppendItem(ID_GRAPH_PROPERTIES, "Properties");

    CGraphWnd* chart = GetGraphWnd();
    if (!chart || chart->GetMaxCurves() <= 0)
        return;
    auto remove = std::make_unique<GraphMenu>();
    const int lastSlot = static_cast<int>(ID_GRAPH_LAST - 1 - ID_GRAPH_DELETECURVE);
    for (int j = 0; j < chart->GetMaxCurves() && j <= lastSlot; ++j)
        if (const CGraphProps* curve = chart->GetCurve(j))
            remove->AppendItem(ID_GRAPH_DELETECURVE + j, curve->GetTitle());
    if (remove->GetItemCount() == 0)
        return;
    remove->AppendItem(ID_GRAPH_DELETEALL, "All");
    menu->AppendSeparator();
    menu->AppendPopup("Delete...", std::move(remove));
}

void CGraphPanel::OnMenuCommand(UINT id)
{
    CGraphWnd* chart = GetGraphWnd();
    switch (id)
    {
    case ID_GRAPH_POINTMARKS:
        ToggleMode(GM_POINTMARKS, TRUE);
        return;
    case ID_GRAPH_SCATTER:
        ToggleMode(GM_SCATTER, TRUE);
        return;
    case ID_GRAPH_TRACEMOUSE:
        ToggleMode(GM_TRACEMOUSE, FALSE);
        return;
    case ID_GRAPH_AXIS:
        ToggleMode(GM_AXIS, TRUE);
        return;
    case ID_GRAPH_ZOOMTOOL:
        m_ZoomRect = !m_ZoomRect;
        if (m_ZoomRect)
            m_Tracker.SetRect(CRect(5, 5, 50, 50));
        update(ToQRect(m_Tracker.GetTrueRect()));
        return;
    case ID_GRAPH_ZOOMAPPLY:
        ApplyZoom();
        return;
    case ID_GRAPH_FITWIDTH:
        Fit(FitKind::Width);
        return;
    case ID_GRAPH_FITHEIGHT:
        Fit(FitKind::Height);
        return;
    case ID_GRAPH_FITPAGE:
        Fit(FitKind::Page);
        return;
    case ID_GRAPH_PROPERTIES:
        RunGraphProperties(this);
        return;
    case ID_GRAPH_DELETEALL:
        if (chart)
            for (int i = 0; i < chart->GetMaxCurves(); ++i)
                if (chart->GetCurve(i))
                    chart->RemoveCurve(i, TRUE);
        return;
    case ID_GRAPH_DELETECURVE:
        if (chart && platform::message_box(CONFIRM_DELETE_FIRST, "", MB_ICONQUESTION | MB_YESNO) == IDYES)
            chart->RemoveCurve(0, TRUE);
        return;
    default:
        if (chart && id > ID_GRAPH_DELETECURVE && id < ID_GRAPH_LAST)
            chart->RemoveCurve(static_cast<int>(id - ID_GRAPH_DELETECURVE), TRUE);
        return;
    }
}

void CGraphPanel::AddPropertyPages(CPropertySheet* sheet)
{
    delete m_GeneralPage;
    m_GeneralPage = new CGraphPropertyPage();
    const GraphRange r = GetRange();
    m_GeneralPage->m_x1 = r.xMin;
    m_GeneralPage->m_x2 = r.xMax;
    m_GeneralPage->m_y1 = r.yMin;
    m_GeneralPage->m_y2 = r.yMax;
    m_GeneralPage->m_PointMarks = (m_Mode & GM_POINTMARKS) != 0;
    m_GeneralPage->m_MouseCoordinates = (m_Mode & GM_TRACEMOUSE) != 0;
    m_GeneralPage->m_Axis = (m_Mode & GM_AXIS) != 0;
    sheet->AddPage(m_GeneralPage);
}

void CGraphPanel::OnPropertiesClosed(int result)
{
    if (result == IDOK && m_GeneralPage)
    {
        const CGraphPropertyPage& page = *m_GeneralPage;
        SetRange({page.m_x1, page.m_x2, page.m_y1, page.m_y2}, FALSE);
        int mode = m_Mode & ~(GM_POINTMARKS | GM_TRACEMOUSE | GM_AXIS);
        if (page.m_PointMarks)
            mode |= GM_POINTMARKS;
        if (page.m_MouseCoordinates)
            mode |= GM_TRACEMOUSE;
        if (page.m_Axis)
            mode |= GM_AXIS;
        SetMode(mode, FALSE);
    }
    delete m_GeneralPage;
}
