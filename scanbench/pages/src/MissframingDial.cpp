/*
 * Lets the operator shift a frame's limits while seeing the neighbouring frames. Initialise lays
 * the three images side by side in one composition and draws the given offset in red, once. OnPas
 * moves only the current offset, which Rendu draws in yellow over a scaled copy; OnOK and
 * OnContinue make it the result.
 */
#include "pages/MissframingDial.h"

#include "rasterlib/Dib.h"
#include "rasterlib/RectInterieur.h"

#include "platform/gdi_constants.h"

namespace
{

void Point(CDib& image, int x, int y, COLORREF couleur)
{
    // Clips here, so that outlines may run past the image edges.
    if (x < 0 || y < 0 || x >= image.Width() || y >= image.Height())
        return;
    // Writes blue, green, red: the image needs at least three bytes per pixel in that order.
    unsigned char* pixel = image.PixelPtrTopLeft(x, y);
    pixel[0] = GetBValue(couleur);
    pixel[1] = GetGValue(couleur);
    pixel[2] = GetRValue(couleur);
}

// A copy of the caller's bitmap inlaid at its place: the inlay would resample the caller's own.
void Incruste(CDib& composition, const CDib* image, CRect place)
{
    if (!image)
        return;
    CDib copie(*image);
    composition.Incrustation(&copie, place);
}

} // namespace

void EntoureRectangle(CDib& image, CRect rect, COLORREF couleur, int epaisseur)
{
    // The first pass lies just inside the rectangle and each further one a pixel outside. A
    // rectangle from 10 to 20 is drawn on columns 10 and 19, then on 9 and 20.
    for (int i = 0; i < epaisseur; ++i)
    {
        for (int x = rect.left; x < rect.right; ++x)
        {
            Point(image, x, rect.top, couleur);
            Point(image, x, rect.bottom - 1, couleur);
        }
        for (int y = rect.top; y < rect.bottom; ++y)
        {
            Point(image, rect.left, y, couleur);
            Point(image, rect.right - 1, y, couleur);
        }
        rect = CRect(rect.left - 1, rect.top - 1, rect.right + 1, rect.bottom + 1);
    }
}

CMissframingDial::CMissframingDial() = default;
CMissframingDial::~CMissframingDial() = default;

void CMissframingDial::Initialise(const CDib* precedente, const CDib& cadre, const CDib* suivante,
                                  int decalage)
{
    const int w = cadre.Width();
    const int h = cadre.Height();
    // A missing neighbour still takes the width of the frame, as a black area, so the layout stays
    // the same.
    const int wp = precedente ? precedente->Width() : w;
    const int wn = suivante ? suivante->Width() : w;
    m_pComposition = std::make_unique<CDib>(wp + w + wn + 2 * ECART, h, 24);
    m_pComposition->Fill24Bits(RGB(0, 0, 0));
    m_RectCadre = CRect(wp + ECART, 0, wp + ECART + w, h);
    Incruste(*m_pComposition, precedente, CRect(0, 0, wp, h));
    Incruste(*m_pComposition, &cadre, m_RectCadre);
    Incruste(*m_pComposition, suivante, CRect(wp + w + 2 * ECART, 0, wp + w + 2 * ECART + wn, h));
    const CRect donne(m_RectCadre.left + decalage, 0, m_RectCadre.right + decalage, h);
    EntoureRectangle(*m_pComposition, donne, ROUGE, 2);
    m_nDecalage = decalage;
    m_nDecalageCourant = decalage;
}

void CMissframingDial::OnPas(int pas)
{
    const int nouveau = m_nDecalageCourant + pas;
    // After any step the offset lies within -DECALAGE_MAX and DECALAGE_MAX, both included.
    if (nouveau > DECALAGE_MAX || nouveau < -DECALAGE_MAX)
        m_nDecalageCourant = m_nDecalageCourant < 0 ? -DECALAGE_MAX : DECALAGE_MAX;
    else
        m_nDecalageCourant = nouveau;
}

int CMissframingDial::OnOK()
{
    m_nDecalage = m_nDecalageCourant;
    return 1;
}

int CMissframingDial::OnContinue()
{
    // Keeps the offset just as OnOK does; only the return code lets the caller tell the two apart.
    m_nDecalage = m_nDecalageCourant;
    return IDC_CONTINUE;
}

CMissframingDial::SDessin CMissframingDial::Calcule(int largeur, int hauteur) const
{
    SDessin dessin;
    if (!m_pComposition || m_pComposition->Width() <= 0)
        return dessin;
    dessin.interieur = CRectInterieur(CRect(0, 0, largeur, hauteur), m_pComposition->Width(),
                                      m_pComposition->Height(), e_Place_Centre)
                           .m_Rect;
    // Taken from the widths but applied to heights too, so the inner rectangle must keep the
    // composition's proportions. With a composition of 1000 shown on 500 the scale is 0.5: a frame
    // edge at 340 shifted by 20 lands at 180 plus the inner left edge.
    dessin.echelle =
        static_cast<float>(dessin.interieur.Width()) / static_cast<float>(m_pComposition->Width());
    auto echelle = [&](int v) { return static_cast<int>(static_cast<float>(v) * dessin.echelle); };
    dessin.jaune = CRect(echelle(m_RectCadre.left + m_nDecalageCourant) + dessin.interieur.left,
                         echelle(m_RectCadre.top) + dessin.interieur.top,
                         echelle(m_RectCadre.right + m_nDecalageCourant) + dessin.interieur.left,
                         echelle(m_RectCadre.bottom) + dessin.interieur.top);
    return dessin;
}

std::unique_ptr<CDib> CMissframingDial::Rendu(int largeur, int hauteur) const
{
    auto rendu = std::make_unique<CDib>(largeur, hauteur, 24);
    rendu->Fill24Bits(RGB(0, 0, 0));
    const SDessin dessin = Calcule(largeur, hauteur);
    // Must come before m_pComposition is dereferenced: without a composition Calcule returns a
    // default SDessin, and the result stays black.
    if (dessin.interieur.IsRectEmpty())
        return rendu;
    CDib image(*m_pComposition);
    CRect place = dessin.interieur;
    rendu->IncrustationTopLeft(&image, place);
    // Drawn after scaling, so its thickness is three output pixels at any scale.
    EntoureRectangle(*rendu, dessin.jaune, JAUNE, 3);
    return rendu;
}
