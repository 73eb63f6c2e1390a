#pragma once

#include "platform/Point.h"
#include "platform/Rect.h"

#include <cstdint>
#include <functional>
#include <optional>

// What a zoomable picture view computes, apart from its window: the picture
// fitted into the view, the part of it shown (visible rectangle, image
// pixels) and where it is drawn (destination rectangle, client pixels), the
// tools and what the mouse does with them, panning and the scroll bars.
// Client coordinates are the view's own; the placement is the picture's area
// in them. A view without a picture or of no size maps no point.
class ZoomViewState
{
  public:
    // Tool bits; the zoom tool carries its armed and zoom-out bits beside it.
    enum : unsigned
    {
        OUTIL_RECTANGLE = 0x1,
        OUTIL_DEPLACEMENT = 0x2,
        OUTIL_ZOOM = 0x4,
        ZOOM_ARME = 0x8,
        ZOOM_ARRIERE = 0x10,
        AIMANTATION = 0x20,
        OUTIL_POINT = 0x40,
        OUTIL_MARQUE_A = 0x80,
        OUTIL_MARQUE_B = 0x100,
    };
    // Key flags of a mouse event.
    enum : unsigned
    {
        TOUCHE_BOUTON_GAUCHE = 0x1,
        TOUCHE_BOUTON_DROIT = 0x2,
        TOUCHE_MAJ = 0x4,
        TOUCHE_CTRL = 0x8,
    };
    // Notices to the owner.
    enum : unsigned
    {
        AVIS_TRACKER = 1324,
        AVIS_CLIC = 1325,
        AVIS_ZOOM_AVANT = 1326,
        AVIS_ZOOM_ARRIERE = 1327,
        AVIS_BARRE = 1328,
    };
    // Scroll-bar codes, as the bars send them.
    enum eCodeBarre
    {
        LIGNE_AVANT,
        LIGNE_APRES,
        PAGE_AVANT,
        PAGE_APRES,
        POSITION,
        SUIVI,
        FIN,
    };

    static constexpr double PAS_ZOOM = 1.3;
    static constexpr int SEUIL_CLIC = 3;

    // (message, wParam, lParam) to the owner.
    using Avis = std::function<void(unsigned, std::uintptr_t, std::intptr_t)>;

    ZoomViewState(unsigned outilsInitiaux, unsigned outilsPermis);

    void Affecte_Avis(Avis avis) { m_Avis = std::move(avis); }

    // The picture's size (0 x 0: none) shown in a view whose client area is client.
    void SetImage(int largeur, int hauteur, const CRect& client, bool garderVue, bool reinitialise);
    bool EstImage() const { return m_Largeur > 0 && m_Hauteur > 0; }
    int Donne_Largeur() const { return m_Largeur; }
    int Donne_Hauteur() const { return m_Hauteur; }
    // False when refused (at or below the minimum) or nothing to do.
    bool SetZoom(double zoom);
    void SetZoomMin(double zoom);
    double Donne_Zoom() const { return m_Zoom; }
    // The visible part after a zoom change, centred on the client point.
    void ZoomAuPoint(CPoint point);

    // The bars' thickness: the destination leaves them room on the right and at the bottom.
    void Affecte_Barres(int largeurVerticale, int hauteurHorizontale);
    struct SBarre
    {
        int minimum = 0;
        int maximum = 0;
        int position = 0;
        int page = 0;
    };
    SBarre BarreHorizontale() const;
    SBarre BarreVerticale() const;
    // A bar's move: pans by that many image pixels and notices the owner; the move.
    int DeplacementBarre(bool horizontale, eCodeBarre code, int position);

    std::optional<CPoint> ImageToClient(CPoint point) const;
    std::optional<CRect> ImageRectToClient(const CRect& rect) const;
    std::optional<CPoint> ClientToImage(CPoint point) const;
    // The client-to-image transform rounded up, as a picked point is.
    std::optional<CPoint> ClientToImagePlafond(CPoint point) const;
    // The same as doubles, for the selection's edges.
    std::optional<double> ClientToImageX(int x) const;
    std::optional<double> ClientToImageY(int y) const;

    // False, changing nothing, when the first tool bit of keys (4, 1, 2, 0x40, 0x80, 0x100) is not allowed.
    bool SelectToolByKeys(unsigned touches);
    unsigned Donne_Outil() const { return m_Outil; }
    // The tool word as it was read (zoom bits included), as a caller lending a tool puts it back.
    void Affecte_Outil(unsigned outil) { m_Outil = outil; }
    unsigned Donne_OutilsPermis() const { return m_OutilsPermis; }
    // The tool bit alone, zoom bits cleared.
    unsigned Donne_OutilSeul() const { return m_Outil & ~(ZOOM_ARME | ZOOM_ARRIERE); }
    void Affecte_ChangementParTouches(bool actif) { m_ChangementParTouches = actif; }

    // Mouse events in client coordinates (key flags as above).
    void BoutonGaucheEnfonce(CPoint point, unsigned touches);
    void BoutonGaucheRelache(CPoint point, unsigned touches);
    void BoutonDroitEnfonce(CPoint point, unsigned touches);
    void BoutonDroitRelache(CPoint point, unsigned touches);
    void Deplacement(CPoint point, unsigned touches);
    // A negative delta acts as a right click, any other as a left click.
    int ZoomByWheel(unsigned touches, int delta, CPoint point);
    bool EstCapture() const { return m_Capture; }

    // Pans by client pixels; slow drags add up until they reach a whole image pixel.
    void Scroll(int dx, int dy);
    // Pans by image pixels, kept inside the picture; true when the visible part moved.
    bool Deplace(int sx, int sy);

    // The selection tracker's client rectangle as a selection of image pixels:
    // left and top rounded up, right and bottom down; with snapping, edges go to
    // whole pixels (up from a fraction of 0.1, or down up to 0.9 for an inverted
    // rectangle; a moved rectangle keeps its size) and the client rectangle follows.
    struct SSelection
    {
        CRect image;
        CRect client;
    };
    std::optional<SSelection> SelectionDepuisClient(const CRect& client, int poignee) const;
    void Affecte_Aimantation(bool actif) { m_Aimantation = actif; }
    // Selection limits: (l, t, W - r - 1, H - b - 1).
    void SetSelectionMargins(int l, int t, int r, int b);
    const CRect& Donne_Limites() const { return m_Limites; }

    // The auto-scroll step while the pointer rests at a client point: 10 pixels
    // toward an edge in the second tenth from it, else 0.
    CPoint PasBord(CPoint point) const;

    const CRect& Donne_Visible() const { return m_Visible; }
    const CRect& Donne_Destination() const { return m_Destination; }
    const CRect& Donne_Placement() const { return m_Placement; }
    const CRect& Donne_ClientInitial() const { return m_ClientInitial; }
    CPoint Donne_PointChoisi() const { return m_PointChoisi; }
    // Counts when the visible part, the zoom or the picture changed, so a view redraws.
    unsigned Donne_Version() const { return m_Version; }

  private:
    void Ajuste(int largeur, int hauteur, const CRect& zone);
    void DestinationSansBarres();
    void RamenerDansImage(int limiteDroite, int limiteBas, int depasseDroite, int depasseBas);
    void Signale(unsigned message, std::uintptr_t w, std::intptr_t l) const;
    void Change() { ++m_Version; }

    Avis m_Avis;
    unsigned m_OutilsPermis;
    unsigned m_Outil = 0;
    unsigned m_OutilSauve = 0;
    bool m_ChangementParTouches = true;
    double m_Zoom = 1.0;
    bool m_ZoomMinActif = false;
    double m_ZoomMin = 0.0;
    int m_Largeur = 0;
    int m_Hauteur = 0;
    CRect m_Placement;
    CRect m_Visible;
    CRect m_Destination;
    CRect m_ClientInitial;
    CRect m_Ajuste;
    CPoint m_Ancre;
    CPoint m_Reste;
    bool m_Capture = false;
    CPoint m_PointChoisi;
    CRect m_Limites;
    bool m_Aimantation = true;
    int m_BarreV = 0;
    int m_BarreH = 0;
    unsigned m_Version = 0;
};
