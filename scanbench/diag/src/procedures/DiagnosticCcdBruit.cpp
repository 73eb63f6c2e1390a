/*
 * Two CCD bench tests that set the lamp, the LUT and the filter, take one acquisition and reduce
 * it to one value per column. Flares finds the illuminated gate in the green profile, compares it
 * with half the HBlank timings and the antiflare size, and lets ccd::VerdictFlares decide.
 * MeasureCcdNoise calibrates first, has the operator insert film, then plots the mean, minimum and
 * maximum of each CCD column. Commands run strictly in sequence, and a failed one ends the test
 * before the next is sent.
 */
#include "DiagnosticBanc.h"
#include "DiagnosticCcd.h"

#include "diag/AnalyseCcd.h"
#include "diag/Diagnostic.h"
#include "diag/LimitesProcedures.h"
#include "diag/ResultatsProcedures.h"

#include "calibration/ScannerTq4400Calibration.h"
#include "measure/MeasureImage.h"
#include "rasterlib/Dib.h"
#include "runtime/Tracer.h"
#include "scanner/GestionDonnees.h"
#include "scanner/MoyenneLignesCCD.h"
#include "scanner/ResultatCalibration.h"
#include "scanner/ScannerTq4400.h"
#include "toolbase/FonctionsChaines.h"
#include "toolbase/IniLecture.h"

#include "platform/clock.h"
#include "platform/gdi_constants.h"
#include "platform/message_box.h"

#include <algorithm>
#include <string>

namespace
{

constexpr const char* TIRETS = "-----------------------------------------";

// 1024 inside [first, last], the floor elsewhere.
CMeasureVector Creneau(int n, int premier, int dernier, double dedans, double dehors, const char* nom)
{
    CMeasureVector v(n, dehors);
    // Both bounds are included and clipped to the vector, so a window centred near an edge is cut
    // off instead of writing outside it. If premier is greater than dernier, the curve stays at
    // dehors throughout.
    for (int i = std::max(premier, 0); i <= std::min(dernier, n - 1); ++i)
        v.SetValue(i, dedans);
    v.Affecte_Nom(nom);
    return v;
}

// Sets and logs the text before changing the state. The text is passed alone, whereas
// codedx::Conclut puts its own in front of the existing result, and the interface is not refreshed
// here: Flares does that itself.
void Conclut(CDiagnostic& test, const std::string& resultat, bool accepte)
{
    test.Affecte_Resultat(resultat);
    test.Log(resultat, __FILE__, __LINE__);
    if (accepte)
        test.SetStateAccepted(true);
    else
        test.SetStateRejected(true);
}

} // namespace

// Runs in three stages: bench commands and a green acquisition, the search for the gate in the
// column profile, then the comparison with the scan width. The curves show the profile, the gate
// found, the gate expected with antiflare and the HBlank window.
void Flares(CDiagnostic& test)
{
    CScannerTq4400& scanner = *test.Donne_Scanner();
    const CGestionDonnees* gestion = scanner.Donne_GestionDonnees();
    int theorique = limites_procedures::TAILLE_THEORIQUE_FLARES;
    // The limit serves as both the starting value and the default, so a bench without parameters
    // still has a theoretical size.
    if (CIniLecture* parametres = test.Donne_Parametres())
        parametres->Donne(&theorique, "THEORIC_SIZE", theorique);
    const int taille = ccd::TailleAntiFlare(theorique);

    if (!scanner.SRAM_Control_Ecriture_LutLin(1.0, 0))
    {
        EchecCommandeBanc(test, "SRAM_Control_Ecriture_LutLin(1.0) failed !!!");
        return;
    }
    if (!scanner.FL_Control_Lampe(
            static_cast<std::uint32_t>(gestion ? gestion->Donne_MillivoltsNegatif() : 0), false, 0))
    {
        EchecCommandeBanc(test, "FL_Control_Lampe() Failed");
        return;
    }
    if (!scanner.CTL_PositionFiltre(3, true, true))
    {
        EchecCommandeBanc(test, "CTL_PositionFiltre() failed !!!");
        return;
    }
    if (!AttendLampeStable(test))
        return;
    CMeasureImage vert;
    // Only the second image slot is filled, the one FilterTune uses for green; the other channels
    // are passed as null. A return of -1 is treated as a lost scanner, not as a failed command.
    if (test.LaunchAcquisition(2, 0, 40, 5992, 6000, 0, 0, 0, 60, 64, 64, 12500, 12250, 12000, 7500, 13000,
                               13025, nullptr, &vert, nullptr, nullptr, nullptr) == -1)
    {
        test.EndScannerLost();
        return;
    }
    if (!scanner.FL_Control_Lampe(0, false, 60000))
    {
        EchecCommandeBanc(test, "FL_Control_Lampe() Failed");
        return;
    }
    test.SetGraphRange(20, vert.Donne_Largeur() + 20, 0, 1024);

    // Averaging each column leaves one sample per column, so the gate bounds found below are
    // column indices and can be compared with the HBlank positions.
    CMeasureVector profil = vert.Donne_MoyenneParColonne();
    profil.Affecte_Nom("CCD_GREEN");
    test.AddGraphCurve(&profil, RGB(0, 192, 0), false);
    const ccd::SPorte porte = ccd::ChercheFenetre(profil);
    const int n = profil.Donne_Nombre();
    // The expected window is centred on the gate found, using integer halves. With haut 1000 and
    // bas 2001 the centre is 1500, and a taille of 1000 gives 1000 to 2000, which is 1001 samples
    // because both ends count.
    const int centre = (porte.haut + porte.bas) / 2;
    test.Log(FormateTexte("Top           : %04d", porte.haut), __FILE__, __LINE__);
    test.Log(FormateTexte("Bottom        : %04d", porte.bas), __FILE__, __LINE__);
    test.Log(FormateTexte("Dist          : %04d", porte.Distance()), __FILE__, __LINE__);
    const CMeasureVector fenetre = Creneau(n, porte.haut, porte.bas, 1024, porte.min, "Gate Window");
    test.AddGraphCurve(&fenetre, RGB(0, 0, 0), false);
    const CMeasureVector antiFlare =
        Creneau(n, centre - taille / 2, centre + taille / 2, 1024, porte.min, "Gate Window with antiflare");
    test.AddGraphCurve(&antiFlare, RGB(192, 0, 0), false);

    const int type = test.Donne_Condition() == CDiagnostic::CONDITION_PASSE_VUE_120 ? 2 : 0;
    const TimingsCCD timings = gestion ? gestion->Donne_TimingsCCD(2, type) : TimingsCCD{};
    // The timings are halved to bring them to the scale of the profile: a dwHBlankD of 400 puts
    // the start of the window at column 200.
    const int hbd = static_cast<int>(timings.dwHBlankD / 2);
    const int hbf = static_cast<int>(timings.dwHBlankF / 2);
    test.Log(FormateTexte("HBD    : %04d", hbd), __FILE__, __LINE__);
    test.Log(FormateTexte("HBF    : %04d", hbf), __FILE__, __LINE__);
    test.Log(FormateTexte("Width  : %04d", hbf - hbd), __FILE__, __LINE__);
    test.Log(TIRETS, __FILE__, __LINE__);
    const CMeasureVector blanc = Creneau(n, hbd, hbf, porte.max, porte.min, "HBlank");
    test.AddGraphCurve(&blanc, RGB(255, 0, 0), false);

    // An empty verdict means success; otherwise the string is itself the failure text shown as the
    // result.
    const std::string verdict = ccd::VerdictFlares(porte.Distance(), hbf - hbd, taille);
    // The gate can be wide enough while the verdict still fails. In that case the first OK line is
    // logged, the antiflare line is not, and the test is rejected below.
    if (porte.Distance() >= hbf - hbd)
    {
        test.Log(FormateTexte("OK: Gate window (%d) > scan width (%d)", porte.Distance(), hbf - hbd),
                 __FILE__, __LINE__);
        test.Log(TIRETS, __FILE__, __LINE__);
        if (verdict.empty())
        {
            test.Log("OK: Antiflare detected", __FILE__, __LINE__);
            test.Log(TIRETS, __FILE__, __LINE__);
        }
    }
    if (verdict.empty())
        Conclut(test, resultats::ccd::FLARES_BON, true);
    else
        Conclut(test, verdict, false);
    test.UpdateInterface(false);
    PrepareDossierResultats(test);
    test.SaveGraphPicture(nullptr, nullptr);
}

void MeasureCcdNoise(CDiagnostic& test)
{
    CScannerTq4400& scanner = *test.Donne_Scanner();
    CScannerTq4400Calibration calibration(&scanner);
    TraceDebug(GetTracer(), "ScanDiag", __FILE__, __LINE__, "Lamp_WaitSteady()");
    // Every failure ends with a verdict: a test left Running shows no result and holds its batch.
    if (!scanner.Lamp_WaitSteady())
    {
        EchecCommandeBanc(test, "Lamp_WaitSteady() timeout)");
        return;
    }
    // Channel 2 is calibrated before the LUT is changed, and the result stored under the same
    // index 2 is fetched later for the acquisition. Changing one index means changing the other.
    if (!calibration.Calibre(2))
    {
        TraceError(GetTracer(), "ScanDiag", __FILE__, __LINE__, "Calibration longue() échec");
        Conclut(test, resultats::ECHEC_CALIBRATION, false);
        return;
    }
    if (!scanner.SRAM_Control_Ecriture_LutLin(4.0, 0))
    {
        EchecCommandeBanc(test, "SRAM_Control_Ecriture_LutLin(4.0) failed !!!");
        return;
    }
    if (!scanner.FL_Control_Position(0))
    {
        // This failure is reported in a message box, and EndScannerLost runs only once the
        // operator has closed it.
        MessageBoxA(test.Donne_Fenetre(), "Erreur lors du deplacement sur filtre PositionObture",
                    test.Donne_Nom().c_str(), MB_OK | MB_ICONERROR);
        test.EndScannerLost();
        return;
    }
    if (!scanner.CTL_LampeVoltage(12000, true))
    {
        EchecCommandeBanc(test, "CTL_LampeVoltage() Failed");
        return;
    }
    // The box blocks until it is closed, which is what gives the operator time to insert the film.
    // It offers OK only, so there is no way to cancel here, and the acquisition follows after
    // three more seconds.
    MessageBoxA(test.Donne_Fenetre(), "Inserer le film", test.Donne_Nom().c_str(), MB_OK);
    Sleep(3000);

    constexpr int LIGNES = 200;
    constexpr int IGNOREES = 55;
    constexpr int RETENUES = LIGNES - IGNOREES;
    const CGestionDonnees* gestion = scanner.Donne_GestionDonnees();
    const ResultatCalibration* resultat = gestion ? gestion->Donne_ResultatCalibration(2) : nullptr;
    CMoyenneLignesCCD moyenne;
    CDib image;
    // The pointer is tested first because the second operand dereferences it. Absent management
    // data also leaves it null and ends in the same failure.
    if (!resultat ||
        !test.AcquisitionMoyenneLignesCCDRGB(2, LIGNES, IGNOREES, *resultat, 0, moyenne, true, &image))
    {
        EchecCommandeBanc(test, "AcquisitionMoyenneLignesCCDRGB echec)");
        return;
    }
    const CMeasureImage mesure(image, 'A');
    const int largeur = moyenne.Donne_NbPixels();
    CMeasureVector moyennes(largeur);
    moyennes.Affecte_Nom("Moyenne");
    CMeasureVector minima(largeur);
    minima.Affecte_Nom("Min");
    CMeasureVector maxima(largeur);
    maxima.Affecte_Nom("Max");
    const int hauteur = std::min(RETENUES, mesure.Donne_Hauteur());
    // The curves are sized from the averaged lines but filled from the image, so the loop stops at
    // the narrower of the two.
    for (int x = 0; x < std::min(largeur, mesure.Donne_Largeur()); ++x)
    {
        long somme = 0;
        double bas = 1000;
        double haut = 0;
        for (int y = 0; y < hauteur; ++y)
        {
            const double valeur = mesure.Donne_Valeur(x, y);
            somme += static_cast<long>(valeur);
            bas = std::min(bas, valeur);
            haut = std::max(haut, valeur);
        }
        // The sum is a long and RETENUES is 200 - 55 = 145, so the division drops the fraction
        // before the conversion to double: a sum of 34000 gives 234, not 234.48.
        moyennes.SetValue(x, static_cast<double>(somme / RETENUES));
        minima.SetValue(x, bas);
        maxima.SetValue(x, haut);
    }
    // The three logged figures are averages over the columns. Two columns with minima of 210 and
    // 220 log Min=215, not the lowest pixel.
    test.Log(FormateTexte("Moyenne=%d", static_cast<int>(moyennes.Donne_Moyenne())), __FILE__, __LINE__);
    test.Log(FormateTexte("Min=%d", static_cast<int>(minima.Donne_Moyenne())), __FILE__, __LINE__);
    test.Log(FormateTexte("Max=%d", static_cast<int>(maxima.Donne_Moyenne())), __FILE__, __LINE__);
    test.SetGraphRange(0, largeur - 1, 200, 270);
    test.AddGraphCurve(&moyennes, RGB(0, 0, 255), false);
    test.AddGraphCurve(&minima, RGB(0, 255, 0), false);
    test.AddGraphCurve(&maxima, RGB(255, 0, 0), false);
    PrepareDossierResultats(test);
    test.SaveGraphPicture(nullptr, nullptr);
    // No threshold is applied to the noise: reaching this point with a completed acquisition is
    // enough for acceptance, and the curves are left for a person to judge.
    test.Affecte_Resultat(resultats::Ok);
    test.SetStateAccepted(true);
}
