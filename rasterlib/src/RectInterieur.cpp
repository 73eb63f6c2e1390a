/*
 * Fits the largest rectangle of proportions cx to cy into outer, then puts it against the edges
 * named by place, centred along an axis where none is named. Both building constructors go through
 * Init, and a zero or negative size leaves m_Rect as it was constructed.
 */
#include "rasterlib/RectInterieur.h"

#include <cstdint>

CRectInterieur::CRectInterieur(const CRect& outer, int cx, int cy, e_Place place)
{
    Init(outer, cx, cy, place);
}

CRectInterieur::CRectInterieur(CRect& outer, CSize aspect, e_Place place)
{
    Init(outer, aspect.cx, aspect.cy, place);
}

CRectInterieur::CRectInterieur(const CRectInterieur& other) : CPurify(other), m_Rect(other.m_Rect) {}

CRectInterieur& CRectInterieur::operator=(const CRectInterieur& other)
{
    CPurify::operator=(other);
    m_Rect = other.m_Rect;
    return *this;
}

CRectInterieur::~CRectInterieur() = default;

void CRectInterieur::Init(const CRect& outer, int cx, int cy, e_Place place)
{
    const int W = outer.Width();
    const int H = outer.Height();
    if (cx <= 0 || cy <= 0 || W <= 0 || H <= 0)
        return;

    int largeur = W;
    int hauteur = H;
    // Cross-multiplying in 64 bits compares the proportions without overflow. A 200 x 100 outer at
    // 4:3 gives 400 <= 600, so the height stays 100 and the width becomes 133.
    if (static_cast<std::int64_t>(H) * cx <= static_cast<std::int64_t>(W) * cy)
        largeur = static_cast<int>(static_cast<double>(H) / cy * cx);
    else
        hauteur = static_cast<int>(static_cast<double>(W) / cx * cy);

    // The left bit wins when both horizontal bits are set.
    if (place & e_Place_Gauche)
        m_Rect.left = outer.left;
    else if (place & e_Place_Droite)
        m_Rect.left = outer.right - largeur;
    else
        m_Rect.left = outer.left + (W - largeur) / 2;
    m_Rect.right = m_Rect.left + largeur;

    if (place & e_Place_Haut)
        m_Rect.top = outer.top;
    else if (place & e_Place_Bas)
        m_Rect.top = outer.bottom - hauteur;
    else
        m_Rect.top = outer.top + (H - hauteur) / 2;
    m_Rect.bottom = m_Rect.top + hauteur;
}
