/*
 * Holds a crop frame as fractions from 0 to 1 of an image, so one frame fits any image size;
 * DonneRect and EstHorizontal turn it into pixels. m_Ratio is width over height in those
 * fractions, not in pixels. Inflate and InflateMax rebuild the frame from it, so a change of shape
 * has to refresh it. Inflate and Offset work on locals and store only a frame that lies inside the
 * image, whereas Affecte stores what it is given.
 */
#include "toolbase/Cadrage.h"

#include <climits>
#include <cmath>

namespace
{

// Whole part toward zero, kept inside int so that a wild frame cannot overflow.
int partieEntiere(double v)
{
    // NaN fails both range tests below and would reach a cast whose result is undefined.
    if (std::isnan(v))
        return 0;
    if (v >= static_cast<double>(INT_MAX))
        return INT_MAX;
    if (v <= static_cast<double>(INT_MIN))
        return INT_MIN;
    return static_cast<int>(v);
}

bool dansImage(double v)
{
    // NaN also gives false here, so Inflate and Offset refuse it.
    return v >= 0.0 && v <= 1.0;
}

// Slides [a, b] back inside 0..1 when it fits there.
void ramener(double& a, double& b)
{
    // An interval longer than 1 is left alone for the caller's dansImage test to refuse. For
    // example, [-0.1, 0.5] becomes [0, 0.6].
    if (a < 0.0 && b - a <= 1.0)
    {
        // b moves first because it needs the old a.
        b = b - a;
        a = 0.0;
    }
    if (b > 1.0 && a - (b - 1.0) >= 0.0)
    {
        a = a - (b - 1.0);
        b = 1.0;
    }
}

} // namespace

CCadrage::CCadrage()
{
    Init();
}

CCadrage::CCadrage(const CCadrage& autre) : CPurify(autre)
{
    CopyCadrage(autre);
}

CCadrage& CCadrage::operator=(const CCadrage& autre)
{
    CPurify::operator=(autre);
    CopyCadrage(autre);
    return *this;
}

void CCadrage::Init()
{
    m_Left = 0.0;
    m_Top = 0.0;
    m_Right = 1.0;
    m_Bottom = 1.0;
    m_Ratio = 1.0;
}

void CCadrage::CopyCadrage(const CCadrage& autre)
{
    m_Left = autre.m_Left;
    m_Top = autre.m_Top;
    m_Right = autre.m_Right;
    m_Bottom = autre.m_Bottom;
    m_Ratio = autre.m_Ratio;
}

void CCadrage::CalculeRatio()
{
    m_Ratio = (m_Right - m_Left) / (m_Bottom - m_Top);
}

void CCadrage::Affecte(double left, double top, double right, double bottom)
{
    m_Left = left;
    m_Top = top;
    m_Right = right;
    m_Bottom = bottom;
    CalculeRatio();
}

void CCadrage::Donne(double& left, double& top, double& right, double& bottom) const
{
    left = m_Left;
    top = m_Top;
    right = m_Right;
    bottom = m_Bottom;
}

CRect CCadrage::DonneRect(const CRect& image) const
{
    const double w = image.Width();
    const double h = image.Height();
    // Each edge is cut to a whole pixel before the image origin is added: with a width of 100 and
    // left at 10, a fraction of 0.25 gives 35.
    return CRect(partieEntiere(w * m_Left) + image.left, partieEntiere(h * m_Top) + image.top,
                 partieEntiere(w * m_Right) + image.left, partieEntiere(h * m_Bottom) + image.top);
}

bool CCadrage::Inflate(double d)
{
    // d goes on each side, so the width grows by 2d and the height follows m_Ratio about the same
    // centre. From 0.1..0.5 by 0.2..0.4 (ratio 2), d = 0.1 gives 0..0.6 by 0.15..0.45.
    double a = m_Left - d;
    double b = m_Right + d;
    ramener(a, b);
    const double hauteur = (b - a) / m_Ratio;
    const double centre = (m_Top + m_Bottom) / 2.0;
    double g = centre - hauteur / 2.0;
    double k = centre + hauteur / 2.0;
    ramener(g, k);
    if (!dansImage(a) || !dansImage(b) || !dansImage(g) || !dansImage(k))
        return false;
    m_Left = a;
    m_Top = g;
    m_Right = b;
    m_Bottom = k;
    return true;
}

bool CCadrage::Offset(double dx, double dy)
{
    const double l = m_Left + dx;
    const double r = m_Right + dx;
    const double t = m_Top + dy;
    const double b = m_Bottom + dy;
    if (!dansImage(l) || !dansImage(r) || !dansImage(t) || !dansImage(b))
        return false;
    m_Left = l;
    m_Right = r;
    m_Top = t;
    m_Bottom = b;
    return true;
}

void CCadrage::Rotation(e_Angle angle)
{
    const double l = m_Left, t = m_Top, r = m_Right, b = m_Bottom;
    switch (angle)
    {
    case e_Angle90:
        // A clockwise turn sends (x, y) to (1 - y, x). Going through Affecte refreshes the ratio,
        // which becomes its inverse.
        Affecte(1.0 - b, l, 1.0 - t, r);
        break;
    case e_Angle180:
        Affecte(1.0 - r, 1.0 - b, 1.0 - l, 1.0 - t);
        break;
    case e_Angle270:
        Affecte(t, 1.0 - r, b, 1.0 - l);
        break;
    default:
        break;
    }
}

void CCadrage::Inverse()
{
    Rotation(e_Angle180);
}

void CCadrage::MiroirVertical()
{
    const double l = m_Left;
    // The edges swap roles so that left stays below right; the width is unchanged, so m_Ratio
    // still holds.
    m_Left = 1.0 - m_Right;
    m_Right = 1.0 - l;
}

void CCadrage::MiroirHorizontal()
{
    const double t = m_Top;
    m_Top = 1.0 - m_Bottom;
    m_Bottom = 1.0 - t;
}

void CCadrage::InflateMax()
{
    // The longer side takes the whole image and the frame sits at the top left: ratio 2 gives 1 by
    // 0.5.
    const double largeur = m_Ratio > 1.0 ? 1.0 : m_Ratio;
    const double hauteur = m_Ratio > 1.0 ? 1.0 / m_Ratio : 1.0;
    m_Left = 0.0;
    m_Top = 0.0;
    m_Right = largeur;
    m_Bottom = hauteur;
}

void CCadrage::CadrageMaximum(int w, int h, double ratio)
{
    const double dw = w;
    const double dh = h;
    m_Left = 0.0;
    m_Top = 0.0;
    // Here ratio is in pixels: a 400 by 200 image with ratio 1 gives m_Right = 0.5, and m_Ratio
    // then becomes 0.5.
    if (dw / dh > ratio)
    {
        m_Bottom = 1.0;
        m_Right = dh * ratio / dw;
    }
    else
    {
        m_Right = 1.0;
        m_Bottom = (dw / ratio) / dh;
    }
    CalculeRatio();
}

bool CCadrage::EstHorizontal(int w, int h) const
{
    const int l = partieEntiere(w * m_Left);
    const int t = partieEntiere(h * m_Top);
    const int r = partieEntiere(w * m_Right);
    const int b = partieEntiere(h * m_Bottom);
    // Widened because the difference of two clamped ints can exceed int. A square counts as
    // horizontal.
    return static_cast<long long>(r) - l >= static_cast<long long>(b) - t;
}

void CCadrage::Centre()
{
    const double largeur = m_Right - m_Left;
    const double hauteur = m_Bottom - m_Top;
    m_Left = (1.0 - largeur) / 2.0;
    m_Top = (1.0 - hauteur) / 2.0;
    m_Right = m_Left + largeur;
    m_Bottom = m_Top + hauteur;
}

bool CCadrage::IsFull() const
{
    return m_Left == 0.0 && m_Top == 0.0 && m_Right == 1.0 && m_Bottom == 1.0;
}
