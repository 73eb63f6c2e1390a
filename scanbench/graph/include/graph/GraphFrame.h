#pragma once

#include "graph/GraphBaseClass.h"
#include "graph/GraphModel.h"

#include "platform/Rect.h"

#include <QMainWindow>
#include <QWidget>

class CGraphPanel;
class CPointViewBar;
class FHRuler;
class FVRuler;
class QPainter;

// The plot area of a chart: horizontal ruler along the top, vertical ruler
// down the left, plot panel in the rest. Prints all three anywhere.
class CGraphContainer : public QWidget
{
    Q_OBJECT
  public:
    explicit CGraphContainer(QWidget* parent);
    ~CGraphContainer() override;

    void Forward(int code, LPARAM record);
    int GetMode() const;
    bool GetRange(double* xMin, double* xMax, double* yMin, double* yMax) const;
    void FitHeight();
    // Rulers and plot in rect, rulers drawn whether shown or hidden.
    void Print(QPainter* painter, const CRect& rect);

    CGraphPanel* GetPanel() const { return m_Panel; }
    FVRuler* GetVRuler() const { return m_VRuler; }
    FHRuler* GetHRuler() const { return m_HRuler; }
    // Places the rulers and the panel for the current size and ruler visibility.
    void LayoutChildren();

  protected:
    void resizeEvent(QResizeEvent* event) override;

  private:
    FVRuler* m_VRuler;
    FHRuler* m_HRuler;
    CGraphPanel* m_Panel = nullptr;
};

// The small frame inside a chart window that lets the point list be a
// docking bar beside the plot, and relays the chart's notices to the panel
// then to the bar.
class CGraphFrame : public QMainWindow, public GraphFrameLink, public virtual CGraphBaseClass
{
    Q_OBJECT
  public:
    static constexpr int ID_CONTAINER = 11001;
    static constexpr int ID_POINTVIEWBAR = 11003;

    CGraphFrame(QWidget* parent, int frameOption);
    ~CGraphFrame() override;

    void RelayNotice(int code, LPARAM record) override;
    int GetMode() const override;
    bool GetRange(double* xMin, double* xMax, double* yMin, double* yMax) const override;
    void FitHeight() override;
    void ShowPointViewBar(int flags) override;
    void Print(QPainter* painter, const CRect& rect);

    bool IsPointViewBarVisible() const;
    CGraphContainer* GetContainer() const { return m_Container; }
    CPointViewBar* GetPointViewBar() const { return m_Bar; }
    int GetFrameOption() const { return m_FrameOption; }

    void AddMenuItems(GraphMenu* menu) override;
    void OnMenuCommand(UINT id) override;

  private:
    CGraphContainer* m_Container;
    CPointViewBar* m_Bar;
    int m_FrameOption;
};
