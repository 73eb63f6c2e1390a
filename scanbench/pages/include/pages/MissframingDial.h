#pragma once

#include "platform/Rect.h"
#include "platform/gdi_constants.h"

#include <memory>

class CDib;

// Where one frame of a prescanned film is cut: the frame's prescan bitmap
// between its two neighbours, its given place outlined in red and its
// corrected place, moved along the film by steps up to 300 prescan pixels
// either way, outlined in yellow.
class CMissframingDial
{
  public:
    static constexpr unsigned IDD = 193;
    static constexpr int IDC_CONTINUE = 1460;
    static constexpr int IDC_IMAGE_RECT = 1461;
    static constexpr int IDC_MOINS_10 = 1462;
    static constexpr int IDC_PLUS_10 = 1463;
    static constexpr int IDC_PLUS_2 = 1464;
    static constexpr int IDC_MOINS_2 = 1465;
    static constexpr int DECALAGE_MAX = 300;
    static constexpr int ECART = 20;
    static constexpr COLORREF ROUGE = RGB(255, 0, 0);
    static constexpr COLORREF JAUNE = RGB(255, 255, 0);

    CMissframingDial();
    ~CMissframingDial();
    CMissframingDial(const CMissframingDial&) = delete;
    CMissframingDial& operator=(const CMissframingDial&) = delete;

    // Composes the picture from the caller's bitmaps (a neighbour may be null); the
    // result and current offsets become the given one.
    void Initialise(const CDib* precedente, const CDib& cadre, const CDib* suivante, int decalage);

    // A step button (-10, -2, +2, +10).
    void OnPas(int pas);
    // The modal run's end: OK and "Continue" keep the current offset, Cancel the given one.
    int OnOK();
    int OnContinue();
    int OnCancel() { return IDCANCEL_DIALOGUE; }

    int Donne_Decalage() const { return m_nDecalage; }
    int Donne_DecalageCourant() const { return m_nDecalageCourant; }
    const CDib* Donne_Composition() const { return m_pComposition.get(); }
    // The frame's place in the composed picture.
    const CRect& Donne_RectCadre() const { return m_RectCadre; }

    // What the dialog paints in a picture area of that size: the composed picture fitted into
    // its inner rectangle, the corrected place outlined in yellow at the scaled coordinates.
    struct SDessin
    {
        CRect interieur;
        float echelle = 1.0f;
        CRect jaune;
    };
    SDessin Calcule(int largeur, int hauteur) const;
    // The painted area, 24 bits, black around the picture.
    std::unique_ptr<CDib> Rendu(int largeur, int hauteur) const;

    static constexpr int IDCANCEL_DIALOGUE = 2;

  private:
    int m_nDecalage = 0;
    int m_nDecalageCourant = 0;
    CRect m_RectCadre;
    std::unique_ptr<CDib> m_pComposition;
};

// Outlines the rectangle (right and bottom excluded) in the colour, then the
// rectangle grown by 1 on every side, and so on for each further pixel of width.
void EntoureRectangle(CDib& image, CRect rect, COLORREF couleur, int epaisseur);
