/*
 * Measures the spacing of two crosses on the focus target in colour and then in infrared, and
 * charts the ratio of the two distances until the operator stops or a scanner command fails.
 * RatioRgbIr readies the scanner through CSeanceFocale, finds both crosses in colour and starts
 * the two pairs from those places. MesureRatio then alternates a colour pass, a film move, an
 * infrared pass and the move back, while SPaire follows the crosses and CGrapheRatio redraws the
 * chart. Once Demarre has succeeded, each way out closes the session through Termine or
 * EchecCommande.
 */
#include "DiagnosticFocale.h"

#include "DiagnosticPositions.h"

#include "diag/LimitesProcedures.h"

#include "scanner/MoyenneLignesCCD.h"
#include "scanner/MoyenneLignesCCDIR.h"
#include "scanner/ScannerTq4400.h"
#include "shell/DiagnosticInterface.h"
#include "toolbase/IniLecture.h"

#include "platform/clock.h"
#include "platform/gdi_constants.h"

#include <array>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <optional>

namespace focale
{
namespace
{

using namespace calculsfocale;

constexpr int ECART_IR = 1150; // motor steps from the colour crosses to the infrared ones
constexpr int RESOLUTION_HAUTE = 1;

// Two crosses of one image: tracked and kept, with their references.
struct SPaire
{
    SCroix gauche;
    SCroix droite;
    int referenceGauche = 0;
    int referenceDroite = 0;

    // Taken from the tracked positions, not the kept ones: crosses tracked at 205 and 2195 are
    // 1990 pixels apart, whichever side is subtracted.
    int Distance() const { return std::abs(droite.suivie - gauche.suivie); }
    // The two tracking profiles from 10 pixels before the kept crosses.
    template <typename Profil> void Suit(Profil profil, int largeurCroix, bool clair)
    {
        // Ten pixels of margin on each side: a cross 20 wide, kept at 200, is looked for in the 40
        // pixels from 190 to 229.
        const int longueur = largeurCroix + 20;
        const int debut = gauche.gardee - 10;
        const SLignes lignesGauche = CompteLignes(profil(debut, longueur), clair);
        // The start works out to droite.gardee - 10, so each cross has the same margin inside its
        // own profile. Both profiles are counted before either cross is updated, so tracking the
        // left one cannot shift the right one's window.
        const SLignes lignesDroite =
            CompteLignes(profil(debut + droite.gardee - gauche.gardee, longueur), clair);
        SuitCroix(gauche, lignesGauche, referenceGauche, largeurCroix);
        SuitCroix(droite, lignesDroite, referenceDroite, largeurCroix);
    }
};

// Infrared counterpart of ProfilRGB, with one value a pixel. Pixels outside the line stay at 0, so
// a window overhanging an end keeps its length and its indexes; a count of zero or less gives an
// empty profile.
std::vector<double> ProfilIR(const CMoyenneLignesCCDIR& moyenne, int premier, int nombre)
{
    std::vector<double> profil(static_cast<std::size_t>(std::max(nombre, 0)), 0.0);
    for (int k = 0; k < nombre; ++k)
        if (premier + k >= 0 && premier + k < moyenne.Donne_NbPixels())
            profil[static_cast<std::size_t>(k)] = moyenne.Donne_Valeur(premier + k);
    return profil;
}

// The ratio's chart: the band of RATIO_MIN to RATIO_MAX, green while the last ratio lies in it, red
// otherwise, and the last ratio's mark.
class CGrapheRatio
{
  public:
    CGrapheRatio(CDiagnostic& test, double ratioMin, double ratioMax)
        : m_Test(test), m_dMin(ratioMin), m_dMax(ratioMax),
          m_pCourbes(std::make_shared<std::array<CMeasureVector, 2>>())
    {
        (*m_pCourbes)[0].Affecte_Nom("ToleranceRatio");
        (*m_pCourbes)[1].Affecte_Nom("CurrentRatio");
        // The page may keep the curves it shows: they stay with the test.
        m_Test.GardeObjet(m_pCourbes);
    }

    // No ratio: the band alone.
    void Dessine(std::optional<double> ratio)
    {
        // The page is optional: without one there is nothing to clear, and the curves are still
        // handed to the test.
        if (CDiagnosticInterface* page = m_Test.Donne_Interface())
            page->ClearCurves();
        // Clearing the curves gave the chart its empty range back.
        m_Test.SetGraphRange(RATIO_X_DEBUT, RATIO_X_FIN, RATIO_Y_BAS, RATIO_Y_HAUT);
        auto& [bande, marque] = *m_pCourbes;
        Remplit(bande, CourbeBandeRatio(m_dMin, m_dMax));
        // With no ratio the band counts as not met and is drawn red, as it is before the first
        // measurement.
        const bool dansBande = ratio && RatioDansBande(*ratio, m_dMin, m_dMax);
        m_Test.AddGraphCurve(&bande, dansBande ? RGB(0, 255, 0) : RGB(255, 0, 0), false);
        const std::vector<double> valeurs = ratio ? MarqueRatio(*ratio) : std::vector<double>();
        // No mark is drawn without a ratio, nor when MarqueRatio gives no points for it.
        if (valeurs.empty())
            return;
        Remplit(marque, valeurs);
        m_Test.AddGraphCurve(&marque, RGB(0, 0, 255), false);
    }

  private:
    static void Remplit(CMeasureVector& courbe, const std::vector<double>& valeurs)
    {
        courbe.SetSize(static_cast<int>(valeurs.size()));
        for (std::size_t i = 0; i < valeurs.size(); ++i)
            courbe.SetValue(static_cast<int>(i), valeurs[i]);
    }

    CDiagnostic& m_Test;
    const double m_dMin;
    const double m_dMax;
    // The test is given the addresses of these two curves, so they are refilled in place at each
    // drawing rather than replaced.
    std::shared_ptr<std::array<CMeasureVector, 2>> m_pCourbes;
};

// Moves the film by a signed number of steps from where it stands: the position is zeroed first,
// so +1150 and then -1150 bring it back to the same place. The half second lets the film settle
// before the next acquisition.
bool Deplace(CScannerTq4400& scanner, int pas)
{
    if (!scanner.MT_Control_PositionZero() || !scanner.MT_Control_Position(pas))
        return false;
    Sleep(500);
    return true;
}

// The colour and infrared passes until the operator stops; false when a command failed.
bool MesureRatio(CSeanceFocale& seance, SPaire& couleur, SPaire& infrarouge, int largeurCroix,
                 CGrapheRatio& graphe)
{
    CDiagnostic& test = seance.Test();
    CScannerTq4400& scanner = *test.Donne_Scanner();
    // Declared outside the loop because arrete saves it: after an infrared pass it still holds the
    // picture of the last colour pass.
    CDib image;
    // Lets the operator's stop come in through the message pump, then tests for it. On a stop it
    // saves the colour picture and the kept colour positions, which become the references read by
    // the next run.
    const auto arrete = [&]
    {
        CDiagnostic::PumpMessages();
        if (!test.IsRejected())
            return false;
        const int d = largeurCroix;
        const int g = couleur.gauche.gardee;
        const int r = couleur.droite.gardee;
        // With a cross kept at 200 and 20 wide, the rectangle runs from 190 to 230 and the point
        // sits at its middle, 210.
        test.SaveCrossDetectionImage(image, CRect(g - 10, 2, g + d + 10, 8), CPoint(g + d / 2, 5),
                                     CRect(r - 10, 2, r + d + 10, 8), CPoint(r + d / 2, 5), 0);
        positions::EcritReglage(test, "REFERENCE_RIGHT_RGB_CROSS_X", r);
        positions::EcritReglage(test, "REFERENCE_LEFT_RGB_CROSS_X", g);
        return true;
    };
    for (;;)
    {
        CMoyenneLignesCCD moyenne;
        if (!seance.AcquiertRGB(20, 5, moyenne, false, &image))
            return false;
        couleur.Suit([&](int premier, int nombre) { return ProfilRGB(moyenne, premier, nombre); },
                     largeurCroix, false);
        const int distanceCouleur = couleur.Distance();
        // The infrared pass reads the crosses 1150 steps further along the film, so the move must
        // come before it.
        if (!Deplace(scanner, ECART_IR))
            return false;
        // Tested between the passes too, so a stop need not wait for the infrared one. The film is
        // then left at the infrared position, and the closing ejects it from there.
        if (arrete())
            return true;

        CMoyenneLignesCCDIR moyenneIR;
        if (!test.AcquisitionMoyenneLignesCCDIR(RESOLUTION_HAUTE, 20, 5, seance.Resultat(), 0, moyenneIR,
                                                true, nullptr))
        {
            Trace("ScanDiag", "AcquisitionMoyenneLignesCCDIR echec)");
            return false;
        }
        // Infrared lines are counted with the `clair` flag set, the opposite of the colour pass.
        infrarouge.Suit([&](int premier, int nombre) { return ProfilIR(moyenneIR, premier, nombre); },
                        largeurCroix, true);
        // Back to the colour crosses before the loop starts over; without it each round would
        // drift 1150 steps along the film.
        if (!Deplace(scanner, -ECART_IR))
            return false;
        // Crosses seen on top of each other give no distance to compare with.
        std::optional<double> ratio;
        if (distanceCouleur != 0)
        {
            // Infrared over colour: 1990 pixels against 2000 gives 0.995. The cast keeps the
            // division from being an integer one, which would give 0 here.
            ratio = double(infrarouge.Distance()) / distanceCouleur;
            test.Log(FormateTexte("Ratio=%lf", *ratio), __FILE__, __LINE__);
        }
        graphe.Dessine(ratio);
        if (arrete())
            return true;
    }
}

} // namespace

void RatioRgbIr(CDiagnostic& test)
{
    CSeanceFocale seance(test);
    // Demarre has already ended the test when it returns false, so there is nothing left to close
    // here.
    if (!seance.Demarre(false, true))
        return;
    const int largeurCroix = positions::Constante(test, "DISTANCE_FIRST_LINE_LAST_LINE", 20);
    SPaire couleur;
    SPaire infrarouge;
    couleur.referenceGauche = positions::Reglage(test, "REFERENCE_LEFT_RGB_CROSS_X", 200);
    couleur.referenceDroite = positions::Reglage(test, "REFERENCE_RIGHT_RGB_CROSS_X", 2200);
    infrarouge.referenceGauche = positions::Reglage(test, "REFERENCE_LEFT_IR_CROSS_X", 200);
    infrarouge.referenceDroite = positions::Reglage(test, "REFERENCE_RIGHT_IR_CROSS_X", 2200);
    const int taille = positions::Constante(test, "SEARCH_RECT_SIZE_MOTIF", 100);
    // The ratio is shown against them, not judged: the operator stops the test.
    double ratioMin = limites_procedures::RATIO_RGB_IR_MIN;
    double ratioMax = limites_procedures::RATIO_RGB_IR_MAX;
    if (CIniLecture* parametres = test.Donne_Parametres())
    {
        // The current value is also passed as the default, so a missing key leaves the built-in
        // limit in force.
        parametres->Donne(&ratioMin, "RATIO_MIN", ratioMin);
        parametres->Donne(&ratioMax, "RATIO_MAX", ratioMax);
    }
    test.SetGraphRange(RATIO_X_DEBUT, RATIO_X_FIN, RATIO_Y_BAS, RATIO_Y_HAUT);
    CGrapheRatio graphe(test, ratioMin, ratioMax);
    // Shows the tolerance band during the preparation and the search, before there is a ratio.
    graphe.Dessine(std::nullopt);

    if (seance.PrepareLignesFixes(100, 400) != eEtape::Suite)
    {
        seance.EchecCommande();
        return;
    }
    std::vector<int> trouvees;
    CDib premiere;
    // The offsets are counted from the left reference: 200 and 2200 give {0, 2000}. The order
    // matters, as trouvees comes back in the same one, left cross first.
    switch (seance.ChercheMotif(couleur.referenceGauche,
                                {0, couleur.referenceDroite - couleur.referenceGauche}, taille, 5, 200,
                                trouvees, premiere))
    {
    case eEtape::Commande:
        seance.EchecCommande();
        return;
    // The stop has already been recorded by ChercheMotif, so only the closing remains.
    case eEtape::Verdict:
        seance.Termine();
        return;
    case eEtape::Suite:
        break;
    }
    // Both pairs start from the crosses found in colour, tracked and kept positions alike; the
    // infrared pair then moves on its own at each infrared pass.
    couleur.gauche = infrarouge.gauche = {trouvees[0], trouvees[0]};
    couleur.droite = infrarouge.droite = {trouvees[1], trouvees[1]};
    if (!MesureRatio(seance, couleur, infrarouge, largeurCroix, graphe))
    {
        seance.EchecCommande();
        return;
    }
    seance.Termine();
}

} // namespace focale
