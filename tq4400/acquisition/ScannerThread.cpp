// The acquisition worker: idle passes (ping, carrier watch), the cycle steps and the DX pass.
#include "acquisition/ScannerThread.h"

#include <exception>
#include <typeinfo>

#include "carriers/PasseVue.h"
#include "platform/clock.h"
#include "runtime/Tracer.h"
#include "scanner/GestionDonnees.h"
#include "scanner/ScannerTq4400.h"
#include "tq4400/ZScanTypes.h"

namespace
{

constexpr const char* ORIGINE_THREAD = "ScanThread";
constexpr const char* ORIGINE = "ScanTq4400";
constexpr const char* ORIGINE_MODE = "ScanMode";
constexpr int GS_ERREUR_BUG_PC = 0xC001;
constexpr int GS_ERREUR_COMMUNICATION = 0xC002;
constexpr int GS_ERREUR_MATERIEL = 0xC003;
constexpr int GS_ERREUR_TIMEOUT_DX = 0xC006;
constexpr int GS_ERREUR_SANS_PASSE_VUE = 0xC00F;
constexpr int GS_ACTION_INSERER_PASSE_VUE = 4;
constexpr int TYPE_APS = 1;
constexpr std::uint8_t MODE_STANDBY = 3;
constexpr std::uint8_t MODE_PRESCAN_DX = 8;
constexpr std::uint8_t MODE_PRESCAN = 9;
constexpr std::uint8_t MODE_SCAN = 10;
// The move aims at -1500, but SousEtapeDx takes the position as reached below -1400: -1401 passes,
// -1400 does not.
constexpr std::int32_t POSITION_DX = -1500;
constexpr std::int32_t POSITION_DX_ATTEINTE = -1400;

const char* NomType(int type)
{
    static constexpr const char* NOMS[4] = {"135", "APS", "120", "DIAPO"};
    // The value -1, which the scanner gives for no recognised carrier, falls outside the table and
    // reads UNKNOWN.
    return type >= 0 && type < 4 ? NOMS[type] : "UNKNOWN";
}

} // namespace

CScannerTq4400Thread::CScannerTq4400Thread(CScannerTq4400& scanner, FabriquePhoto fabrique)
    : m_Scanner(scanner), m_Fabrique(std::move(fabrique)), m_Manager(&scanner)
{
    // Started in the body, once the members are built, because Procedure uses them at once from
    // the new thread.
    m_Thread = platform::Thread([this] { return Procedure(); }, THREAD_PRIORITY_HIGHEST);
    TraceInfo(GetTracer(), ORIGINE_THREAD, __FILE__, __LINE__, "---- CScannerTq4400Thread()\n");
}

CScannerTq4400Thread::~CScannerTq4400Thread()
{
    Arrete();
}

void CScannerTq4400Thread::Arrete()
{
    if (!m_Thread.joinable())
        return;
    CTracer* tracer = GetTracer();
    TraceInfo(tracer, ORIGINE_THREAD, __FILE__, __LINE__, "---- ~CScannerTq4400Thread() [debut]\n");
    const std::uint64_t debut = GetTickCount64();
    // Read at the start of Passe, so the step under way and its sleep run to their end first. A
    // cycle in progress stops where it is, without its end steps.
    m_bStop = true;
    // The worker uses the manager and the scanner object: it is waited for whatever it takes,
    // never left running on objects about to go.
    m_Thread.join();
    const auto duree = static_cast<int>(GetTickCount64() - debut);
    // The limit only chooses between a warning and an information line; it does not shorten the
    // wait above.
    if (duree > static_cast<int>(ATTENTE_ARRET_MS))
        TraceWarning(tracer, ORIGINE_THREAD, __FILE__, __LINE__, "worker stopped after %dms", duree);
    TraceInfo(tracer, ORIGINE_THREAD, __FILE__, __LINE__, "---- ~CScannerTq4400Thread() [fin:%dms]\n", duree);
}

void CScannerTq4400Thread::AjoutePhoto(const SPhotoDemandee& demande)
{
    // A photo that cannot be built is logged and left out; the caller gets no sign of it.
    std::unique_ptr<CDonneesPhoto> photo = m_Fabrique ? m_Fabrique(m_Scanner, m_Manager, demande) : nullptr;
    if (!photo)
    {
        TraceError(GetTracer(), ORIGINE, __FILE__, __LINE__, "AjoutePhoto(): photo de type %d non construite",
                   static_cast<int>(demande.type));
        return;
    }
    photo->Affecte_Index(demande.indexDocument);
    // The photo keeps the address of m_Analyse, whose content is filled when a cycle starts, so
    // photos may be added before that.
    photo->Affecte_InterfaceAnalyse(&m_Analyse);
    m_Manager.AjoutePhoto(std::move(photo));
}

bool CScannerTq4400Thread::DemarreCycle()
{
    std::lock_guard garde(m_VerrouCycle);
    return DemarreCycleVerrouille();
}

// The caller must hold m_VerrouCycle. A cycle already running is left untouched and false
// returned.
bool CScannerTq4400Thread::DemarreCycleVerrouille()
{
    if (m_bEnCours)
        return false;
    // The photos of a cycle call the record as it was when the cycle started.
    m_Analyse.Copie(m_Scanner.Donne_InterfaceAnalyse());
    m_Manager.Donne_MessagesCycle(m_MessageDebut, m_MessageFin);
    // With a cancel pending the step is not set to the start: Passe forces the abort step on its
    // next pass.
    if (!m_bAbort)
        m_nEtape = SIT_ETAPE_INIT;
    m_nEchecsInitialisation = 0;
    m_nEchecsDx = 0;
    m_DebutScanEnCours = 0;
    m_bErreurPostee = false;
    m_nSousEtapeDx = 0;
    m_Manager.Affecte_DemandeDx(false);
    m_Manager.Affecte_DxFait(false);
    // Set last, because the worker tests this flag without the lock and would otherwise run a step
    // on the previous cycle's step and counters.
    m_bEnCours = true;
    return true;
}

void CScannerTq4400Thread::AbortUtilisateur()
{
    TraceInfo(GetTracer(), ORIGINE_THREAD, __FILE__, __LINE__, "User abort cycle prescan/scan");
    std::lock_guard garde(m_VerrouCycle);
    m_bAbort = true;
    // Clears the current error, since a blocking one would make Etape take the error step instead
    // of the abort step.
    m_Scanner.SetGS_Error(0, 0);
    // When idle, a cycle is started just to run the abort steps, so the host still gets its
    // UM_CYCLE_ABORTED.
    if (!m_bEnCours)
        DemarreCycleVerrouille();
}

UINT CScannerTq4400Thread::TermineCycle()
{
    std::lock_guard garde(m_VerrouCycle);
    // A cancel that arrived during the last step keeps the cycle running, and the next pass goes
    // to the abort step. The end message is read under the lock, before a new cycle can replace
    // it.
    if (!m_bAbort)
        m_bEnCours = false;
    return m_MessageFin;
}

void CScannerTq4400Thread::TermineCycleAvorte()
{
    std::lock_guard garde(m_VerrouCycle);
    // Both flags fall together, so a cancel made while the cycle was closing does not carry over
    // into the next one.
    m_bAbort = false;
    m_bEnCours = false;
}

void CScannerTq4400Thread::InterromptCycle()
{
    std::lock_guard garde(m_VerrouCycle);
    // Leaves m_bAbort as it is: a cancel already made takes over the next cycle that starts.
    m_bEnCours = false;
}

bool CScannerTq4400Thread::ReprendCycleEnErreur()
{
    std::lock_guard garde(m_VerrouCycle);
    // A cancel's abort cycle, started meanwhile, ends it already.
    if (m_bEnCours)
        return false;
    // A scanner error came between the end of the DX pass and the prescan (whose refusal posted it): the
    // host waits for the end of its prescan, so the cycle ends through the error step.
    m_bErreurPostee = true;
    m_nEtape = SIT_ETAPE_ERREUR;
    m_bEnCours = true;
    return true;
}

DWORD CScannerTq4400Thread::Procedure()
{
    while (Passe())
    {
    }
    return 0;
}

// One turn of the worker: while idle it pings and watches the carrier, during a cycle it runs one
// step. False ends the thread.
bool CScannerTq4400Thread::Passe()
{
    if (m_bStop)
        return false;
    if (!m_bEnCours)
    {
        if (m_Scanner.EstInitialise() && !m_Scanner.EstResetEnCours() && GetTickCount64() > m_ProchainPing)
        {
            // The next date is set before the call, so the time spent in Ping counts in the
            // period.
            m_ProchainPing = GetTickCount64() + PERIODE_PING_MS;
            m_Scanner.Ping();
        }
        m_bRepos = true;
        // During a reset the watch still runs while a carrier is current, so that it gets
        // withdrawn; after that it is skipped until the reset ends.
        if (!m_Scanner.EstResetEnCours() || m_Scanner.Donne_PasseVueCourante())
            SurveillancePasseVue();
        Sleep(PERIODE_MS);
        return true;
    }
    // The abort step is forced on each pass until EtapeAbort clears the flag, whatever step the
    // cycle had reached.
    if (m_bAbort)
    {
        TraceDebug(GetTracer(), ORIGINE, __FILE__, __LINE__, "m_dwEtape = SIT_ETAPE_ABORT");
        m_nEtape = SIT_ETAPE_ABORT;
    }
    EtapeGardee();
    // Tested after the step, and only if the cycle is still open, so an error step that has just
    // closed it does not post the error again. Returning without the sleep lets the error step
    // follow at once.
    if (m_Scanner.IsGS_ErrorBlocking() && m_bEnCours)
    {
        PosteErreurBloquante();
        return true;
    }
    Sleep(PERIODE_MS);
    return true;
}

// A carrier is withdrawn on the first reading that differs, but accepted only after the same type
// has been read repeatedly. Were LECTURES_PASSE_VUE 3, the reading that changes the type sets the
// count to 0 and the third identical one after it inserts the carrier, four readings in all.
void CScannerTq4400Thread::SurveillancePasseVue()
{
    CTracer* tracer = GetTracer();
    CPasseVue* courant = m_Scanner.Donne_PasseVueCourante();
    if (!m_Scanner.EstInitialise() || m_Scanner.EstResetEnCours())
    {
        if (courant)
            TraceDebug(tracer, "", __FILE__, __LINE__, "Logically removing Gate %s", courant->Donne_Nom());
        m_Scanner.Affecte_PasseVueCourante(nullptr);
        return;
    }
    const int type = m_Scanner.Donne_TypePasseVue();
    if (courant)
    {
        if (type != -1 && type == courant->Donne_Type())
            return;
        m_Scanner.Affecte_PasseVueCourante(nullptr);
        TraceDebug(tracer, "", __FILE__, __LINE__, "Removing Gate %s", courant->Donne_Nom());
        m_nNbLectures = 0;
        // The new type is remembered with a count of zero, so a swapped carrier still has to go
        // through the repeated readings.
        m_nDernierType = type;
        return;
    }
    if (type == -1)
    {
        if (m_nDernierType != -1)
        {
            TraceDebug(tracer, "", __FILE__, __LINE__, "Changing Gate ? (%s -> UNKNOWN)",
                       NomType(m_nDernierType));
            m_nNbLectures = 0;
            m_nDernierType = -1;
        }
        return;
    }
    if (type != m_nDernierType)
    {
        TraceDebug(tracer, "", __FILE__, __LINE__, "Changing Gate ? (%s -> %s)", NomType(m_nDernierType),
                   NomType(type));
        m_nNbLectures = 0;
        m_nDernierType = type;
        return;
    }
    if (++m_nNbLectures < LECTURES_PASSE_VUE)
        return;
    CGestionDonnees* gestion = m_Scanner.Donne_GestionDonnees();
    CPasseVue* passeVue = gestion ? gestion->Donne_PasseVue(type) : nullptr;
    // The count is not reset, so the lookup is tried again on the next pass while the type stays
    // the same.
    if (!passeVue)
        return;
    m_Scanner.Affecte_PasseVueCourante(passeVue);
    TraceDebug(tracer, "", __FILE__, __LINE__, "Inserting Gate %s", passeVue->Donne_Nom());
    passeVue->ActionInsertion();
    // Outside a cycle Passe returns before its own error test, so an error raised by the insertion
    // has to be posted here.
    if (m_Scanner.IsGS_ErrorBlocking())
        m_Scanner.PostError(m_Scanner.GetGS_Error(), m_Scanner.GetGS_Action());
}

// Runs one step and turns an exception into a blocking error, which sends the next pass to the
// error step. The step is noted beforehand because Etape can change m_nEtape before it throws.
void CScannerTq4400Thread::EtapeGardee()
{
    // No dialog and no end of the host's process from here: the fault is logged and ends the cycle.
    const int etape = m_nEtape;
    try
    {
        Etape();
        return;
    }
    catch (const std::exception& e)
    {
        TraceError(GetTracer(), ORIGINE_THREAD, __FILE__, __LINE__, "C++ MFC %s (%.256s)", typeid(e).name(),
                   e.what());
    }
    catch (...)
    {
        TraceError(GetTracer(), ORIGINE_THREAD, __FILE__, __LINE__, "C++ Exception (unknown)");
    }
    if (CTracer* tracer = GetTracer())
        tracer->Flush();
    m_Scanner.SetGS_Error(GS_ERREUR_BUG_PC, 0);
    if (etape == SIT_ETAPE_ERREUR)
    {
        // The error step itself broke: the cycle ends here.
        TermineCycleAvorte();
        Poste(UM_CYCLE_ABORTED);
    }
}

void CScannerTq4400Thread::PosteErreurBloquante()
{
    const std::string erreur = m_Scanner.GetGS_ErrorText(0xFFFF);
    const std::string action = m_Scanner.GetGS_ActionText(0xFFFF);
    TraceError(GetTracer(), ORIGINE_THREAD, __FILE__, __LINE__, "Message UM_GS_ERROR ('%s', '%s') envoyé",
               erreur.c_str(), action.c_str());
    m_Scanner.PostError(m_Scanner.GetGS_Error(), m_Scanner.GetGS_Action());
    // Tells Etape that the host already knows, so the same error is not posted a second time.
    m_bErreurPostee = true;
}

void CScannerTq4400Thread::Mode(std::uint8_t mode, const char* nom, bool traceAvant)
{
    // Logging before the command shows what was being attempted; logging after it shows that the
    // call returned.
    if (traceAvant)
        TraceDebug(GetTracer(), ORIGINE_MODE, __FILE__, __LINE__, "%s", nom);
    m_Scanner.GEN_Control_Mode(mode);
    if (!traceAvant)
        TraceDebug(GetTracer(), ORIGINE_MODE, __FILE__, __LINE__, "%s", nom);
}

void CScannerTq4400Thread::Poste(UINT message)
{
    m_Scanner.PostMessageClient(message, 0, 0);
}

void CScannerTq4400Thread::ChangeEtape(int etape, const char* trace)
{
    m_nEtape = etape;
    TraceDebug(GetTracer(), ORIGINE_THREAD, __FILE__, __LINE__, "%s", trace);
}

void CScannerTq4400Thread::AttendFinScanScanner()
{
    const std::uint64_t maintenant = GetTickCount64();
    // Zero means that no wait is being timed: the first call notes the time and later ones measure
    // from it. The callers put it back to zero when the wait ends.
    if (m_DebutScanEnCours == 0)
        m_DebutScanEnCours = maintenant;
    else if (maintenant - m_DebutScanEnCours > SCAN_EN_COURS_MAX_MS && !m_Scanner.IsGS_ErrorBlocking())
    {
        // A scanner whose block never ends (its motor or acquisition stuck) would hold the cycle for ever.
        TraceError(GetTracer(), ORIGINE_THREAD, __FILE__, __LINE__, "Scan en cours depuis %u ms",
                   static_cast<unsigned>(maintenant - m_DebutScanEnCours));
        m_Scanner.SetGS_Error(GS_ERREUR_COMMUNICATION, 0);
    }
}

// A blocking error comes first, then a DX request, then the cycle's own step. On the pass that
// finds the error, the switch runs the error step straight away, even if a DX request stands.
void CScannerTq4400Thread::Etape()
{
    if (m_Scanner.IsGS_ErrorBlocking() && m_nEtape != SIT_ETAPE_ERREUR)
    {
        // An error raised between two steps (by the treatment or save thread) has not been posted yet: the
        // error step about to run ends the cycle, so the host would only see the abort.
        if (!m_bErreurPostee)
            PosteErreurBloquante();
        ChangeEtape(SIT_ETAPE_ERREUR, "SIT_ETAPE_ERREUR");
    }
    else if (m_Manager.EstDemandeDx())
    {
        SousEtapeDx();
        return;
    }

    switch (m_nEtape)
    {
    case SIT_ETAPE_INIT:
        return EtapeInit();
    case SIT_ETAPE_PREPARE_DEBUTSCAN:
        return EtapePrepareDebutScan();
    case SIT_ETAPE_DEBUTSCAN:
        return EtapeDebutScan();
    case SIT_ETAPE_INIT_PHOTO:
        return EtapeInitPhoto();
    case SIT_ETAPE_ATTENTE_LECTURE_DONNEES:
        return EtapeAttenteLectureDonnees();
    case SIT_ETAPE_PHOTOSUIVANTE:
        return EtapePhotoSuivante();
    case SIT_ETAPE_ATTENTEFIN:
        return EtapeAttenteFin();
    case SIT_ETAPE_FIN:
        return EtapeFin();
    case SIT_ETAPE_ABORT:
        return EtapeAbort();
    case SIT_ETAPE_ATTENTE_ABORT:
        return EtapeAttenteAbort();
    case SIT_ETAPE_ERREUR:
        return EtapeErreur();
    default:
        return;
    }
}

void CScannerTq4400Thread::EtapeInit()
{
    if (m_MessageDebut != CManagerDonneesPhoto::SANS_MESSAGE)
        Poste(m_MessageDebut);
    // A failure leaves the step unchanged, so the next pass tries again; the failures are counted
    // from the start of the cycle.
    if (!m_Manager.InitialiseScan())
    {
        TraceError(GetTracer(), ORIGINE_THREAD, __FILE__, __LINE__, "SIT_ETAPE_INIT");
        // A set-up that never succeeds and raises nothing would hold the cycle for ever.
        if (++m_nEchecsInitialisation >= ESSAIS_INITIALISATION && !m_Scanner.IsGS_ErrorBlocking())
        {
            // Without a carrier the host gets an error with an action the user can carry out;
            // otherwise the failure is reported as internal.
            if (!m_Scanner.Donne_PasseVueCourante())
                m_Scanner.SetGS_Error(GS_ERREUR_SANS_PASSE_VUE, GS_ACTION_INSERER_PASSE_VUE);
            else
                m_Scanner.SetGS_Error(GS_ERREUR_BUG_PC, 0);
        }
        return;
    }
    ChangeEtape(SIT_ETAPE_PREPARE_DEBUTSCAN, "SIT_ETAPE_PREPARE_DEBUTSCAN");
    // The cycle's start mode is logged before it is sent: a log that stops here names the mode the
    // scanner was being put into.
    if (m_MessageDebut == UM_SCAN_BEGIN)
        Mode(MODE_SCAN, "MODE_SCANNER_DO_SCAN", true);
    else
        Mode(MODE_PRESCAN, "MODE_SCANNER_DO_PRESCAN", true);
}

void CScannerTq4400Thread::EtapePrepareDebutScan()
{
    if (m_Manager.EstScanEnCours())
    {
        // A block the worker paused for the treatment sweeps on only once resumed: the pause rule goes on
        // while the worker waits for its end, and that wait is not the scanner's.
        if (m_Manager.EstScanEnPause())
        {
            m_Manager.GestionPauseScan();
            // Time spent paused is not charged to the scanner: the measure starts afresh once the
            // block sweeps again.
            m_DebutScanEnCours = 0;
            return;
        }
        AttendFinScanScanner();
        return;
    }
    // The block has ended, so the next wait gets its full SCAN_EN_COURS_MAX_MS.
    m_DebutScanEnCours = 0;
    // Full queues hold back the next block before it is prepared; the step is simply taken again
    // on the next pass.
    if (m_Manager.SontFilesPleines())
        return;
    if (!m_Manager.PrepareDebutScan())
    {
        TraceError(GetTracer(), ORIGINE_THREAD, __FILE__, __LINE__, "Erreur pendant PrepareDebutScan()");
        return;
    }
    ChangeEtape(SIT_ETAPE_DEBUTSCAN, "SIT_ETAPE_DEBUTSCAN");
}

void CScannerTq4400Thread::EtapeDebutScan()
{
    // The block's parameters must have gone through before the scan starts. On failure the step
    // stays and they are sent again on the next pass.
    if (!m_Manager.EnvoieParametresSCSIBlocCourant())
        return;
    m_Manager.DebutScan();
    ChangeEtape(SIT_ETAPE_INIT_PHOTO, "SIT_ETAPE_INIT_PHOTO");
    m_Manager.GestionPauseScan();
}

void CScannerTq4400Thread::EtapeInitPhoto()
{
    CDonneesPhoto* photo = m_Manager.PhotoCourante();
    if (!photo || !photo->InitPhotoAvantLecture())
    {
        TraceError(GetTracer(), ORIGINE, __FILE__, __LINE__, "InitPhotoAvantLecture() a retourné une erreur");
        return;
    }
    ChangeEtape(SIT_ETAPE_ATTENTE_LECTURE_DONNEES, "SIT_ETAPE_ATTENTE_LECTURE_DONNEES");
}

void CScannerTq4400Thread::EtapeAttenteLectureDonnees()
{
    if (m_Manager.GestionPauseScan())
        return;
    CDonneesPhoto* photo = m_Manager.PhotoCourante();
    if (!photo)
    {
        ChangeEtape(SIT_ETAPE_PHOTOSUIVANTE, "SIT_ETAPE_PHOTOSUIVANTE");
        return;
    }
    CTracer* tracer = GetTracer();
    const int code = photo->AttenteEtLectureDonnees();
    // A nonzero code ends the reading of this photo and moves on to EtapePhotoSuivante, where the
    // manager decides whether the block is read again. GS_ERREUR_MATERIEL is only logged here;
    // other codes are recorded as the current error. With code 0 the step repeats until the photo
    // says it is finished.
    if (code != 0)
    {
        TraceWarning(tracer, ORIGINE, __FILE__, __LINE__, "AttenteEtLectureDonnees() returned %d", code);
        if (code != GS_ERREUR_MATERIEL)
            m_Scanner.SetGS_Error(code, 0);
    }
    else if (!photo->Donne_bFlagTermine())
        return;
    m_nEtape = SIT_ETAPE_PHOTOSUIVANTE;
    TraceDebug(tracer, ORIGINE_THREAD, __FILE__, __LINE__, "SIT_ETAPE_PHOTOSUIVANTE pour photo %p",
               static_cast<void*>(photo));
}

void CScannerTq4400Thread::EtapePhotoSuivante()
{
    if (m_Manager.GestionPauseScan())
        return;
    CTracer* tracer = GetTracer();
    CDonneesPhoto* courante = m_Manager.PhotoCourante();
    // A photo about to be handed over may need more of its block than the scanner has recorded yet.
    if (courante && m_Scanner.GetGS_Error() == 0 && !m_Manager.EstRemiseATraiter(courante) &&
        courante->AttendSuiteBloc())
        return;
    // Asked for only once the waits above are over, since each of them repeats this step on the
    // next pass.
    CDonneesPhoto* suivante = m_Manager.PhotoSuivante();
    if (suivante && suivante == courante)
    {
        // A recoverable error: the whole block is read again.
        ChangeEtape(SIT_ETAPE_PREPARE_DEBUTSCAN, "SIT_ETAPE_PREPARE_DEBUTSCAN");
        // A refused stop is only logged: EtapePrepareDebutScan still waits for the block to end
        // before preparing it again.
        if (!m_Scanner.GEN_Control_StopScan())
            TraceError(tracer, ORIGINE, __FILE__, __LINE__, "GEN_Control_StopScan() fail");
        m_Manager.RelanceBlocCourant();
        return;
    }
    // A photo read again with its block after a recoverable error was treated the first time: the
    // data read again are dropped.
    if (courante && m_Manager.EstRemiseATraiter(courante))
        courante->ReInitialise();
    else if (courante)
        courante->TraitementDonnees();
    // The step is left as it is, because the next pass replaces it with the error step.
    if (m_Scanner.IsGS_ErrorBlocking())
    {
        TraceDebug(tracer, ORIGINE_THREAD, __FILE__, __LINE__, "TraitementDonnees failed");
        return;
    }
    // No next photo leads to the end of the scan. One in the same block is read from the sweep
    // already running, while one in another block needs a new scan start.
    if (!suivante)
        ChangeEtape(SIT_ETAPE_ATTENTEFIN, "SIT_ETAPE_ATTENTEFIN");
    else if (m_Manager.EstDansMemeBloc(courante, suivante))
        ChangeEtape(SIT_ETAPE_INIT_PHOTO, "SIT_ETAPE_INIT_PHOTO");
    else
        ChangeEtape(SIT_ETAPE_PREPARE_DEBUTSCAN, "SIT_ETAPE_PREPARE_DEBUTSCAN");
}

void CScannerTq4400Thread::EtapeAttenteFin()
{
    // A normal end does not force the ejection, unlike the abort and error steps, which pass true.
    m_Manager.LampOffAndEjectFilm(false);
    m_Manager.AttenteFinScan();
    ChangeEtape(SIT_ETAPE_FIN, "SIT_ETAPE_FIN");
}

void CScannerTq4400Thread::EtapeFin()
{
    m_Manager.VideCollection();
    m_Manager.GestionFinScan();
    Mode(MODE_STANDBY, "MODE_SCANNER_STANDBY");
    // The cycle is over before the host hears of it, so it may start the next one at once; a cancel that
    // came during its last step has the abort steps follow.
    m_Manager.Affecte_ModeCycle(0);
    // TermineCycle runs first, as the argument. After a late cancel the host therefore gets this
    // end message, and then UM_CYCLE_ABORTED from the abort steps.
    Poste(TermineCycle());
}

void CScannerTq4400Thread::EtapeAbort()
{
    CTracer* tracer = GetTracer();
    TraceDebug(tracer, ORIGINE_MODE, __FILE__, __LINE__, "SIT_ETAPE_ABORT");
    m_Manager.Affecte_ModeCycle(0);
    m_Manager.LampOffAndEjectFilm(true);
    TraceDebug(tracer, ORIGINE_MODE, __FILE__, __LINE__, "m_Manager.LampOffAndEjectFilm(bForced=true) done");
    m_Manager.AttenteFinScan();
    TraceDebug(tracer, ORIGINE_MODE, __FILE__, __LINE__, "m_Manager.AttenteFinScan() done");
    m_Manager.VideCollection();
    // Cleared before the step changes, otherwise Passe would force this step again and the wait
    // for the ejection would not be reached. A cancel repeated during the clean-up is absorbed by
    // this one.
    m_bAbort = false;
    ChangeEtape(SIT_ETAPE_ATTENTE_ABORT, "SIT_ETAPE_ATTENTE_ABORT");
}

void CScannerTq4400Thread::EtapeAttenteAbort()
{
    // Polled once per pass rather than waited for, so the thread can still be stopped while the
    // film comes out.
    if (!m_Manager.EstEjectionTerminee())
    {
        TraceDebug(GetTracer(), ORIGINE_THREAD, __FILE__, __LINE__, "SIT_ETAPE_ATTENTE_ABORT");
        return;
    }
    Mode(MODE_STANDBY, "MODE_SCANNER_STANDBY");
    // Closed before the message is posted, so the host can start a cycle as soon as it receives
    // it.
    TermineCycleAvorte();
    Poste(UM_CYCLE_ABORTED);
}

// Closes the cycle in a single pass, without the wait for the ejection that the abort steps have.
void CScannerTq4400Thread::EtapeErreur()
{
    m_Manager.LampOffAndEjectFilm(true);
    m_Manager.AttenteFinScan();
    Mode(MODE_STANDBY, "MODE_SCANNER_STANDBY");
    m_Manager.Affecte_ModeCycle(0);
    TermineCycleAvorte();
    Poste(UM_CYCLE_ABORTED);
}

// Called for each failed attempt. Were ESSAIS_DX 3, two failures would let the sub-step run again
// and the third would raise a blocking error, unless one is already set.
void CScannerTq4400Thread::ErreurDxRepetee()
{
    // The film search of the DX pass is tried a few times, not for ever.
    if (++m_nEchecsDx >= ESSAIS_DX && !m_Scanner.IsGS_ErrorBlocking())
        m_Scanner.SetGS_Error(GS_ERREUR_MATERIEL, 0);
}

// Replaces the cycle's step while the DX request stands, one sub-step per pass: set the mode,
// place the film, wait for the position, then hand over to the prescan. The sub-step number
// returns to 0 when a cycle starts.
void CScannerTq4400Thread::SousEtapeDx()
{
    CTracer* tracer = GetTracer();
    int erreur = 0;
    int action = 0;
    if (!m_Scanner.GetScannerError(&erreur, &action))
    {
        TraceWarning(tracer, ORIGINE, __FILE__, __LINE__, "GetScannerError() returned %d", 0);
        return;
    }
    if (erreur != 0)
    {
        TraceWarning(tracer, ORIGINE, __FILE__, __LINE__, "SetGS_Error(%d,%d)", erreur, action);
        // The sub-step is left alone: a blocking error ends the cycle on the next pass, another
        // lets the DX pass go on from here.
        m_Scanner.SetGS_Error(erreur, action);
        return;
    }
    const CPasseVue* passeVue = m_Scanner.Donne_PasseVueCourante();
    // Read again on each pass, and only for an APS carrier; with other carriers the film is placed
    // by motor position.
    bool enCartouche = false;
    if (passeVue && passeVue->Donne_Type() == TYPE_APS)
    {
        std::uint32_t valeur = 0;
        if (!m_Scanner.FC_FilmAPSEnCartouche(&valeur))
        {
            TraceError(tracer, ORIGINE, __FILE__, __LINE__, "FC_Status_FilmAPSEnCartouche(dwCartoucheAPS)");
            return;
        }
        enCartouche = valeur == 1;
    }
    switch (m_nSousEtapeDx)
    {
    case 0:
        Mode(MODE_PRESCAN_DX, "MODE_SCANNER_DO_PRESCAN_DX");
        m_nSousEtapeDx = 1;
        return;
    case 1:
        if (enCartouche)
        {
            if (!m_Manager.GestionPositionFilmAPS(true, true))
            {
                TraceError(tracer, ORIGINE, __FILE__, __LINE__,
                           "Impossible de faire GestionPositionFilmAPS(bRecherchePerfo = true)");
                ErreurDxRepetee();
                return;
            }
            // A failure here keeps sub-step 1, so the next attempt starts again from
            // GestionPositionFilmAPS.
            if (!m_Manager.RecherchePerfo(false))
            {
                ErreurDxRepetee();
                return;
            }
        }
        else if (!m_Scanner.MT_Control_Position(POSITION_DX))
        {
            TraceWarning(tracer, ORIGINE, __FILE__, __LINE__, "MT_Control_Position(-1500) failed");
            ErreurDxRepetee();
            return;
        }
        // The deadline starts once the film command has succeeded, so earlier failed attempts do
        // not use it up.
        m_LimiteDx = GetTickCount64() + DELAI_DX_MS;
        m_nSousEtapeDx = 2;
        return;
    case 2:
    {
        // The film was placed by its perforation, so there is no motor position to wait for.
        if (enCartouche)
        {
            m_nSousEtapeDx = 3;
            return;
        }
        std::int32_t top = 0;
        if (!m_Scanner.MT_Status_TopMoteurCourant(&top))
        {
            TraceError(tracer, ORIGINE, __FILE__, __LINE__, "MT_Status_TopMoteurCourant()");
            return;
        }
        // The position is tested before the deadline, so an arrival noticed late still counts as a
        // success.
        if (top < POSITION_DX_ATTEINTE)
            m_nSousEtapeDx = 3;
        else if (GetTickCount64() > m_LimiteDx)
        {
            TraceWarning(tracer, ORIGINE, __FILE__, __LINE__, "GS_ERROR_SW_TIMEOUT_DX_BARCODE");
            m_Scanner.SetGS_Error(GS_ERREUR_TIMEOUT_DX, 0);
        }
        return;
    }
    default:
        // The request is withdrawn first, so that the next cycle runs its own steps instead of
        // coming back here. InterromptCycle must come before LancePrescan, because a cycle cannot
        // start while another is marked as running.
        m_Manager.Affecte_DemandeDx(false);
        m_Scanner.Affecte_CycleDxEnCours(false);
        // The prescan starts a cycle of its own; a cancel that comes meanwhile starts its abort cycle
        // instead.
        InterromptCycle();
        Poste(UM_PRESCAN_DX_END);
        if (!m_Scanner.LancePrescan() && ReprendCycleEnErreur())
            TraceError(tracer, ORIGINE_THREAD, __FILE__, __LINE__, "prescan after the DX pass refused");
        // Set after the prescan is launched, because starting a cycle resets this flag to false
        // and would erase it.
        m_Manager.Affecte_DxFait(true);
        return;
    }
}
