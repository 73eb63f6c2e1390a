#pragma once

#include "platform/Point.h"
#include "platform/Rect.h"

// The zoom rectangle of a plot: a solid frame with square handles inside its
// corners and sides, moved by dragging its inside and resized by a handle.
class ZoomTracker
{
  public:
    enum Hit
    {
        HitNothing = -1,
        HitTopLeft = 0,
        HitTopRight,
        HitBottomRight,
        HitBottomLeft,
        HitTop,
        HitRight,
        HitBottom,
        HitLeft,
        HitMiddle,
    };

    static constexpr int HANDLE_SIZE = 6;

    explicit ZoomTracker(const CRect& rect = CRect(10, 10, 50, 50)) : m_Rect(rect) {}

    const CRect& GetRect() const { return m_Rect; }
    void SetRect(const CRect& rect) { m_Rect = rect; }
    // The rectangle with its frame, handles included.
    CRect GetTrueRect() const;
    // The handle rectangle of a hit code (corners and sides).
    CRect HandleRect(Hit hit) const;
    // The handle of that kind, of side s, inside a normalised rectangle.
    static CRect HandleRectIn(const CRect& r, Hit hit, int s);
    Hit HitTest(CPoint point) const;

    // Starts following the mouse; false when the point is on nothing.
    bool BeginTrack(CPoint point);
    // The rectangle follows the mouse from the start point; normalised.
    void TrackTo(CPoint point);
    // Ends following; true when the rectangle changed.
    bool EndTrack();
    bool IsTracking() const { return m_Tracking != HitNothing; }

  private:
    CRect m_Rect;
    Hit m_Tracking = HitNothing;
    CPoint m_Start;
    CRect m_StartRect;
};
