#pragma once

#include "platform/Point.h"
#include "platform/Rect.h"

#include <cstdint>
#include <list>
#include <memory>
#include <vector>

// A frame cut by hand on the film band: a run of strip columns, start <= end.
struct CadreBande
{
    std::uint32_t debut = 0;
    std::uint32_t fin = 0;
    friend bool operator==(const CadreBande&, const CadreBande&) = default;
};

// Everything of the frame editing control but its painting: the layout of the
// overview and the strip, the scroll position, the list of frames and the three
// tools that edit it, driven by the control's mouse, timer and wheel events.
class CustomFramerModel
{
  public:
    enum Zone
    {
        ZoneAucune = 0,
        ZoneApercu = 1,
        ZoneBande = 2,
        ZoneFlecheGauche = 3,
        ZoneFlecheDroite = 4,
    };
    enum Action
    {
        ActionAucune = 0,
        ActionApercu = 1,
        ActionOutil = 2,
        ActionFlecheGauche = 3,
        ActionFlecheDroite = 4,
    };
    enum Curseur
    {
        CurseurFleche,
        CurseurTailleEO,
        CurseurMain,
    };
    enum Plume
    {
        PlumeCadre,   // green: the frames of the list
        PlumeSurvol,  // yellow: what a click would take
        PlumeEdition, // red: the frame being edited
    };

    static constexpr int TIMER_DEFILEMENT = 1025;
    static constexpr int PERIODE_DEFILEMENT_MS = 20;
    static constexpr int PAS_DEFILEMENT = 20;
    static constexpr int MARGE_BORD = 10;

    // What a tool draws over the strip, in client coordinates.
    struct Trace
    {
        std::vector<std::pair<CadreBande, Plume>> cadres;
        bool ligneSurvol = false; // the 2-pixel line at the pointer
        int xSurvol = 0;
    };

    class Tool
    {
      public:
        explicit Tool(CustomFramerModel& framer) : m_Framer(framer) {}
        virtual ~Tool() = default;
        virtual void OnLButtonDown(unsigned flags, int x, int y, int zone) = 0;
        virtual void OnLButtonUp(unsigned flags, int x, int y, int zone) = 0;
        virtual void OnMouseMove(unsigned flags, int x, int y, int zone) = 0;
        virtual void Draw(Trace& trace) = 0;

      protected:
        CustomFramerModel& m_Framer;
    };
    class SelectTool;
    class ReshapeTool;
    class EraseTool;

    CustomFramerModel(std::uint32_t longueurMin, std::uint32_t longueurMax);
    ~CustomFramerModel();

    // Lays out the control once, for a client of W x H and an image of w x h.
    // An empty image or client lays out nothing: the control then stays inert.
    bool Disposition(int largeurClient, int hauteurClient, int largeurImage, int hauteurImage);
    bool EstDispose() const { return m_Dispose; }

    void Affecte_OutilSelection();
    void Affecte_OutilRemodelage();
    void Affecte_OutilEffacement();
    // "Free", or " %u : %u" with two non-zero numbers; false when the width was
    // set free for a bad text or had to be clamped.
    bool Affecte_Rapport(const char* text);
    // The frames in list order, in prescan columns.
    std::vector<CadreBande> Donne_Cadres() const;

    // Events; each returns true when the control must be repainted.
    bool OnMouseMove(unsigned flags, int x, int y);
    bool OnLButtonDown(unsigned flags, int x, int y);
    bool OnLButtonUp(unsigned flags, int x, int y);
    bool OnTimer(int id);
    bool OnMouseWheel(short delta);

    // Helpers of the tools.
    void Affecte_Action(int state, bool capture);
    std::uint32_t Donne_PositionBande(int x) const;
    std::uint32_t Donne_LongueurBornee(std::int64_t a, std::int64_t b, bool reversible) const;
    void Defile(int d);
    void DemandeRedessin() { m_Redessin = true; }
    void Affecte_Curseur(Curseur curseur) { m_Curseur = curseur; }
    int Donne_Zone(int x, int y) const;

    // Geometry for the painting.
    const CRect& Donne_Apercu() const { return m_Apercu; }
    const CRect& Donne_ZoneBande() const { return m_ZoneBande; }
    const CRect& Donne_ZoneFlecheGauche() const { return m_ZoneGauche; }
    const CRect& Donne_ZoneFlecheDroite() const { return m_ZoneDroite; }
    const std::vector<CPoint>& Donne_FlecheGauche() const { return m_FlecheGauche; }
    const std::vector<CPoint>& Donne_FlecheDroite() const { return m_FlecheDroite; }
    int Donne_LargeurImageBande() const { return m_LargeurBande; }
    int Donne_HauteurImageBande() const { return m_HauteurBande; }
    double Donne_EchelleApercu() const { return m_EchelleApercu; }
    double Donne_EchelleBande() const { return m_EchelleBande; }
    int Donne_Defilement() const { return m_Defilement; }
    std::uint32_t Donne_LargeurFixe() const { return m_LargeurFixe; }
    std::uint32_t Donne_LongueurMinBande() const { return m_LongueurMinBande; }
    std::uint32_t Donne_LongueurMaxBande() const { return m_LongueurMaxBande; }
    const std::list<CadreBande>& Donne_Liste() const { return m_Cadres; }
    std::list<CadreBande>& Liste() { return m_Cadres; }
    int Donne_Action() const { return m_Action; }
    int Donne_ZoneSurvol() const { return m_ZoneSurvol; }
    CPoint Donne_Pointeur() const { return m_Pointeur; }
    bool Capture() const { return m_Capture; }
    bool TimerActif() const { return m_Timer; }
    Curseur Donne_Curseur() const { return m_Curseur; }
    Tool& Outil() { return *m_Outil; }

    // The lines that draw one frame (strip and overview), in client coordinates.
    struct Ligne
    {
        CPoint a;
        CPoint b;
    };
    std::vector<Ligne> DessineCadre(const CadreBande& cadre) const;
    // The list's frames in the frame pen, then the current tool's marks.
    Trace Dessin();
    // The mark of the strip window shown, inside the overview.
    CRect Donne_FenetreVisible() const;

  private:
    int Borne(int v) const;
    void CentreSur(int x);
    void PasDefilement();
    bool FinEvenement();

    std::unique_ptr<Tool> m_Outil;
    std::uint32_t m_LargeurFixe = 0;
    std::uint32_t m_LongueurMin;
    std::uint32_t m_LongueurMax;
    std::uint32_t m_LongueurMinBande = 0;
    std::uint32_t m_LongueurMaxBande = 0;
    int m_Defilement = 0;
    bool m_Dispose = false;
    bool m_Redessin = false;
    double m_EchelleApercu = 0.0;
    double m_EchelleBande = 0.0;
    std::list<CadreBande> m_Cadres;
    int m_Action = ActionAucune;
    int m_ZoneSurvol = ZoneAucune;
    CPoint m_Pointeur;
    CRect m_ZoneGauche;
    std::vector<CPoint> m_FlecheGauche;
    CRect m_ZoneDroite;
    std::vector<CPoint> m_FlecheDroite;
    CRect m_Apercu;
    CRect m_ZoneBande;
    int m_LargeurBande = 0;
    int m_HauteurBande = 0;
    bool m_Capture = false;
    bool m_Timer = false;
    Curseur m_Curseur = CurseurFleche;
};
