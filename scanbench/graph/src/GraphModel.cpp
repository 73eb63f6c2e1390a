/*
 * Keeps curves in a fixed table of slots and tells the attached frame about changes. An editing
 * call checks the thread, alters the curve, then relays a notice naming the slot and point. The
 * slot number is the curve's handle and does not shift when other curves are removed. The visible
 * range and mode belong to the frame: the model reads them from it and requests changes by notice,
 * so without a frame those requests do nothing.
 */
#include "graph/GraphModel.h"

#include <algorithm>
#include <cassert>

// The constructing thread becomes the one AssertWindowThread accepts. A negative maximum gives an
// empty table, in which AddCurve returns -1.
GraphModel::GraphModel(int maxCurves)
    : m_Curves(static_cast<std::size_t>(std::max(0, maxCurves))), m_Capacity(std::max(0, maxCurves)),
      m_Thread(std::this_thread::get_id())
{
}

GraphModel::~GraphModel() = default;

void GraphModel::AssertWindowThread() const
{
    // The curve table takes no lock: only the window thread may touch it.
    assert(std::this_thread::get_id() == m_Thread);
}

void GraphModel::SendNotice(int code, int curve, int point, BOOL redraw)
{
    if (!m_Frame)
        return;
    GRAPH_NOTICE notice;
    notice.curve = curve;
    notice.point = point;
    notice.redraw = redraw;
    notice.sender = this;
    // The notice is a local, so its address is valid only until RelayNotice returns.
    m_Frame->RelayNotice(code, reinterpret_cast<LPARAM>(&notice));
}

int GraphModel::AddCurve(COLORREF colour, const char* title, BOOL redraw, BOOL sorted, BOOL sameX)
{
    AssertWindowThread();
    // Takes the lowest empty slot: after curve 1 of 0, 1 and 2 is removed, the next curve becomes
    // 1 again. A full table gives -1.
    const auto free = std::find(m_Curves.begin(), m_Curves.end(), nullptr);
    if (free == m_Curves.end())
        return -1;
    const int slot = static_cast<int>(free - m_Curves.begin());
    *free = std::make_unique<CGraphProps>(colour, title, TRUE, TRUE, -1, sorted, sameX);
    ++m_Count;
    SendNotice(GN_CURVEADDED, slot, 0, redraw);
    return slot;
}

int GraphModel::RemoveCurve(int curve, BOOL redraw)
{
    AssertWindowThread();
    if (!GetCurve(curve))
        return -1;
    // The curve is destroyed before the notice goes out, so a receiver can use the slot number but
    // GetCurve already returns null for it. Pointers obtained earlier are dangling from here on.
    m_Curves[curve].reset();
    --m_Count;
    SendNotice(GN_CURVEREMOVED, curve, 0, redraw);
    return curve;
}

CGraphProps* GraphModel::GetCurve(int curve) const
{
    if (curve < 0 || curve >= m_Capacity)
        return nullptr;
    return m_Curves[curve].get();
}

int GraphModel::GetCurveCount() const
{
    return m_Count;
}

int GraphModel::GetMaxCurves() const
{
    return m_Capacity;
}

// Starting from -1 makes GetNextCurve begin at slot 0. With no curves, the result is null and *pos
// is -1.
CGraphProps* GraphModel::GetFirstCurve(int* pos) const
{
    int start = -1;
    CGraphProps* first = GetNextCurve(&start);
    if (pos)
        *pos = start;
    return first;
}

// Searches from the slot after *pos and stores the slot it finds. With slots 0 and 2 filled, -1
// leads to 0, then 2, then null with *pos back at -1, so one more call would start over. A null
// pos gives the first curve.
CGraphProps* GraphModel::GetNextCurve(int* pos) const
{
    int local = -1;
    int* at = pos ? pos : &local;
    for (int i = std::clamp(*at + 1, 0, m_Capacity); i < m_Capacity; ++i)
    {
        if (m_Curves[i])
        {
            *at = i;
            return m_Curves[i].get();
        }
    }
    *at = -1;
    return nullptr;
}

int GraphModel::AddPoint(int curve, double x, double y, BOOL redraw, int index)
{
    AssertWindowThread();
    CGraphProps* props = GetCurve(curve);
    if (!props)
        return -1;
    // Index -1 means append, though a sorted curve still picks the place by x. Other values go
    // through Insert, which rejects those outside the current points.
    const int position = index == -1 ? props->Add(x, y, TRUE) : props->Insert(index, x, y, TRUE);
    if (position >= 0)
        SendNotice(GN_POINTADDED, curve, position, redraw);
    return index;
}

int GraphModel::SetPoint(int curve, int index, double x, double y, BOOL redraw)
{
    AssertWindowThread();
    CGraphProps* props = GetCurve(curve);
    if (!props)
        return -1;
    // On a sorted curve the new x can move the point, so the position returned may differ from the
    // index passed in.
    const int position = props->Set(index, x, y, TRUE);
    SendNotice(GN_POINTCHANGED, curve, index, redraw);
    return position;
}

int GraphModel::RemovePoint(int curve, int index, BOOL redraw)
{
    AssertWindowThread();
    CGraphProps* props = GetCurve(curve);
    if (!props)
        return -1;
    props->Remove(index, TRUE);
    SendNotice(GN_POINTREMOVED, curve, index, redraw);
    return index;
}

// Curve -1 empties the curves but leaves their slots occupied, and a single notice carrying -1
// stands for the whole operation.
void GraphModel::ClearCurve(int curve, BOOL redraw)
{
    AssertWindowThread();
    if (curve == -1)
    {
        for (auto& props : m_Curves)
            if (props)
                props->Clear();
    }
    else
    {
        CGraphProps* props = GetCurve(curve);
        if (!props)
            return;
        props->Clear();
    }
    SendNotice(GN_CURVECLEARED, curve, 0, redraw);
}

void GraphModel::SetGraphMode(int mode, BOOL redraw)
{
    AssertWindowThread();
    if (!m_Frame)
        return;
    GRAPH_VIEW_NOTICE notice;
    // The notice carries both range and mode, so the current range is sent along to leave it
    // unchanged. SetRange does the same with the mode.
    GetRange(&notice.xMin, &notice.xMax, &notice.yMin, &notice.yMax);
    notice.mode = mode;
    notice.redraw = redraw;
    notice.sender = this;
    m_Frame->RelayNotice(GN_VIEWCHANGED, reinterpret_cast<LPARAM>(&notice));
}

int GraphModel::GetGraphMode() const
{
    return m_Frame ? m_Frame->GetMode() : 0;
}

void GraphModel::SetRange(double xMin, double xMax, double yMin, double yMax, BOOL redraw)
{
    AssertWindowThread();
    if (!m_Frame)
        return;
    GRAPH_VIEW_NOTICE notice;
    notice.xMin = xMin;
    notice.xMax = xMax;
    notice.yMin = yMin;
    notice.yMax = yMax;
    notice.mode = GetGraphMode();
    notice.redraw = redraw;
    notice.sender = this;
    m_Frame->RelayNotice(GN_VIEWCHANGED, reinterpret_cast<LPARAM>(&notice));
}

// Without a frame the outputs are left untouched, so callers should initialise them.
void GraphModel::GetRange(double* xMin, double* xMax, double* yMin, double* yMax) const
{
    if (m_Frame)
        m_Frame->GetRange(xMin, xMax, yMin, yMax);
}

void GraphModel::AutoScaleY()
{
    AssertWindowThread();
    if (m_Frame)
        m_Frame->FitHeight();
}

// Joins the bounds of visible curves that have points. When there are none it returns FALSE and
// leaves the outputs as they were. Null outputs are skipped.
BOOL GraphModel::GetDataBounds(double* xMin, double* xMax, double* yMin, double* yMax) const
{
    bool found = false;
    double box[4] = {0.0, 0.0, 0.0, 0.0};
    for (const auto& props : m_Curves)
    {
        if (!props || props->GetCount() == 0 || !props->IsVisible())
            continue;
        // The first usable curve seeds the box. Starting the minimum from the zeros would pull the
        // origin in: a curve spanning 5 to 9 would report 0 to 9.
        if (!found)
        {
            box[0] = props->GetXMin();
            box[1] = props->GetXMax();
            box[2] = props->GetYMin();
            box[3] = props->GetYMax();
            found = true;
            continue;
        }
        box[0] = std::min(box[0], props->GetXMin());
        box[1] = std::max(box[1], props->GetXMax());
        box[2] = std::min(box[2], props->GetYMin());
        box[3] = std::max(box[3], props->GetYMax());
    }
    if (!found)
        return FALSE;
    if (xMin)
        *xMin = box[0];
    if (xMax)
        *xMax = box[1];
    if (yMin)
        *yMin = box[2];
    if (yMax)
        *yMax = box[3];
    return TRUE;
}

CGraphAxisFormat* GraphModel::GetAxisFormat(int axis)
{
    return axis == AXIS_X ? &m_XFormat : &m_YFormat;
}

const CGraphAxisFormat& GraphModel::AxisFormat(int axis) const
{
    return axis != 0 ? m_XFormat : m_YFormat;
}

void GraphModel::SetAxisFormat(const char* name, const char* unit, int decimals, int axis, BOOL redraw)
{
    AssertWindowThread();
    CGraphAxisFormat& format = axis != 0 ? m_XFormat : m_YFormat;
    // Null texts become empty ones. The format is stored before the frame check, so it holds even
    // when nobody is there to be notified.
    format.SetName(name ? name : "");
    format.SetUnit(unit ? unit : "");
    format.SetDecimals(decimals);
    if (!m_Frame)
        return;
    GRAPH_AXIS_NOTICE notice;
    notice.axis = axis;
    notice.redraw = redraw;
    notice.sender = this;
    m_Frame->RelayNotice(GN_AXISFORMAT, reinterpret_cast<LPARAM>(&notice));
}

void GraphModel::FormatAxisValue(double value, int axis, int format, std::string* out) const
{
    AxisFormat(axis).FormatValue(value, format, out);
}

void GraphModel::Refresh(int flags)
{
    AssertWindowThread();
    // Here LPARAM carries the flags themselves, not the address of a notice structure as in the
    // other relayed codes.
    if (m_Frame)
        m_Frame->RelayNotice(GN_REFRESH, static_cast<LPARAM>(flags));
}

void GraphModel::ShowPointViewBar(int flags)
{
    AssertWindowThread();
    if (m_Frame)
        m_Frame->ShowPointViewBar(flags);
}
