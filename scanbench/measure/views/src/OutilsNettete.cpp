/*
 * Models for sharpness tools laid over an image: three-zone sharpness, a coefficient from two
 * distances, a white-edge offset and the distances of two crosses from the image's top and bottom.
 * A setter stores a figure or moves a mark, the model recomputes, then instructions and results go
 * to the page through m_pOutil, which may be null. Members own the marks; m_vMarques receives only
 * raw pointers to them. Each tool page pointer exists twice, typed in m_pOutil and in the base
 * through Affecte_Interface, and both are set together.
 */
#include "measure/OutilsNettete.h"

#include "measure/MesuresNettete.h"
#include "shell/DibMark.h"

#include "rasterlib/Dib.h"

#include <cstdlib>

namespace
{

// An empty zone still yields a mark, only hidden, so callers can store and list the result without
// a null check.
std::unique_ptr<CDibMark> Cadre(const CRect& zone, CDib* image)
{
    auto cadre = std::make_unique<CDibMark>(zone.left, zone.top, zone.right, zone.bottom);
    cadre->Affecte_Dib(image);
    cadre->Affecte_Visible(!zone.IsRectEmpty());
    return cadre;
}

} // namespace

CDibMesureSharp::CDibMesureSharp(CDib* image, const CRect& zone1, const CRect& zone2, const CRect& zone3)
    : CDibMesure(image, false, nullptr), m_Zones{Cadre(zone1, image), Cadre(zone2, image),
                                                 Cadre(zone3, image)}
{
    // The list takes the zones in reverse, zone3 first and zone1 last, whereas m_Zones keeps zone1
    // at index 0. Code walking m_vMarques must not use its position as a zone number.
    m_vMarques.push_back(m_Zones[2].get());
    m_vMarques.push_back(m_Zones[1].get());
    m_vMarques.push_back(m_Zones[0].get());
}

CDibMesureSharp::~CDibMesureSharp() = default;

// zone is used directly as an index, so it must be 0, 1 or 2. The mean is rebuilt from all three
// slots at each call, so it is final only once the third zone is in: 0.3, 0.6 and 0.9 give 0.6.
void CDibMesureSharp::AffecteNettete(int zone, double nettete)
{
    m_Nettete[static_cast<std::size_t>(zone)] = nettete;
    m_Moyenne = (m_Nettete[0] + m_Nettete[1] + m_Nettete[2]) / 3.0;
}

CDibMesureCoefGSharp::CDibMesureCoefGSharp(CDib* image, const CRect& zone1, const CRect& zone2,
                                           const CRect& zone3, CDibMesureCoefGSharpInterface* interface)
    : CDibMesureSharp(image, zone1, zone2, zone3), m_pOutil(interface)
{
    // CDibMesureSharp hands a null interface to CDibMesure, so the base learns of the page here.
    Affecte_Interface(interface);
    // Comes before UpdateInstructions because Recalcule leaves the value alone when there is no
    // page; with one, the computed coefficient replaces this zero at once.
    Affecte_Valeur(0.0);
    UpdateInstructions(0);
}

CDibMesureCoefGSharp::~CDibMesureCoefGSharp() = default;

void CDibMesureCoefGSharp::Affecte_InterfaceOutil(CDibMesureCoefGSharpInterface* interface)
{
    m_pOutil = interface;
    Affecte_Interface(interface);
}

// The step argument is ignored: the text depends only on the maximum sharpness. Every call ends in
// Recalcule, so refreshing the instructions also refreshes the coefficient.
void CDibMesureCoefGSharp::UpdateInstructions(int)
{
    if (m_pOutil)
    {
        std::string texte = TEXTE_ATTENDUE;
        // The test is for exactly zero; any other maximum, however small, drops the second part of
        // the text.
        if (Donne_NetteteMax() == 0.0)
            texte += TEXTE_MAX;
        m_pOutil->SetInstructions(texte);
        m_pOutil->Refresh();
    }
    Recalcule();
}

// The coefficient is computed for the page: without one the value keeps its last figure.
void CDibMesureCoefGSharp::Recalcule()
{
    if (!m_pOutil)
        return;
    m_pOutil->SetMeasuredDistance(m_Distance);
    m_pOutil->SetExpectedDistance(m_DistanceAttendue);
    const double coefficient = nettete::CoefG(m_Distance, m_DistanceAttendue);
    Affecte_Valeur(coefficient);
    m_pOutil->SetCoefG(coefficient);
}

void CDibMesureCoefGSharp::Affecte_DistanceAttendue(double distance)
{
    m_DistanceAttendue = distance;
    UpdateInstructions(m_Etat);
}

// Only the expected distance recomputes the coefficient: callers give the measured one first.
void CDibMesureCoefGSharp::Affecte_Distance(double distance)
{
    m_Distance = distance;
}

// The base constructor has already listed the three zones, so the location mark comes fourth in
// m_vMarques. Reinitialise runs last because Actualise dereferences m_Repere.
CDibMesureWhiteEdge::CDibMesureWhiteEdge(CDib* image, const CRect& zone1, const CRect& zone2,
                                         const CRect& zone3, CDibMesureWhiteEdgeInterface* interface)
    : CDibMesureSharp(image, zone1, zone2, zone3), m_pOutil(interface),
      m_Repere(CroixOutil(ICONE_REPERE, image))
{
    Affecte_Interface(interface);
    m_vMarques.push_back(m_Repere.get());
    // These zero-sized marks are owned here but are not put in m_vMarques.
    for (auto& vierge : m_Vierges)
        vierge = std::make_unique<CDibMark>(0, 0, 0, 0);
    Reinitialise();
}

CDibMesureWhiteEdge::~CDibMesureWhiteEdge() = default;

void CDibMesureWhiteEdge::Affecte_InterfaceOutil(CDibMesureWhiteEdgeInterface* interface)
{
    m_pOutil = interface;
    Affecte_Interface(interface);
}

// The mark is neither moved nor hidden. Clearing m_Offset first means that a mark still visible
// has its offset compared with 0 and, if different, sent to the page again.
void CDibMesureWhiteEdge::Reinitialise()
{
    m_Offset = 0;
    m_bPlace = false;
    Actualise(0);
}

// Instructions are sent at each call, the offset only when it changes. A step other than 0 or 1
// blanks the instructions.
void CDibMesureWhiteEdge::Actualise(int etape)
{
    if (m_pOutil)
    {
        m_pOutil->SetInstructions(etape == 0 ? TEXTE_RIEN : etape == 1 ? TEXTE_PLACE : "");
        m_pOutil->Refresh();
    }
    int offset = 0;
    // A hidden mark counts as offset 0, whatever position it holds.
    if (m_Repere->EstVisible())
    {
        offset = nettete::OffsetBordBlanc(m_Repere->Donne_Position().y(), Donne_Hauteur());
    }
    if (offset == m_Offset)
        return;
    m_Offset = offset;
    if (m_pOutil)
        m_pOutil->SetOffset(m_Offset);
}

// Actualise reads the offset from the mark, so the position has to be set before it is called.
void CDibMesureWhiteEdge::Affecte_Repere(int x, int y)
{
    m_Repere->Affecte_Position(x, y);
    m_bPlace = true;
    Actualise(1);
}

// i must be 0, 1 or 2, since slot 3 holds the mean and is rewritten at each call: 3, 4 and 8 put 5
// there.
void CDibMesureWhiteEdge::AffecteMesure(int i, double mesure)
{
    m_Mesures[static_cast<std::size_t>(i)] = mesure;
    m_Mesures[3] = (m_Mesures[0] + m_Mesures[1] + m_Mesures[2]) / 3.0;
}

CDibMesureCodeBarLens::CDibMesureCodeBarLens(CDib* image, CDibMesureCodeBarLensInterface* interface)
    : CDibMesure(image, false, interface), m_pOutil(interface), m_CroixHaut(CroixOutil(ICONE_HAUT, image)),
      m_CroixBas(CroixOutil(ICONE_BAS, image))
{
    m_vMarques.push_back(m_CroixHaut.get());
    m_vMarques.push_back(m_CroixBas.get());
    Reset();
}

CDibMesureCodeBarLens::~CDibMesureCodeBarLens() = default;

void CDibMesureCodeBarLens::Affecte_InterfaceOutil(CDibMesureCodeBarLensInterface* interface)
{
    m_pOutil = interface;
    Affecte_Interface(interface);
}

// The crosses stay as they are, so UpdateResults measures again from those still visible; the
// zeros last only for the hidden ones.
void CDibMesureCodeBarLens::Reset()
{
    m_Haut = 0;
    m_Bas = 0;
    m_Etat = 0;
    UpdateResults();
}

// m_Etat keeps the last action, 1 for the top cross and 2 for the bottom one, not the number of
// crosses placed.
void CDibMesureCodeBarLens::PlaceTop(int x, int y)
{
    m_CroixHaut->Affecte_Position(x, y);
    m_Etat = 1;
    UpdateResults();
}

void CDibMesureCodeBarLens::PlaceBottom(int x, int y)
{
    m_CroixBas->Affecte_Position(x, y);
    m_Etat = 2;
    UpdateResults();
}

// Both figures are rebuilt from the crosses at each call, with or without a page. A hidden cross
// puts its member back to 0 but sends nothing, so the page keeps the figure it showed. The bottom
// cross is tested last, so its text wins when both are visible.
void CDibMesureCodeBarLens::UpdateResults()
{
    std::string texte = TEXTE_RIEN;
    m_Haut = 0;
    m_Bas = 0;
    if (m_CroixHaut->EstVisible())
    {
        texte = TEXTE_HAUT;
        m_Haut = m_CroixHaut->Donne_Position().y();
        if (m_pOutil)
            m_pOutil->SetTopOffset(m_Haut);
    }
    if (m_CroixBas->EstVisible())
    {
        texte = TEXTE_BAS;
        // Measured up from the bottom edge: in an image 1000 high, a cross at y 940 gives 60. The
        // absolute value keeps the figure positive for a cross below the edge, 1010 giving 10.
        m_Bas = std::abs(Donne_Hauteur() - m_CroixBas->Donne_Position().y());
        if (m_pOutil)
            m_pOutil->SetBottomOffset(m_Bas);
    }
    if (!m_pOutil)
        return;
    m_pOutil->ShowTopCross(true);
    // The second cross is offered once the first is placed.
    m_pOutil->ShowBottomCross(m_CroixHaut->EstVisible());
    m_pOutil->SetInstructions(texte);
    m_pOutil->Refresh();
}

bool CDibMesureCodeBarLens::EstComplet() const
{
    return m_CroixHaut->EstVisible() && m_CroixBas->EstVisible();
}
