/*
 * Builds a rectangle of the given aspect around inner: it first fits one inside, then takes
 * inner's full extent on the side where that fit falls short and grows the other side evenly.
 */
#include "rasterlib/RectExterieur.h"
#include "rasterlib/RectInterieur.h"

CRectExterieur::CRectExterieur(CRect& inner, CSize aspect)
{
    const CRect r = CRectInterieur(inner, aspect, e_Place_Centre).m_Rect;
    // Without a usable aspect or inner size there is nothing to enclose by.
    if (aspect.cx <= 0 || aspect.cy <= 0 || inner.Width() <= 0 || inner.Height() <= 0)
        return;
    if (r.Width() < inner.Width())
    {
        // An inner of 200 x 100 at the origin with aspect 1:1 has a 100 x 100 fit, so n = 200 and
        // the top moves to -50.
        const int n = static_cast<int>(static_cast<long long>(inner.Width()) * aspect.cy / aspect.cx);
        m_Rect.left = inner.left;
        m_Rect.right = inner.right;
        m_Rect.top = r.top - (n - r.Height()) / 2;
        m_Rect.bottom = m_Rect.top + n;
    }
    else
    {
        const int n = static_cast<int>(static_cast<long long>(aspect.cx) * inner.Height() / aspect.cy);
        m_Rect.top = inner.top;
        m_Rect.bottom = inner.bottom;
        m_Rect.left = r.left - (n - r.Width()) / 2;
        m_Rect.right = m_Rect.left + n;
    }
}

CRectExterieur::CRectExterieur(const CRectExterieur& other) : CPurify(other), m_Rect(other.m_Rect) {}

CRectExterieur::~CRectExterieur() = default;
