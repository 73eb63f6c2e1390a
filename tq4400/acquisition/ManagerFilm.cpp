// APS film transport and the end-of-cycle ejection of the photo data manager.
#include "acquisition/ManagerDonneesPhoto.h"
#include "carriers/PasseVue.h"
#include "link/Attente.h"
#include "platform/clock.h"
#include "runtime/ModeDebug.h"
#include "runtime/Tracer.h"
#include "scanner/GestionDonnees.h"
#include "scanner/ScannerTq4400.h"

namespace
{

constexpr const char* ORIGINE = "ScanTq4400";
constexpr const char* ORIGINE_ENGAGE = "ScanEngage";
constexpr const char* ORIGINE_PERFO = "ScanPerfo";
constexpr const char* ORIGINE_DEGAGE = "ScanDegage";
constexpr std::uint8_t MODULE_PASSE_VUE = 0;
constexpr std::uint32_t REGISTRE_LED = 0;
constexpr std::uint32_t REGISTRE_SEUIL = 1;
constexpr int TYPE_APS = 1;
constexpr int TYPE_DIAPO = 3;
// Limit in milliseconds shared by the four polling loops: engagement, perforation search, partial
// positioning and disengagement. Each loop adds it to the tick count read after its command has
// been accepted, so the time spent programming the scanner beforehand is not counted.
constexpr int DELAI_APS_MS = 60000;
constexpr int GS_ERREUR_MATERIEL = 0xC003;

// What a polling loop does with a state read from the scanner: go on waiting, return true or
// return false. The tables below give an outcome to each listed number, so EngagementFilm and
// RecherchePerfo need no case per state.
enum class eIssue
{
    Attente,
    Termine,
    Echec,
    Inconnu
};

// One state the scanner can report: the number Cherche compares, the text for the trace and the
// outcome that steers the loop. The loops print the text through a %s format, so a percent sign
// inside it is not interpreted.
struct SEtat
{
    std::uint32_t valeur;
    const char* nom;
    eIssue issue;
};

// Engagement states. The numbering has holes: 0, 12 and 17 are not listed, so Cherche gives null
// for them and EngagementFilm fails. A wrong outcome on an entry would either end the engagement
// too early or keep it polling up to DELAI_APS_MS.
constexpr SEtat ETATS_ENGAGEMENT[] = {
    {1, "_APS_INIT", eIssue::Attente},
    {2, "_APS_ATTENTE_PURGE", eIssue::Attente},
    {3, "_APS_WAIT_DETECTION_FILM", eIssue::Attente},
    {4, "_APS_REINSERT_ON_TIMEOUT", eIssue::Attente},
    {5, "_APS_REINSERT_ON_TIMEOUT_END", eIssue::Attente},
    {6, "_APS_EXTRACTED", eIssue::Attente},
    {7, "_INIT", eIssue::Attente},
    {8, "_PULSE_APS_INIT", eIssue::Attente},
    {9, "_PULSE_APS_ON", eIssue::Attente},
    {10, "_PULSE_APS_OFF", eIssue::Attente},
    {11, "MT_APS_ENGAGE_ENCOURS", eIssue::Attente},
    {13, "MT_APS_ENGAGE_TIMEOUT_PURGE", eIssue::Echec},
    {14, "MT_APS_ENGAGE_TIMEOUT_EXTRACTION", eIssue::Echec},
    {15, "MT_APS_ENGAGE_TIMEOUT_AVANCE", eIssue::Echec},
    {16, "MT_APS_ENGAGE_DOOR_CLOSED", eIssue::Echec},
    {18, "MT_APS_ENGAGE_TERMINE", eIssue::Termine},
};

// Perforation search states. They reuse numbers of the engagement table with other meanings: 13 is
// a success here and a purge time-out there, so one table cannot stand in for the other.
constexpr SEtat ETATS_PERFO[] = {
    {0, "MT_RECHERCHE_PERFO_INCONNU=%d", eIssue::Echec},
    {1, "MT_RECHERCHE_PERFO_ENCOURS_INIT", eIssue::Attente},
    {2, "MT_RECHERCHE_PERFO_ENCOURS_ATTENTE_PURGE", eIssue::Attente},
    {3, "MT_RECHERCHE_PERFO_ENCOURS_ATTENTE_PERFO", eIssue::Attente},
    {4, "MT_RECHERCHE_PERFO_ENCOURS", eIssue::Attente},
    {10, "MT_RECHERCHE_PERFO_TIMEOUT_ATTENTE_PURGE", eIssue::Echec},
    {11, "MT_RECHERCHE_PERFO_TIMEOUT_ATTENTE_PERFO", eIssue::Echec},
    {13, "MT_RECHERCHE_PERFO_TERMINE", eIssue::Termine},
};

// Linear search for a state number. The array size is deduced, so a table can grow without a count
// to update. The result points into the table itself, which lives as long as the program, and is
// null for an unlisted number: callers must test it before reading the outcome.
template <std::size_t N> const SEtat* Cherche(const SEtat (&table)[N], std::uint32_t valeur)
{
    for (const SEtat& e : table)
        if (e.valeur == valeur)
            return &e;
    return nullptr;
}

// Names of the position and disengagement states in progress (100 to 199).
const char* NomEtatMoteur(std::uint32_t etat, bool position)
{
    // Both sequences share 101 to 107, while 108 and 109 have a name only for positioning: a
    // disengagement that reads 108 gets the undetermined text. The result is a string literal and
    // never null, so callers can pass it straight to a %s.
    switch (etat)
    {
    case 101:
        return "INIT";
    case 102:
        return "PRESENCE_FILM";
    case 103:
        return "ARRET_MOTEUR_DC";
    case 104:
        return "TEST_TIMEOUT";
    case 105:
        return "ATTENTE_POSITION";
    case 106:
        return "ATTENTE_POSITION_0_MOTEUDC";
    case 107:
        return "ABSENCE_FILM";
    case 108:
        return position ? "PULSE_ENGAGE" : "ETAT INDETERMINE!!!!!";
    case 109:
        return position ? "FIN_PULSE_ENGAGE" : "ETAT INDETERMINE!!!!!";
    default:
        return "ETAT INDETERMINE!!!!!";
    }
}

} // namespace

// Only the value 1 counts as in cartridge. The return value tells whether the exchange worked, not
// the answer itself, and on failure enCartouche is left as it was: callers test the return first
// and give up.
bool CManagerDonneesPhoto::EstEnCartouche(bool* enCartouche, const char* origine)
{
    std::uint32_t valeur = 0;
    if (!m_pScanner->FC_FilmAPSEnCartouche(&valeur))
    {
        TraceError(GetTracer(), origine, __FILE__, __LINE__, "FC_Status_FilmAPSEnCartouche() failed");
        return false;
    }
    *enCartouche = valeur == 1;
    return true;
}

// Sends the motor stops after a time-out. The result is false even when the stops succeed, so a
// polling loop can return it directly as its own failure. texteAps is only the trace text for a
// refused APS stop.
bool CManagerDonneesPhoto::EteintMoteurs(const char* texteAps)
{
    CTracer* tracer = GetTracer();
    if (!m_pScanner->MT_Control_Eteint())
        TraceError(tracer, ORIGINE_DEGAGE, __FILE__, __LINE__, "Erreur MT_Control_Eteint()");
    else if (!m_pScanner->MT_APS_Control_Eteint())
        TraceError(tracer, ORIGINE_DEGAGE, __FILE__, __LINE__, "%s", texteAps);
    return false;
}

// Preparation shared by engagement and disengagement: the threshold goes first, and if that write
// fails the LED register is not touched. formatSeuil is used as a printf format and must hold one
// %d for the threshold, whereas texteLed is printed as plain text.
bool CManagerDonneesPhoto::EcritSeuilEtLed(const char* origine, const char* formatSeuil, const char* texteLed)
{
    CTracer* tracer = GetTracer();
    const int seuil = m_pScanner->Donne_GestionDonnees()->Donne_SeuilDetectionFilmAps();
    if (!m_pScanner->SPI_Control_EcritureReg(MODULE_PASSE_VUE, REGISTRE_SEUIL,
                                             static_cast<std::uint32_t>(seuil)))
    {
        TraceError(tracer, origine, __FILE__, __LINE__, formatSeuil, seuil);
        return false;
    }
    TraceInfo(tracer, origine, __FILE__, __LINE__, "Programmation APS seuil detection=%d", seuil);
    if (!m_pScanner->SPI_Control_EcritureReg(MODULE_PASSE_VUE, REGISTRE_LED, 1))
    {
        TraceError(tracer, origine, __FILE__, __LINE__,
                   "SPI_Control_EcritureReg(SPI_MODULE_PASSE_VUE, SPI_PVU_ADR_WRO_COMMANDE_LED, 1) failed");
        return false;
    }
    TraceInfo(tracer, origine, __FILE__, __LINE__, "%s", texteLed);
    return true;
}

// Engages a film held in an APS cartridge; with no cartridge there is nothing to do and the result
// is true. Filter, CCD timings, set-points, threshold and LED are all programmed before the engage
// command, and the first failure stops the sequence before any film movement is requested. The
// method then polls the state until it ends, fails or reaches the limit.
bool CManagerDonneesPhoto::EngagementFilm()
{
    if (Simule("EngagementFilm"))
        return true;
    CTracer* tracer = GetTracer();
    // Only the engagement starts a detection. RecherchePerfo and LampOffAndEjectFilm just read the
    // cartridge status through EstEnCartouche.
    if (!m_pScanner->FC_Control_DetecteCartouche(m_pScanner->Donne_bForceAPSEnBande()))
    {
        TraceError(tracer, ORIGINE, __FILE__, __LINE__, "FC_Control_DetecteCartouche() failed");
        return false;
    }
    bool enCartouche = false;
    if (!EstEnCartouche(&enCartouche, ORIGINE))
        return false;
    if (!enCartouche)
    {
        TraceDebug(tracer, ORIGINE_ENGAGE, __FILE__, __LINE__, "Engage sans cartouche");
        return true;
    }
    TraceDebug(tracer, ORIGINE_ENGAGE, __FILE__, __LINE__, "Engage en cartouche");
    if (!m_pScanner->CTL_PositionFiltreMedia(false, true))
    {
        TraceError(tracer, ORIGINE, __FILE__, __LINE__, "CTL_PositionFiltreMedia() failed");
        return false;
    }
    CGestionDonnees* gestion = m_pScanner->Donne_GestionDonnees();
    if (!m_pScanner->MT_APS_Control_TimingsCCD(static_cast<std::uint8_t>(gestion->Donne_ResolutionAps()),
                                               gestion->Donne_TimingsAps()))
    {
        TraceError(tracer, ORIGINE, __FILE__, __LINE__, "MT_APS_Control_TimingsCCD() failed");
        return false;
    }
    TraceDebug(tracer, ORIGINE_ENGAGE, __FILE__, __LINE__, "MT_APS_Control_TimingsCCD() OK");
    // The set-points are sent one index at a time, 0 to 2. A refusal at index 1 leaves index 0
    // already sent, but returns before the engage command.
    for (int i = 0; i < 3; ++i)
    {
        const ConsignesPVAps consignes = gestion->Donne_ConsignesPVAps(i);
        if (!m_pScanner->MT_APS_Control_ConsignesPV_APS(&consignes, static_cast<std::uint8_t>(i)))
        {
            TraceError(tracer, ORIGINE, __FILE__, __LINE__, "MT_APS_Control_ConsignesPV_APS() failed");
            return false;
        }
    }
    TraceDebug(tracer, ORIGINE_ENGAGE, __FILE__, __LINE__, "MT_APS_Control_ConsignesPV_APS() OK");
    if (!EcritSeuilEtLed(
            ORIGINE_ENGAGE,
            "SPI_Control_EcritureReg(SPI_MODULE_PASSE_VUE, SPI_PVU_ADR_WRO_SEUIL_DEBUT_FIN_FILM, %d) failed",
            "Allumage led = 1"))
        return false;
    if (!m_pScanner->MT_APS_Control_Engage())
    {
        TraceError(tracer, ORIGINE, __FILE__, __LINE__, "MT_APS_Control_Engage() failed");
        return false;
    }
    TraceDebug(tracer, ORIGINE_ENGAGE, __FILE__, __LINE__, "MT_APS_Control_Engage Done");
    // The scanner reports its own time-outs; this limit only stops a controller that never ends.
    const DWORD limite = GetTickCount() + DELAI_APS_MS;
    for (;;)
    {
        // Waiting first leaves the controller 100 ms to take up the command before its state is
        // read, and it paces the exchanges: 60000 / 100 keeps the loop to about 600 reads.
        AttenteMs(100);
        TraceDebug(tracer, ORIGINE_ENGAGE, __FILE__, __LINE__, "MT_APS_Status_EtatEngagement() ...");
        std::uint32_t etat = 0;
        if (!m_pScanner->MT_APS_Status_EtatEngagement(&etat))
        {
            // The failed exchange has raised its communication error: the engagement failed.
            TraceError(tracer, ORIGINE, __FILE__, __LINE__, "MT_APS_Status_EtatEngagement() failed");
            return false;
        }
        const SEtat* e = Cherche(ETATS_ENGAGEMENT, etat);
        // A number missing from the table cannot be classed as waiting or ended, so it stops the
        // engagement. The result of the error status request is not used: the method returns false
        // either way.
        if (!e)
        {
            TraceError(tracer, ORIGINE_ENGAGE, __FILE__, __LINE__, "MT_APS_ENGAGE_INCONNU=%d",
                       static_cast<int>(etat));
            m_pScanner->ERR_Status_ErreurScanner();
            return false;
        }
        // End and failure are tested before the time limit, so a state that settles on the very
        // last poll keeps its own result and its own trace line.
        if (e->issue == eIssue::Termine)
        {
            TraceDebug(tracer, ORIGINE_ENGAGE, __FILE__, __LINE__, "%s", e->nom);
            return true;
        }
        if (e->issue == eIssue::Echec)
        {
            TraceError(tracer, ORIGINE_ENGAGE, __FILE__, __LINE__, "%s", e->nom);
            return false;
        }
        TraceDebug(tracer, ORIGINE_ENGAGE, __FILE__, __LINE__, "%s", e->nom);
        // The signed difference stays right when the 32-bit tick count wraps. Started at
        // 0xFFFFF000, the limit is 0x0000DA60; at 0xFFFFF100 the difference is 0xFFFF16A0,
        // negative, so the wait goes on, where a plain comparison would already see the limit
        // passed. The other loops use the same test.
        if (static_cast<std::int32_t>(GetTickCount() - limite) >= 0)
        {
            TraceError(tracer, ORIGINE_ENGAGE, __FILE__, __LINE__, "Timeout lors de l'engagement du film");
            m_pScanner->SetGS_Error(GS_ERREUR_MATERIEL, 0);
            return EteintMoteurs("Erreur MT_APS_Control_Eteint()");
        }
    }
}

// Searches for the perforation in the direction given by sens, sent as 1 or 0. Without a cartridge
// it succeeds at once. Gains, filter and a CCD window shifted for the photo height are set up
// before the search command, then the state is polled as in EngagementFilm.
bool CManagerDonneesPhoto::RecherchePerfo(bool sens)
{
    if (Simule("RecherchePerfo"))
        return true;
    CTracer* tracer = GetTracer();
    bool enCartouche = false;
    if (!EstEnCartouche(&enCartouche, ORIGINE))
        return false;
    if (!enCartouche)
    {
        TraceDebug(tracer, ORIGINE_PERFO, __FILE__, __LINE__, "Recherche Perfo sans cartouche");
        return true;
    }
    TraceDebug(tracer, ORIGINE_PERFO, __FILE__, __LINE__, "Recherche Perfo avec cartouche");
    CGestionDonnees* gestion = m_pScanner->Donne_GestionDonnees();
    // t is a copy: the blanking fields changed below serve this search only and leave the
    // calibrated timings as they are.
    TimingsCCD t = gestion->Donne_TimingsCalibres(8, 0);
    const GainsADC g = gestion->Donne_GainsCalibres(8, 0);
    if (!m_pScanner->ADC_Control_Gains(0, &g))
    {
        TraceError(tracer, ORIGINE, __FILE__, __LINE__, "ADC_Control_Gains(INDICE_AD982x_RGB) failed");
        return false;
    }
    // The search goes on only if LectureGainsADC accepts the gains just sent; otherwise it ends
    // before the timings are touched.
    if (!m_pScanner->LectureGainsADC(g))
    {
        TraceError(tracer, ORIGINE, __FILE__, __LINE__, "VerifieGain() failed");
        return false;
    }
    const std::int32_t h = gestion->Donne_TaillePhoto(1, TYPE_APS).dwHauteur;
    // Shift of the window according to the photo height: 2624 gives 0, 2000 gives 1312 - 1000 =
    // 312, and 3000 gives 1312 - 1500 = -188. It has to be signed, since heights above 2625 move
    // the window the other way.
    const std::int32_t d = 1312 - h / 2;
    // The new dwHBlankD starts from the old dwHBlankF, so it must be computed before that field is
    // overwritten. With an old dwHBlankF of 100 and a shift of 312, dwHBlankD becomes 412,
    // dwHBlankF 428 and dwLenF 436: the pulse stays 16 wide with 8 more to the end, whatever the
    // shift.
    t.dwHBlankD = static_cast<std::uint32_t>(static_cast<std::int32_t>(t.dwHBlankF) + d);
    t.dwHBlankF = t.dwHBlankD + 16;
    t.dwLenF = t.dwHBlankF + 8;
    if (!m_pScanner->CTL_PositionFiltreMedia(false, true))
    {
        TraceError(tracer, ORIGINE, __FILE__, __LINE__, "CTL_PositionFiltreMedia() failed");
        return false;
    }
    if (!m_pScanner->MT_APS_Control_TimingsCCD(8, t))
    {
        TraceError(tracer, ORIGINE, __FILE__, __LINE__, "MT_APS_Control_TimingsCCD() failed");
        return false;
    }
    if (!m_pScanner->MT_APS_Control_Recherche_Perfo(sens ? 1 : 0))
    {
        TraceError(tracer, ORIGINE, __FILE__, __LINE__, "MT_APS_Control_Recherche_Perfo() failed");
        return false;
    }
    TraceDebug(tracer, ORIGINE_ENGAGE, __FILE__, __LINE__, "MT_APS_Control_Recherche_Perfo Done");
    // The scanner reports its own time-outs; this limit only stops a controller that never ends, which
    // would hold the worker thread and the cycle for good.
    const DWORD limite = GetTickCount() + DELAI_APS_MS;
    for (;;)
    {
        AttenteMs(100);
        TraceDebug(tracer, ORIGINE_PERFO, __FILE__, __LINE__, "MT_APS_Status_Recherche_Perfo() ...");
        std::uint32_t etat = 0;
        if (!m_pScanner->MT_APS_Status_Recherche_Perfo(&etat))
        {
            // The failed exchange has raised its communication error: the search failed, and saying it
            // succeeded would send the prescan on from an unknown film position.
            TraceError(tracer, ORIGINE, __FILE__, __LINE__, "MT_APS_Status_Recherche_Perfo() failed");
            return false;
        }
        const SEtat* e = Cherche(ETATS_PERFO, etat);
        // State 0 is in the table, yet it ends the search here, before its outcome or its text is
        // used. Being listed still matters: e is then not null, so only a number absent from the
        // table raises GS_ERREUR_MATERIEL.
        if (!e || etat == 0)
        {
            TraceError(tracer, ORIGINE_PERFO, __FILE__, __LINE__, "MT_RECHERCHE_PERFO_INCONNU=%d",
                       static_cast<int>(etat));
            if (!e)
                m_pScanner->SetGS_Error(GS_ERREUR_MATERIEL, 0);
            return false;
        }
        if (e->issue == eIssue::Termine)
        {
            TraceDebug(tracer, ORIGINE_PERFO, __FILE__, __LINE__, "%s", e->nom);
            return true;
        }
        if (e->issue == eIssue::Echec)
        {
            TraceError(tracer, ORIGINE_PERFO, __FILE__, __LINE__, "%s", e->nom);
            return false;
        }
        TraceDebug(tracer, ORIGINE_PERFO, __FILE__, __LINE__, "%s", e->nom);
        if (static_cast<std::int32_t>(GetTickCount() - limite) >= 0)
        {
            // The limit is the driver's own, so its ending names itself as the disengagement's time-out
            // does: without the line the trace would stop at a waiting state with the search failed.
            TraceError(tracer, ORIGINE_PERFO, __FILE__, __LINE__, "Timeout lors de la recherche perfo");
            m_pScanner->SetGS_Error(GS_ERREUR_MATERIEL, 0);
            return EteintMoteurs("Erreur MT_APS_Control_Eteint()");
        }
    }
}

// Moves the APS film to where the next pass starts: 0 before a prescan, -8000 before a perforation
// search, otherwise the start of the current block's window. avantPrescan wins if both flags are
// set. The method returns only when the move has ended, failed or reached the limit.
bool CManagerDonneesPhoto::GestionPositionFilmAPS(bool avantPrescan, bool avantRecherchePerfo)
{
    if (Simule("GestionPositionFilmAPS"))
        return true;
    CTracer* tracer = GetTracer();
    TraceDebug(tracer, ORIGINE, __FILE__, __LINE__,
               "GestionPositionFilmAPS(bAvantPrescan=%d,bAvantRecherchePerfo=%d)", avantPrescan ? 1 : 0,
               avantRecherchePerfo ? 1 : 0);
    std::pair<std::int32_t, std::int32_t> rgb{0, 0};
    std::pair<std::int32_t, std::int32_t> ir{0, 0};
    if (!avantPrescan)
    {
        // The windows come from the current block, so blocks must have been built first. This
        // holds for avantRecherchePerfo too, although its target is fixed: an empty list is
        // refused before any motor command.
        if (m_PhotoBlocManager.Count() == 0)
        {
            TraceWarning(tracer, ORIGINE, __FILE__, __LINE__, "!m_PhotoBlocManager.Count()");
            m_pScanner->SetGS_Error(0xC00B, 0x8001);
            return false;
        }
        rgb = Donne_FenetreBlocCourant(CANAL_RGB);
        ir = Donne_FenetreBlocCourant(CANAL_IR);
    }
    // With direction 1 no move is sent and the result is true. The test comes after the block
    // check, so an empty list fails whatever the direction.
    if (m_pScanner->Donne_GestionDonnees()->Donne_ConsignesPV(Masque(), TypePasseVue()).dwDirection == 1)
        return true;
    // When Donne_UtiliseSpk is true the IR window counts as well: starts of 5000 in RGB and 4600
    // in IR give a target of 4600, the lower of the two. Otherwise the IR start is ignored and the
    // target is 5000.
    std::int32_t cible = 0;
    if (avantPrescan)
        cible = 0;
    else if (avantRecherchePerfo)
        cible = -8000;
    else
        cible = m_pScanner->Donne_UtiliseSpk() ? std::min(rgb.first, ir.first) : rgb.first;
    TraceDebug(tracer, ORIGINE_DEGAGE, __FILE__, __LINE__, "Dégagement partiel du film (--> %d)", cible);
    if (!m_pScanner->MT_APS_Control_PositionneAPS(cible))
    {
        TraceError(tracer, ORIGINE, __FILE__, __LINE__, "MT_APS_Control_PositionneAPS()");
        return false;
    }
    const DWORD limite = GetTickCount() + DELAI_APS_MS;
    for (;;)
    {
        std::uint32_t etat = 0;
        if (!m_pScanner->MT_APS_Status_EtatPosition(&etat))
        {
            TraceError(tracer, ORIGINE, __FILE__, __LINE__, "MT_APS_Status_EtatPosition()");
            return false;
        }
        // States 0 and 2 end the move as errors, 1 is the normal end and 100 to 199 are steps in
        // progress. A number outside these is not traced and is simply polled again until the
        // limit.
        if (etat == 0 || etat == 2)
        {
            TraceError(tracer, ORIGINE_DEGAGE, __FILE__, __LINE__, "MT_APS_POSITION_ERREUR");
            return false;
        }
        if (etat >= 100 && etat <= 199)
        {
            // The step only chooses the trace level. 101, 105, 108 and 109 are ordinary waiting
            // steps; the others in the range are traced as errors, but the loop goes on waiting
            // all the same.
            const bool debug = etat == 101 || etat == 105 || etat == 108 || etat == 109;
            TraceNiveau(debug ? TRACE_DEBUG : TRACE_ERROR, tracer, ORIGINE_DEGAGE, __FILE__, __LINE__,
                        "Attente dégagement partiel... %s", NomEtatMoteur(etat, true));
        }
        if (static_cast<std::int32_t>(GetTickCount() - limite) >= 0)
        {
            TraceError(tracer, ORIGINE_DEGAGE, __FILE__, __LINE__, "Timeout lors du dégagement partiel");
            m_pScanner->SetGS_Error(0xC004, 0);
            return EteintMoteurs("Erreur MT_Control_Eteint()");
        }
        // This pause paces the polling and also comes between reading state 1 and returning, so a
        // finished move is reported 200 ms after it is seen.
        AttenteMs(200);
        if (etat == 1)
        {
            TraceDebug(tracer, ORIGINE_DEGAGE, __FILE__, __LINE__, "Fin dégagement partiel...");
            return true;
        }
    }
}

// Runs the whole APS disengagement and returns once it has ended, failed or reached the limit,
// which lets LampOffAndEjectFilm hand on its result as that of the ejection. The state numbers are
// read as in GestionPositionFilmAPS: 0 and 2 are errors, 1 is the end, 100 to 199 are in progress.
bool CManagerDonneesPhoto::DegagementFilm()
{
    if (Simule("DegagementFilm"))
        return true;
    CTracer* tracer = GetTracer();
    TraceDebug(tracer, ORIGINE_DEGAGE, __FILE__, __LINE__, "Dégagement du film");
    // The threshold and the LED are written here as well, so the disengagement does not depend on
    // what EngagementFilm programmed earlier.
    if (!EcritSeuilEtLed(
            ORIGINE_DEGAGE,
            "SPI_Control_EcritureReg(SPI_MODULE_PASSE_VUE, SPI_PVU_ADR_WRO_SEUIL_DEBUT_FIN_FILM,%d) failed",
            "Allumage led = 1 ok"))
        return false;
    if (!m_pScanner->MT_APS_Control_Degage())
    {
        TraceError(tracer, ORIGINE_DEGAGE, __FILE__, __LINE__, "MT_APS_Control_Degage() failed");
        return false;
    }
    const DWORD limite = GetTickCount() + DELAI_APS_MS;
    for (;;)
    {
        std::uint32_t etat = 0;
        if (!m_pScanner->MT_APS_Status_EtatDegagement(&etat))
            return false;
        if (etat == 0 || etat == 2)
        {
            TraceError(tracer, ORIGINE_DEGAGE, __FILE__, __LINE__, "Erreur bas niveau lors du dégagement");
            return false;
        }
        if (etat >= 100 && etat <= 199)
        {
            // The named disengagement steps stop at 107, so 100 and 108 to 199 are traced as
            // errors. As in the partial move, this does not end the wait.
            const bool connu = etat >= 101 && etat <= 107;
            TraceNiveau(connu ? TRACE_DEBUG : TRACE_ERROR, tracer, ORIGINE_DEGAGE, __FILE__, __LINE__,
                        "Degagement en cours: %s", NomEtatMoteur(etat, false));
        }
        if (static_cast<std::int32_t>(GetTickCount() - limite) >= 0)
        {
            TraceError(tracer, ORIGINE_DEGAGE, __FILE__, __LINE__, "Timeout lors du dégagement");
            m_pScanner->SetGS_Error(GS_ERREUR_MATERIEL, 0);
            return EteintMoteurs("Erreur MT_APS_Control_Eteint()");
        }
        AttenteMs(100);
        if (etat == 1)
        {
            TraceDebug(tracer, ORIGINE_DEGAGE, __FILE__, __LINE__, "Fin dégagement...");
            return true;
        }
    }
}

// Puts out the lamp, closes the filter and gets the film out in the way that suits the carrier.
// The lamp comes before the tests, so it is also switched off when a blocking error or a film kept
// in place ends the method early. True does not always mean that the film is out:
// EstEjectionTerminee answers that.
bool CManagerDonneesPhoto::LampOffAndEjectFilm(bool force)
{
    if (Simule("LampOffAndEjectFilm"))
        return true;
    m_pScanner->Lamp_Set(0, false);
    if (m_pScanner->IsGS_ErrorBlocking())
        return false;
    const int masque = Masque();
    // With mask 4 or 8 the film stays in the carrier unless force is set. The result is still
    // true, and the filter is not moved either.
    if ((masque == 4 || masque == 8) && !force)
        return true;
    // A filter that does not close is only traced: returning here would leave the film in the
    // scanner.
    if (!m_pScanner->CTL_PositionFiltreObture(false, true))
        TraceError(GetTracer(), ORIGINE, __FILE__, __LINE__,
                   "LampOffAndEjectFilm() failed to close filter: continue");
    CPasseVue* passeVue = m_pScanner->Donne_PasseVueCourante();
    if (passeVue && passeVue->Donne_Type() == TYPE_APS)
    {
        bool enCartouche = false;
        if (!EstEnCartouche(&enCartouche, ORIGINE))
            return false;
        // A film in its cartridge needs the full disengagement, which waits for the end. Any other
        // APS film is ejected by one command, or only moved to -2000 in the debug cycle mode.
        if (enCartouche)
            return DegagementFilm();
        if (m_pScanner->Donne_GestionDonnees()->EstModeDebug(MODE_DEBUG_CYCLE_PRESCAN_SCAN))
            return m_pScanner->MT_Control_Position(-2000);
        return m_pScanner->FC_Control_Ejecte();
    }
    return passeVue ? passeVue->ActionEjection() : true;
}

// Tells whether the ejection is over. Without a carrier, or with an APS or slide carrier, the
// answer is true at once; for the others the motor position decides. A failed position read gives
// false, which the caller cannot tell from an ejection still going on.
bool CManagerDonneesPhoto::EstEjectionTerminee()
{
    CPasseVue* passeVue = m_pScanner->Donne_PasseVueCourante();
    if (!passeVue)
    {
        TraceInfo(GetTracer(), "", __FILE__, __LINE__, "dempande d'éjection sans passe vue");
        return true;
    }
    if (passeVue->Donne_Type() == TYPE_APS || passeVue->Donne_Type() == TYPE_DIAPO)
        return true;
    std::int32_t top = 0;
    if (!m_pScanner->MT_Status_TopMoteurCourant(&top))
    {
        TraceError(GetTracer(), ORIGINE, __FILE__, __LINE__, "MT_Status_TopMoteurCourant() failed");
        return false;
    }
    const bool debug = m_pScanner->Donne_GestionDonnees()->EstModeDebug(MODE_DEBUG_CYCLE_PRESCAN_SCAN);
    // The limit is strict: at -9000 the ejection is still going on, at -9001 it is finished. The
    // debug cycle mode stops at the much nearer -1500.
    return top < (debug ? -1500 : -9000);
}
