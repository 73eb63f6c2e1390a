/*
 * Turns pointer positions into a resized, moved or newly drawn rectangle. Commence picks the
 * handle under the pointer and records the starting state, Suit rebuilds the rectangle from that
 * state for each position, and Ajuste applies a kept aspect, stores the result and notifies
 * m_Avis. Termine orders the edges, measures the gesture and then grows a rectangle that is too
 * small. Suit works from m_Suivi, m_Depart and m_RectDepart, so it relies on a preceding Commence.
 */
#include "measure/RectTrackerEx.h"

#include <algorithm>
#include <cstdlib>

namespace
{

bool Dans(const CRect& r, CPoint p)
{
    // Right and bottom are excluded, so an outside handle that starts at r.right shares no pixel
    // with the interior.
    return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom;
}

bool CoinOuGauche(ZoomTracker::Hit h)
{
    return h == ZoomTracker::HitTopLeft || h == ZoomTracker::HitBottomLeft || h == ZoomTracker::HitLeft;
}

bool CoinOuDroite(ZoomTracker::Hit h)
{
    return h == ZoomTracker::HitTopRight || h == ZoomTracker::HitBottomRight || h == ZoomTracker::HitRight;
}

bool CoinOuHaut(ZoomTracker::Hit h)
{
    return h == ZoomTracker::HitTopLeft || h == ZoomTracker::HitTopRight || h == ZoomTracker::HitTop;
}

bool CoinOuBas(ZoomTracker::Hit h)
{
    return h == ZoomTracker::HitBottomLeft || h == ZoomTracker::HitBottomRight || h == ZoomTracker::HitBottom;
}

// The dragged edge (the first one of the axis, or the second) is put at a length from the other.
void PlaceBord(int& premier, int& second, bool premierTire, int longueur)
{
    if (premierTire)
        premier = second - longueur;
    else
        second = premier + longueur;
}

} // namespace

CRectTrackerEx::CRectTrackerEx() : ZoomTracker(CRect()) {}

CRect CRectTrackerEx::PoigneeEx(Hit hit) const
{
    CRect r = GetRect();
    r.NormalizeRect();
    const int s = TAILLE_POIGNEE;
    // Half the handle size is taken off so that the handle itself is centred: with left 10, right
    // 50 and s 6, mx is 27 and the handle covers 27 to 33, around 30.
    const int mx = (r.left + r.right - s) / 2;
    const int my = (r.top + r.bottom - s) / 2;
    if (!(m_Style & STYLE_POIGNEES_DEHORS))
    {
        if (!(m_Style & STYLE_POIGNEES_DEDANS))
            return {};
        return HandleRectIn(r, hit, s);
    }
    switch (hit)
    {
    case HitTopLeft:
        return {r.left - s, r.top - s, r.left, r.top};
    case HitTopRight:
        return {r.right, r.top - s, r.right + s, r.top};
    case HitBottomRight:
        return {r.right, r.bottom, r.right + s, r.bottom + s};
    case HitBottomLeft:
        return {r.left - s, r.bottom, r.left, r.bottom + s};
    case HitTop:
        return {mx, r.top - s, mx + s, r.top};
    case HitRight:
        return {r.right, my, r.right + s, my + s};
    case HitBottom:
        return {mx, r.bottom, mx + s, r.bottom + s};
    case HitLeft:
        return {r.left - s, my, r.left, my + s};
    default:
        return {};
    }
}

CRect CRectTrackerEx::Exterieur() const
{
    CRect r = GetRect();
    r.NormalizeRect();
    const int marge = (m_Style & (STYLE_POIGNEES_DEHORS | STYLE_BORD_HACHURE)) ? TAILLE_POIGNEE : 1;
    return {r.left - marge, r.top - marge, r.right + marge, r.bottom + marge};
}

ZoomTracker::Hit CRectTrackerEx::HitTestEx(CPoint point) const
{
    if (GetRect().IsRectEmpty())
        return HitNothing;
    // Handles are tried before the interior, since inside handles overlap it and would otherwise
    // never be hit. The loop needs the handle values to be consecutive.
    for (int h = HitTopLeft; h <= HitLeft; ++h)
        if (Dans(PoigneeEx(static_cast<Hit>(h)), point))
            return static_cast<Hit>(h);
    CRect r = GetRect();
    r.NormalizeRect();
    return Dans(r, point) ? HitMiddle : HitNothing;
}

ZoomTracker::Hit CRectTrackerEx::Commence(CPoint point, bool inverseePermise)
{
    // A kept aspect stays: resetting it would square a selection set with its own aspect.
    if (!m_GardeAspect)
        LibereAspect();
    const Hit hit = HitTestEx(point);
    // Kept before SetRect replaces the rectangle, because Termine measures from here how far the
    // edges have moved.
    m_Exterieur = GetRect();
    m_Exterieur.NormalizeRect();
    m_Depart = point;
    m_Nouveau = hit == HitNothing;
    m_InverseePermise = m_Nouveau || inverseePermise;
    // A press on nothing starts an empty rectangle at the point and drags its bottom right corner.
    // It may invert, so it can be drawn in any direction.
    m_Suivi = m_Nouveau ? HitBottomRight : hit;
    if (m_Nouveau)
        SetRect({point.x, point.y, point.x, point.y});
    m_RectDepart = GetRect();
    return hit;
}

void CRectTrackerEx::Suit(CPoint point)
{
    if (!EstEnCours())
        return;
    const int dx = point.x - m_Depart.x;
    const int dy = point.y - m_Depart.y;
    // Starting again from m_RectDepart with the total shift keeps aspect corrections from piling
    // up between calls.
    CRect r = m_RectDepart;
    if (m_Suivi == HitMiddle)
        r = {r.left + dx, r.top + dy, r.right + dx, r.bottom + dy};
    else
    {
        if (CoinOuGauche(m_Suivi))
            r.left += dx;
        if (CoinOuDroite(m_Suivi))
            r.right += dx;
        if (CoinOuHaut(m_Suivi))
            r.top += dy;
        if (CoinOuBas(m_Suivi))
            r.bottom += dy;
    }
    if (!m_InverseePermise)
    {
        // With left 10 and right 50, a left edge dragged by 60 reaches 70 and takes right to 70,
        // while a right edge dragged by -60 stops at 10.
        r.right = std::max(r.right, r.left);
        r.bottom = std::max(r.bottom, r.top);
    }
    Ajuste(r, m_Suivi);
}

void CRectTrackerEx::Ajuste(CRect& rect, Hit poignee)
{
    if (m_GardeAspect && poignee >= HitTopLeft && poignee <= HitLeft)
        CorrigeAspect(rect, poignee);
    SetRect(rect);
    if (m_Avis)
        m_Avis(0, poignee);
}

// Gives 0 for a gesture too small to count, otherwise the final width, or the height when the
// width is 0.
int CRectTrackerEx::Termine(int seuil)
{
    if (!EstEnCours())
        return 0;
    CRect r = GetRect();
    r.NormalizeRect();
    SetRect(r);
    int taille = 0;
    const int mesure = r.Width() != 0 ? r.Width() : r.Height();
    if (m_Nouveau)
        taille = (r.Width() > seuil && r.Height() > seuil) ? mesure : 0;
    else
    {
        // The edge that moved furthest decides: a rectangle shifted by 3 passes a threshold of 2
        // but not one of 3.
        const int ecart =
            std::max({std::abs(r.left - m_Exterieur.left), std::abs(r.top - m_Exterieur.top),
                      std::abs(r.right - m_Exterieur.right), std::abs(r.bottom - m_Exterieur.bottom)});
        taille = ecart > seuil ? mesure : 0;
    }
    m_Suivi = HitNothing;
    m_Nouveau = false;
    // Comes after the measuring, so that growth to the minimum does not count as movement.
    AgranditAuMinimum();
    return taille;
}

void CRectTrackerEx::CorrigeAspect(CRect& r, Hit poignee) const
{
    const double a = m_Aspect;
    const int w = r.Width();
    const int h = r.Height();
    const int wh = static_cast<int>(h * a);
    const int hw = static_cast<int>(w / a);
    switch (poignee)
    {
    case HitTopLeft:
    case HitTopRight:
    case HitBottomRight:
    case HitBottomLeft:
    {
        // Half of the excess width goes into the height, then the width follows from the height:
        // at aspect 1, 100 x 60 gives d = 20 and ends as 80 x 80. A negative d shrinks the height.
        const int d = (w - wh) / 2;
        const bool haut = CoinOuHaut(poignee);
        if (haut)
            r.top -= d;
        else
            r.bottom += d;
        if (r.Height() < m_Min.cy)
            PlaceBord(r.top, r.bottom, haut, m_Min.cy);
        PlaceBord(r.left, r.right, CoinOuGauche(poignee), static_cast<int>(r.Height() * a));
        break;
    }
    case HitTop:
    case HitBottom:
    {
        const int centre = (r.left + r.right) / 2;
        int largeur = wh;
        // An edge sets one side only; the other is derived and spread around the old centre. Below
        // the minimum, the dragged edge is put back to suit.
        const int minimum = static_cast<int>(m_Min.cy * a);
        if (largeur < minimum)
        {
            largeur = minimum;
            PlaceBord(r.top, r.bottom, poignee == HitTop, static_cast<int>(largeur / a));
        }
        r.left = centre - largeur / 2;
        r.right = r.left + largeur;
        break;
    }
    case HitRight:
    case HitLeft:
    {
        const int centre = (r.top + r.bottom) / 2;
        int hauteur = hw;
        const int minimum = static_cast<int>(m_Min.cx / a);
        if (hauteur < minimum)
        {
            hauteur = minimum;
            PlaceBord(r.left, r.right, poignee == HitLeft, static_cast<int>(hauteur * a));
        }
        r.top = centre - hauteur / 2;
        r.bottom = r.top + hauteur;
        break;
    }
    default:
        break;
    }
}

void CRectTrackerEx::FixeAspect(int largeur, int hauteur)
{
    if (largeur <= 0 || hauteur <= 0)
        return;
    m_GardeAspect = true;
    m_Aspect = static_cast<double>(largeur) / hauteur;
    // The shorter side's minimum is lowered to match the aspect: for 200 x 100, minimums of 10 x
    // 10 become 10 x 5.
    if (hauteur < largeur)
        m_Min.cy = static_cast<int>(m_Min.cx / m_Aspect);
    else
        m_Min.cx = static_cast<int>(m_Min.cy * m_Aspect);
}

void CRectTrackerEx::LibereAspect()
{
    m_GardeAspect = false;
    m_Min = {TAILLE_MIN, TAILLE_MIN};
    m_Aspect = 1.0;
}

bool CRectTrackerEx::AgranditAuMinimum()
{
    CRect r = GetRect();
    const CRect avant = r;
    if (r.Width() < m_Min.cx)
    {
        // Growth is shared by both sides: a width of 4 at left 20 with a minimum of 10 becomes 17
        // to 27.
        const int manque = m_Min.cx - r.Width();
        r.left -= manque / 2;
        r.right = r.left + m_Min.cx;
    }
    if (r.Height() < m_Min.cy)
    {
        const int manque = m_Min.cy - r.Height();
        r.top -= manque / 2;
        r.bottom = r.top + m_Min.cy;
    }
    if (r == avant)
        return false;
    SetRect(r);
    if (m_Avis)
        m_Avis(0, HitMiddle);
    return true;
}
