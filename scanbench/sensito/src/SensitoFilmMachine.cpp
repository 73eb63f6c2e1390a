/*
 * Measures a reference strip and a control strip on the scanner, as a state machine whose steps
 * are selected by function codes. Buttons, timer ticks and driver messages become events, and
 * Execute turns each known function code into one step. Both measures follow the same path: open
 * the window, poll for film, prescan, locate the pattern, measure the patches; they differ in the
 * strip object passed along. The reference comes first, because the control measure reloads the
 * last saved reference and is judged against it. Abort and cancel share one cleanup, and flags
 * carry the state of a cancelled cycle into the next measure.
 */
#include "sensito/SensitoFilmMachine.h"

#include "autobalance/AnalysisManager.h"
#include "giainterface/GIAInterface.h"
#include "platform/global_memory.h"
#include "platform/message_box.h"
#include "rasterlib/Dib.h"
#include "runtime/ModeDebug.h"
#include "runtime/Tracer.h"
#include "scanner/DossierDebug.h"
#include "scanner/GestionDonnees.h"
#include "scanner/ScannerTq4400.h"
#include "tq4400/ZScan.h"

#include <filesystem>

using namespace SensitoFilm;

namespace
{

constexpr const char* ORIGINE = "ScanDiag";
constexpr const char* TITRE_BOITE = "Film Process Control";
constexpr const char* INSTRUCTION_FIN_ABANDON = "The last measure is still ending ... please wait";

std::string Joint(const std::filesystem::path& dossier, const std::string& nom)
{
    return (dossier / nom).string();
}

// The error_code overload keeps a failed creation from throwing, so the path is returned whether
// or not the folder could be made.
std::string CreeDossier(const std::filesystem::path& dossier)
{
    std::error_code ec;
    std::filesystem::create_directories(dossier, ec);
    return dossier.string();
}

// The file and line traced are those of this helper, so the text is what tells one step from
// another.
void Trace(const char* texte)
{
    TraceDebug(GetTracer(), ORIGINE, __FILE__, __LINE__, "CSensitoFilmMachine: %s", texte);
}

// The values are positional and must follow the field order of SensitoFilmEtape. The reference and
// control steps go through OuvreDialogue, which opens the window; the other three are displayed in
// a window that is already open.
const SensitoFilmEtape ETAPE_REFERENCE = {
    "Reference strip",
    "REFERENCE STRIP MEASURE",
    "Please insert the reference strip into the scanner or CANCEL to abort",
    false,
    true,
    true,
    false};
const SensitoFilmEtape ETAPE_CORRECTION = {
    "",   "CORRECTION", "Please enter correction factors and press OK to continue or Cancel to abort",
    true, true,         true,
    false};
const SensitoFilmEtape ETAPE_CONTROLE = {
    "Control strip", "CONTROL STRIP MEASURE", "Insert the control strip", false, true, true, true};
const SensitoFilmEtape ETAPE_QUESTION = {
    "",
    "CONTROL",
    "Does the control strip have the same code number as the reference strip? Yes - OK No - CANCEL",
    true,
    true,
    true,
    true};
const SensitoFilmEtape ETAPE_RESULTATS = {"", "Results", "Press OK to finish", true, false, true, true};

} // namespace

CSensitoFilmMachine::CSensitoFilmMachine(const std::string& dossier, CScannerTq4400* scanner,
                                         CAnalysisManager* analyse, ISensitoFilmEcran* ecran)
    : CMachine("SENSITO", NB_ETATS, NB_EVENEMENTS, NB_FONCTIONS, LIGNES_FONCTIONS.data(), LIGNES_ETATS.data(),
               ETAT_REPOS, FCT_START, FCT_ABORT, FCT_END),
      m_pEcran(ecran), m_pScanner(scanner), m_pAnalyse(analyse),
      // The application's scanner is its own handle while the driver interface holds it on loan.
      m_Handle(reinterpret_cast<ZSCAN_HANDLE>(scanner))
{
    // The data, history and working folders are created here, whereas the constants and parameters
    // folders are just named. The paths must be ready before the history and the two strips, which
    // receive them below.
    const std::filesystem::path racine(dossier);
    const std::filesystem::path donnees = racine / "SensitoFilm";
    m_strDossierDonnees = CreeDossier(donnees);
    m_strDossierHistorique = CreeDossier(donnees / "History");
    m_strDossierTravail = CreeDossier(donnees / "LastRefSensitoScan");
    m_strDossierConstantes = (racine / "Constantes" / "Sensito").string();
    m_strFichierConstantes = Joint(m_strDossierConstantes, "SensitoFilm.cst");
    m_strFichierParametres = Joint(racine / "Parametres" / "Sensito", "SensitoFilm.ini");
    m_Historique.Initialise(m_strDossierHistorique, m_strFichierConstantes);
    m_pControle = std::make_unique<CSensitoFilmSensito>(m_strFichierParametres, m_strFichierConstantes);
    m_pReference = std::make_unique<CSensitoFilmReference>(m_strFichierParametres, m_strFichierConstantes);
}

CSensitoFilmMachine::~CSensitoFilmMachine() = default;

bool CSensitoFilmMachine::Lance()
{
    const bool lance = Start(nullptr);
    if (lance)
        Trace("launch machine...");
    else
        TraceError(GetTracer(), ORIGINE, __FILE__, __LINE__, "CSensitoFilmMachine: Failed to launch machine");
    return lance;
}

// Also called directly with FCT_ABORT by the event handlers, to clean up without going through an
// event. An unknown code does nothing and counts as success; a step that returns false is traced
// and the result handed back to the caller.
bool CSensitoFilmMachine::Execute(int fonction, void*)
{
    bool resultat = true;
    switch (fonction)
    {
    case FCT_START:
        resultat = FonctionStart();
        break;
    case FCT_ABORT:
        resultat = FonctionAbort();
        break;
    case FCT_END:
        resultat = FonctionEnd();
        break;
    case FCT_WAIT_FILM:
        resultat = WaitFilm();
        break;
    case FCT_REFERENCE_INIT:
        resultat = ReferenceInit();
        break;
    case FCT_TROUVE_REFERENCE:
        resultat = TrouveSurFilmEtPrescanne(*m_pReference);
        break;
    case FCT_ANALYSE_REFERENCE:
        resultat = AnalyseReferenceEtSaisiFacteurCorrectif();
        break;
    case FCT_SAUVE_REFERENCE:
        resultat = SauveReference();
        break;
    case FCT_SENSITO_INIT:
        resultat = SensitoInit();
        break;
    case FCT_TROUVE_SENSITO:
        resultat = TrouveSurFilmEtPrescanne(*m_pControle);
        break;
    case FCT_ANALYSE_SENSITO:
        resultat = AnalyseSensitoEtVerifieReference();
        break;
    case FCT_RESULTATS:
        resultat = Resultats();
        break;
    case FCT_CANCEL:
        resultat = Cancel();
        break;
    default:
        break;
    }
    if (!resultat)
        TraceError(GetTracer(), ORIGINE, __FILE__, __LINE__,
                   "CSensitoFilmMachine: Failed to execute transition method");
    return resultat;
}

// When Event returns false, the measure is cleaned up and the machine launched again, so the
// operator can start a new one.
void CSensitoFilmMachine::EvenementDialogue(int evenement)
{
    if (!Event(evenement, nullptr))
    {
        Execute(FCT_ABORT, nullptr);
        Lance();
    }
}

void CSensitoFilmMachine::OnOK()
{
    EvenementDialogue(EVT_OK);
}

void CSensitoFilmMachine::OnCancel()
{
    EvenementDialogue(EVT_ANNULE);
}

// Unlike EvenementDialogue, a false result is not enough to abort here. A failed presence call
// leaves m_bMesureAbandonnee false and polling goes on; a refused prescan sets it, which leads to
// the abort and a new launch.
void CSensitoFilmMachine::OnTimer()
{
    // A failing presence call is tried again at the next tick; a refused prescan ends the measure.
    if (!Event(EVT_TIMER, nullptr) && m_bMesureAbandonnee)
    {
        Execute(FCT_ABORT, nullptr);
        Lance();
    }
}

bool CSensitoFilmMachine::OnMessage(UINT message)
{
    // A cancel accepted in FonctionAbort still produces an end message that belongs to the old
    // measure. Swallowing it once keeps it from cancelling the next one: after one abort, the
    // first MSG_ABANDON just clears the flag, while a second would be passed on as EVT_ANNULE.
    if (m_bFinAbandonAttendue)
    {
        if (message == MSG_ABANDON)
        {
            m_bFinAbandonAttendue = false;
            return true;
        }
        // A new cycle has begun, so an abandon message arriving from now on concerns that cycle
        // and must not be swallowed.
        if (message == UM_PRESCAN_BEGIN || message == UM_SCAN_BEGIN)
            m_bFinAbandonAttendue = false;
    }
    switch (message)
    {
    case MSG_FIN_PRESCAN_BANDE:
        EvenementDialogue(EVT_FIN_PRESCAN_BANDE);
        return true;
    case MSG_FIN_PRESCAN:
        EvenementDialogue(EVT_FIN_PRESCAN);
        return true;
    case MSG_ABANDON:
        EvenementDialogue(EVT_ANNULE);
        return true;
    default:
        return false;
    }
}

bool CSensitoFilmMachine::FonctionStart()
{
    Trace("Machine started...");
    return true;
}

bool CSensitoFilmMachine::FonctionAbort()
{
    Trace("Machine aborted...");
    // The window goes first: the driver's notifications of the cancelled cycle find none.
    if (m_pEcran)
    {
        m_pEcran->Minuterie(0);
        m_pEcran->Ferme();
    }
    // The end message is expected just when the driver accepted the cancel; setting the flag after
    // a refusal could hide a later, genuine abandon.
    if (ZSCAN_cancel_current_cycle(m_Handle) == ZSCAN_OK)
        m_bFinAbandonAttendue = true;
    RetireBitPlanar();
    return true;
}

bool CSensitoFilmMachine::FonctionEnd()
{
    Trace("Machine ended...");
    RetireBitPlanar();
    return true;
}

bool CSensitoFilmMachine::Cancel()
{
    Trace("Cancel...");
    return FonctionAbort();
}

// Clears the planar debug bit if LancePrescan was the one to set it. When the bit was already on
// before the measure, m_bBitPlanarPose stays false and the user's setting survives.
void CSensitoFilmMachine::RetireBitPlanar()
{
    if (!m_bBitPlanarPose || !m_pScanner)
        return;
    CGestionDonnees* donnees = m_pScanner->Donne_GestionDonnees();
    if (donnees)
        donnees->Affecte_ModeDebug(donnees->Donne_ModeDebug() & ~MODE_DEBUG_SAUVE_PLANAR);
    m_bBitPlanarPose = false;
}

void CSensitoFilmMachine::Instruction(const std::string& texte)
{
    if (m_pEcran)
        m_pEcran->AfficheInstruction(texte);
}

// Fails without a screen or a window. The window must exist before it is given to the driver as
// the target of its messages. The instruction is kept so that WaitFilm can put it back, and the
// flags of the previous measure are reset before the timer starts polling.
bool CSensitoFilmMachine::OuvreDialogue(const SensitoFilmEtape& etape)
{
    if (!m_pEcran)
        return false;
    const HWND fenetre = m_pEcran->Ouvre();
    if (!fenetre)
        return false;
    ZSCAN_set_msg_window(m_Handle, fenetre);
    m_pEcran->Affiche(etape);
    m_strInstructionEtape = etape.instruction;
    m_bAttenteAbandonAffichee = false;
    m_bMesureAbandonnee = false;
    m_pEcran->Minuterie(PERIODE_MINUTERIE_MS);
    return true;
}

bool CSensitoFilmMachine::AbandonEnCours() const
{
    const ITravailleurScanner* travailleur = m_pScanner ? m_pScanner->Donne_Travailleur() : nullptr;
    // Both conditions are needed: the flag alone may outlast the cycle if its end message has not
    // been received, and a running worker alone may be busy with something other than a cancelled
    // cycle.
    return m_bFinAbandonAttendue && travailleur && travailleur->EstCycleEnCours();
}

bool CSensitoFilmMachine::WaitFilm()
{
    Trace("WaitFilm...");
    // A measure started right after a cancel waits for the cancelled cycle, which still ejects its strip.
    if (AbandonEnCours())
    {
        // Shows the waiting text on the first tick of the wait and not on the following ones; the
        // step's own instruction returns once the cancelled cycle is over.
        if (!m_bAttenteAbandonAffichee)
            Instruction(INSTRUCTION_FIN_ABANDON);
        m_bAttenteAbandonAffichee = true;
        return true;
    }
    if (m_bAttenteAbandonAffichee)
        Instruction(m_strInstructionEtape);
    m_bAttenteAbandonAffichee = false;
    std::int32_t presence = 0;
    if (ZSCAN_get_film_presence(m_Handle, &presence) != ZSCAN_OK)
        return false;
    // No film yet is a normal outcome, not a failure: the timer keeps running and the next tick
    // asks again.
    if (!presence)
        return true;
    // Polling stops before the prescan is launched, so that a later tick does not start a second
    // one on the same strip.
    if (m_pEcran)
        m_pEcran->Minuterie(0);
    return LancePrescan();
}

bool CSensitoFilmMachine::LancePrescan()
{
    Instruction("Scanning ... please wait");
    ZSCAN_set_resolution(m_Handle, static_cast<ZSCANResolution>(1));
    ZSCAN_set_document_media(m_Handle, ZSCANDocMediaNeg);
    ZSCAN_set_document_size(m_Handle, ZSCANDocType135, ZSCANDocSizeManual);
    ZSCAN_set_spk_state(m_Handle, ZSCANUseSpkNo, static_cast<ZSCANSpkQuality>(0));
    // The driver then dumps each prescanned document as 16-bit planes, which the patch measure reads.
    if (m_pScanner && m_pScanner->Donne_GestionDonnees())
    {
        CGestionDonnees* donnees = m_pScanner->Donne_GestionDonnees();
        // The bit is recorded as ours just when it was off, which is what allows RetireBitPlanar
        // to restore the earlier mode.
        if (!donnees->EstModeDebug(MODE_DEBUG_SAUVE_PLANAR))
        {
            donnees->Affecte_ModeDebug(donnees->Donne_ModeDebug() | MODE_DEBUG_SAUVE_PLANAR);
            m_bBitPlanarPose = true;
        }
    }
    // Zero-initialised, so that without an analysis manager the prescan receives defined values.
    _GIAInterface analyse{};
    if (m_pAnalyse)
    {
        m_pAnalyse->SetAnalysis(0, 0, 0);
        m_pAnalyse->GetAnalysisContext()->GetIAInterface(analyse);
        m_pAnalyse->RestartIfError();
    }
    ZSCAN_force_calibration(m_Handle, ZSCANForceYes);
    if (ZSCAN_prescan(m_Handle, &analyse) == ZSCAN_OK)
        return true;
    // No notification would ever come for a refused prescan: the operator would wait for nothing.
    m_bMesureAbandonnee = true;
    platform::message_box("The scanner refused the prescan. The measure is stopped.", TITRE_BOITE,
                          MB_OK | MB_ICONERROR);
    return false;
}

bool CSensitoFilmMachine::ReferenceInit()
{
    Trace("ReferenceInit...");
    m_Historique.PrepareReference(*m_pReference);
    return OuvreDialogue(ETAPE_REFERENCE);
}

// Serves both strips: finds the pattern on the prescanned band and gives the driver its start and
// end as a single frame. The band image is written to the working folder under the strip's name,
// so the two strips do not overwrite each other.
bool CSensitoFilmMachine::TrouveSurFilmEtPrescanne(CSensitoFilmSensitoBase& strip)
{
    Trace(&strip == m_pReference.get() ? "TrouveReferenceSurFilmEtPrescanne..."
                                       : "TrouveSensitoSurFilmEtPrescanne...");
    Instruction("Search pattern on the film ... please wait");
    HGLOBAL bloc = nullptr;
    CDib bande;
    if (ZSCAN_get_prescan_band_dib(m_Handle, ZSCANAnalysedNo, &bloc) == ZSCAN_OK && bloc)
        bande = CDib(bloc);
    // Tested apart from the call's status, so a block delivered along with an error is released
    // too.
    if (bloc)
        GlobalFree(bloc);
    bande.WriteBMP(Joint(m_strDossierTravail, strip.Donne_Nom() + "CustomPrescan.bmp").c_str());
    const CadreMotif cadre = strip.Localise(bande, m_strDossierTravail);
    // Without a pattern no frame is set: nothing more comes from the driver and the operator cancels.
    if (!cadre.trouve)
        return true;
    // The %04d is left in the path for the driver to fill in; in printf style, number 7 gives
    // 0007.jpg after the strip's name.
    const std::string format = Joint(m_strDossierTravail, strip.Donne_Nom() + "%04d.jpg");
    ZSCAN_set_hr_output_formatstring(m_Handle, format.c_str());
    const ZSCANFramePosition position{cadre.debut, cadre.fin};
    ZSCAN_set_frame_positions(m_Handle, 1, &position);
    return true;
}

// Measures the patches of the first document, index 0, hence the need for a count of at least 1.
// It relies on the planes whose dump LancePrescan turned on. A failed measure shows its error
// text, then returns false so that the calling step fails as well.
bool CSensitoFilmMachine::Analyse(CSensitoFilmSensitoBase& strip)
{
    Instruction("Analyse pattern ... please wait");
    std::int32_t documents = 0;
    if (ZSCAN_get_document_count(m_Handle, &documents) != ZSCAN_OK || documents < 1)
        return false;
    HGLOBAL bloc = nullptr;
    if (ZSCAN_get_document_prescan_dib(m_Handle, 0, ZSCANAnalysedYes, &bloc) != ZSCAN_OK || !bloc)
        return false;
    const CDib document(bloc);
    GlobalFree(bloc);
    std::string erreur;
    if (!strip.MesurePatchs(document, m_strDossierTravail, m_strDossierHistorique, DossierDebug(), erreur))
    {
        platform::message_box(erreur, TITRE_BOITE, MB_OK | MB_ICONERROR);
        return false;
    }
    if (m_pEcran)
        m_pEcran->Repeint();
    return true;
}

bool CSensitoFilmMachine::AnalyseReferenceEtSaisiFacteurCorrectif()
{
    Trace("AnalyseReferenceEtSaisiFacteurCorrectif...");
    if (!Analyse(*m_pReference))
        return false;
    if (m_pEcran)
    {
        m_pEcran->Affiche(ETAPE_CORRECTION);
        m_pEcran->OuvreCorrection();
    }
    return true;
}

// Corrections are read before their entry is closed and applied before the reference is saved.
// Unlike FonctionAbort, this cancel does not set m_bFinAbandonAttendue, so its end message is
// passed on as EVT_ANNULE instead of being swallowed.
bool CSensitoFilmMachine::SauveReference()
{
    Trace("SauveReference...");
    if (m_pEcran)
    {
        m_pReference->Affecte_Corrections(m_pEcran->LitCorrections());
        m_pEcran->FermeCorrection();
    }
    m_Historique.SauveReference(*m_pReference);
    // Ejects the strip; the abort cycle's end closes the dialog.
    ZSCAN_cancel_current_cycle(m_Handle);
    return true;
}

bool CSensitoFilmMachine::SensitoInit()
{
    Trace("SensitoInit...");
    m_Historique.PrepareControle(*m_pControle);
    // Loads into the same object that Resultats later compares with. If no reference can be
    // loaded, the step fails before a window is opened.
    if (!m_Historique.ChargeDerniereReferenceAvecImage(m_pReference.get()))
        return false;
    // Must follow the load, so that the control strip carries the index of the reference it will
    // be judged against.
    m_pControle->Affecte_ReferenceId(m_pReference->Donne_Index());
    return OuvreDialogue(ETAPE_CONTROLE);
}

// The window stays open after the measure, now asking whether the code numbers match, while the
// operator fills in the control data that Resultats will read.
bool CSensitoFilmMachine::AnalyseSensitoEtVerifieReference()
{
    Trace("AnalyseSensitoEtVerifieReference...");
    if (!Analyse(*m_pControle))
        return false;
    if (m_pEcran)
    {
        m_pEcran->Affiche(ETAPE_QUESTION);
        m_pEcran->OuvreDonnees();
    }
    return true;
}

bool CSensitoFilmMachine::Resultats()
{
    Trace("Resultats...");
    if (m_pEcran)
    {
        // The entries are read before FermeDonnees closes them, and copied to the strip before it
        // is saved. Without a screen, the strip is saved with the values it already holds.
        const SensitoFilmDonneesControle donnees = m_pEcran->LitDonnees();
        m_pControle->Affecte_DateMesure(donnees.dateMesure);
        m_pControle->Affecte_DateTraitement(donnees.dateTraitement);
        m_pControle->Affecte_NouvelleChimie(donnees.nouvelleChimie);
        m_pControle->Affecte_SurfaceTraitee(donnees.surfaceTraitee);
        m_pEcran->FermeDonnees();
    }
    // Saved before the verdict is worked out, so the measure enters the history whatever the two
    // lights show.
    m_Historique.SauveControle(m_pControle.get());
    const std::array<int, 2> feux = CalculeFeux(m_pControle->Verifie(*m_pReference));
    if (m_pEcran)
    {
        m_pEcran->Affiche(ETAPE_RESULTATS);
        m_pEcran->OuvreVerdict();
        m_pEcran->AffecteFeux(feux[0], feux[1]);
    }
    return true;
}
