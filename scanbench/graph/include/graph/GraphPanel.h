#pragma once

#include "graph/GraphBaseClass.h"
#include "graph/GraphNotices.h"
#include "graph/PlotGeometry.h"
#include "graph/ZoomTracker.h"

#include <QImage>
#include <QPointer>
#include <QWidget>

#include <optional>

class CGraphPropertyPage;
class CGraphProps;
class FHRuler;
class FVRuler;
class QPainter;

// The plotting surface of a chart: holds the visible range and the display
// mode, draws the curves into an off-screen image and copies rectangles of
// it to the screen. A point appended at either end of a curve draws one
// segment; the background is never erased.
class CGraphPanel : public QWidget, public GraphNoticeReceiver, public virtual CGraphBaseClass
{
    Q_OBJECT
  public:
    static constexpr COLORREF BACKGROUND = 0xFFFFFF;
    // The tooltip text follows every fourth mouse move.
    static constexpr int TOOLTIP_EVERY = 4;

    CGraphPanel(FVRuler* vRuler, FHRuler* hRuler, QWidget* parent);
    ~CGraphPanel() override;

    int GetMode() const { return m_Mode; }
    // Returns the old mode; repaints fully when it changed and redraw is set.
    int SetMode(int mode, BOOL redraw);
    GraphRange GetRange() const;
    void SetRange(const GraphRange& range, BOOL redraw);
    void Fit(FitKind kind);
    // Background, curves and grid within rect, as printed.
    void DrawInto(QPainter* painter, const CRect& rect);
    // Redraws the whole picture into the off-screen image and copies target (default: all).
    void FullRepaint(const QRect& target = QRect());

    void OnGraphNotify(WPARAM code, LPARAM lParam) override;

    void AddMenuItems(GraphMenu* menu) override;
    void OnMenuCommand(UINT id) override;
    void AddPropertyPages(CPropertySheet* sheet) override;
    void OnPropertiesClosed(int result) override;

    bool IsZoomRectShown() const { return m_ZoomRect; }
    const ZoomTracker& GetTracker() const { return m_Tracker; }
    const QImage& OffscreenImage() const { return m_Buffer; }
    QImage& OffscreenImage() { return m_Buffer; }
    bool IsBufferValid() const { return m_BufferValid; }
    // The scales over the client rectangle (none before the first size or range).
    const std::optional<PlotScales>& Scales() const { return m_Scales; }

  protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

  private:
    CRect ClientRect() const;
    void RebuildScales(const GraphRange& range);
    void RepaintRulers();
    void DrawPicture(QPainter* painter, const CRect& rect);
    void DrawCurves(QPainter* painter, const CRect& rect);
    void DrawGrid(QPainter* painter, const CRect& rect);
    void OnPointAdded(const GRAPH_NOTICE& notice);
    void OnAxisFormat(const GRAPH_AXIS_NOTICE& notice);
    void ApplyZoom();
    void ToggleMode(int bits, BOOL redraw);
    void PanTo(CPoint point);
    void UpdateCursor(CPoint point);
    void InvalidateBand(const CRect& before, const CRect& after);

    FVRuler* m_VRuler;
    FHRuler* m_HRuler;
    QImage m_Buffer;
    bool m_BufferValid = false;
    std::optional<PlotScales> m_Scales;
    int m_Mode = GM_DEFAULT;
    bool m_ZoomRect = false;
    ZoomTracker m_Tracker;
    bool m_Band = false;
    CPoint m_BandStart;
    CPoint m_BandEnd;
    bool m_Panning = false;
    CPoint m_PanPrevious;
    CPoint m_PanCurrent;
    QPointer<CGraphPropertyPage> m_GeneralPage;
    int m_TooltipCountdown = 0;
};
