#pragma once

#include "graph/ZoomTracker.h"

#include "platform/Point.h"
#include "platform/Rect.h"

#include <cstdint>
#include <functional>

// The selection rectangle of a zoomable view: handles of 5 pixels outside its
// corners and sides, a minimum of 5 x 5, inverted rectangles while tracking
// when allowed, and an aspect it can keep while a handle is dragged. Every
// adjustment notices the owner (1324, with the handle).
class CRectTrackerEx : public ZoomTracker
{
  public:
    static constexpr int TAILLE_POIGNEE = 5;
    static constexpr int TAILLE_MIN = 5;
    static constexpr unsigned AVIS_AJUSTEMENT = 1324;
    // Style bits: how the frame is drawn and where its handles are.
    static constexpr unsigned STYLE_TRAIT_PLEIN = 0x01;
    static constexpr unsigned STYLE_POINTILLE = 0x02;
    static constexpr unsigned STYLE_BORD_HACHURE = 0x04;
    static constexpr unsigned STYLE_POIGNEES_DEDANS = 0x08;
    static constexpr unsigned STYLE_POIGNEES_DEHORS = 0x10;
    static constexpr unsigned STYLE_HACHURE_DEDANS = 0x20;
    static constexpr unsigned STYLE_DEFAUT = STYLE_BORD_HACHURE | STYLE_POIGNEES_DEHORS;

    // (wParam, lParam) of the notice.
    using Avis = std::function<void(std::uintptr_t, std::intptr_t)>;

    CRectTrackerEx();

    void Affecte_Avis(Avis avis) { m_Avis = std::move(avis); }
    unsigned Donne_Style() const { return m_Style; }
    void Affecte_Style(unsigned style) { m_Style = style; }
    // Handles where the style puts them (outside the rectangle, inside it, or
    // none): corners 0-3, sides 4-7, inside 8, else -1.
    Hit HitTestEx(CPoint point) const;
    // Empty when the style has no handles.
    CRect PoigneeEx(Hit hit) const;
    // The rectangle with what the style draws around it (handles, hatched border).
    CRect Exterieur() const;

    // Starts tracking at the point; -1 starts a new rectangle there.
    Hit Commence(CPoint point, bool inverseePermise);
    // The rectangle follows the pointer (kept-aspect corrections first).
    void Suit(CPoint point);
    // Ends tracking, normalised; the size to report: width (height when the
    // width is 0) when the change went beyond the threshold, else 0.
    int Termine(int seuil);
    bool EstEnCours() const { return m_Suivi != HitNothing || m_Nouveau; }

    // The rectangle's corrections while a handle is dragged with the aspect kept.
    void CorrigeAspect(CRect& rect, Hit poignee) const;
    // The aspect of a w x h rectangle becomes the one kept; the minimum follows it.
    void FixeAspect(int largeur, int hauteur);
    void LibereAspect();
    bool Donne_GardeAspect() const { return m_GardeAspect; }
    double Donne_Aspect() const { return m_Aspect; }
    CSize Donne_TailleMin() const { return m_Min; }
    void Affecte_TailleMin(int cx, int cy) { m_Min = {cx, cy}; }
    // Grows each too-small side by half the missing size on each side; true when it changed.
    bool AgranditAuMinimum();

  private:
    void Ajuste(CRect& rect, Hit poignee);

    Avis m_Avis;
    unsigned m_Style = STYLE_DEFAUT;
    bool m_GardeAspect = false;
    double m_Aspect = 1.0;
    CSize m_Min{TAILLE_MIN, TAILLE_MIN};
    Hit m_Suivi = HitNothing;
    bool m_Nouveau = false;
    bool m_InverseePermise = false;
    CPoint m_Depart;
    CRect m_RectDepart;
    CRect m_Exterieur;
};
