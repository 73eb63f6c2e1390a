/*
 * Measures and corrects the positions kept by the carrier, and compares focus settings by scanning
 * at five of them. Each evaluation is called once an acquisition has ended, reads what the scanner
 * measured, then either gives a verdict or changes a carrier parameter and calls StartScanCycle
 * for another pass. Since a function returns between two passes, what must survive sits in the
 * test's acquisition step and in one program-wide record. Step 0 therefore has to come first: it
 * fills the starting values on which the later steps rely. EnregistreDiapo ties the evaluations to
 * their test numbers.
 */
#include "DiagnosticPositions.h"

#include "diag/DiagnosticManager.h"
#include "diag/OutilMesure.h"
#include "diag/ResultatsProcedures.h"

#include "carriers/ParamPasseVue.h"
#include "carriers/PasseVue.h"
#include "rasterlib/Dib.h"
#include "scanner/ScannerTq4400.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <filesystem>
#include <memory>

using namespace positions;

namespace
{

constexpr const char* TIRETS = "---------------------------------------------";
// Sizes the arrays of the record as well as PAS_ETAPE and ORDRE in the sweep; those two tables
// list their steps by hand and must be rewritten if this number changes.
constexpr int ETAPES_BALAYAGE = 5;
// The same sheet number that the FEUILLES table of DiagnosticQualification.cpp gives to test 290,
// so the two must change together.
constexpr unsigned FEUILLE_AUTOFOCUS = 16;

// What outlives an acquisition: the V offset before a calibration's first acquisition, and the
// sweep's positions, focus scores and kept pictures, one slot a step (one sweep test only).
struct SMemoireProgramme
{
    // Written at step 0 and read back when the retries run out.
    int ancienVOffset = 0;
    std::array<int, ETAPES_BALAYAGE> positions{};
    std::array<int, ETAPES_BALAYAGE> scores{};
    std::array<std::unique_ptr<CDib>, ETAPES_BALAYAGE> images;
};

// The record is built on the first call and shared by all later ones, so a value stored before
// StartScanCycle is still there when the next evaluation runs.
SMemoireProgramme& Memoire()
{
    static SMemoireProgramme memoire;
    return memoire;
}

void LogResultat(CDiagnostic& test)
{
    test.Log(test.Donne_Resultat(), __FILE__, __LINE__);
}

// The carrier is missing: its text logged, then the failure word in front.
void SansPasseVue(CDiagnostic& test, const char* texte, const char* devant)
{
    test.Affecte_Resultat(texte);
    LogResultat(test);
    Conclut(test, devant, false);
}

// Adds the measured correction to the carrier's offset until the correction falls within the
// tolerance. Example for a calibration with the default constants: offset 10 and correction 3
// store 13 and scan again; a correction of 0 on the next pass accepts 13. With MAX_ITERATIONS at
// 2, steps 0 and 1 may rescan, so a third measure still out of tolerance rejects the test and puts
// 10 back.
LRESULT CheckVOffset(CDiagnostic& test, HWND)
{
    CScannerTq4400& scanner = *test.Donne_Scanner();
    CPasseVue* passeVue = scanner.Donne_PasseVueCourante();
    CParamPasseVue* parametres = passeVue ? passeVue->Donne_Parametres() : nullptr;
    if (!parametres)
    {
        SansPasseVue(test, resultats::PASSE_VUE_ABSENT, resultats::DEVANT_Fail);
        return 0;
    }
    const int actuel = parametres->Donne_DecalageCentrage();
    test.GetMeasure("Offset") = actuel;
    // Later passes read an offset that this function has already corrected; saving it again would
    // lose the value to restore.
    if (test.Donne_EtapeAcquisition() == 0)
        Memoire().ancienVOffset = actuel;
    test.Log(TIRETS, __FILE__, __LINE__);
    test.Log(FormateTexte("Actual V Offset   = %d", actuel), __FILE__, __LINE__);
    // The slide prescan across the film (calibration mode 4) measured how far the window lies off centre.
    const int correction = scanner.Donne_DecalageHorizontal();
    const int nouveau = actuel + correction;
    test.GetMeasure("Offset") = nouveau;
    test.Log(FormateTexte("Computed V Offset = %d", nouveau), __FILE__, __LINE__);

    const int tolerance = Constante(test, "TOLERANCE", 0);
    // The tolerance applies to the correction, not to the offset itself, and the limit is
    // included: with 0, just an exact centring passes.
    if (std::abs(correction) <= tolerance)
    {
        test.Log(TIRETS, __FILE__, __LINE__);
        test.Affecte_Resultat(FormateTexte(resultats::positions::VOFFSET_BON, nouveau));
        LogResultat(test);
        parametres->Affecte_DecalageCentrage(nouveau);
        Conclut(test, "", true);
    }
    else if (test.Donne_Categorie() == CATEGORIE_CAL)
    {
        const int iterations = Constante(test, "MAX_ITERATIONS", 2);
        if (test.Donne_EtapeAcquisition() < iterations)
        {
            test.Affecte_EtapeAcquisition(test.Donne_EtapeAcquisition() + 1);
            test.Log("Verify the reliability of the new Voffset ... ", __FILE__, __LINE__);
            // The new offset has to be in place before the cycle starts, because the next pass
            // adds its own correction to whatever the carrier holds then.
            parametres->Affecte_DecalageCentrage(nouveau);
            test.StartScanCycle();
            return 0;
        }
        const int ancien = Memoire().ancienVOffset;
        test.Log(TIRETS, __FILE__, __LINE__);
        test.Affecte_Resultat(resultats::positions::VOFFSET_INSTABLE);
        LogResultat(test);
        test.Log(TIRETS, __FILE__, __LINE__);
        test.Log(FormateTexte("Note: The former Voffset value (%d) has been restored ", ancien), __FILE__,
                 __LINE__);
        // Both the carrier and the displayed measure go back, so that the page does not keep
        // showing the rejected offset.
        parametres->Affecte_DecalageCentrage(ancien);
        test.GetMeasure("Offset") = ancien;
        Conclut(test, "", false);
    }
    else
    {
        // Outside calibration the carrier keeps its offset; the difference is just reported as a
        // rejection.
        test.Log(TIRETS, __FILE__, __LINE__);
        test.Affecte_Resultat(resultats::positions::VOFFSET_CHANGE);
        LogResultat(test);
        Conclut(test, "", false);
    }
    // Reached once a verdict is given. The rescan path returns earlier, which leaves the film in
    // place for its next pass.
    scanner.AbortAndEject();
    return 0;
}

// Derives the new carriage position from one prescan, with no retry. A calibration stores it if it
// lies within the limits, while other categories judge the offset and write nothing to the
// carrier. There is no eject here because OnPrescanEnded calls AbortAndEject before running this
// evaluation.
LRESULT CheckAutofocusPosition(CDiagnostic& test, HWND)
{
    CScannerTq4400& scanner = *test.Donne_Scanner();
    auto* diapo = dynamic_cast<CPasseVueDiapo*>(scanner.Donne_PasseVueCourante());
    if (!diapo)
    {
        SansPasseVue(test, resultats::PASSE_VUE_ABSENT_MAJ, resultats::FAIL);
        return 0;
    }
    const int ancien = diapo->Donne_PositionChariotAutofocus();
    // The slide prescan along the film (calibration mode 3) measured how far the focus lies off.
    const int offset = scanner.Donne_DecalageVertical();
    // The offset is subtracted here, whereas CheckVOffset adds its correction: 8200 with an offset
    // of 150 gives 8050.
    const int nouveau = ancien - offset;
    test.Log(TIRETS, __FILE__, __LINE__);
    test.Log(FormateTexte("Former autofocus position: %d", ancien), __FILE__, __LINE__);
    test.Log(FormateTexte("Offset between former and new autofocus position: %d", offset), __FILE__,
             __LINE__);
    test.Log(FormateTexte("new autofocus position: %d", nouveau), __FILE__, __LINE__);
    test.Log(TIRETS, __FILE__, __LINE__);

    bool accepte = true;
    if (test.Donne_Categorie() == CATEGORIE_CAL)
    {
        const int maximum = Constante(test, "MAX_AUTOFOCUS_POSITION", 9000);
        const int minimum = Constante(test, "MIN_AUTOFOCUS_POSITION", 7000);
        const int defaut = Constante(test, "DEFAULT_RESTORED_AUTOFOCUS_POSITION", 8200);
        // Both limits are accepted values. With the defaults, 8200 and an offset of -900 give
        // 9100, which is above 9000: the test is rejected and the carrier receives the default
        // 8200, not its former position.
        if (nouveau < minimum || nouveau > maximum)
        {
            test.Affecte_Resultat(
                FormateTexte(resultats::positions::AUTOFOCUS_HORS, minimum, nouveau, maximum, defaut));
            LogResultat(test);
            diapo->Affecte_PositionChariotAutofocus(defaut);
            Conclut(test, "", false);
            return 0;
        }
        diapo->Affecte_PositionChariotAutofocus(nouveau);
        test.Affecte_Resultat(FormateTexte(resultats::positions::AUTOFOCUS_CALIBRE, nouveau));
    }
    else
    {
        // The sign of the offset does not matter and the limit is included: -10 passes in
        // CATEGORIE_CHK, and 20 passes in the remaining categories.
        const int tolerance = test.Donne_Categorie() == CATEGORIE_CHK ? 10 : 20;
        accepte = std::abs(offset) <= tolerance;
        test.Affecte_Resultat(accepte
                                  ? FormateTexte(resultats::positions::AUTOFOCUS_BON, offset, tolerance)
                                  : FormateTexte(resultats::positions::AUTOFOCUS_LOIN, offset, tolerance));
    }
    LogResultat(test);
    Conclut(test, "", accepte);
    return 0;
}

// Five scans around the requested focus position, then the five pictures side by side.
LRESULT AutofocusSweep(CDiagnostic& test, HWND fenetre)
{
    CScannerTq4400& scanner = *test.Donne_Scanner();
    auto* diapo = dynamic_cast<CPasseVueDiapo*>(scanner.Donne_PasseVueCourante());
    if (!diapo)
    {
        SansPasseVue(test, resultats::PASSE_VUE_ABSENT_MAJ, resultats::FAIL);
        return 0;
    }
    SMemoireProgramme& balayage = Memoire();
    const int etape = test.Donne_EtapeAcquisition();
    // Has to be read before the first change of position: the later steps are all computed from
    // this value, not from the position of the step before.
    if (etape == 0)
        balayage.positions[0] = diapo->Donne_PositionAutofocus();
    const CDib* image = test.GetPhoto(TABLE_SCAN, 0);
    // The step is also checked here because it indexes the arrays just below.
    if (!image || etape < 0 || etape >= ETAPES_BALAYAGE)
    {
        Conclut(test, resultats::ECHEC_PREPRESCAN, false);
        scanner.AbortAndEject();
        return 0;
    }
    // A copy of its own, independent of the photo table that the following scans use.
    balayage.images[static_cast<std::size_t>(etape)] = std::make_unique<CDib>(*image);
    balayage.scores[static_cast<std::size_t>(etape)] = diapo->Donne_NetteteAutofocus();
    test.Affecte_EtapeAcquisition(etape + 1);

    const int pas = Constante(test, "STEP_COEF", 1);
    const int position0 = balayage.positions[0];
    if (etape + 1 < ETAPES_BALAYAGE)
    {
        static constexpr int PAS_ETAPE[ETAPES_BALAYAGE] = {0, -1, -2, 1, 2};
        // With a start of 100 and STEP_COEF at 5, the scans run at 100, 95, 90, 105 and 110. Near
        // zero the clamp can give two steps the same position: a start of 1 with a coefficient of
        // 1 yields 0 twice.
        const int position = std::max(0, position0 + PAS_ETAPE[etape + 1] * pas);
        balayage.positions[static_cast<std::size_t>(etape + 1)] = position;
        diapo->Affecte_PositionAutofocus(position);
        test.StartScanCycle();
        return 0;
    }
    scanner.AbortAndEject();

    // Position order -2, -1, 0, +1, +2 from the acquisition order 0, -1, -2, +1, +2.
    static constexpr int ORDRE[ETAPES_BALAYAGE] = {2, 1, 0, 3, 4};
    auto outil = std::make_shared<SOutilMesure>(SOutilMesure::eGenre::Autofocus);
    outil->instruction = "Debug Autofocus results";
    outil->titre = test.Donne_Nom();
    outil->libelles.resize(ETAPES_BALAYAGE);
    // The pictures are moved, not copied, so the slots of the record are null from here on;
    // positions and scores stay readable for the labels.
    for (int i : ORDRE)
        outil->images.push_back(std::move(balayage.images[static_cast<std::size_t>(i)]));
    for (int i = 0; i < ETAPES_BALAYAGE; ++i)
    {
        // The real distance from the start, after the clamp, and not the nominal step. The format
        // keeps the sign, so -2 gives "Autofocus-2.jpg" and 0 gives "Autofocus+0.jpg".
        const int difference = balayage.positions[static_cast<std::size_t>(i)] - position0;
        const std::string jpeg =
            test.Donne_Manager()->BuildDiagnosticPath(FormateTexte("Autofocus%+.1d.jpg", difference));
        test.Affecte_Resultat(FormateTexte(resultats::positions::BALAYAGE, jpeg.c_str()));
        LogResultat(test);
        std::error_code erreur;
        // The overload with an error code does not throw: a file that cannot be read counts as
        // size 0. The division drops the remainder, so a file under 1024 bytes shows 0 too.
        const auto octets = std::filesystem::file_size(jpeg, erreur);
        const int taille = erreur ? 0 : static_cast<int>(octets / 1024);
        // Each label goes with its own picture.
        const auto rang =
            static_cast<std::size_t>(std::find(std::begin(ORDRE), std::end(ORDRE), i) - std::begin(ORDRE));
        // The size goes in once: appended a second time it runs into the first, and a 3 KiB picture
        // reads "Size: 33". The tool keeps 59 characters of a label.
        outil->libelles[rang] = FormateTexte("Step %+.1d - Score: %d, Size: %d", difference,
                                             balayage.scores[static_cast<std::size_t>(i)], taille)
                                    .substr(0, 59);
    }
    outil->positionReference = position0;
    test.AjouteOutil(outil);
    test.AfficheOutils(FEUILLE_AUTOFOCUS, "Debug Autofocus", fenetre);
    balayage.images = {};
    Conclut(test, "", true);
    return 0;
}

} // namespace

// The prescan numbers 123, 199 and 261 must also stay in the list of OnPrescanEnded that ejects
// and evaluates; without it the film would not be ejected before the evaluation.
void positions::EnregistreDiapo(CDiagnosticManager& manager)
{
    for (int test : {124, 200, 262})
        manager.Donne_EvaluationsScan().Enregistre(test, CheckVOffset);
    for (int test : {123, 199, 261})
        manager.Donne_EvaluationsPrescan().Enregistre(test, CheckAutofocusPosition);
    manager.Donne_EvaluationsScan().Enregistre(290, AutofocusSweep);
}
