/*
 * Drives a control where frames are marked along a scrolling image strip shown under a small
 * preview of the whole image. Disposition must succeed first: it fixes the zones and scales, and
 * until then events do nothing beyond recording the pointer. Each mouse event goes to the current
 * tool and then to the model's own scrolling, both steered by the shared action state, and its
 * result tells the caller whether to redraw. Frames are held in strip columns, independent of the
 * scroll position, and converted to image columns by Donne_Cadres and to screen lines by
 * DessineCadre.
 */
#include "graph/CustomFramerModel.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace
{

// The right and bottom edges are outside, so rectangles that share an edge never both claim a
// point.
bool Contient(const CRect& r, int x, int y)
{
    return x >= r.left && x < r.right && y >= r.top && y < r.bottom;
}

CPoint Centre(const CRect& r)
{
    return {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
}

// Gives a closed triangle, its first point repeated at the end, in coordinates relative to the
// zone's own corner. For a 30 x 80 zone the left arrow is (20,30), (10,40), (20,50), (20,30).
std::vector<CPoint> Fleche(const CRect& zone, bool gauche)
{
    const int zw = zone.Width();
    const int zh = zone.Height();
    const int proche = gauche ? 2 * zw / 3 : zw / 3;
    const int pointe = gauche ? zw / 3 : 2 * zw / 3;
    return {{proche, 3 * zh / 8}, {pointe, 4 * zh / 8}, {proche, 5 * zh / 8}, {proche, 3 * zh / 8}};
}

} // namespace

// Draws a new frame: from an anchor column to the pointer, or of the fixed width.
class CustomFramerModel::SelectTool : public CustomFramerModel::Tool
{
  public:
    using Tool::Tool;

    void OnLButtonDown(unsigned, int x, int, int zone) override
    {
        if (zone != ZoneBande)
            return;
        // Entering the tool action also starts the scroll timer and the capture, so a drag can go
        // on past the ends of the band.
        m_Framer.Affecte_Action(ActionOutil, true);
        if (m_Framer.Donne_LargeurFixe() == 0)
            AncreA(m_Framer.Donne_PositionBande(x));
        else
            PlaceLargeurFixe(x);
        m_Framer.DemandeRedessin();
    }

    void OnMouseMove(unsigned, int x, int, int) override
    {
        if (m_Framer.Donne_Action() != ActionOutil)
            return;
        if (m_Framer.Donne_LargeurFixe() == 0)
            EtendA(m_Framer.Donne_PositionBande(x));
        else
            PlaceLargeurFixe(x);
        m_Framer.DemandeRedessin();
    }

    void OnLButtonUp(unsigned, int, int, int) override
    {
        // The model returns to idle only after this call, so the action still tells whether a
        // frame was being drawn.
        if (m_Framer.Donne_Action() == ActionOutil)
            m_Framer.Liste().push_back(m_Cadre);
    }

    // Shows the frame being drawn or, at rest over the band, a hint of what a press would do: a
    // vertical line in free mode, the whole frame at a fixed width.
    void Draw(Trace& trace) override
    {
        if (m_Framer.Donne_Action() == ActionOutil)
        {
            trace.cadres.emplace_back(m_Cadre, PlumeEdition);
            return;
        }
        if (m_Framer.Donne_Action() != ActionAucune || m_Framer.Donne_ZoneSurvol() != ZoneBande)
            return;
        if (m_Framer.Donne_LargeurFixe() == 0)
        {
            trace.ligneSurvol = true;
            trace.xSurvol = m_Framer.Donne_Pointeur().x;
            return;
        }
        // This overwrites the tool's frame and anchor, which is harmless at rest because a press
        // computes both again.
        PlaceLargeurFixe(m_Framer.Donne_Pointeur().x);
        trace.cadres.emplace_back(m_Cadre, PlumeSurvol);
    }

  private:
    void AncreA(std::uint32_t a)
    {
        m_Ancre = a;
        EtendA(a);
    }

    // Spans the frame from the anchor to a, on either side, with its length held within the
    // limits. The wide signed parameter lets a caller pass a column past the strip's end without
    // wrapping.
    void EtendA(std::int64_t a)
    {
        const std::uint32_t longueur = m_Framer.Donne_LongueurBornee(a, m_Ancre, true);
        const std::uint32_t largeur = static_cast<std::uint32_t>(m_Framer.Donne_LargeurImageBande());
        if (a >= m_Ancre)
        {
            m_Cadre = {m_Ancre, m_Ancre + longueur};
            // A frame that would pass the end slides back instead of shrinking: on a 1000-column
            // strip with a minimum of 100, anchor 950 and pointer 960 give 900 to 1000.
            if (m_Cadre.fin > largeur)
                m_Cadre = {largeur > longueur ? largeur - longueur : 0, largeur};
        }
        else
        {
            // The test comes before the subtraction because the columns are unsigned: anchor 50
            // with length 100 gives 0 to 100.
            m_Cadre = m_Ancre >= longueur ? CadreBande{m_Ancre - longueur, m_Ancre} : CadreBande{0, longueur};
        }
    }

    // The fixed-width frame centred on the pointer.
    void PlaceLargeurFixe(int x)
    {
        const std::uint32_t f = m_Framer.Donne_LargeurFixe();
        // The start is clamped to the strip, then EtendA handles the far end. With a width of 300
        // on 1000 columns, a pointer at column 900 starts at 750 and the frame ends up at 700 to
        // 1000.
        const std::uint32_t b = m_Framer.Donne_PositionBande(x - static_cast<int>(f / 2));
        AncreA(b);
        EtendA(static_cast<std::int64_t>(b) + f);
    }

    CadreBande m_Cadre;
    std::uint32_t m_Ancre = 0;
};

// Moves a frame, or one of its edges when grabbed within 10 columns of it.
class CustomFramerModel::ReshapeTool : public CustomFramerModel::Tool
{
  public:
    // The list's end stands for no frame under the pointer. List iterators survive insertions and
    // the removal of other elements, so the tool can hold one between events.
    explicit ReshapeTool(CustomFramerModel& framer) : Tool(framer), m_Survole(framer.Liste().end()) {}

    void OnMouseMove(unsigned, int x, int, int zone) override
    {
        // The hover is found afresh at each move and stays empty during a drag, when the grabbed
        // frame is out of the list.
        m_Survole = m_Framer.Liste().end();
        if (m_Framer.Donne_Action() == ActionAucune && zone == ZoneBande)
        {
            const std::uint32_t s = m_Framer.Donne_PositionBande(x);
            auto& liste = m_Framer.Liste();
            // Both ends belong to a frame, and where frames overlap the first in the list wins.
            m_Survole = std::find_if(liste.begin(), liste.end(),
                                     [s](const CadreBande& c) { return c.debut <= s && s <= c.fin; });
            // The left edge is tested first and so wins on a narrow frame. For a frame of 100 to
            // 400 and a margin of 10, columns 100 to 109 take the left edge, 391 to 400 the right,
            // and the rest move the whole frame.
            if (m_Survole == liste.end())
                m_Framer.Affecte_Curseur(CurseurFleche);
            else if (s < m_Survole->debut + MARGE_BORD)
                Saisit(1, CurseurTailleEO);
            else if (s + MARGE_BORD > m_Survole->fin)
                Saisit(2, CurseurTailleEO);
            else
                Saisit(0, CurseurMain);
            if (!liste.empty())
                m_Framer.DemandeRedessin();
        }
        else if (m_Framer.Donne_Action() == ActionOutil)
        {
            m_Framer.DemandeRedessin();
            // Adding the grab offset keeps the frame from jumping to the pointer. A frame of 100
            // to 400 grabbed at column 250 has offset -150, so moving to column 300 puts it at 150
            // to 450.
            const std::uint32_t p = m_Framer.Donne_PositionBande(x + m_Prise);
            const std::uint32_t largeur = static_cast<std::uint32_t>(m_Framer.Donne_LargeurImageBande());
            if (m_Mode == 0)
            {
                const std::uint32_t longueur = m_Cadre.fin - m_Cadre.debut;
                m_Cadre = {p, p + longueur};
                if (m_Cadre.fin > largeur)
                    m_Cadre = {largeur > longueur ? largeur - longueur : 0, largeur};
            }
            else if (m_Mode == 1)
            {
                // The right edge stays put. Dragging the left one past it gives the minimum length
                // rather than a flipped frame.
                const std::uint32_t longueur = m_Framer.Donne_LongueurBornee(p, m_Cadre.fin, false);
                m_Cadre.debut = m_Cadre.fin >= longueur ? m_Cadre.fin - longueur : 0;
            }
            else
            {
                // Here the start stays put, and an end dragged before it again gives the minimum
                // length.
                m_Cadre.fin = m_Cadre.debut + m_Framer.Donne_LongueurBornee(m_Cadre.debut, p, false);
            }
        }
    }

    // Acts on the frame and mode chosen by the last move, not on the zone of the press.
    void OnLButtonDown(unsigned, int x, int, int) override
    {
        if (m_Survole == m_Framer.Liste().end())
            return;
        m_Framer.Affecte_Action(ActionOutil, true);
        // The frame is copied before erase invalidates the iterator. It leaves the list for the
        // whole drag, so Dessin does not also draw it at its old place.
        m_Cadre = *m_Survole;
        m_Framer.Liste().erase(m_Survole);
        m_Survole = m_Framer.Liste().end();
        // Moving the whole frame and dragging its left edge both measure the grab from the start;
        // only the right-edge mode measures from the end.
        const std::uint32_t bord = m_Mode == 2 ? m_Cadre.fin : m_Cadre.debut;
        m_Prise = static_cast<int>(bord) - static_cast<int>(m_Framer.Donne_PositionBande(x));
        m_Framer.DemandeRedessin();
    }

    void OnLButtonUp(unsigned, int, int, int) override
    {
        if (m_Framer.Donne_Action() != ActionOutil)
            return;
        // The frame comes back at the end of the list, so reshaping changes the order that
        // Donne_Cadres returns.
        m_Framer.Liste().push_back(m_Cadre);
        m_Framer.DemandeRedessin();
    }

    void Draw(Trace& trace) override
    {
        if (m_Framer.Donne_Action() == ActionAucune && m_Survole != m_Framer.Liste().end())
            trace.cadres.emplace_back(*m_Survole, PlumeSurvol);
        else if (m_Framer.Donne_Action() == ActionOutil)
            trace.cadres.emplace_back(m_Cadre, PlumeEdition);
    }

  private:
    // The mode is kept for the next press, so the cursor shown and the edge grabbed always agree.
    void Saisit(int mode, Curseur curseur)
    {
        m_Mode = mode;
        m_Framer.Affecte_Curseur(curseur);
    }

    std::list<CadreBande>::iterator m_Survole;
    CadreBande m_Cadre;
    int m_Prise = 0;
    int m_Mode = 0;
};

// Removes the frame clicked.
class CustomFramerModel::EraseTool : public CustomFramerModel::Tool
{
  public:
    explicit EraseTool(CustomFramerModel& framer) : Tool(framer), m_Survole(framer.Liste().end()) {}

    void OnMouseMove(unsigned, int x, int, int zone) override
    {
        if (zone != ZoneBande)
            return;
        const std::uint32_t s = m_Framer.Donne_PositionBande(x);
        auto& liste = m_Framer.Liste();
        const auto trouve = std::find_if(liste.begin(), liste.end(),
                                         [s](const CadreBande& c) { return c.debut <= s && s <= c.fin; });
        // A redraw is asked for only when the pointer passes to another frame or to none, not at
        // every move.
        if (trouve != m_Survole)
        {
            m_Survole = trouve;
            m_Framer.DemandeRedessin();
        }
    }

    // The press only changes the pen of the hovered frame; the removal waits for the release.
    void OnLButtonDown(unsigned, int, int, int) override
    {
        if (m_Survole == m_Framer.Liste().end())
            return;
        m_Framer.Affecte_Action(ActionOutil, true);
        m_Framer.DemandeRedessin();
    }

    void OnLButtonUp(unsigned, int, int, int) override
    {
        if (m_Survole == m_Framer.Liste().end())
            return;
        // The frame removed is the one hovered at the release. The iterator must then be reset, as
        // erase has invalidated it.
        m_Framer.Liste().erase(m_Survole);
        m_Survole = m_Framer.Liste().end();
        m_Framer.DemandeRedessin();
    }

    void Draw(Trace& trace) override
    {
        if (m_Survole != m_Framer.Liste().end())
            trace.cadres.emplace_back(*m_Survole,
                                      m_Framer.Donne_Action() == ActionOutil ? PlumeEdition : PlumeSurvol);
    }

  private:
    std::list<CadreBande>::iterator m_Survole;
};

// Both length limits are given in image columns; Disposition converts them to strip columns once
// the scale is known.
CustomFramerModel::CustomFramerModel(std::uint32_t longueurMin, std::uint32_t longueurMax)
    : m_Outil(std::make_unique<SelectTool>(*this)), m_LongueurMin(longueurMin), m_LongueurMax(longueurMax)
{
}

CustomFramerModel::~CustomFramerModel() = default;

// Splits a W x H client for a w x h image: the preview in the top tenth, the strip and its arrows
// below. Once it has succeeded, later calls return true and change nothing, even with other sizes.
bool CustomFramerModel::Disposition(int W, int H, int w, int h)
{
    if (m_Dispose)
        return true;
    // An empty image has no scale: the control stays as it is, inert.
    if (w <= 0 || h <= 0 || W <= 0 || H <= 0)
        return false;

    const CRect haut(4, 4, W - 4, H * 10 / 100 - 4);
    // The smaller of the two ratios is kept, so the whole image fits the preview in both
    // directions.
    m_EchelleApercu = static_cast<double>(haut.Width()) / w;
    if (h * m_EchelleApercu > haut.Height())
        m_EchelleApercu = static_cast<double>(haut.Height()) / h;
    const int largeurApercu = static_cast<int>(w * m_EchelleApercu);
    const int hauteurApercu = static_cast<int>(h * m_EchelleApercu);
    const CPoint centreHaut = Centre(haut);
    // Adding the full size to the left and top edges, rather than half on each side, keeps odd
    // sizes exact.
    m_Apercu = CRect(centreHaut.x - largeurApercu / 2, centreHaut.y - hauteurApercu / 2,
                     centreHaut.x - largeurApercu / 2 + largeurApercu,
                     centreHaut.y - hauteurApercu / 2 + hauteurApercu);

    const CRect bas(0, H * 10 / 100 + 1, W, H);
    int largeurVoie = bas.Width();
    // The lane is four times as wide as high, and shrinks in both directions when the area is too
    // low. A 1000 x 449 area gives a 1000 x 250 lane, centred.
    int hauteurVoie = largeurVoie / 4;
    if (hauteurVoie > bas.Height())
    {
        hauteurVoie = bas.Height();
        largeurVoie = hauteurVoie * 4;
    }
    const CRect voie(bas.left + (bas.Width() - largeurVoie) / 2, bas.top + (bas.Height() - hauteurVoie) / 2,
                     bas.left + (bas.Width() - largeurVoie) / 2 + largeurVoie,
                     bas.top + (bas.Height() - hauteurVoie) / 2 + hauteurVoie);
    // The arrows take 5% of the lane at each end. The one-pixel gaps beside the band belong to no
    // zone.
    m_ZoneGauche = CRect(voie.left, voie.top, voie.left + largeurVoie * 5 / 100, voie.bottom);
    m_ZoneBande = CRect(voie.left + largeurVoie * 5 / 100 + 1, voie.top, voie.left + largeurVoie * 95 / 100,
                        voie.bottom);
    m_ZoneDroite = CRect(voie.left + largeurVoie * 95 / 100 + 1, voie.top, voie.right, voie.bottom);
    m_FlecheGauche = Fleche(m_ZoneGauche, true);
    m_FlecheDroite = Fleche(m_ZoneDroite, false);

    // The strip fills the band's height and its width follows: an 8000 x 200 image in a 250-pixel
    // band has scale 1.25 and 10000 columns, most of them reached by scrolling.
    m_EchelleBande = static_cast<double>(m_ZoneBande.Height()) / h;
    m_LargeurBande = static_cast<int>(w * m_EchelleBande);
    m_HauteurBande = m_ZoneBande.Height();
    // A strip shorter than the band narrows the band around its centre, so no visible column lies
    // outside the image.
    if (m_LargeurBande < m_ZoneBande.Width())
    {
        const int centre = Centre(m_ZoneBande).x;
        m_ZoneBande.left = centre - m_LargeurBande / 2;
        m_ZoneBande.right = m_ZoneBande.left + m_LargeurBande;
    }
    m_LongueurMinBande = static_cast<std::uint32_t>(m_LongueurMin * m_EchelleBande);
    m_LongueurMaxBande = static_cast<std::uint32_t>(m_LongueurMax * m_EchelleBande);
    // An image too narrow to give even one strip column leaves the control without a layout, and
    // the next call tries again.
    m_Dispose = m_EchelleBande > 0.0 && m_LargeurBande > 0;
    return m_Dispose;
}

void CustomFramerModel::Affecte_OutilSelection()
{
    m_Outil = std::make_unique<SelectTool>(*this);
}

void CustomFramerModel::Affecte_OutilRemodelage()
{
    m_Outil = std::make_unique<ReshapeTool>(*this);
}

void CustomFramerModel::Affecte_OutilEffacement()
{
    m_Outil = std::make_unique<EraseTool>(*this);
}

// Sets the width of new frames from a ratio such as "3:2", or 0 for free drawing. It relies on the
// band height, so the layout must come first: 250 pixels with "3:2" gives 375 columns. Unreadable
// text or a zero term also falls back to free drawing, but returns false.
bool CustomFramerModel::Affecte_Rapport(const char* text)
{
    if (text && std::strcmp(text, "Free") == 0)
    {
        m_LargeurFixe = 0;
        return true;
    }
    unsigned premier = 0;
    unsigned second = 0;
    if (!text || std::sscanf(text, " %u : %u", &premier, &second) != 2 || premier == 0 || second == 0)
    {
        m_LargeurFixe = 0;
        return false;
    }
    const double largeur = static_cast<double>(m_HauteurBande) * premier / second;
    // The comparison precedes the cast because converting a double too large for the type is
    // undefined.
    const std::uint32_t calculee = largeur > 4294967295.0 ? 4294967295u : static_cast<std::uint32_t>(largeur);
    // The upper limit is raised to the lower one when they are reversed, as std::clamp requires
    // them in order.
    m_LargeurFixe =
        std::clamp(calculee, m_LongueurMinBande, std::max(m_LongueurMinBande, m_LongueurMaxBande));
    // False here means the width was limited; the limited width stays in force.
    return m_LargeurFixe == calculee;
}

std::vector<CadreBande> CustomFramerModel::Donne_Cadres() const
{
    std::vector<CadreBande> cadres;
    if (!m_Dispose)
        return cadres;
    // Dividing by the strip scale undoes the layout, with fractions dropped: at scale 1.25, strip
    // column 375 is image column 300.
    for (const CadreBande& c : m_Cadres)
        cadres.push_back({static_cast<std::uint32_t>(c.debut / m_EchelleBande),
                          static_cast<std::uint32_t>(c.fin / m_EchelleBande)});
    return cadres;
}

// Returning to idle stops the timer and ends the capture. The tool and arrow actions need the
// timer to keep scrolling under a still pointer; dragging in the preview follows the mouse alone.
// A false capture argument leaves the capture as it is.
void CustomFramerModel::Affecte_Action(int state, bool capture)
{
    m_Action = state;
    if (state == ActionAucune)
    {
        m_Timer = false;
        m_Capture = false;
    }
    else if (state != ActionApercu)
    {
        m_Timer = true;
    }
    if (capture)
        m_Capture = true;
}

// Turns a client x into a strip column: with the band at 51 and a scroll of 200, x = 151 is column
// 300. A pointer beyond the strip gives its nearest end, and the end column itself is allowed.
std::uint32_t CustomFramerModel::Donne_PositionBande(int x) const
{
    const std::int64_t colonne = static_cast<std::int64_t>(x) - m_ZoneBande.left + m_Defilement;
    return static_cast<std::uint32_t>(std::clamp<std::int64_t>(colonne, 0, m_LargeurBande));
}

// Bounds the distance from a to b. When b lies before a, a reversible caller gets the distance the
// other way, any other the minimum length.
std::uint32_t CustomFramerModel::Donne_LongueurBornee(std::int64_t a, std::int64_t b, bool reversible) const
{
    std::int64_t d = b - a;
    if (d < 0)
    {
        if (!reversible)
            return m_LongueurMinBande;
        d = -d;
    }
    const std::int64_t haut = std::max<std::int64_t>(m_LongueurMinBande, m_LongueurMaxBande);
    return static_cast<std::uint32_t>(std::clamp<std::int64_t>(d, m_LongueurMinBande, haut));
}

int CustomFramerModel::Borne(int v) const
{
    if (v < 0)
        return 0;
    // The last scroll position shows the strip's end at the band's right: 10000 columns in an
    // 899-pixel band allow up to 9101. The outer maximum gives 0 when the strip is no wider than
    // the band.
    return std::max(0, std::min(v, m_LargeurBande - m_ZoneBande.Width()));
}

void CustomFramerModel::Defile(int d)
{
    m_Defilement = Borne(m_Defilement + d);
    m_Redessin = true;
}

int CustomFramerModel::Donne_Zone(int x, int y) const
{
    if (!m_Dispose)
        return ZoneAucune;
    if (Contient(m_ZoneBande, x, y))
        return ZoneBande;
    if (Contient(m_Apercu, x, y))
        return ZoneApercu;
    if (Contient(m_ZoneGauche, x, y))
        return ZoneFlecheGauche;
    if (Contient(m_ZoneDroite, x, y))
        return ZoneFlecheDroite;
    return ZoneAucune;
}

void CustomFramerModel::CentreSur(int x)
{
    // Goes from preview to image to strip, then back by half a band. With scales 0.125 and 1.25, a
    // point 250 pixels into the preview is column 2500, and a 900-pixel band scrolls to 2050.
    const int colonne = static_cast<int>((x - m_Apercu.left) / m_EchelleApercu * m_EchelleBande);
    m_Defilement = Borne(colonne - m_ZoneBande.Width() / 2);
    m_Redessin = true;
}

// Makes one scroll step if the action calls for it. A pressed arrow scrolls only while the pointer
// is still over it; a tool drag scrolls once the pointer is more than one step outside the band.
void CustomFramerModel::PasDefilement()
{
    if (m_Action == ActionFlecheGauche && m_ZoneSurvol == ZoneFlecheGauche)
        Defile(-PAS_DEFILEMENT);
    else if (m_Action == ActionFlecheDroite && m_ZoneSurvol == ZoneFlecheDroite)
        Defile(PAS_DEFILEMENT);
    else if (m_Action == ActionOutil)
    {
        if (m_Pointeur.x > m_ZoneBande.right + PAS_DEFILEMENT)
            Defile(PAS_DEFILEMENT);
        else if (m_Pointeur.x < m_ZoneBande.left - PAS_DEFILEMENT)
            Defile(-PAS_DEFILEMENT);
    }
}

// Hands over the redraw request and clears it, so each event reports it once.
bool CustomFramerModel::FinEvenement()
{
    const bool redessin = m_Redessin;
    m_Redessin = false;
    return redessin;
}

bool CustomFramerModel::OnMouseMove(unsigned flags, int x, int y)
{
    // The pointer is stored first because PasDefilement and the tools' drawing read it.
    m_Pointeur = {x, y};
    const int zone = Donne_Zone(x, y);
    if (m_Dispose)
    {
        // The tool runs while m_ZoneSurvol still holds the previous zone; the new one is stored
        // after the switch, which compares the two.
        m_Outil->OnMouseMove(flags, x, y, zone);
        switch (m_Action)
        {
        case ActionAucune:
            if (zone == ZoneBande || zone == ZoneFlecheGauche || zone == ZoneFlecheDroite)
            {
                // Holding the capture at rest keeps moves coming after the pointer leaves the
                // control, so the hover marks can be removed.
                m_Capture = true;
                m_Redessin = true;
            }
            else
            {
                if (m_ZoneSurvol != ZoneAucune)
                    m_Redessin = true;
                m_Capture = false;
            }
            break;
        case ActionApercu:
            CentreSur(x);
            break;
        case ActionOutil:
            PasDefilement();
            break;
        default:
            // While an arrow is held, only entering or leaving a zone asks for a redraw here.
            if (zone != m_ZoneSurvol)
                m_Redessin = true;
            break;
        }
    }
    m_ZoneSurvol = zone;
    return FinEvenement();
}

bool CustomFramerModel::OnLButtonDown(unsigned flags, int x, int y)
{
    if (!m_Dispose)
        return false;
    const int zone = Donne_Zone(x, y);
    // The tool comes first, so a press on the preview or an arrow then replaces any action the
    // tool has set.
    m_Outil->OnLButtonDown(flags, x, y, zone);
    if (zone == ZoneApercu)
    {
        Affecte_Action(ActionApercu, true);
        CentreSur(x);
    }
    else if (zone == ZoneFlecheGauche)
        Affecte_Action(ActionFlecheGauche, true);
    else if (zone == ZoneFlecheDroite)
        Affecte_Action(ActionFlecheDroite, true);
    return FinEvenement();
}

bool CustomFramerModel::OnLButtonUp(unsigned flags, int x, int y)
{
    if (!m_Dispose)
        return false;
    // A press on an arrow does not scroll by itself, so this step makes a click shorter than the
    // timer period still move the strip.
    PasDefilement();
    // The tool must finish before the return to idle, because it checks the action to know whether
    // it has a frame to store.
    m_Outil->OnLButtonUp(flags, x, y, Donne_Zone(x, y));
    Affecte_Action(ActionAucune, false);
    return FinEvenement();
}

bool CustomFramerModel::OnTimer(int id)
{
    if (!m_Dispose || id != TIMER_DEFILEMENT)
        return false;
    PasDefilement();
    return FinEvenement();
}

bool CustomFramerModel::OnMouseWheel(short delta)
{
    if (!m_Dispose)
        return false;
    // One wheel notch of 120 moves 100 columns, towards the start when positive. Multiplying first
    // keeps partial notches: 40 gives -33.
    Defile(delta * -100 / 120);
    return FinEvenement();
}

// Gives a frame's lines in client coordinates: a two-pixel outline in the band, clipped to it, and
// a rectangle in the preview even when the frame is scrolled out of sight.
std::vector<CustomFramerModel::Ligne> CustomFramerModel::DessineCadre(const CadreBande& cadre) const
{
    std::vector<Ligne> lignes;
    if (!m_Dispose)
        return lignes;
    const int gauche = m_ZoneBande.left - m_Defilement + static_cast<int>(cadre.debut);
    const int droite = m_ZoneBande.left - m_Defilement + static_cast<int>(cadre.fin);
    CRect r;
    if (r.IntersectRect(CRect(gauche, m_ZoneBande.top, droite, m_ZoneBande.bottom), m_ZoneBande))
    {
        // A side scrolled out of the band is left out, so a cut frame looks open there. With the
        // band at 51 and a scroll of 400, a frame of 300 to 675 runs from -49 to 326 and loses its
        // left side.
        const bool bordGauche = gauche >= m_ZoneBande.left;
        const bool bordDroit = droite <= m_ZoneBande.right;
        for (int retrait = 0; retrait < 2; ++retrait)
        {
            // The second pass lies one pixel further in, which makes the outline two pixels thick.
            const CRect c(r.left + retrait, r.top + retrait, r.right - retrait, r.bottom - retrait);
            lignes.push_back({{c.left, c.top}, {c.right - 1, c.top}});
            lignes.push_back({{c.left, c.bottom - 1}, {c.right - 1, c.bottom - 1}});
            if (bordGauche)
                lignes.push_back({{c.left, c.top}, {c.left, c.bottom - 1}});
            if (bordDroit)
                lignes.push_back({{c.right - 1, c.top}, {c.right - 1, c.bottom - 1}});
        }
    }
    // Strip columns go back to image columns before the preview scale applies: 2500 / 1.25 * 0.125
    // is 250 pixels from the preview's left.
    const int x0 = m_Apercu.left + static_cast<int>(cadre.debut / m_EchelleBande * m_EchelleApercu);
    const int x1 = m_Apercu.left + static_cast<int>(cadre.fin / m_EchelleBande * m_EchelleApercu);
    const int y0 = m_Apercu.top;
    const int y1 = m_Apercu.bottom - 1;
    lignes.push_back({{x0, y0}, {x1, y0}});
    lignes.push_back({{x1, y0}, {x1, y1}});
    lignes.push_back({{x1, y1}, {x0, y1}});
    lignes.push_back({{x0, y1}, {x0, y0}});
    return lignes;
}

CustomFramerModel::Trace CustomFramerModel::Dessin()
{
    Trace trace;
    for (const CadreBande& c : m_Cadres)
        trace.cadres.emplace_back(c, PlumeCadre);
    // The tool's frame comes last in the list, after the stored ones. Its Draw may update the
    // tool's state, which is why this method is not const.
    m_Outil->Draw(trace);
    return trace;
}

CRect CustomFramerModel::Donne_FenetreVisible() const
{
    if (!m_Dispose)
        return {};
    // The part of the strip in view, carried over to the preview: with scales 1.25 and 0.125, a
    // 900-pixel band scrolled to 2050 is a window 90 pixels wide, 205 from the left.
    const int largeur = static_cast<int>(m_ZoneBande.Width() * m_EchelleApercu / m_EchelleBande);
    const int decalage = static_cast<int>(m_Defilement * m_EchelleApercu / m_EchelleBande);
    return CRect(m_Apercu.left + decalage, m_Apercu.top, m_Apercu.left + decalage + largeur, m_Apercu.bottom);
}
