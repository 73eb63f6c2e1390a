/*
 * Tracks a selection rectangle that can be moved by its interior or resized by eight handles.
 * BeginTrack records the hit part, the start point and the start rectangle; TrackTo updates m_Rect
 * from them, and EndTrack closes the drag and reports whether it changed anything. TrackTo does
 * nothing unless BeginTrack found a hit.
 */
#include "graph/ZoomTracker.h"

namespace
{

bool Inside(const CRect& r, CPoint p)
{
    return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom;
}

} // namespace

CRect ZoomTracker::GetTrueRect() const
{
    CRect r = m_Rect;
    r.NormalizeRect();
    // One pixel larger on each side than the normalised rectangle.
    return {r.left - 1, r.top - 1, r.right + 1, r.bottom + 1};
}

CRect ZoomTracker::HandleRect(Hit hit) const
{
    CRect r = m_Rect;
    r.NormalizeRect();
    return HandleRectIn(r, hit, HANDLE_SIZE);
}

CRect ZoomTracker::HandleRectIn(const CRect& r, Hit hit, int s)
{
    // Handles lie inside the rectangle. For edges 0 and 100 and size 8, the middle one starts at
    // 46 and ends at 54.
    const int midX = (r.left + r.right - s) / 2;
    const int midY = (r.top + r.bottom - s) / 2;
    switch (hit)
    {
    case HitTopLeft:
        return {r.left, r.top, r.left + s, r.top + s};
    case HitTopRight:
        return {r.right - s, r.top, r.right, r.top + s};
    case HitBottomRight:
        return {r.right - s, r.bottom - s, r.right, r.bottom};
    case HitBottomLeft:
        return {r.left, r.bottom - s, r.left + s, r.bottom};
    case HitTop:
        return {midX, r.top, midX + s, r.top + s};
    case HitRight:
        return {r.right - s, midY, r.right, midY + s};
    case HitBottom:
        return {midX, r.bottom - s, midX + s, r.bottom};
    case HitLeft:
        return {r.left, midY, r.left + s, midY + s};
    default:
        return {};
    }
}

ZoomTracker::Hit ZoomTracker::HitTest(CPoint point) const
{
    // Handles are tried before the interior, so a press on one resizes instead of moving. The loop
    // relies on the enum running without gaps from HitTopLeft to HitLeft.
    for (int h = HitTopLeft; h <= HitLeft; ++h)
        if (Inside(HandleRect(static_cast<Hit>(h)), point))
            return static_cast<Hit>(h);
    CRect r = m_Rect;
    r.NormalizeRect();
    return Inside(r, point) ? HitMiddle : HitNothing;
}

bool ZoomTracker::BeginTrack(CPoint point)
{
    m_Tracking = HitTest(point);
    m_Start = point;
    m_StartRect = m_Rect;
    m_StartRect.NormalizeRect();
    return m_Tracking != HitNothing;
}

void ZoomTracker::TrackTo(CPoint point)
{
    if (m_Tracking == HitNothing)
        return;
    // Offsets are measured from the start of the drag and applied to the start rectangle, so
    // repeated calls do not accumulate.
    const int dx = point.x - m_Start.x;
    const int dy = point.y - m_Start.y;
    CRect r = m_StartRect;
    const bool moveLeft = m_Tracking == HitTopLeft || m_Tracking == HitBottomLeft || m_Tracking == HitLeft;
    const bool moveRight =
        m_Tracking == HitTopRight || m_Tracking == HitBottomRight || m_Tracking == HitRight;
    const bool moveTop = m_Tracking == HitTopLeft || m_Tracking == HitTopRight || m_Tracking == HitTop;
    const bool moveBottom =
        m_Tracking == HitBottomLeft || m_Tracking == HitBottomRight || m_Tracking == HitBottom;
    if (m_Tracking == HitMiddle)
    {
        r = {r.left + dx, r.top + dy, r.right + dx, r.bottom + dy};
    }
    else
    {
        if (moveLeft)
            r.left += dx;
        if (moveRight)
            r.right += dx;
        if (moveTop)
            r.top += dy;
        if (moveBottom)
            r.bottom += dy;
    }
    // An edge may be dragged past its opposite: left 10 moved by 60 with right 50 gives 70 and 50,
    // stored as 50 to 70. The next call starts from m_StartRect again, so the same edge keeps
    // following the pointer.
    r.NormalizeRect();
    m_Rect = r;
}

bool ZoomTracker::EndTrack()
{
    const bool wasTracking = m_Tracking != HitNothing;
    m_Tracking = HitNothing;
    // A click without movement, or a drag brought back to its start, reports false.
    return wasTracking && !(m_Rect == m_StartRect);
}
