/*
 * Runs the acquisition side of a diagnostic, from setting up the scanner to handing the images to
 * an evaluation. StartScanCycle resets the settings, PrepareKind applies those of the kind, and
 * LaunchPrescan starts the cycle. Scanner messages then come in through HandleNotification, while
 * the Catch methods put copies of images in the photo tables. OnScanEnded checks that the selected
 * scan photos arrived before it runs the evaluation registered for the test. Lines logged by the
 * catches wait in a queue under the photo mutex, which StartScanCycle and some of the handlers
 * empty.
 */
#include "diag/Diagnostic.h"

#include "diag/DiagnosticManager.h"

#include "autobalance/AnalysisManager.h"
#include "carriers/PasseVue.h"
#include "giainterface/GIAInterface.h"
#include "pages/ErreurScanner.h"
#include "rasterlib/Dib.h"
#include "rasterlib/DibTournee.h"
#include "runtime/ModeDebug.h"
#include "runtime/Tracer.h"
#include "scanner/GestionDonnees.h"
#include "scanner/ScannerTq4400.h"
#include "scanner/TravailleurScanner.h"
#include "shell/DiagnosticInterface.h"
#include "shell/LoginManager.h"
#include "toolbase/IniLecture.h"

#include "platform/clock.h"
#include "platform/window.h"
#include "toolbase/FonctionsChaines.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <optional>

namespace
{

constexpr int TABLE_PRESCAN = 0;
constexpr int TABLE_AVANT_ASPK = 2;
constexpr int TABLE_SCAN = 3;
constexpr int TABLE_IR_BRUT = 4;
constexpr int TABLE_IR_RECONSTRUIT = 5;

constexpr int THEME_APS = 2;
constexpr int THEME_120 = 3;
constexpr int THEME_DIAPO = 4;
constexpr int CATEGORIE_TST = 0;

constexpr int RESOLUTION_HAUTE_PRESCAN = 3;
constexpr int RESOLUTION_MOYENNE_PRESCAN = 4;

// 300 pauses of 100 ms make about 30 seconds of sleeping before a refused start is given up. A
// wait for the worker's cycle to end also uses up a try, but without this pause.
constexpr int ESSAIS_MAX = 300;
constexpr DWORD ATTENTE_ESSAI_MS = 100;

// The catch flags a kind switches on, besides the after-AE one.
enum Capte : unsigned
{
    AUCUNE = 0,
    PRE_PRESCAN = 1u << 0,
    PRESCAN_ENTIER = 1u << 1,
    SCAN_BRUT_DIB = 1u << 2,
    AVANT_ASPK = 1u << 3,
    IR_BRUT = 1u << 4,
    IR_RECONSTRUIT = 1u << 5,
    // One flag for two catches: PrepareKind turns on both the raw prescan and the raw scan for it.
    BRUTS = 1u << 6,
};

// The plain rows of the set-up: every value but those the kind's own rule gives.
struct SReglageGenre
{
    int genre;
    std::uint32_t modeDebug;
    bool dx;
    // A printf-style pattern, appended to the diagnostic folder. Kind 94 formats its own name in
    // PrepareKind, with the focus offset as the number.
    const char* motif;
    bool spk;
    // A starting value: PrepareKind picks another by theme for kinds 31, 32, 43 and 44, and by
    // test for kind 94.
    int calibration;
    unsigned captes;
    // 1 asks for the high prescan resolution; StartScanCycle takes the medium one for other
    // values.
    int hauteResolution;
};

constexpr SReglageGenre REGLAGES[] = {
    {30, 0, false, "Sharp%04d.jpg", false, 0, SCAN_BRUT_DIB, 1},
    {34, 0, false, "Sharp%04d.jpg", false, 0, SCAN_BRUT_DIB, 1},
    {36, 0, false, "Sharp%04d.jpg", false, 0, SCAN_BRUT_DIB, 1},
    {37, 0, false, "Sharp%04d.jpg", false, 0, SCAN_BRUT_DIB, 1},
    {31, MODE_DEBUG_BYPASS_ASPK, false, "ScanIR%04d.jpg", true, 0, IR_BRUT, 1},
    {43, MODE_DEBUG_BYPASS_ASPK, false, "ScanIR%04d.jpg", true, 0, IR_BRUT, 1},
    {32, MODE_DEBUG_BYPASS_ASPK, false, "RGB%04d.jpg", true, 0, IR_RECONSTRUIT, 1},
    {44, MODE_DEBUG_CYCLE_PRESCAN_SCAN, false, "V_Offset%04d.jpg", false, 0, AUCUNE, 1},
    {45, MODE_DEBUG_BYPASS_ASPK, true, "Tst135CodBarLens%04d.jpg", true, 0, PRE_PRESCAN, 1},
    {47, MODE_DEBUG_CYCLE_PRESCAN_SCAN, true, "DX%04d.jpg", false, 0, AUCUNE, 0},
    {48, MODE_DEBUG_BYPASS_LBAOFFSET, false, "H_Offset%04d.jpg", false, 0, AUCUNE, 0},
    {49, MODE_DEBUG_BYPASS_ASPK, false, "CalEncoder%04d.jpg", true, 1, AUCUNE, 1},
    {50, MODE_DEBUG_BYPASS_ASPK | MODE_DEBUG_SAUVE_BMP_IR, false, "CalRGB_IR%04d.jpg", true, 2, AUCUNE, 0},
    {51, MODE_DEBUG_CYCLE_PRESCAN_SCAN, false, "Scratch_%04d.jpg", true, 0, IR_RECONSTRUIT, 0},
    {52, 0, false, "ASPK_%04d.jpg", true, 0, AVANT_ASPK | IR_RECONSTRUIT, 1},
    {53, MODE_DEBUG_CYCLE_PRESCAN_SCAN, false, "Endurance_%04d.jpg", true, 0, AUCUNE, 0},
    {56, MODE_DEBUG_BYPASS_ASPK, false, "CalOffsetLedCcd%04d.jpg", true, 1, PRESCAN_ENTIER, 1},
    {57, MODE_DEBUG_BYPASS_ASPK, false, "TstApsOffsetPerfo%04d.jpg", true, 0, PRESCAN_ENTIER, 1},
    {58, 0, true, "Mag%04d.jpg", false, 0, AUCUNE, 0},
    {59, 0, true, "DX%04d.jpg", false, 0, AUCUNE, 0},
    {60, 0, true, "CHP%04d.jpg", false, 0, AUCUNE, 0},
    {67, MODE_DEBUG_CYCLE_PRESCAN_SCAN, false, "SurExComp%04d.jpg", false, 0, BRUTS, 0},
    {68, MODE_DEBUG_CYCLE_PRESCAN_SCAN, false, "ScannerQuantif%04d.jpg", false, 0, BRUTS, 1},
    {69, MODE_DEBUG_CYCLE_PRESCAN_SCAN, false, "ScannerQuantif%04d.jpg", false, 0, BRUTS, 1},
    {92, MODE_DEBUG_CYCLE_PRESCAN_SCAN, false, "NoStopScan%04d.jpg", false, 0, AUCUNE, 0},
    {93, 0, false, "Autofocus%04d.jpg", true, 3, IR_BRUT, 1},
    {94, 0, false, "Autofocus%+.1d.jpg", false, 0, AUCUNE, 1},
    {95, MODE_DEBUG_CYCLE_PRESCAN_SCAN, false, "MeanFilmZone%04d.jpg", false, 0, BRUTS, 0},
    {96, 0, false, "WhiteEdge%04d.jpg", false, 0, AUCUNE, 1},
    {98, MODE_DEBUG_BYPASS_LBAOFFSET, false, "AutoBlackEdges%04d.jpg", false, 0, SCAN_BRUT_DIB, 0},
    {99, MODE_DEBUG_BYPASS_LBAOFFSET, false, "BlackEdges%04d.jpg", false, 0, AUCUNE, 1},
    {100, MODE_DEBUG_BYPASS_LBAOFFSET, false, "BlackEdges%04d.jpg", false, 0, AUCUNE, 1},
    {101, MODE_DEBUG_BYPASS_LBAOFFSET, false, "BlackEdges%04d.jpg", false, 0, AUCUNE, 1},
    {102, MODE_DEBUG_BYPASS_LBAOFFSET, false, "BlackEdges%04d.jpg", false, 0, AUCUNE, 1},
};

// Null means the kind has no row. PrepareKind then returns false and StartScanCycle stops before
// launching a prescan.
const SReglageGenre* ReglageGenre(int genre)
{
    for (const SReglageGenre& reglage : REGLAGES)
        if (reglage.genre == genre)
            return &reglage;
    return nullptr;
}

bool Parmi(int valeur, std::initializer_list<int> liste)
{
    return std::find(liste.begin(), liste.end(), valeur) != liste.end();
}

int LitEntier(CIniLecture& ini, const char* cle, int defaut)
{
    // Starts at the default, so the result is defined even if the read leaves it untouched.
    int valeur = defaut;
    ini.Donne(&valeur, cle, defaut);
    return valeur;
}

// Tests whose scan images are only proofs of arrival.
bool GardeScanVide(int id)
{
    return Parmi(id, {54, 58, 82, 84, 106, 108, 129, 293});
}

// The autofocus series' offsets, in steps of STEP_COEF.
constexpr int DECALAGES_AUTOFOCUS[] = {0, -1, -2, 1, 2};

const char* TexteSauvegarde(int valeur)
{
    switch (valeur)
    {
    case 0:
        return "Aucun";
    case 1:
        return "Premier";
    case 2:
        return "Tous";
    default:
        return "Dernier";
    }
}

// Whether a save key asks for the acquisition of that step.
bool SauveCetteAcquisition(int valeur, int etape, int iterations)
{
    // 1 asks for the first step, 2 for every step and 3 for the last, steps counting from 0. With
    // 4 iterations, 3 is true at step 3 only. TexteSauvegarde words the same codes for the report.
    return (valeur == 1 && etape == 0) || (valeur == 3 && iterations == etape + 1) || valeur == 2;
}

} // namespace

// ---- set-up and prescan

void CDiagnostic::StartScanCycle()
{
    // Shows the lines left by the catches of the cycle before, so that they appear ahead of the
    // new cycle's own.
    VideLogsEnAttente();
    CGestionDonnees* gestion = m_pScanner ? m_pScanner->Donne_GestionDonnees() : nullptr;
    // Both are needed from here on: PrepareKind dereferences the scanner and its data manager
    // without testing them.
    if (!m_pScanner || !gestion)
    {
        EndScannerLost();
        return;
    }
    // Settings go back to neutral values before the kind applies its own. PrepareKind itself does
    // not touch the document size or the analysis type, for instance, so a value from the test
    // before could otherwise carry over.
    gestion->Affecte_ModeDebug(0);
    gestion->Affecte_DetectionCodeBarrePrescan(false);
    m_pScanner->Affecte_UtiliseSpk(false);
    m_pScanner->Affecte_TailleDocument(0);
    if (CAnalysisManager* analyse = m_pManager->Donne_AnalysisManager())
        analyse->ForceAnalysisType(static_cast<eAnalysisType>(0));
    m_pScanner->Affecte_ModeCalibration(0);
    m_pScanner->Affecte_EtatSpk(true, 1);
    // PrepareKind only adds selections. Without this, photos chosen by an earlier step would stay
    // selected, and OnScanEnded would reject the test if one of them had no image.
    for (int table = 0; table < NB_TABLES_PHOTOS; ++table)
        ClearSelections(table);
    Affecte_CatchFullPrePrescan(false);
    Affecte_CatchFullPrescan(false);
    Affecte_CatchRawScanDib(false);
    // On for each kind that gets as far as a prescan, since this catch fills the scan table that
    // OnScanEnded checks. PrepareKind leaves it alone.
    Affecte_CatchAfterAE(true);
    Affecte_CatchBeforeDustRemoval(false);
    Affecte_CatchIRRaw(false);
    Affecte_CatchIRBuilt(false);
    CIniLecture parametres(m_pManager->Donne_FichierConstantes().c_str(), m_strSection.c_str());
    if (!PrepareKind(parametres))
        return;

    if (m_nExtraHauteurAps)
        Log("Using Extra Height APS", __FILE__, __LINE__);
    // Called with false as well, which undoes the setting of an earlier test that needed the extra
    // height.
    m_pManager->SetApsExtraHeight(m_nExtraHauteurAps != 0);
    // Read only after PrepareKind, which has just stored the value for this kind and step.
    m_pScanner->Affecte_Resolution(m_nPrescanHauteResolution == 1 ? RESOLUTION_HAUTE_PRESCAN
                                                                  : RESOLUTION_MOYENNE_PRESCAN);
    m_pScanner->Affecte_Media(m_Media.Donne_GenreFilm());
    // Define gives a slide a single view, so the kind's choice is replaced by photo 0 alone. Kind
    // 30, for example, selects photos 0 and 1, and a photo 1 that did not arrive would make
    // VerifyScanImage reject the test. Test 126 keeps its own selection.
    if (m_nCondition == CONDITION_PASSE_VUE_DIAPO && m_nId != 126)
    {
        ClearSelections(TABLE_SCAN);
        SelectPhoto(TABLE_SCAN, 0, true);
    }
    LogPhotosAScanner();
    // Registered before the prescan starts, so that the first callbacks already reach this
    // diagnostic.
    m_pScanner->Affecte_ScannerInterface(this);
    LaunchPrescan();
}

// Copies the kind's row into locals, lets the switch adjust them and select photos, then applies
// them after the switch. A new kind therefore needs a row in REGLAGES, and a case only when
// something depends on the theme, the step, the test or the settings file, or when photos must be
// selected. Returns false, with nothing applied, when there is no row.
bool CDiagnostic::PrepareKind(CIniLecture& parametres)
{
    const SReglageGenre* reglage = ReglageGenre(m_nGenre);
    if (!reglage)
        return false;
    CGestionDonnees& gestion = *m_pScanner->Donne_GestionDonnees();
    std::uint32_t modeDebug = reglage->modeDebug;
    bool spk = reglage->spk;
    int calibration = reglage->calibration;
    int hauteResolution = reglage->hauteResolution;
    std::string motif = reglage->motif;
    const int vues = m_Media.Donne_NbVues();

    switch (m_nGenre)
    {
    case 30:
    case 34:
    case 36:
    case 37:
        SelectPhoto(TABLE_SCAN, 1, true);
        SelectPhoto(TABLE_SCAN, 0, true);
        // Replaces the row's value: theme 120 takes the medium resolution, the others the high
        // one.
        hauteResolution = m_nTheme == THEME_120 ? 0 : 1;
        break;
    case 31:
    case 32:
    case 43:
        calibration = m_nTheme == THEME_APS ? 2 : 0;
        SelectPhoto(TABLE_SCAN, 0, true);
        SelectPhoto(TABLE_PRESCAN, 0, true);
        break;
    case 44:
        calibration = m_nTheme == THEME_DIAPO ? 4 : 0;
        SelectPhoto(TABLE_SCAN, 0, true);
        break;
    case 47:
        // Step 3 alone runs without the prescan-scan cycle flag.
        modeDebug = m_nEtapeAcquisition == 3 ? 0 : MODE_DEBUG_CYCLE_PRESCAN_SCAN;
        break;
    case 48:
        for (int photo = 0; photo < vues; ++photo)
            SelectPhoto(TABLE_SCAN, photo, true);
        break;
    case 50:
    {
        // Zeroed before the acquisition, so that a slow-scan offset set earlier does not enter it.
        // The fast-scan offset is zeroed for the 135 carrier only.
        gestion.Affecte_SlowScanOffset(m_pScanner->Donne_TypePasseVue(), 0);
        if (m_nCondition == CONDITION_PASSE_VUE_135)
            gestion.Affecte_FastScanOffset(0);
        // The key's name carries a blank in some constants files; the plain name is the one read.
        SelectPhoto(TABLE_SCAN, LitEntier(parametres, "FRAME_TO_ANALYSE", 1), true);
        break;
    }
    case 51:
        // With 5 executions, steps 0 to 4 carry the cycle flag and step 5 drops it. Step 4, the
        // last of the five, selects every view of the medium, while the other steps take photo 0
        // only.
        modeDebug = m_nEtapeAcquisition < m_nNbExecutions ? MODE_DEBUG_CYCLE_PRESCAN_SCAN : 0;
        if (m_nEtapeAcquisition == m_nNbExecutions - 1)
            for (int photo = 0; photo < vues; ++photo)
                SelectPhoto(TABLE_SCAN, photo, true);
        else
            SelectPhoto(TABLE_SCAN, 0, true);
        break;
    case 52:
        SelectPhoto(TABLE_SCAN, 0, true);
        // The login setting wins over the rest. Without it, the high resolution is kept for
        // category 0 outside theme 120.
        if (CLoginManager::Donne_Instance()->Donne_MiddleResForAspkDiag())
            hauteResolution = 0;
        else
            hauteResolution = m_nCategorie == CATEGORIE_TST && m_nTheme != THEME_120 ? 1 : 0;
        break;
    case 53:
    {
        const std::time_t maintenant =
            std::chrono::system_clock::to_time_t(platform::current_clock().wallTime());
        // The cycle flag stays until the wall clock has passed m_FinEndurance; a time equal to it
        // still counts as inside. Test 84 runs without the flag whatever the time.
        modeDebug = maintenant <= m_FinEndurance && m_nId != 84 ? MODE_DEBUG_CYCLE_PRESCAN_SCAN : 0;
        m_pScanner->ForceCalibration(false);
        break;
    }
    case 67:
        // Sets the resolution on each call, but starts the compensation and writes the report at
        // step 0 only.
        PrepareCompensation(parametres, m_nEtapeAcquisition, hauteResolution, false);
        spk = LitEntier(parametres, "ASPK", 0) != 0;
        {
            const int iterations = LitEntier(parametres, "MAX_ITERATION", 4);
            const bool sauve = SauveCetteAcquisition(LitEntier(parametres, "SAUVE_PRESCAN_DENSITE", 0),
                                                     m_nEtapeAcquisition, iterations) ||
                               SauveCetteAcquisition(LitEntier(parametres, "SAUVE_SCAN_DENSITE", 0),
                                                     m_nEtapeAcquisition, iterations);
            // Either density key, prescan or scan, is enough to add the planar-saving flag, as one
            // flag serves both.
            modeDebug = MODE_DEBUG_CYCLE_PRESCAN_SCAN | (sauve ? MODE_DEBUG_SAUVE_PLANAR : 0u);
        }
        // Clamped to the table, so that -1 selects photo 0 and too large a number selects the last
        // slot.
        SelectPhoto(TABLE_SCAN,
                    std::clamp(LitEntier(parametres, "FRAME_TO_ANALYSE", 0), 0, NB_PHOTOS_TABLE - 1), true);
        break;
    case 68:
    case 69:
        PrepareKindLinearite(modeDebug, spk, hauteResolution);
        break;
    case 92:
        m_pScanner->ForceCalibration(true);
        SelectPhoto(TABLE_SCAN, 0, true);
        break;
    case 93:
        SelectPhoto(TABLE_SCAN, 0, true);
        break;
    case 94:
    {
        // The autofocus checks read the offset the slide prescan measures along the film.
        if (m_nId != 290)
            calibration = 3;
        const int coefficient = LitEntier(parametres, "STEP_COEF", 1);
        const int nouvelAlgo = LitEntier(parametres, "NEW_ALGO", 1);
        // The slide carrier's sharpness measure is its autofocus algorithm switch.
        if (auto* diapo = dynamic_cast<CPasseVueDiapo*>(m_pScanner->Donne_PasseVueCourante()))
            diapo->Affecte_MesureNettete(nouvelAlgo);
        // The step picks the offset and STEP_COEF scales it: at step 3 with a coefficient of 2,
        // the offset is 1 * 2 and the name "Autofocus+2.jpg". Steps past the end of the series
        // stay on its last offset.
        const int index =
            std::clamp(m_nEtapeAcquisition, 0, static_cast<int>(std::size(DECALAGES_AUTOFOCUS)) - 1);
        motif = FormateTexte("Autofocus%+.1d.jpg", DECALAGES_AUTOFOCUS[index] * coefficient);
        break;
    }
    case 95:
    {
        // This kind reads its settings from the application's ini file, section MEAN_FILM_ZONE,
        // and not from the constants file passed in.
        CIniLecture programme(CIni::Donne_NomFicIniApplication().c_str(), "MEAN_FILM_ZONE");
        PrepareCompensation(programme, m_nEtapeAcquisition, hauteResolution, true);
        spk = LitEntier(programme, "ASPK", 0) != 0;
        const int iterations = LitEntier(programme, "MAX_ITERATION", 4);
        const bool sauve = SauveCetteAcquisition(LitEntier(programme, "SAUVE_PRESCAN_DENSITE", 0),
                                                 m_nEtapeAcquisition, iterations) ||
                           SauveCetteAcquisition(LitEntier(programme, "SAUVE_SCAN_DENSITE", 0),
                                                 m_nEtapeAcquisition, iterations);
        modeDebug = MODE_DEBUG_CYCLE_PRESCAN_SCAN | (sauve ? MODE_DEBUG_SAUVE_PLANAR : 0u);
        // Here the key is a bit mask, where kind 67 reads a photo number: 5 has bits 0 and 2 set
        // and selects photos 0 and 2. The limit of 32 keeps the shift within the width of the
        // mask.
        const unsigned masque = static_cast<unsigned>(LitEntier(programme, "FRAME_TO_ANALYSE", 0));
        for (int photo = 0; photo < NB_PHOTOS_TABLE && photo < 32; ++photo)
            if (masque & (1u << photo))
                SelectPhoto(TABLE_SCAN, photo, true);
        break;
    }
    case 96:
        SelectPhoto(TABLE_SCAN, 1, true);
        SelectPhoto(TABLE_SCAN, 0, true);
        break;
    case 98:
        // Starts at 1: photo 0 is left out of this selection.
        for (int photo = 1; photo < vues; ++photo)
            SelectPhoto(TABLE_SCAN, photo, true);
        break;
    case 99:
    case 100:
    case 101:
    case 102:
        SelectPhoto(TABLE_SCAN, 0, true);
        break;
    default:
        break;
    }

    gestion.Affecte_ModeDebug(modeDebug);
    gestion.Affecte_DetectionCodeBarrePrescan(reglage->dx);
    // Nothing is put between the folder and the pattern, so the folder has to end with a separator
    // already.
    m_pScanner->Affecte_FormatNomImage(true, (m_pManager->Donne_DiagnosticFolder() + motif).c_str());
    m_pScanner->Affecte_UtiliseSpk(spk);
    m_pScanner->Affecte_ModeCalibration(calibration);
    Affecte_CatchFullPrePrescan((reglage->captes & PRE_PRESCAN) != 0);
    Affecte_CatchFullPrescan((reglage->captes & PRESCAN_ENTIER) != 0);
    Affecte_CatchRawScanDib((reglage->captes & SCAN_BRUT_DIB) != 0);
    Affecte_CatchBeforeDustRemoval((reglage->captes & AVANT_ASPK) != 0);
    Affecte_CatchIRRaw((reglage->captes & IR_BRUT) != 0);
    Affecte_CatchIRBuilt((reglage->captes & IR_RECONSTRUIT) != 0);
    if (reglage->captes & BRUTS)
    {
        Affecte_CatchRawPrescan(true);
        Affecte_CatchRawScan(true);
    }
    m_nPrescanHauteResolution = hauteResolution;
    return true;
}

// The over-exposure compensation's set-up (kind 67) and the mean film zone's (kind 95): resolution,
// forced calibration and, at the first acquisition, the starting compensation and the result files.
void CDiagnostic::PrepareCompensation(CIniLecture& parametres, int etape, int& hauteResolution,
                                      bool zoneMoyenne)
{
    // RESOLUTION 0, also the default, means high; other values mean medium. The mask below follows
    // the same choice and is passed with the compensation.
    const bool haute = LitEntier(parametres, "RESOLUTION", 0) == 0;
    hauteResolution = haute ? 1 : 0;
    const int masque = haute ? 4 : 8;
    m_pScanner->ForceCalibration(LitEntier(parametres, "FORCE_CALIBRATION", 0) == 1);
    // Resolution and forced calibration are applied at each step, the rest once per series. Doing
    // it again later would put the compensation back to its minimum and clear the sums gathered so
    // far.
    if (etape != 0)
        return;
    // At least 1, because the log line below divides by it.
    const int iterations = std::max(1, LitEntier(parametres, "MAX_ITERATION", 4));
    const int minimum = LitEntier(parametres, "MIN_COMPENSATION", -2);
    const int maximum = LitEntier(parametres, "MAX_COMPENSATION", 4);
    const int photo = LitEntier(parametres, "FRAME_TO_ANALYSE", 0);
    // Kind 95 keeps the compensation it has; kind 67 starts from the minimum.
    m_nCompensationCourante = zoneMoyenne ? m_nCompensationCourante : minimum;
    if (!zoneMoyenne)
    {
        // With the defaults, -2 to 4 makes 7 compensations of 4 iterations each, so the line reads
        // "Launch next scan 1/28 ... for compensation -2: 1/4".
        Log(FormateTexte("Launch next scan %d/%d ... for compensation %d: %d/%d", etape + 1,
                         (maximum - minimum + 1) * iterations, m_nCompensationCourante,
                         etape % iterations + 1, iterations),
            __FILE__, __LINE__);
        m_pScanner->Donne_GestionDonnees()->Affecte_CompensationPrescan(
            masque, {m_nCompensationCourante, m_nCompensationCourante, m_nCompensationCourante});
        m_SommesCompensation = {};
    }
    const std::string dossier = GetResultFolder();
    std::error_code erreur;
    // This overload reports a failure through the error code instead of throwing, and a folder
    // that already exists is not an error.
    std::filesystem::create_directories(dossier, erreur);
    std::string entete;
    entete += FormateTexte("Résolution = %s\n", haute ? "HR" : "MR");
    entete += FormateTexte("ASPK = %s\n", LitEntier(parametres, "ASPK", 0) ? "Oui" : "Non");
    entete += FormateTexte("Nombre d'itérations = %d\n", iterations);
    entete += FormateTexte("Force calibration: %s\n",
                           LitEntier(parametres, "FORCE_CALIBRATION", 0) ? "Oui" : "Non");
    const std::string zone =
        FormateTexte("Zone analysée(en pixel prescan): (%d,%d)(%d,%d)\n", LitEntier(parametres, "LEFT_X", 60),
                     LitEntier(parametres, "TOP_Y", 50), LitEntier(parametres, "RIGHT_X", 110),
                     LitEntier(parametres, "BOTTOM_Y", 100));
    std::string sauvegardes;
    sauvegardes += FormateTexte("Sauvegarde prescan densite:\t%s\n",
                                TexteSauvegarde(LitEntier(parametres, "SAUVE_PRESCAN_DENSITE", 0)));
    sauvegardes += FormateTexte("Sauvegarde prescan rendu:\t%s\n",
                                TexteSauvegarde(LitEntier(parametres, "SAUVE_PRESCAN_RENDU", 0)));
    sauvegardes += FormateTexte("Sauvegarde scan densite:\t%s\n",
                                TexteSauvegarde(LitEntier(parametres, "SAUVE_SCAN_DENSITE", 0)));
    sauvegardes += FormateTexte("Sauvegarde scan rendu:\t\t%s\n",
                                TexteSauvegarde(LitEntier(parametres, "SAUVE_SCAN_RENDU", 0)));
    // The same number goes into the file name and the text: photo 3 gives "SurExComp_0003.txt" and
    // "Photo analysée: 3". The rest of the report is shared by the files of one series.
    const auto ecrit = [&](const char* nom, const char* titre, int numero)
    {
        GardeTexte(dossier + FormateTexte(nom, numero),
                   titre + entete + FormateTexte("Photo analysée: %d\n", numero) + zone + sauvegardes, true);
    };
    if (!zoneMoyenne)
    {
        ecrit("SurExComp_%04d.txt", "\t\tSurEx Prescan Compensation\n", photo);
        return;
    }
    // The frame setting is a mask for this kind, so there is one report per set bit: 5 writes
    // "MeanFilmZone_0000.txt" and "MeanFilmZone_0002.txt".
    const unsigned bits = static_cast<unsigned>(photo);
    for (int i = 0; i < 32; ++i)
        if (bits & (1u << i))
            ecrit("MeanFilmZone_%04d.txt", "\t\tMean Film Zone\n", i);
}

// No selection is logged as the whole film. A partial one gets a line per photo: photos 1 and 3
// out of 4 views give two lines. A full one is logged as a range, so 4 of 4 gives "Scanning Photos
// 0 to 3".
void CDiagnostic::LogPhotosAScanner()
{
    const int selectionnees = CountSelected(TABLE_SCAN);
    if (selectionnees == 0)
        Log("Scanning Film", __FILE__, __LINE__);
    else if (selectionnees < m_Media.Donne_NbVues())
    {
        for (int k = 0; k < selectionnees; ++k)
            Log(FormateTexte("Scanning Photo %d", SelectedIndex(TABLE_SCAN, k)), __FILE__, __LINE__);
    }
    else if (selectionnees == 1)
        Log("Scanning Photo 0", __FILE__, __LINE__);
    else
        Log(FormateTexte("Scanning Photos 0 to %d", selectionnees - 1), __FILE__, __LINE__);
}

void CDiagnostic::LaunchPrescan()
{
    // Starts zeroed, and stays so when there is no analysis manager or context to fill it.
    _GIAInterface analyse{};
    if (CAnalysisManager* gestionnaire = m_pManager->Donne_AnalysisManager())
    {
        if (CAnalysisContext* contexte = gestionnaire->GetAnalysisContext())
            contexte->GetIAInterface(analyse);
        gestionnaire->RestartIfError();
    }
    // The lambda holds analyse by reference, which works because DemarreAvecEssais makes its calls
    // before it returns.
    DemarreAvecEssais([&] { return m_pScanner->Prescan(&analyse); }, "Prescan");
}

// Calls demarre until it returns true or the tries run out. When it gives up, it sets the result
// text, rejects the test and ejects, so the caller has nothing left to handle.
void CDiagnostic::DemarreAvecEssais(const std::function<bool()>& demarre, const char* quoi)
{
    for (int essai = 0; !demarre(); ++essai)
    {
        // The cycle before (the last test's eject, or the prescan this scan follows) may still be winding
        // down: the scanner takes no new cycle until it has ended.
        const ITravailleurScanner* travailleur = m_pScanner->Donne_Travailleur();
        // The wait comes last in the condition, so it happens only when a cycle is running and
        // tries remain. If it succeeds, the start is tried again at once, without the pause below.
        if (travailleur && travailleur->EstCycleEnCours() && essai < ESSAIS_MAX &&
            m_pScanner->AttendFinCycleTravailleur())
            continue;
        TraceWarning(GetTracer(), "ScanDiag", __FILE__, __LINE__, "%s returned false", quoi);
        bool erreur = false;
        // A pause and a new try follow only when the error state can be read, reports an error,
        // and tries remain. Otherwise the start is abandoned here, even on the first refusal.
        if (!m_pScanner->Donne_EtatErreurScanner(&erreur) || !erreur || essai >= ESSAIS_MAX)
        {
            TraceWarning(GetTracer(), "ScanDiag", __FILE__, __LINE__, "%s not ready", quoi);
            m_strResultat = FormateTexte(resultats::ACQUISITION_PAS_PRETE, quoi);
            SetStateRejected(true);
            m_pScanner->AbortAndEject();
            return;
        }
        Sleep(ATTENTE_ESSAI_MS);
    }
}

// ---- notifications

bool CDiagnostic::HandleNotification(UINT message, WPARAM wParam, LPARAM lParam)
{
    // True means the message was consumed; the handlers' own results are dropped. Other messages,
    // WM_APP + 7 and + 8 among them, return false and are left to the caller.
    switch (message)
    {
    case WM_APP + 1:
        OnPrescanBegin(wParam, lParam);
        return true;
    case WM_APP + 2:
        OnPrescanDxEnded(wParam, lParam);
        return true;
    case WM_APP + 3:
        OnPrescanEnded(wParam, lParam);
        return true;
    case WM_APP + 4:
        OnScanBegin(wParam, lParam);
        return true;
    case WM_APP + 5:
        OnScanEnded(wParam, lParam);
        return true;
    case WM_APP + 6:
        OnScannerError(wParam, lParam);
        return true;
    case WM_APP + 9:
        OnScanAborted(wParam, lParam);
        return true;
    case WM_APP + 10:
        OnFrameFinderStatus(wParam, lParam);
        return true;
    default:
        return false;
    }
}

LRESULT CDiagnostic::OnPrescanDxEnded(WPARAM, LPARAM)
{
    Log("End Prescan DX", __FILE__, __LINE__);
    // Test 48 is judged at this stage: the cycle is ended first, then the evaluation registered
    // for the prescan runs. The other tests only log the event and go on.
    if (m_nId == 48)
    {
        m_pScanner->AbortAndEject();
        if (const CTableEvaluations::Evaluation* evaluation =
                m_pManager->Donne_EvaluationsPrescan().Donne(m_nId))
            (*evaluation)(*this, m_hFenetre);
        else
            EndNotImplemented();
    }
    return 0;
}

LRESULT CDiagnostic::OnFrameFinderStatus(WPARAM statut, LPARAM)
{
    Log(statut == 0   ? "Frame Finder: Analysis "
        : statut == 1 ? "Frame Finder: APS perfo"
                      : "Frame Finder: ???      ",
        __FILE__, __LINE__);
    return 0;
}

LRESULT CDiagnostic::OnScannerError(WPARAM code, LPARAM action)
{
    VideLogsEnAttente();
    std::string texte;
    AfficheErreurScanner(*m_pScanner, texte, static_cast<int>(code), static_cast<int>(action));
    // The text is built from the error code before SetGS_Error puts the scanner's error back to 0.
    m_strResultat =
        FormateTexte(resultats::ERREUR_SCANNER, m_pScanner->GetGS_ErrorText(static_cast<int>(code)).c_str());
    m_pScanner->SetGS_Error(0, 0);
    SetStateRejected(true);
    UpdateInterface(false);
    return 0;
}

// A missing photo ends the test here: the film is ejected, and the result, the advice and the
// rejected state are set. The caller only has to stop on false.
bool CDiagnostic::VerifyScanImage(int index)
{
    if (GetPhoto(TABLE_SCAN, index))
        return true;
    m_pScanner->AbortAndEject();
    TraceWarning(GetTracer(), "ScanDiag", __FILE__, __LINE__, "DIB Buffer empty");
    m_strResultat = resultats::TAMPON_VIDE;
    m_strConseil = "1) Check Film\n";
    SetStateRejected(true);
    UpdateInterface(false);
    return false;
}

LRESULT CDiagnostic::OnScanEnded(WPARAM, LPARAM)
{
    VideLogsEnAttente();
    Log("Scan Ended", __FILE__, __LINE__);
    // Each turn asks for the k-th selected photo until -1 comes back: with photos 1 and 4 selected
    // it checks 1, then 4, then ends. With nothing selected, nothing is checked.
    for (int k = 0, index = SelectedIndex(TABLE_SCAN, 0); index != -1; index = SelectedIndex(TABLE_SCAN, ++k))
        if (!VerifyScanImage(index))
        {
            m_pScanner->AbortAndEject();
            return 0;
        }

    // The tests whose evaluation keeps the cycle (ends it itself or starts the next acquisition).
    const bool garde =
        Parmi(m_nId, {126, 124, 200, 262, 54, 82, 106, 58, 84, 108, 129, 289, 290, 294, 264, 56, 55});
    // Every test the scan end evaluates.
    const bool evalue =
        garde ||
        Parmi(m_nId, {35,  38,  46,  47,  72,  76,  77,  100, 102, 103, 154, 168, 188, 301, 52,  80,  104,
                      53,  81,  105, 127, 291, 292, 296, 297, 299, 300, 36,  75,  101, 125, 293, 172, 173,
                      174, 189, 51,  57,  83,  107, 128, 158, 175, 190, 201, 227, 239, 252, 263});
    // The order matters: tests with their own handling come first, then the registered
    // evaluations, and last the listed tests that have none, which end as not implemented. A test
    // in neither list and without an evaluation is simply ejected.
    if (Parmi(m_nId, {291, 292, 296, 297, 299, 300}))
        QualifieImageIR(m_hFenetre);
    else if (Parmi(m_nId, {58, 84, 108, 129}))
        CycleEndurance(m_hFenetre);
    else if (m_nId == 289)
    {
        // This test has no evaluation here: each scan end starts the next cycle for as long as the
        // test is running.
        if (IsRunning())
            StartScanCycle();
    }
    else if (const CTableEvaluations::Evaluation* evaluation =
                 m_pManager->Donne_EvaluationsScan().Donne(m_nId))
        (*evaluation)(*this, m_hFenetre);
    else if (evalue)
    {
        m_pScanner->AbortAndEject();
        EndNotImplemented();
        return 0;
    }
    // Skipped for the kept tests, because their branch may already have started the next cycle,
    // which an abort would end.
    if (!garde)
        m_pScanner->AbortAndEject();
    return 0;
}

// ---- catches

void CDiagnostic::LogDepuisThread(const std::string& texte)
{
    TraceDebug(GetTracer(), "SCANBenchDiag", __FILE__, __LINE__, "[DIAG] %s", texte.c_str());
    std::lock_guard verrou(m_VerrouPhotos);
    // Queued instead of written to the interface, so that a catch can log from another thread.
    // VideLogsEnAttente shows the line later.
    m_LogsEnAttente.push_back(texte);
}

// The queue is swapped out under the lock and written without it, so a catch is not held up while
// the interface adds lines. Without an interface the lines are dropped.
void CDiagnostic::VideLogsEnAttente()
{
    std::vector<std::string> lignes;
    {
        std::lock_guard verrou(m_VerrouPhotos);
        lignes.swap(m_LogsEnAttente);
    }
    if (m_pInterface)
        for (const std::string& ligne : lignes)
            m_pInterface->AddLogLine(ligne.c_str());
}

// Stores a copy of its own, so the image passed in stays the caller's. With vide set, an empty
// image takes the slot and a null source is accepted; otherwise a null source is ignored, as is an
// index outside the table.
void CDiagnostic::GardeCopie(int table, int index, const CDib* image, bool tourne, bool vide,
                             const char* ligne)
{
    if (index < 0 || index >= NB_PHOTOS_TABLE || (!vide && !image))
        return;
    // The copy goes into a block made ahead, and a turned copy is made turned: one pass into one block.
    std::optional<pixel_memory::SourceInstallee> reserve;
    // Declared at method level so that it outlives the copying below; without a manager, the copy
    // is made with no block installed.
    if (m_pManager)
        reserve.emplace(m_pManager->Donne_ReserveCopies());
    std::unique_ptr<CDib> copie = vide     ? std::make_unique<CDib>()
                                  : tourne ? CopieTournee(*image, e_Angle90)
                                           : std::make_unique<CDib>(*image);
    // Ownership passes to SetPhoto, which frees the image the slot held before.
    SetPhoto(table, index, copie.release());
    if (ligne)
        LogDepuisThread(ligne);
}

void CDiagnostic::CatchFullPrePrescan(CDib* image)
{
    if (m_nId == 48)
        GardeCopie(TABLE_PRESCAN, 0, image, false, false, "Catch Full PrePrescan");
}

void CDiagnostic::CatchFullPrescan(CDib* image)
{
    if (!image)
        return;
    // The bands are measured back from the end of the image. For a height of 5000, the first group
    // keeps rows 3401 to 5000, and test 74 keeps rows 736 to 1802. Other tests store nothing.
    int debut = 0;
    int fin = 0;
    const int hauteur = image->Height();
    if (Parmi(m_nId, {73, 171, 238}))
    {
        debut = hauteur - 1599;
        fin = hauteur;
    }
    else if (m_nId == 74)
    {
        debut = hauteur - 4264;
        fin = hauteur - 3198;
    }
    else
        return;
    // The crop works on a local copy, leaving the scanner's image whole.
    CDib copie(*image);
    // An image shorter than the offset would give a negative start: a height of 1000 gives 1000 -
    // 1599 = -599, raised to 0, and the whole image is kept.
    CRect bande(0, std::max(debut, 0), copie.Width(), std::max(fin, 0));
    copie.Crop(&bande);
    GardeCopie(TABLE_PRESCAN, 0, &copie, false, false, "Catch Full Prescan");
}

void CDiagnostic::CatchBeforeDustRemoval(CDib* image, int position, int index)
{
    GardeCopie(TABLE_AVANT_ASPK, index, image, true, false,
               FormateTexte("Catch Before ASPK (pos=%d idx=%d)", position, index).c_str());
}

void CDiagnostic::CatchAfterAE(CDib* image, int position, int index)
{
    // These tests store an empty image for each photo. It still passes VerifyScanImage, which
    // checks only that the slot is filled, and no pixels are kept.
    if (GardeScanVide(m_nId))
        GardeCopie(TABLE_SCAN, index, image, false, true, nullptr);
    else
        GardeCopie(TABLE_SCAN, index, image, true, false,
                   FormateTexte("Catch After AE    (pos=%d idx=%d)", position, index).c_str());
}

void CDiagnostic::CatchIRRaw(CDib* image, int position, int index)
{
    GardeCopie(TABLE_IR_BRUT, index, image, true, false,
               FormateTexte("Catch IR RAW      (pos=%d idx=%d)", position, index).c_str());
}

void CDiagnostic::CatchIRBuilt(CDib* image, int position, int index)
{
    GardeCopie(TABLE_IR_RECONSTRUIT, index, image, true, false,
               FormateTexte("Catch IR BUILT    (pos=%d idx=%d)", position, index).c_str());
}

void CDiagnostic::CatchRawScanDib(CDib* image, int, int index)
{
    // Test 293 searches the raw image for its black edges as it arrives and stores no copy here.
    // The other tests keep an unturned copy in table 1, under the photo's index.
    if (m_nId == 293)
        ChercheBordsNoirs(image, index);
    else
        GardeCopie(1, index, image, false, false, nullptr);
}

void CDiagnostic::CatchRawPrescan(ALGImage* image, int index)
{
    LogDepuisThread(FormateTexte("Catch Raw Prescan    (idx=%d)", index));
    // The prescan and scan catches share one routine; the first argument tells it which of the two
    // the image comes from.
    CatchRawDensites(false, image, index);
}

void CDiagnostic::CatchRawScan(ALGImage* image, int index)
{
    LogDepuisThread(FormateTexte("Catch Raw Scan    (idx=%d)", index));
    CatchRawDensites(true, image, index);
}
