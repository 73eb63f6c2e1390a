#pragma once

#include "graph/GraphBaseClass.h"
#include "graph/GraphModel.h"

#include "platform/Rect.h"
#include "rasterlib/Dib.h"

#include <QPointer>
#include <QWidget>

#include <memory>

class CGraphFrame;
class QPainter;

// The chart a page embeds: curves of (x, y) points and two axis formats
// (GraphModel) shown by a frame that holds the rulers, the plot panel and the
// point view bar. Lives and draws on the window thread.
class CGraphWnd : public QWidget, public GraphModel, public virtual CGraphBaseClass
{
    Q_OBJECT
  public:
    static constexpr int MAX_WIDTH_DIB = 16384;
    static constexpr int MAX_HEIGHT_DIB = 512;

    explicit CGraphWnd(int maxCurves);
    ~CGraphWnd() override;

    // Makes the window (child of parent, at rect) and its frame. Only a
    // WS_VISIBLE style bit is read: the window is shown with it.
    BOOL Create(const char* title, const CRect* rect, QWidget* parent, UINT id, DWORD style, int frameOption);
    // The whole chart (rulers and plot) drawn into a new 24-bit bitmap; width
    // and height at most 16384 x 512, null below 1 or when it cannot be made.
    std::unique_ptr<CDib> CreateDib(int width, int height);
    // Rulers and plot drawn within rect, as laid out on screen; nothing before Create.
    void DrawTo(QPainter* painter, const CRect* rect);

    CGraphFrame* GetFrame() const { return m_Frame; }
    UINT GetId() const { return m_Id; }

    void AddPropertyPages(CPropertySheet* sheet) override;
    void OnPropertiesClosed(int result) override;

  protected:
    void resizeEvent(QResizeEvent* event) override;

  private:
    CGraphFrame* m_Frame = nullptr; // a child window, deleted first
    int m_FrameOption = 0;
    UINT m_Id = 0;
    QPointer<class CAxisPropertyPage> m_AxisPage;
    QPointer<class CGraphicsPropertyPage> m_GraphsPage;
};

inline constexpr DWORD WS_CHILD = 0x40000000;
inline constexpr DWORD WS_VISIBLE = 0x10000000;

// Moves a chart between its page and a top-level outside frame titled
// "Courbes" (one chart at a time); closing that frame gives the chart back.
void ToggleDetachedGraph(QWidget* chart);
