/*
 * Runs the linearity and saturation tests from start to verdict, and files the zone density tests
 * in the manager's tables beside them. A start procedure prepares the test and launches a scan
 * cycle; raw images reach CatchRawDensites, and the prescan step and scan step then work on the
 * finished pictures. Raw catches and steps share the measurement objects under m_VerrouPhotos. The
 * scan step advances m_nEtapeAcquisition, then either starts another cycle or closes the
 * measurement, sets the verdict and ejects.
 */
#include "ProceduresDiagnostic.h"

#include "diag/DiagOperator.h"
#include "diag/DiagnosticManager.h"

#include "acquisition/ImIO.h"
#include "algframe/ALGImage.h"
#include "measure/DibBorderFinder.h"
#include "rasterlib/Dib.h"
#include "runtime/ModeDebug.h"
#include "runtime/Tracer.h"
#include "scanner/GestionDonnees.h"
#include "scanner/Lamp.h"
#include "scanner/ScannerTq4400.h"
#include "shell/DiagnosticInterface.h"
#include "shell/ScanBenchApp.h"
#include "toolbase/IniLecture.h"

#include "platform/global_memory.h"
#include "platform/paths.h"
#include "toolbase/FonctionsChaines.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <mutex>

namespace
{

// Given to both SelectPhoto and GetPhoto: the two must agree, or the scan step looks for its
// pictures in a table that was not selected.
constexpr int TABLE_SCAN_LINEARITE = 3;
// These numbers key the evaluation tables and the switch of CatchRawDensites. The zone code holds
// its own copy of 55 and 294, so a change has to be made in both places.
constexpr int TEST_SUREX = 55;
constexpr int TEST_CONTROLE = 56;
constexpr int TEST_QUANTIF = 264;
constexpr int TEST_ZONE_MOYENNE = 294;

} // namespace

// ---- the linearity parts of the test

CDiagLinearitySaturationType& CDiagnostic::PrepareLinearite()
{
    // The cast gives both branches the common base type, so the conditional yields a reference to
    // the member itself and not a copy.
    CDiagLinearitySaturationType& partie =
        m_nGenre == 69 ? static_cast<CDiagLinearitySaturationType&>(m_Controle) : m_Quantif;
    const std::string reglages =
        platform::join_path(platform::data_root().string(), "Parametres/scanbench_diag.ini");
    partie.Affecte_Textes(m_pManager->Donne_FichierConstantes(), reglages, m_strSection);
    partie.Affecte_DiagnosticInterface(m_pInterface);
    partie.Affecte_Scanner(m_pScanner);
    // The lambda keeps this diagnostic's address, so the measurement may call it only while the
    // diagnostic exists.
    partie.Affecte_Manager(m_pManager, m_pManager->Donne_DiagnosticFolder(), GetResultFolder(),
                           [this](const std::string& dossier) { FichierGarde(dossier); });
    partie.Affecte_Dialogues(&m_pManager->Donne_Operateur());
    return partie;
}

// Gives the driver its settings for a cycle. They depend on m_nEtapeAcquisition, so the step
// counter has to be right before this runs.
void CDiagnostic::PrepareKindLinearite(std::uint32_t& modeDebug, bool& spk, int& hauteResolution)
{
    const CDiagLinearitySaturationType& partie = PrepareLinearite();
    hauteResolution = partie.EstHauteResolution() ? 1 : 0;
    const bool sauve = partie.DoitSauverScanDensite(m_nEtapeAcquisition) ||
                       partie.DoitSauverPrescanDensite(m_nEtapeAcquisition);
    modeDebug = MODE_DEBUG_CYCLE_PRESCAN_SCAN | (sauve ? MODE_DEBUG_SAUVE_PLANAR : 0u);
    m_pScanner->ForceCalibration(partie.DoitForcerCalibration(m_nEtapeAcquisition));
    spk = partie.EstAspk();
    for (int i = 0; i < partie.Donne_NbEtapes(); ++i)
        SelectPhoto(TABLE_SCAN_LINEARITE, partie.Donne_Etape(i), true);
}

void CDiagnostic::CatchRawDensites(bool scan, ALGImage* image, int index)
{
    switch (m_nId)
    {
    case TEST_SUREX:
    case TEST_ZONE_MOYENNE:
        if (scan)
            ZoneRawScan(image, index);
        else
            ZoneRawPrescan(image, index);
        break;
    case TEST_CONTROLE:
    case TEST_QUANTIF:
    {
        // The measurement's raw copies are read by the GUI thread's steps.
        std::lock_guard verrou(m_VerrouPhotos);
        // Chosen by test number here but by kind in PrepareLinearite: test 56 has to be kind 69,
        // or raw and rendered pictures would go to two different measurements.
        CDiagLinearitySaturationType& partie =
            m_nId == TEST_CONTROLE ? static_cast<CDiagLinearitySaturationType&>(m_Controle) : m_Quantif;
        if (scan)
            partie.AjouteScanBrut(image, index, m_nEtapeAcquisition);
        else
            partie.AjoutePrescanBrut(image, index);
        break;
    }
    default:
        break;
    }
}

bool CDiagnostic::ChercheCroixLinearite(const CDib& image, const CRect& rectangle, const char* quoi,
                                        CPoint& trouve)
{
    CDib copie(image);
    const CDibBorderFinder chercheur(&copie);
    SRechercheCroix recherche;
    recherche.chercheur = &chercheur;
    // The reference point is the middle of the expected rectangle: left 100 and right 141 give x =
    // 120, as the integer division drops the half.
    recherche.reference = {(rectangle.left + rectangle.right) / 2, (rectangle.top + rectangle.bottom) / 2};
    recherche.rectangle = rectangle;
    recherche.libelle = m_strNom + ": " + quoi;
    recherche.parent = m_hFenetre;
    FindCross(recherche);
    if (recherche.trouvee)
    {
        trouve = recherche.trouve;
        return true;
    }
    // A cross not found keeps the last known place: (0, 0) would move every patch.
    LogWithColour(COULEUR_ECHEC, recherche.libelle + " not found", __FILE__, __LINE__);
    return false;
}

// Locates the two crosses on each prescan picture, then adds the picture to the measurement. A
// missing picture fails the acquisition at once, and the photos after it are not looked at.
LRESULT CDiagnostic::EtapePrescanLinearite(CDiagLinearitySaturationType& partie)
{
    for (int i = 0; i < partie.Donne_NbEtapes(); ++i)
    {
        const int photo = partie.Donne_Etape(i);
        HGLOBAL bloc = m_pScanner->Donne_DibPrescanDocument(photo, true);
        if (!bloc)
        {
            EchecImagePrescan();
            return 0;
        }
        CDib image(bloc);
        GlobalFree(bloc);
        CPoint origine;
        CPoint echelle;
        // The crosses are independent: if just one is found, it is updated and the other keeps its
        // place. Both are settled before AjoutePrescan gets the picture.
        if (ChercheCroixLinearite(image, partie.Donne_RectOrigine(), "Prescan Origin Cross", origine))
            partie.Affecte_OriginePrescan(origine.x, origine.y);
        if (ChercheCroixLinearite(image, partie.Donne_RectEchelle(), "Prescan Scale Cross", echelle))
            partie.Affecte_EchellePrescan(echelle.x, echelle.y);
        // The positions are read back from the measurement, so the saved picture shows the places
        // really used, even when a cross was not found.
        SaveCrossDetectionImage(image, partie.Donne_RectOrigine(),
                                partie.Donne_Mesure().Donne_OriginePrescan(), partie.Donne_RectEchelle(),
                                partie.Donne_Mesure().Donne_EchellePrescan(), 2);
        // Taken late, so that the cross searches and the picture save do not hold up the raw
        // catches.
        std::lock_guard verrou(m_VerrouPhotos);
        partie.AjoutePrescan(&image, photo, m_nEtapeAcquisition);
    }
    return 0;
}

// Adds the pictures of a finished scan, then starts the next cycle or ends the test. controle must
// match the kind by which PrepareLinearite chose partie, since the ending works on m_Controle or
// m_Quantif directly.
LRESULT CDiagnostic::EtapeScanLinearite(CDiagLinearitySaturationType& partie, bool controle)
{
    for (int i = 0; i < partie.Donne_NbEtapes(); ++i)
    {
        const int photo = partie.Donne_Etape(i);
        CDib* image = GetPhoto(TABLE_SCAN_LINEARITE, photo);
        std::lock_guard verrou(m_VerrouPhotos);
        partie.AjouteScan(image, photo, m_nEtapeAcquisition);
    }
    // Advanced after the pictures are added, because AjouteScan takes the step just finished. With
    // 3 scans the first end makes it 1, logs 2/3 and starts again; the third makes it 3 and goes
    // on to the verdict.
    ++m_nEtapeAcquisition;
    if (m_nEtapeAcquisition < partie.Donne_NbScans())
    {
        Log(FormateTexte("Launch next scan...  %d/%d", m_nEtapeAcquisition + 1, partie.Donne_NbScans()),
            __FILE__, __LINE__);
        StartScanCycle();
        return 0;
    }
    if (!controle)
    {
        m_Quantif.Termine();
        // The quantification only measures: its pass still says so (the run emptied the result).
        m_strResultat = resultats::OK;
        SetStateAccepted(false);
    }
    else
    {
        const bool verdict = m_Controle.Termine();
        m_strResultat = verdict ? resultats::OK : resultats::FAIL;
        SetState(verdict ? ETAT_ACCEPTE : ETAT_REJETE, true);
    }
    m_pScanner->Donne_GestionDonnees()->Affecte_ModeDebug(0);
    m_pScanner->AbortAndEject();
    return 0;
}

LRESULT CDiagnostic::QuantifPrescanStep(HWND)
{
    return EtapePrescanLinearite(PrepareLinearite());
}

LRESULT CDiagnostic::ControlPrescanStep(HWND)
{
    return EtapePrescanLinearite(PrepareLinearite());
}

LRESULT CDiagnostic::QuantifScanStep(HWND)
{
    return EtapeScanLinearite(PrepareLinearite(), false);
}

LRESULT CDiagnostic::ControlScanStep(HWND)
{
    return EtapeScanLinearite(PrepareLinearite(), true);
}

// ---- kinds 67, 68, 69 and 95 before their acquisitions

void CDiagnostic::DemarreLinearite()
{
    ProgressionAZero();
    PrepareLinearite();
    const bool pret = m_nGenre == 69 ? m_Controle.Execute(m_hFenetre) : m_Quantif.Execute();
    if (!pret)
    {
        // Cancelled or refused before its first acquisition: the verdict still says so.
        m_strResultat = m_nGenre == 69 ? resultats::densites::CONTROLE_NON_DEMARRE
                                       : resultats::densites::QUANTIF_NON_DEMARREE;
        SetStateRejected(true);
        UpdateInterface(false);
        return;
    }
    if (CheckMedia() == 0)
    {
        // Execute has already accepted the run, so a refused medium has to end it and drop a
        // folder that holds no measurement.
        FinLinearite(true);
        return;
    }
    m_nEtapeAcquisition = 0;
    StartScanCycle();
}

void CDiagnostic::FinLinearite(bool annule)
{
    // The other kinds have no linearity run to end, so a caller need not sort them out first.
    if (m_nGenre != 68 && m_nGenre != 69)
        return;
    CDiagLinearitySaturationType& partie =
        m_nGenre == 69 ? static_cast<CDiagLinearitySaturationType&>(m_Controle) : m_Quantif;
    partie.FinRun();
    if (annule)
        partie.RetireDossierSansMesure();
}

void CDiagnostic::DemarreSurEx()
{
    ProgressionAZero();
    if (!DemarreZone(true))
        return;
    m_pScanner->CTL_LampeVoltageMedia(false);
    CIniLecture constantes(m_pManager->Donne_FichierConstantes().c_str(), m_strSection.c_str());
    long secondes = 60;
    constantes.Donne(&secondes, "PREHEAT_SECONDS", 60L);
    const std::shared_ptr<CLamp> lampe = m_pScanner->CreeLampe();
    AttenteLampeDiagnostic(
        [&]
        {
            // Remaining wait in milliseconds, worked out again at each call: with 60 seconds asked
            // and a lamp lit for 45000 ms it is 15000, and for 90000 ms it is 0. Without a lamp
            // object the whole time is waited.
            const long long allumee = lampe ? lampe->Rafraichit() : 0;
            return static_cast<int>(std::max(0LL, static_cast<long long>(secondes) * 1000 - allumee));
        },
        [this](int couleur, const std::string& texte) { LogWithColour(couleur, texte, __FILE__, __LINE__); });
    if (CheckMedia() == 0)
        return;
    m_nEtapeAcquisition = 0;
    StartScanCycle();
}

// The line averages, linearity and saturation, and the film zone densities.
void EnregistreProceduresDensites(CDiagnosticManager& manager)
{
    // Start procedures are filed under the kind, the prescan and scan steps below under the test
    // number. Kinds 68 and 69 share one start, which tells them apart by m_nGenre.
    CTableProcedures& procedures = manager.Donne_Procedures();
    procedures.Enregistre(67, [](CDiagnostic& test) { test.DemarreSurEx(); });
    procedures.Enregistre(68, [](CDiagnostic& test) { test.DemarreLinearite(); });
    procedures.Enregistre(69, [](CDiagnostic& test) { test.DemarreLinearite(); });
    procedures.Enregistre(95,
                          [](CDiagnostic& test)
                          {
                              if (test.DemarreZone(false))
                                  test.StartScanCycle();
                          });

    CTableEvaluations& prescan = manager.Donne_EvaluationsPrescan();
    prescan.Enregistre(TEST_SUREX,
                       [](CDiagnostic& test, HWND fenetre) { return test.SurExPrescanEnded(fenetre); });
    prescan.Enregistre(TEST_CONTROLE,
                       [](CDiagnostic& test, HWND fenetre) { return test.ControlPrescanStep(fenetre); });
    prescan.Enregistre(TEST_QUANTIF,
                       [](CDiagnostic& test, HWND fenetre) { return test.QuantifPrescanStep(fenetre); });
    prescan.Enregistre(TEST_ZONE_MOYENNE, [](CDiagnostic& test, HWND fenetre)
                       { return test.MeanFilmZonePrescanEnded(fenetre); });

    CTableEvaluations& scan = manager.Donne_EvaluationsScan();
    scan.Enregistre(TEST_SUREX, [](CDiagnostic& test, HWND fenetre) { return test.SurExScanEnded(fenetre); });
    scan.Enregistre(TEST_CONTROLE,
                    [](CDiagnostic& test, HWND fenetre) { return test.ControlScanStep(fenetre); });
    scan.Enregistre(TEST_QUANTIF,
                    [](CDiagnostic& test, HWND fenetre) { return test.QuantifScanStep(fenetre); });
    scan.Enregistre(TEST_ZONE_MOYENNE,
                    [](CDiagnostic& test, HWND fenetre) { return test.MeanFilmZoneScanEnded(fenetre); });
}
