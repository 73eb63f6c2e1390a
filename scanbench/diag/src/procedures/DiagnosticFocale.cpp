/*
 * Runs the operator-driven focus procedures and registers them, with the lens ratio procedure,
 * against the kind numbers that start them. A focus run asks for the expected values, finds three
 * crosses on the target, then acquires cycle after cycle while the operator turns the lens. Each
 * cycle takes the distance between the outer crosses as the CoeffG and stores the sharpness of the
 * crosses at that CoeffG, so the curves fill in as the lens moves. When the run is stopped, the
 * peaks of the smoothed curves give the verdict and the advised corrections; the control kind
 * instead averages a few cycles. The curves are shared with the test, because the graph holds
 * pointers to them.
 */
#include "DiagnosticFocale.h"

#include "DiagnosticPositions.h"
#include "ProceduresDiagnostic.h"

#include "diag/DiagOperator.h"
#include "diag/DiagnosticManager.h"
#include "diag/ResultatsProcedures.h"

#include "measure/MeasureImage.h"
#include "scanner/MoyenneLignesCCD.h"
#include "shell/DiagnosticInterface.h"
#include "toolbase/IniLecture.h"

#include "platform/gdi_constants.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <initializer_list>
#include <memory>
#include <utility>

namespace focale
{
namespace
{

using namespace calculsfocale;

// The kinds share one measuring loop and differ in how it ends: 38 and 39 also need an expected
// sharpness, 39 stops by itself after CYCLES_CONTROLE cycles, 40 follows the outer crosses as well
// as the centre one, and 42 ends accepted with its advice.
constexpr int GENRE_REGLAGE = 38;
constexpr int GENRE_CONTROLE = 39;
constexpr int GENRE_HAUT_BAS = 40;
constexpr int GENRE_PRE_FOCUS = 41;
constexpr int GENRE_CALE = 42;
constexpr int CYCLES_CONTROLE = 4;
constexpr const char* SECTION_ATTENDUES = "135_NEW_TARGET_EXPECTED_VALUES";
constexpr COLORREF NOIR = RGB(0, 0, 0);

// The values index every three-element array of the class, including the local tables ordered top,
// centre, bottom, so GAUCHE stands for the top curve and DROITE for the bottom one. Changing the
// order would pair curves with the wrong crosses.
enum eCroix
{
    GAUCHE,
    CENTRE,
    DROITE,
};

// valeur goes in holding the stored value and comes out holding the operator's answer; a false
// return is treated by the callers as abandoning the test.
bool DemandeDistance(CDiagnostic& test, int& valeur)
{
    return test.Donne_Manager()->Donne_Operateur().DemandeValeur(
        "CoeffG Expected Value",
        "Enter the distance corresponding to the coeffG mesured value\nThat value is written by hand on the "
        "testing film.",
        "CoeffG distance", valeur);
}

bool DemandeNettete(CDiagnostic& test, int& valeur)
{
    return test.Donne_Manager()->Donne_Operateur().DemandeValeur(
        "Sharpness Expected Value",
        "Enter the expected sharpness mesured value\nThat value is written by hand on the testing film.",
        "Sharpness value", valeur);
}

// Ends a test whose dialog was refused. The result and state are set before the interface update,
// so the page shows them together.
void Abandonne(CDiagnostic& test)
{
    test.Affecte_Resultat(resultats::ABANDON);
    test.SetStateRejected(true);
    test.UpdateInterface(false);
}

// Reads from the section named after the test itself, so each test can carry its own limits. The
// value starts at the default, which is also what the reader receives for a key it doesn't find.
double ConstanteDouble(const CDiagnostic& test, const char* cle, double defaut)
{
    double valeur = defaut;
    CIniLecture constantes(test.Donne_Manager()->Donne_FichierConstantes().c_str(),
                           test.Donne_NomSection().c_str());
    constantes.Donne(&valeur, cle, defaut);
    return valeur;
}

// A curve of the CoeffG axis from a few points, the gaps between them interpolated.
void Points(CMeasureVector& courbe, std::initializer_list<std::pair<int, double>> points)
{
    // Zero stands for "no value" on these curves, so the reset must come before the points are set
    // and the gaps filled.
    courbe.Fill(0.0);
    // Callers pass neighbours such as index - 1 without checking them; those that fall off the
    // axis are dropped here. When two points share an index the later one wins: with the current
    // position at 0, {0, 700} replaces {0, -10000}.
    for (const auto& [index, valeur] : points)
        if (index >= 0 && index < courbe.Donne_Nombre())
            courbe.SetValue(index, valeur);
    courbe.InterpolateGaps();
}

// The curves of the graph: they stay with the test while the page shows them.
struct SCourbes
{
    // All the curves have the same width, one element per CoeffG, so a single index means the same
    // CoeffG on each of them.
    explicit SCourbes(int largeur)
        : centre(largeur), haut(largeur), bas(largeur), tolerance(largeur), position(largeur),
          couverture(largeur), marque(largeur)
    {
        centre.Affecte_Nom("CenterSharpness");
        haut.Affecte_Nom("TopSharpness");
        bas.Affecte_Nom("BottomSharpness");
        tolerance.Affecte_Nom("ToleranceCoeffG");
        position.Affecte_Nom("CurrentPositionCoeffG");
    }
    CMeasureVector centre;
    CMeasureVector haut;
    CMeasureVector bas;
    CMeasureVector tolerance;
    CMeasureVector position;
    CMeasureVector couverture;
    CMeasureVector marque;
    // Held by pointer so that a curve already handed to the graph keeps its address when the
    // vector grows.
    std::vector<std::unique_ptr<CMeasureVector>> lissees;
};

class CFocus
{
  public:
    CFocus(CDiagnostic& test, CSeanceFocale& seance)
        : m_Test(test), m_Seance(seance), m_nGenre(test.Donne_Genre())
    {
    }

    // Runs the whole session on an already started CSeanceFocale. Every path closes it once, with
    // EchecCommande after a failed command or with Termine otherwise.
    void Execute(int attendu, int netteteAttendue);

  private:
    bool Mesure(const CDib& premiere);
    void MesureCycle(const CMoyenneLignesCCD& moyenne, const CDib& image);
    double NetteteCroix(const CDib& image, int croix) const;
    void Stocke(CMeasureVector& courbe, double valeur) const;
    void Dessine();
    void FinMesure(const CDib& image);
    void SauveDetection(const CDib& image);
    void ConseilCaleCamera();
    void EvalueHautBas();
    void Conclut(const SVerdict& verdict);
    CMeasureVector& Lissee(const CMeasureVector& courbe);

    CDiagnostic& m_Test;
    CSeanceFocale& m_Seance;
    const int m_nGenre;
    STolerance m_Tolerance;
    // Width of a cross in pixels, replaced by the constant read in Execute before any measurement.
    int m_nLargeurCroix = 20;
    std::array<int, 3> m_References{};
    std::array<SCroix, 3> m_Croix{};
    // Shared with the test, since this object is a temporary that dies as soon as Execute returns
    // while the page may still draw the curves.
    std::shared_ptr<SCourbes> m_pCourbes;
    int m_nCoeffG = 0;
    double m_dNettete = 0.0;
    std::array<int, 3> m_Meilleurs{}; // best CoeffG of the left (top), centre and right (bottom) crosses
    std::array<int, 3> m_IndexMeilleurs{};
    bool m_bDessine = false;
    // State of the previous cycle, compared with the new one to detect entering or leaving the
    // tolerance; it also chooses the colour of the tolerance curve and feeds the adjustment
    // verdict.
    bool m_bDansTolerance = false;
    double m_dMaxY = 120.0;
    double m_dSomme = 0.0;
    int m_nCycles = 0;
};

void CFocus::Execute(int attendu, int netteteAttendue)
{
    m_nLargeurCroix = positions::Constante(m_Test, "DISTANCE_FIRST_LINE_LAST_LINE", 20);
    m_References[GAUCHE] = positions::Reglage(m_Test, "REFERENCE_LEFT_CROSS_X", 200);
    m_References[DROITE] = positions::Reglage(m_Test, "REFERENCE_RIGHT_CROSS_X", 2200);
    m_References[CENTRE] = positions::Reglage(m_Test, "REFERENCE_CENTER_CROSS_X", 1300);
    // The axis is at least 10 wide, so some positions remain to be covered between the 4 at each
    // end that MesureCycle counts as covered from the start.
    const int largeur = std::max(positions::Constante(m_Test, "SHARPNESS_SEARCH_ZONE_WIDTH", 50), 10);
    m_Tolerance = Tolerance(attendu, largeur, ConstanteDouble(m_Test, "IMAGE_MIN_POURCENT", 99.77),
                            ConstanteDouble(m_Test, "IMAGE_MAX_POURCENT", 100.33), netteteAttendue,
                            ConstanteDouble(m_Test, "SHARP_ACCEPTATION_VALUE", 95.0));
    const int taille = positions::Constante(m_Test, "SEARCH_RECT_SIZE_MOTIF", 100);
    m_pCourbes = std::make_shared<SCourbes>(largeur);
    // Must come before the first drawing: from here the test keeps the curves alive for the graph.
    m_Test.GardeObjet(m_pCourbes);
    m_Test.SetGraphRange(m_Tolerance.debut, m_Tolerance.fin, 105, m_dMaxY);

    const eEtape preparation = m_Seance.PrepareLignesFixes(200, 800);
    if (preparation != eEtape::Suite)
    {
        m_Seance.EchecCommande();
        return;
    }
    std::vector<int> trouvees;
    CDib premiere;
    // The offsets are relative to the left cross and follow the order of eCroix, so trouvees can
    // be copied index by index. With references 200, 1300 and 2200 they are 0, 1100 and 2000.
    const eEtape recherche = m_Seance.ChercheMotif(
        m_References[GAUCHE],
        {0, m_References[CENTRE] - m_References[GAUCHE], m_References[DROITE] - m_References[GAUCHE]}, taille,
        3, 300, trouvees, premiere);
    if (recherche == eEtape::Commande)
    {
        m_Seance.EchecCommande();
        return;
    }
    // The kept and the tracked position both start at the place found, so the first cycle follows
    // each cross from there.
    for (std::size_t k = 0; k < trouvees.size() && k < m_Croix.size(); ++k)
        m_Croix[k] = {trouvees[k], trouvees[k]};
    // Measuring needs a successful search. Any other outcome that isn't a command failure skips it
    // and goes straight to Termine.
    if (recherche == eEtape::Suite && !Mesure(premiere))
    {
        m_Seance.EchecCommande();
        return;
    }
    m_Seance.Termine();
}

// Loops until the test is rejected, which is the stop signal here, or until the control kind has
// its cycles. False means an acquisition failed: no verdict has been given and the caller must
// report the failure.
bool CFocus::Mesure(const CDib& premiere)
{
    if (m_nGenre == GENRE_HAUT_BAS)
    {
        m_Test.Affecte_Conseil(
            "Red curve = Top Sharpness\nOrange curve = Center Sharpness\nGreen curve = Bottom "
            "Sharpness");
        m_Test.UpdateInterface(false);
    }
    CDib image(premiere);
    for (;;)
    {
        CMoyenneLignesCCD moyenne;
        if (!m_Seance.AcquiertRGB(20, 5, moyenne, false, &image))
            return false;
        MesureCycle(moyenne, image);
        // Without this the loop would hold the thread and a stop request from the page would not
        // be seen by the IsRejected checks below.
        CDiagnostic::PumpMessages();
        if (m_nGenre == GENRE_CONTROLE)
        {
            m_dSomme += m_dNettete;
            ++m_nCycles;
            // Read once and kept, because Conclut later sets the state itself.
            const bool arrete = m_Test.IsRejected();
            if (m_nCycles < CYCLES_CONTROLE && !arrete)
                continue;
            // Divides by the cycles really done, so an early stop still gives a true mean: 90 and
            // 94 over two cycles give 92. At least one cycle has been counted by then.
            const double moyenneNettete = m_dSomme / m_nCycles;
            m_Test.Log(FormateTexte("CoeffG=%d  Sharp=%d", m_nCoeffG, int(moyenneNettete)), __FILE__,
                       __LINE__);
            SauveDetection(image);
            if (arrete)
                FinMesure(image);
            Conclut(VerdictControle(moyenneNettete, m_nCoeffG, m_Tolerance));
            return true;
        }
        if (m_Test.IsRejected())
        {
            FinMesure(image);
            return true;
        }
    }
}

// One cycle: follow the crosses, derive the CoeffG, store the sharpness at that CoeffG, then
// refresh the helper curves, the graph and the log. The order matters, since Stocke places its
// value with the m_nCoeffG just computed.
void CFocus::MesureCycle(const CMoyenneLignesCCD& moyenne, const CDib& image)
{
    // Tracking: one profile per cross from 10 pixels before the kept left cross.
    const int debut = m_Croix[GAUCHE].gardee - 10;
    const int longueur = m_nLargeurCroix + 20;
    // Each start works out to 10 pixels before that cross's own kept position: with 200 and 1300
    // kept, the centre starts at 190 + 1300 - 200 = 1290. All three are fixed before the loop, so
    // updating one cross can't move the profile of another in the same cycle.
    const std::array<int, 3> departs = {debut, debut + m_Croix[CENTRE].gardee - m_Croix[GAUCHE].gardee,
                                        debut + m_Croix[DROITE].gardee - m_Croix[GAUCHE].gardee};
    for (int k = 0; k < 3; ++k)
        SuitCroix(m_Croix[k], CompteLignes(ProfilRGB(moyenne, departs[k], longueur)), m_References[k],
                  m_nLargeurCroix);
    // The distance in pixels between the outer crosses, for example 2198 - 201 = 1997. The
    // absolute value makes it independent of the direction.
    m_nCoeffG = std::abs(m_Croix[DROITE].suivie - m_Croix[GAUCHE].suivie);

    SCourbes& c = *m_pCourbes;
    m_dNettete = NetteteCroix(image, CENTRE);
    Stocke(c.centre, m_dNettete);
    if (m_nGenre == GENRE_HAUT_BAS)
    {
        Stocke(c.haut, NetteteCroix(image, GAUCHE));
        Stocke(c.bas, NetteteCroix(image, DROITE));
    }

    const int w = m_Tolerance.largeur;
    // Unlike Stocke, which drops a CoeffG outside the axis, the position marker is held at the
    // nearest end: with an axis starting at 1975, a CoeffG of 1970 gives index 0.
    const int courant = std::clamp(m_nCoeffG - m_Tolerance.debut, 0, w - 1);
    // The jump from far below to far above the graph's range draws a vertical line at the current
    // CoeffG; the tolerance curve below marks its two limits in the same way.
    Points(c.position, {{0, -10000.0}, {courant - 1, -10000.0}, {courant, 700.0}, {w - 1, 700.0}});
    const int tmin = m_Tolerance.min - m_Tolerance.debut;
    const int tmax = m_Tolerance.max - m_Tolerance.debut;
    Points(c.tolerance, {{0, -5000.0},
                         {tmin - 1, -5000.0},
                         {tmin, 5000.0},
                         {tmax, 5000.0},
                         {tmax + 1, -5000.0},
                         {w - 1, -5000.0}});
    // Shows which CoeffG values still need a visit: 128 where the centre curve has a value, 125
    // where it has none. The 4 positions at each end count as covered; with a width of 50 that
    // leaves 4 to 45 to fill.
    for (int i = 0; i < w; ++i)
        c.couverture.SetValue(i, i < 4 || i >= w - 4 || c.centre.Donne_Valeur(i) != 0.0 ? 128.0 : 125.0);

    // A full redraw is needed the first time, when the tolerance colour changes, and when the
    // vertical scale grows, because Dessine is where colour and range are applied.
    bool redessine = !m_bDessine;
    const bool dansTolerance = m_Tolerance.Contient(m_nCoeffG);
    if (dansTolerance != m_bDansTolerance)
        redessine = true;
    m_bDansTolerance = dansTolerance;

    // A peak means little while positions are unmeasured, so the best values and their marker wait
    // for a complete centre curve.
    if (CourbeComplete(c.centre))
    {
        const CMeasureVector* courbes[3] = {&c.haut, &c.centre, &c.bas};
        for (int k = 0; k < 3; ++k)
        {
            if (k != CENTRE && m_nGenre != GENRE_HAUT_BAS)
                continue;
            m_IndexMeilleurs[k] = IndexMaximumLisse(*courbes[k]);
            // Turns an index back into a CoeffG, the middle of the axis being the expected value:
            // with 2000 expected, a width of 50 and index 30, it gives 2000 + 30 - 25 = 2005.
            m_Meilleurs[k] = m_Tolerance.attendu + m_IndexMeilleurs[k] - w / 2;
        }
        const int marque = m_nGenre == GENRE_HAUT_BAS
                               ? MeilleurCommun(m_Meilleurs[CENTRE], m_Meilleurs[GAUCHE], m_Meilleurs[DROITE])
                               : m_Meilleurs[CENTRE];
        const int index = marque - m_Tolerance.debut;
        // The base at 95 lies under the graph's lower limit of 105, so just the spike to 115 at
        // the best CoeffG is visible.
        Points(c.marque, {{0, 95.0}, {index - 1, 95.0}, {index, 115.0}, {index + 1, 95.0}, {w - 1, 95.0}});
    }

    if (m_nGenre != GENRE_CONTROLE)
    {
        // Raises the top of the graph before a curve reaches it: with the limit at 120, a maximum
        // of 119.5 moves it to 121.5. The limit never comes down during a run.
        const double maxCentre = c.centre.Donne_Maximum();
        if (maxCentre >= m_dMaxY - 1.0)
        {
            m_dMaxY = maxCentre + 2.0;
            redessine = true;
        }
        if (m_nGenre == GENRE_HAUT_BAS)
            for (const CMeasureVector* courbe : {&c.haut, &c.bas})
                if (courbe->Donne_Maximum() >= m_dMaxY - 1.0)
                {
                    m_dMaxY = courbe->Donne_Maximum() + 5.0;
                    redessine = true;
                }
        if (redessine)
            Dessine();
    }

    // The control kind logs nothing per cycle; Mesure writes its average at the end.
    switch (m_nGenre)
    {
    case GENRE_REGLAGE:
        m_Test.Log(FormateTexte("CoeffG=%d  ExpCoeffG=%d   Sharp=%d   MinSharp=%d", m_nCoeffG,
                                m_Tolerance.attendu, int(m_dNettete), int(m_Tolerance.netteteMin)),
                   __FILE__, __LINE__);
        break;
    case GENRE_CALE:
        m_Test.Log(FormateTexte("CoeffG=%d  ExpCoeffG=%d", m_nCoeffG, m_Tolerance.attendu), __FILE__,
                   __LINE__);
        break;
    case GENRE_HAUT_BAS:
    case GENRE_PRE_FOCUS:
        m_Test.Log(FormateTexte("CoeffG=%d", m_nCoeffG), __FILE__, __LINE__);
        break;
    default:
        break;
    }
}

// Averages the columns of a narrow window over the first rows around the kept position, then rates
// that profile. The 3-pixel margin on each side takes in the edges of the cross: kept at 1300 with
// a width of 20, the window runs from 1297 to 1323.
double CFocus::NetteteCroix(const CDib& image, int croix) const
{
    const int x = m_Croix[croix].gardee;
    const CRect fenetre(x - 3, 0, x + m_nLargeurCroix + 3, 8);
    const CMeasureImage mesure(image, 'A', &fenetre);
    return Nettete(mesure.Donne_MoyenneParColonne());
}

// Stored at the current CoeffG: a CoeffG off the axis has no place on it.
void CFocus::Stocke(CMeasureVector& courbe, double valeur) const
{
    const int index = m_nCoeffG - m_Tolerance.debut;
    if (index >= 0 && index < courbe.Donne_Nombre())
        courbe.SetValue(index, valeur);
}

void CFocus::Dessine()
{
    // Without a page m_bDessine stays false, so each later cycle tries to draw again.
    CDiagnosticInterface* page = m_Test.Donne_Interface();
    if (!page)
        return;
    page->ClearCurves();
    // Clearing the curves gave the chart its empty range back: the curves go on the CoeffG axis.
    m_Test.SetGraphRange(m_Tolerance.debut, m_Tolerance.fin, 105, m_dMaxY);
    SCourbes& c = *m_pCourbes;
    m_Test.AddGraphCurve(&c.centre, RGB(230, 152, 15), false);
    if (m_nGenre == GENRE_HAUT_BAS)
    {
        m_Test.AddGraphCurve(&c.haut, RGB(236, 40, 49), false);
        m_Test.AddGraphCurve(&c.bas, RGB(23, 207, 40), false);
    }
    m_Test.AddGraphCurve(&c.position, RGB(0, 0, 255), false);
    m_Test.AddGraphCurve(&c.marque, RGB(255, 0, 255), false);
    m_Test.AddGraphCurve(&c.couverture, RGB(225, 225, 225), false);
    if (m_nGenre != GENRE_PRE_FOCUS)
        m_Test.AddGraphCurve(&c.tolerance, m_bDansTolerance ? RGB(0, 255, 0) : RGB(255, 0, 0), false);
    for (const auto& lissee : c.lissees)
        m_Test.AddGraphCurve(lissee.get(), NOIR, false);
    m_bDessine = true;
}

// Smooths a copy and leaves the measured curve untouched. The copy belongs to the shared curves
// and goes on the graph at once; the returned reference stays valid when further curves are
// smoothed.
CMeasureVector& CFocus::Lissee(const CMeasureVector& courbe)
{
    auto lissee = std::make_unique<CMeasureVector>(courbe);
    lissee->MovingAverage(5);
    m_pCourbes->lissees.push_back(std::move(lissee));
    m_Test.AddGraphCurve(m_pCourbes->lissees.back().get(), NOIR, false);
    return *m_pCourbes->lissees.back();
}

// Only the outer crosses are saved, the two that define the CoeffG. With a width of 20 and the
// left cross at 200, the frame spans 190 to 230 and the mark sits at 210.
void CFocus::SauveDetection(const CDib& image)
{
    const int d = m_nLargeurCroix;
    const int g = m_Croix[GAUCHE].gardee;
    const int r = m_Croix[DROITE].gardee;
    m_Test.SaveCrossDetectionImage(image, CRect(g - 10, 2, g + d + 10, 8), CPoint(g + d / 2, 5),
                                   CRect(r - 10, 2, r + d + 10, 8), CPoint(r + d / 2, 5), 0);
}

// Closing work once the operator stops. The kept positions are written under the keys Execute
// reads, so the next run starts its search where the crosses were last seen.
void CFocus::FinMesure(const CDib& image)
{
    SauveDetection(image);
    positions::EcritReglage(m_Test, "REFERENCE_CENTER_CROSS_X", m_Croix[CENTRE].gardee);
    positions::EcritReglage(m_Test, "REFERENCE_RIGHT_CROSS_X", m_Croix[DROITE].gardee);
    positions::EcritReglage(m_Test, "REFERENCE_LEFT_CROSS_X", m_Croix[GAUCHE].gardee);
    switch (m_nGenre)
    {
    case GENRE_CALE:
        ConseilCaleCamera();
        Conclut({true, resultats::focale::ACCEPTE, ""});
        break;
    case GENRE_PRE_FOCUS:
        ConseilCaleCamera();
        Conclut(VerdictPreFocus(m_nCoeffG, m_Meilleurs[CENTRE]));
        break;
    case GENRE_REGLAGE:
    {
        // Must run before the verdict: it replaces m_Meilleurs[CENTRE] with the peak of the
        // smoothed curve, which VerdictReglage then judges. The pre-focus case relies on the same
        // order.
        ConseilCaleCamera();
        const SVerdict verdict =
            VerdictReglage(m_Meilleurs[CENTRE], m_Tolerance, m_bDansTolerance, m_dNettete);
        if (verdict.accepte)
            for (int i = 0; i < 8; ++i)
                m_Test.Log("", __FILE__, __LINE__);
        Conclut(verdict);
        break;
    }
    case GENRE_HAUT_BAS:
        EvalueHautBas();
        break;
    // The control kind gets its verdict from Mesure, so nothing is concluded here.
    default:
        return;
    }
    m_Test.Log("", __FILE__, __LINE__);
}

// Finds the CoeffG where the smoothed centre curve peaks and logs the spacer change that would
// bring this peak to the expected CoeffG. It gives no verdict, which is left to the caller.
void CFocus::ConseilCaleCamera()
{
    const CMeasureVector& lissee = Lissee(m_pCourbes->centre);
    int index = 0;
    lissee.Donne_Maximum(&index);
    m_Meilleurs[CENTRE] = m_Tolerance.attendu + index - m_Tolerance.largeur / 2;
    const double focale = m_Test.Donne_Manager()->m_FocaleRGB;
    const SConseilCale conseil = ConseilCale(m_Meilleurs[CENTRE], m_Tolerance.attendu, focale,
                                             ConstanteDouble(m_Test, "MIN_CALE_A_RAJOUTER", 0.3));
    m_Test.Log(FormateTexte("Current CoeffG=%d  Sharp is max at CoeffG=%d", m_nCoeffG, m_Meilleurs[CENTRE]),
               __FILE__, __LINE__);
    m_Test.Log("", __FILE__, __LINE__);
    m_Test.Log("-------- Actions to get good sharpness at correct CoeffG --------", __FILE__, __LINE__);
    for (const std::string& ligne : LignesConseil(conseil))
        m_Test.Log(ligne, __FILE__, __LINE__);
}

// Compares the peaks of the three smoothed curves. They replace the live estimates of MesureCycle,
// so the decision and the number of turns rest on the same final values.
void CFocus::EvalueHautBas()
{
    SCourbes& c = *m_pCourbes;
    const int w = m_Tolerance.largeur;
    const CMeasureVector* courbes[3] = {&c.haut, &c.centre, &c.bas};
    for (int k = 0; k < 3; ++k)
    {
        const CMeasureVector& lissee = Lissee(*courbes[k]);
        lissee.Donne_Maximum(&m_IndexMeilleurs[k]);
        m_Meilleurs[k] = m_Tolerance.attendu + m_IndexMeilleurs[k] - w / 2;
    }
    const int haut = m_Meilleurs[GAUCHE];
    const int centre = m_Meilleurs[CENTRE];
    const int bas = m_Meilleurs[DROITE];
    m_Test.Log(FormateTexte("Current CoeffG=%d", m_nCoeffG), __FILE__, __LINE__);
    m_Test.Log(FormateTexte("Top max : %d   Center max : %d   Bot max : %d", haut, centre, bas), __FILE__,
               __LINE__);
    const char* refus = "==> This adjustment is not good enough";
    const char* entete = "----- Actions to get correct focus top / bottom   -----";
    std::vector<std::string> actions;
    switch (DecisionHautBas(centre, haut, bas, m_nCoeffG, m_Tolerance))
    {
    case eDecisionHautBas::VisHautBas:
    {
        // One turn for every 3 CoeffG between the top and bottom peaks, the sign giving the
        // direction: indexes 28 and 22 give 6 / -3.0 = -2 turns. The floating divisor keeps
        // fractions of a turn.
        const double tours = (m_IndexMeilleurs[GAUCHE] - m_IndexMeilleurs[DROITE]) / -3.0;
        m_Test.Log("", __FILE__, __LINE__);
        Conclut({false, resultats::focale::HAUT_BAS_VIS, refus});
        actions = LignesVis(tours, tours);
        break;
    }
    case eDecisionHautBas::CoeffG:
    {
        const SConseilCale conseil = ConseilCale(MeilleurCommun(centre, haut, bas), m_Tolerance.attendu,
                                                 m_Test.Donne_Manager()->m_FocaleRGB, 0.0, false);
        m_Test.Log("", __FILE__, __LINE__);
        Conclut({false, resultats::focale::HAUT_BAS_COEFFG, refus});
        // The two values have opposite signs here, whereas the top/bottom correction above passes
        // the same value twice.
        actions = LignesVis(conseil.tours, -conseil.tours);
        break;
    }
    case eDecisionHautBas::Accepte:
        Conclut({true, resultats::focale::HAUT_BAS_BON, "==> This adjustment can be accepted"});
        // Acceptance and the too-far case return early, as they have no screw actions to list
        // under the heading below.
        return;
    case eDecisionHautBas::TropLoin:
        m_Test.Log("", __FILE__, __LINE__);
        m_Test.LogWithColour(CDiagnostic::COULEUR_ECHEC, refus, __FILE__, __LINE__);
        m_Test.Log("Run test again and place at optimal position", __FILE__, __LINE__);
        Conclut({false, resultats::focale::HAUT_BAS_LOIN, ""});
        return;
    }
    m_Test.Log(entete, __FILE__, __LINE__);
    for (const std::string& ligne : actions)
        m_Test.Log(ligne, __FILE__, __LINE__);
}

// Single exit for the measured verdicts: result, optional coloured line, state, then the page
// refresh, which must come last to show the rest. An empty line logs nothing, for cases where the
// caller has already written its text.
void CFocus::Conclut(const SVerdict& verdict)
{
    m_Test.Affecte_Resultat(verdict.resultat);
    if (!verdict.ligne.empty())
        m_Test.LogWithColour(verdict.accepte ? CDiagnostic::COULEUR_SUCCES : CDiagnostic::COULEUR_ECHEC,
                             verdict.ligne, __FILE__, __LINE__);
    if (verdict.accepte)
        m_Test.SetStateAccepted(true);
    else
        m_Test.SetStateRejected(true);
    m_Test.UpdateInterface(false);
}

// Kinds 38 to 42.
void Focus(CDiagnostic& test)
{
    const int genre = test.Donne_Genre();
    // The value stored by the previous run is offered as the starting answer, 0 when there is
    // none.
    int attendu = positions::LitValeurAttendue(SECTION_ATTENDUES, "EXPECTED_DISTANCE", 0);
    if (!DemandeDistance(test, attendu))
    {
        Abandonne(test);
        return;
    }
    int netteteAttendue = positions::LitValeurAttendue(SECTION_ATTENDUES, "EXPECTED_SHARPNESS", 0);
    if ((genre == GENRE_REGLAGE || genre == GENRE_CONTROLE) && !DemandeNettete(test, netteteAttendue))
    {
        Abandonne(test);
        return;
    }
    // Written only after both dialogs were accepted, so abandoning the second one leaves the
    // stored distance as it was.
    positions::EcritValeurAttendue(SECTION_ATTENDUES, "EXPECTED_DISTANCE", attendu);
    if (genre == GENRE_REGLAGE || genre == GENRE_CONTROLE)
        positions::EcritValeurAttendue(SECTION_ATTENDUES, "EXPECTED_SHARPNESS", netteteAttendue);
    // The camera spacer divides by the expected distance: without one nothing can be measured.
    if (attendu <= 0)
    {
        test.Affecte_Resultat(resultats::focale::DISTANCE_NULLE);
        test.LogWithColour(CDiagnostic::COULEUR_ECHEC, test.Donne_Resultat(), __FILE__, __LINE__);
        test.SetStateRejected(true);
        test.UpdateInterface(false);
        return;
    }
    CSeanceFocale seance(test);
    // The control kind passes a different first argument because it checks an existing setting. If
    // the session doesn't start, no measurement is attempted.
    if (seance.Demarre(genre != GENRE_CONTROLE, false))
        CFocus(test, seance).Execute(attendu, netteteAttendue);
}

// Kinds 34 and 36: the expected distance, then the test's acquisition (evaluated at its scan end).
void DistanceEtAcquisition(CDiagnostic& test)
{
    test.ProgressionAZero();
    // The section depends on the test's theme, so the expected distance of one theme doesn't
    // overwrite that of another.
    const std::string section = positions::SectionValeursAttendues(test.Donne_Theme());
    int attendu = positions::LitValeurAttendue(section, "EXPECTED_DISTANCE", 0);
    if (!DemandeDistance(test, attendu))
    {
        Abandonne(test);
        return;
    }
    positions::EcritValeurAttendue(section, "EXPECTED_DISTANCE", attendu);
    // Must be set before the scan starts, since the evaluation at the end of the scan takes place
    // after this function has returned.
    test.GetMeasure("Expected") = attendu;
    if (test.CheckMedia() == 1)
        test.StartScanCycle();
}

} // namespace
} // namespace focale

// The lens: focus, camera spacer and sharpness target, and the RGB/IR magnification ratio.
void EnregistreProceduresFocale(CDiagnosticManager& manager)
{
    CTableProcedures& procedures = manager.Donne_Procedures();
    // Kinds that share a handler are told apart inside it: the handler reads the kind or the theme
    // from the test it receives, so the lambdas capture nothing.
    for (const int genre : {34, 36})
        procedures.Enregistre(genre, [](CDiagnostic& test) { focale::DistanceEtAcquisition(test); });
    for (const int genre : {38, 39, 40, 41, 42})
        procedures.Enregistre(genre, [](CDiagnostic& test) { focale::Focus(test); });
    procedures.Enregistre(33, [](CDiagnostic& test) { focale::RatioRgbIr(test); });
}
