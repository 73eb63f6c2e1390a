#pragma once

#include "graph/GraphAxisFormat.h"
#include "graph/GraphNotices.h"
#include "graph/GraphProps.h"

#include <memory>
#include <string>
#include <thread>
#include <vector>

// What the chart asks of its frame once the window exists: relay the notices
// and answer for the plot panel and the point view bar.
class GraphFrameLink
{
  public:
    virtual ~GraphFrameLink() = default;
    // To the plot panel (when it exists), then to the point view bar.
    virtual void RelayNotice(int code, LPARAM record) = 0;
    // 0 without a panel.
    virtual int GetMode() const = 0;
    // False (outputs untouched) without a panel.
    virtual bool GetRange(double* xMin, double* xMax, double* yMin, double* yMax) const = 0;
    virtual void FitHeight() = 0;
    virtual void ShowPointViewBar(int flags) = 0;
};

// The chart's data and operations: a table of curve slots, the two axis
// formats, and the notices that tell the inner windows what changed. Before
// the frame exists the operations change the data and announce nothing.
// A chart lives on the window thread; debug builds check every call.
class GraphModel
{
  public:
    explicit GraphModel(int maxCurves);
    GraphModel(const GraphModel&) = delete;
    GraphModel& operator=(const GraphModel&) = delete;
    virtual ~GraphModel();

    virtual int AddCurve(COLORREF colour, const char* title, BOOL redraw, BOOL sorted, BOOL sameX);
    virtual int RemoveCurve(int curve, BOOL redraw);
    virtual CGraphProps* GetCurve(int curve) const;
    virtual int GetCurveCount() const;
    virtual int GetMaxCurves() const;
    virtual CGraphProps* GetFirstCurve(int* pos) const;
    virtual CGraphProps* GetNextCurve(int* pos) const;
    virtual int AddPoint(int curve, double x, double y, BOOL redraw, int index);
    virtual int SetPoint(int curve, int index, double x, double y, BOOL redraw);
    virtual int RemovePoint(int curve, int index, BOOL redraw);
    virtual void ClearCurve(int curve, BOOL redraw);
    virtual void SetGraphMode(int mode, BOOL redraw);
    virtual int GetGraphMode() const;
    virtual void SetRange(double xMin, double xMax, double yMin, double yMax, BOOL redraw);
    virtual void GetRange(double* xMin, double* xMax, double* yMin, double* yMax) const;
    virtual void AutoScaleY();
    virtual BOOL GetDataBounds(double* xMin, double* xMax, double* yMin, double* yMax) const;
    virtual CGraphAxisFormat* GetAxisFormat(int axis);
    virtual void SetAxisFormat(const char* name, const char* unit, int decimals, int axis, BOOL redraw);
    virtual void FormatAxisValue(double value, int axis, int format, std::string* out) const;
    virtual void Refresh(int flags);
    virtual void ShowPointViewBar(int flags);

  protected:
    // Set by the window once its frame exists (null again when it goes).
    void SetFrameLink(GraphFrameLink* link) { m_Frame = link; }
    GraphFrameLink* FrameLink() const { return m_Frame; }
    void AssertWindowThread() const;

  private:
    const CGraphAxisFormat& AxisFormat(int axis) const;
    void SendNotice(int code, int curve, int point, BOOL redraw);

    GraphFrameLink* m_Frame = nullptr;
    std::vector<std::unique_ptr<CGraphProps>> m_Curves;
    int m_Count = 0;
    int m_Capacity = 0;
    CGraphAxisFormat m_YFormat;
    CGraphAxisFormat m_XFormat;
    std::thread::id m_Thread;
};
