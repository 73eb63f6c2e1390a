/*
 * Operates an APS film carrier: set-points, CCD timings, registers, motor, film insertion and
 * removal, and a plot of film levels. Values start from built-in defaults, are overlaid from the
 * INI, and pass between controls and members through EchangeDonnees. Insertion and removal share
 * PrepareMoteur, then start a timer whose ticks poll the carrier until it reports an end or an
 * error. OnDestroy hands the set-points to the scanner's settings and saves the page to the INI.
 */
#include "pages/PasseVueApsPage.h"

#include "link/RegistreSpi.h"
#include "runtime/Tracer.h"
#include "scanner/GestionDonnees.h"
#include "scanner/ScannerTq4400.h"
#include "toolbase/Ini.h"

#include "platform/clock.h"
#include "platform/message_box.h"
#include "platform/timer.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace
{

constexpr const char* ORIGINE = "ApsPage";
constexpr const char* ORIGINE_ENGAGE = "ScanEngage";
constexpr const char* ORIGINE_DEGAGE = "ScanDegage";
constexpr const char* SECTION_TIMINGS = "PASSEVUE_APS";
constexpr std::uint8_t MODULE_PASSE_VUE = 0;
constexpr std::uint32_t REGISTRE_LED = 0;
constexpr std::uint32_t REGISTRE_SEUIL = 1;
constexpr std::uint32_t REGISTRE_STATUS = 2;
constexpr std::uint32_t LED_ALLUMEE = 255;
// The first read is immediate and the others wait first, so ten tries spend at most 9 x 50 = 450
// ms sleeping.
constexpr int ESSAIS_STATUS = 10;
constexpr DWORD ATTENTE_STATUS_MS = 50;
constexpr std::uint8_t PAS_DE_REPONSE = 255;

// Zero means the same in both status polls, but the other codes do not carry over: insertion ends
// with 18, removal with 1.
constexpr std::uint32_t ETAT_PAS_APS = 0;
constexpr std::uint32_t INSERTION_EN_COURS = 11;
constexpr std::uint32_t INSERTION_ERREUR = 17;
constexpr std::uint32_t INSERTION_TERMINEE = 18;
constexpr std::uint32_t RETRAIT_TERMINE = 1;
constexpr std::uint32_t RETRAIT_ERREUR = 2;

constexpr const char* ERREUR_REGISTRE = "Error while writing register";
constexpr const char* PAS_APS = "The gate is not an APS gate";
constexpr const char* ERREUR_ETAT = "Error while receiving insertion status";

using C = ConsignesPVAps;
using T = TimingsCCD;

// The shipped records of the three set-point sections, in the record's order.
constexpr std::array<std::array<std::int32_t, 13>, 3> CONSIGNES_DEFAUT = {{
    {300, 0, 1000, 60000, 300, 3000, 15, 100, 150, 200, 80, 100, 120},
    {300, 1, 1000, 60000, 300, 3000, 15, 80, 140, 200, 80, 85, 100},
    {300, 1, 1000, 60000, 300, 3000, 15, 100, 150, 200, 80, 100, 120},
}};
// Every field of a record in its order, under its key.
struct SCleConsigne
{
    std::int32_t C::*champ;
    const char* cle;
};
// Row k names column k of CONSIGNES_DEFAUT, since the loops use one index for both. Row 3 is
// PV_KI, for example, and takes 60000. Reordering one table without the other would give fields
// the wrong defaults.
constexpr std::array<SCleConsigne, 13> CLES_CONSIGNE = {
    {{&C::PV_PWM_INIT, "PV_PWM"},
     {&C::PV_DIRECTION, "PV_DIRECTION"},
     {&C::PV_CONSIGNE, "PV_CONSIGNE"},
     {&C::PV_KI, "PV_KI"},
     {&C::PV_KP, "PV_KP"},
     {&C::PV_KD, "PV_KD"},
     {&C::PV_DEBUT_IT, "PV_DEBUTIT"},
     {&C::APS_PWM_INIT_BAS, "APS_PWM_INIT_BAS"},
     {&C::APS_PWM_INIT_HAUT, "APS_PWM_INIT_HAUT"},
     {&C::APS_PWM_MAX, "APS_PWM_MAX"},
     {&C::APS_SEUIL_COURANT_BAS, "APS_SEUIL_COURANT_BAS"},
     {&C::APS_SEUIL_COURANT_HAUT, "APS_SEUIL_COURANT_HAUT"},
     {&C::APS_COURANT_HAUT_MAX, "APS_COURANT_HAUT_MAX"}}};

// One record of the carrier's film-level profile.
struct SNiveauFilm
{
    // FC_Status_NiveauxFilm receives an array of these with its size in bytes, so the layout
    // matters: 4 + 1 + 1 + 2 = 8, with the tail spelled out instead of left to padding.
    std::uint32_t position;
    std::uint8_t drapeau;
    std::uint8_t niveau;
    std::uint8_t reserve[2];
};
static_assert(sizeof(SNiveauFilm) == 8, "a film-level record is 8 bytes");

void Message(const char* texte)
{
    platform::message_box(texte, "", MB_OK);
}

std::string Section(int index)
{
    return "CONSIGNES_PV_APS_" + std::to_string(index);
}

// For octet 0x0A, binary 1010, bit 1 gives "1" and bit 2 gives "0".
const char* Bit(std::uint8_t octet, int bit)
{
    return (octet >> bit) & 1 ? "1" : "0";
}

} // namespace

// Holds every set-point field except PV_DIRECTION, which this table offers no control for; that
// field comes from the defaults or the INI.
const std::array<CPasseVueApsPage::SChampConsigne, 12>& CPasseVueApsPage::ChampsConsigne()
{
    static const std::array<SChampConsigne, 12> champs = {{
        {1315, &C::APS_PWM_INIT_BAS, "APS_PWM_INIT_BAS", "PWM Init Low"},
        {1316, &C::APS_PWM_INIT_HAUT, "APS_PWM_INIT_HAUT", "PWM Init High"},
        {1317, &C::APS_PWM_MAX, "APS_PWM_MAX", "PWM Max"},
        {1318, &C::APS_SEUIL_COURANT_BAS, "APS_SEUIL_COURANT_BAS", "Current Threshold Low"},
        {1319, &C::APS_SEUIL_COURANT_HAUT, "APS_SEUIL_COURANT_HAUT", "Current Threshold High"},
        {1320, &C::APS_COURANT_HAUT_MAX, "APS_COURANT_HAUT_MAX", "High Current Max"},
        {1321, &C::PV_CONSIGNE, "PV_CONSIGNE", "Setpoint"},
        {1322, &C::PV_PWM_INIT, "PV_PWM", "Initial PWM"},
        {1323, &C::PV_DEBUT_IT, "PV_DEBUTIT", "IT Begin"},
        {1324, &C::PV_KI, "PV_KI", "KI"},
        {1325, &C::PV_KP, "PV_KP", "KP"},
        {1326, &C::PV_KD, "PV_KD", "KD"},
    }};
    return champs;
}

// The keys here also serve EchangeIni, so a row added to the table is loaded and saved as well,
// with 100 as its default.
const std::array<CPasseVueApsPage::SChampTiming, 9>& CPasseVueApsPage::ChampsTiming()
{
    static const std::array<SChampTiming, 9> champs = {{
        {1329, &T::dwLenD, "CCD_LEND", "LenD"},
        {1330, &T::dwLenF, "CCD_LENF", "LenF"},
        {1331, &T::dwHBlankD, "CCD_HBD", "HBlankD"},
        {1332, &T::dwHBlankF, "CCD_HBF", "HBlankF"},
        {1333, &T::dwLogR, "CCD_LOGR", "LogR"},
        {1334, &T::dwLogG, "CCD_LOGG", "LogG"},
        {1335, &T::dwLogB, "CCD_LOGB", "LogB"},
        {1336, &T::dwTgD, "CCD_TGD", "Tg1D"},
        {1337, &T::dwTgF, "CCD_TGF", "Tg1F"},
    }};
    return champs;
}

// The position in this list is the register number that OnEcritRegistre writes, so the order is
// fixed: entries 0 and 1 match REGISTRE_LED and REGISTRE_SEUIL.
const std::array<const char*, 7>& CPasseVueApsPage::Registres()
{
    static const std::array<const char*, 7> noms = {"Switch on LED",
                                                    "Film Detect Threshold",
                                                    "Reel Arm Threshold",
                                                    "Magnetic Read",
                                                    "PWM Value",
                                                    "Motor Direction",
                                                    "Seek P4"};
    return noms;
}

const std::array<const char*, 2>& CPasseVueApsPage::Degagements()
{
    static const std::array<const char*, 2> noms = {"MT_APS_DEGAGEMENT_PARTIEL", "MT_APS_DEGAGEMENT_TOTAL"};
    return noms;
}

CPasseVueApsPage::CPasseVueApsPage(CScannerTq4400* scanner, std::string fichierIni)
    : m_pScanner(scanner), m_FichierIni(std::move(fichierIni))
{
    // Defaults go in before the INI is read, because EchangeIni returns at once on an empty path
    // and the records would otherwise be left without them.
    for (std::size_t i = 0; i < m_Consignes.size(); ++i)
        for (std::size_t k = 0; k < CLES_CONSIGNE.size(); ++k)
            m_Consignes[i].*CLES_CONSIGNE[k].champ = CONSIGNES_DEFAUT[i][k];
    for (const SChampTiming& champ : ChampsTiming())
        m_Timings.*champ.champ = 100;
    EchangeIni(true);
}

// True takes the controls into the members, false shows the members. No result is returned, so
// handlers go on with whatever the members hold afterwards.
void CPasseVueApsPage::EchangeDonnees(bool sauve)
{
    if (m_Echange)
        m_Echange(sauve);
}

// One walk serves both directions, which keeps the keys and sections identical for reading and
// writing. Each set-point record has its own section, such as CONSIGNES_PV_APS_0; the timings and
// the resolution share another.
void CPasseVueApsPage::EchangeIni(bool lecture)
{
    if (m_FichierIni.empty())
        return;
    CIni ini;
    const char* fichier = m_FichierIni.c_str();
    for (std::size_t i = 0; i < m_Consignes.size(); ++i)
    {
        const std::string section = Section(static_cast<int>(i));
        for (std::size_t k = 0; k < CLES_CONSIGNE.size(); ++k)
        {
            std::int32_t& valeur = m_Consignes[i].*CLES_CONSIGNE[k].champ;
            if (lecture)
            {
                int lu = 0;
                ini.Donne(&lu, CLES_CONSIGNE[k].cle, CONSIGNES_DEFAUT[i][k], section.c_str(), fichier);
                valeur = lu;
            }
            else
                ini.Affecte(static_cast<int>(valeur), CLES_CONSIGNE[k].cle, section.c_str(), fichier);
        }
    }
    for (const SChampTiming& champ : ChampsTiming())
    {
        std::uint32_t& valeur = m_Timings.*champ.champ;
        if (lecture)
        {
            // Timings are read as unsigned long and saved as decimal text, so 3000000000, too
            // large for a 32-bit int, is not squeezed through one as the set-points are.
            unsigned long lu = 0;
            ini.Donne(&lu, champ.cle, 100, SECTION_TIMINGS, fichier);
            valeur = static_cast<std::uint32_t>(lu);
        }
        else
            ini.Affecte(std::to_string(valeur).c_str(), champ.cle, SECTION_TIMINGS, fichier);
    }
    if (lecture)
        ini.Donne(&m_nResolutionCCD, "CCD_RESOLUTION", 8, SECTION_TIMINGS, fichier);
    else
        ini.Affecte(m_nResolutionCCD, "CCD_RESOLUTION", SECTION_TIMINGS, fichier);
}

void CPasseVueApsPage::OnStatus()
{
    std::int32_t type = -1;
    std::uint32_t version = 0;
    if (!m_pScanner || !m_pScanner->FC_Status_Type(&type) || !m_pScanner->FC_Status_Version(&version))
    {
        Message("Error during film ejection");
        return;
    }
    static constexpr const char* TYPES[] = {"135", "APS", "120"};
    // The type is the index into TYPES: 1 shows "APS", while -1 or 3 shows "---".
    m_strType = type >= 0 && type <= 2 ? TYPES[type] : "---";
    m_strVersion = std::to_string(static_cast<std::int32_t>(version));
    // Shown before the register is read, so type and version stay on screen if a later step fails.
    EchangeDonnees(false);
    // Reading a register takes two steps: this call asks for it, and the loop below collects the
    // answer once bValide is set.
    if (!m_pScanner->SPI_Control_LectureReg(MODULE_PASSE_VUE, REGISTRE_STATUS))
    {
        Message("Error while reading (CONTROL)");
        return;
    }
    SRegistreSpi lu;
    for (int essai = 0; essai < ESSAIS_STATUS; ++essai)
    {
        if (essai > 0)
            Sleep(ATTENTE_STATUS_MS);
        // Only an answer that is not yet valid is tried again; a failed call ends the whole read.
        if (!m_pScanner->SPI_Status_LectureReg(MODULE_PASSE_VUE, REGISTRE_STATUS, &lu))
        {
            Message("Error while reading (STATUS)");
            return;
        }
        if (lu.bValide)
            break;
    }
    // A controller that does not answer reads all ones: shown as nothing seen.
    const std::uint8_t octet = lu.bValide && lu.bValeur != PAS_DE_REPONSE ? lu.bValeur : 0;
    m_strFilm = Bit(octet, 0);
    m_strBras = Bit(octet, 1);
    // Bit 2 is the one shown inverted. An octet of 0x05, binary 0101, gives film "1", bras "0",
    // cartouche "0" and ouvert "0".
    m_strCartouche = (octet >> 2) & 1 ? "0" : "1";
    m_strOuvert = Bit(octet, 3);
    EchangeDonnees(false);
}

// Only sends the command; the outcome is read separately, through OnEtatP4.
void CPasseVueApsPage::OnRechercheP4()
{
    if (!m_pScanner || !m_pScanner->MT_APS_Control_P4())
        Message("Error during P4 seek");
}

void CPasseVueApsPage::OnEtatP4()
{
    // Starting from zero makes a failed read show "ko" after its message. Bits 0 and 1 are
    // independent: 2 gives "ko TIMEOUT" and 3 gives "OK TIMEOUT".
    std::uint32_t etat = 0;
    if (!m_pScanner || !m_pScanner->MT_APS_Status_P4(&etat))
        Message("Error while reading P4 status");
    m_strP4 = etat & 1 ? "OK" : "ko";
    if (etat & 2)
        m_strP4 += " TIMEOUT";
    EchangeDonnees(false);
}

void CPasseVueApsPage::OnEcritConsignes()
{
    EchangeDonnees(true);
    if (!m_pScanner)
    {
        Message("Error while writing APS setpoints");
        return;
    }
    // Records go out in index order and the first failure ends the loop, so those already sent
    // stay in force on the carrier.
    for (std::size_t i = 0; i < m_Consignes.size(); ++i)
    {
        // The settings copy is updated before the carrier is written, so it already holds the
        // record whose transmission then fails. Without a settings object only the carrier is
        // written.
        if (CGestionDonnees* donnees = m_pScanner->Donne_GestionDonnees())
            donnees->Affecte_ConsignesPVAps(static_cast<int>(i), m_Consignes[i]);
        if (!m_pScanner->MT_APS_Control_ConsignesPV_APS(&m_Consignes[i], static_cast<std::uint8_t>(i)))
        {
            Message("Error while writing APS setpoints");
            return;
        }
    }
}

void CPasseVueApsPage::OnStart()
{
    EchangeDonnees(true);
    if (!m_pScanner || !m_pScanner->MT_APS_Control_Allume(static_cast<std::uint32_t>(m_nDirectionMoteur)))
        Message("Error while starting APS motor");
}

void CPasseVueApsPage::OnStop()
{
    if (!m_pScanner || !m_pScanner->MT_APS_Control_Eteint())
        Message("Error while stopping APS motor");
}

void CPasseVueApsPage::OnEcritRegistre()
{
    EchangeDonnees(true);
    // A selection outside the list, such as -1, is dropped without a message.
    if (m_nRegistre < 0 || m_nRegistre >= static_cast<int>(Registres().size()))
        return;
    // Only the low eight bits are sent: 300 goes out as 44, and -1 as 255.
    if (!m_pScanner ||
        !m_pScanner->SPI_Control_EcritureReg(MODULE_PASSE_VUE, static_cast<std::uint32_t>(m_nRegistre),
                                             static_cast<std::uint32_t>(m_nValeurRegistre) & 0xFF))
        Message(ERREUR_REGISTRE);
}

void CPasseVueApsPage::OnTimingsCCD()
{
    EchangeDonnees(true);
    if (!m_pScanner)
    {
        Message("Error while sending CCD timings");
        return;
    }
    // The settings keep the resolution as an int, while the carrier call below takes it as eight
    // bits.
    if (CGestionDonnees* donnees = m_pScanner->Donne_GestionDonnees())
        donnees->Affecte_ResolutionAps(m_Timings, m_nResolutionCCD);
    if (!m_pScanner->MT_APS_Control_TimingsCCD(static_cast<std::uint8_t>(m_nResolutionCCD), m_Timings))
        Message("Error while sending CCD timings");
}

// The trace argument is a printf format that takes one int, and the text is cut at 95 characters.
// There is no null test on m_pScanner, so the caller must have made it, as PrepareMoteur does
// through donnees.
bool CPasseVueApsPage::EcritRegistre(std::uint32_t registre, std::uint32_t valeur, const char* origine,
                                     const char* trace)
{
    char texte[96];
    std::snprintf(texte, sizeof texte, trace, static_cast<int>(valeur));
    if (!m_pScanner->SPI_Control_EcritureReg(MODULE_PASSE_VUE, registre, valeur))
    {
        TraceError(GetTracer(), origine, __FILE__, __LINE__, "%s failed", texte);
        Message(ERREUR_REGISTRE);
        return false;
    }
    TraceInfo(GetTracer(), origine, __FILE__, __LINE__, "%s", texte);
    return true;
}

// The set-points and timings sent, the detection threshold written and the LEDs lit: what the
// carrier needs before it moves the film. A failed register write stops there.
bool CPasseVueApsPage::PrepareMoteur(const char* origine)
{
    // Both calls take the controls in and report their own failures by message. They return
    // nothing, so the result of this method rests on the settings and the two register writes.
    OnEcritConsignes();
    OnTimingsCCD();
    // A scanner that never opened has no settings, and the writes above have said so already.
    const CGestionDonnees* donnees = m_pScanner ? m_pScanner->Donne_GestionDonnees() : nullptr;
    // A non-null donnees also proves m_pScanner non-null, which the writes below and the callers
    // rely on after a true result.
    if (!donnees)
        return false;
    // The threshold comes from the scanner's settings, not from the value typed for a manual
    // register write.
    const int seuil = donnees->Donne_SeuilDetectionFilmAps();
    if (!EcritRegistre(REGISTRE_SEUIL, static_cast<std::uint32_t>(seuil), origine,
                       "Programmation APS seuil detection=%d"))
        return false;
    if (!m_pScanner->SPI_Control_EcritureReg(MODULE_PASSE_VUE, REGISTRE_LED, LED_ALLUMEE))
    {
        TraceError(GetTracer(), origine, __FILE__, __LINE__, "allumage led = 1 failed");
        Message(ERREUR_REGISTRE);
        return false;
    }
    TraceInfo(GetTracer(), origine, __FILE__, __LINE__, "allumage led = 1 ok");
    return true;
}

void CPasseVueApsPage::OnInsere()
{
    if (!PrepareMoteur(ORIGINE_ENGAGE))
        return;
    if (!m_pScanner->MT_APS_Control_Engage())
    {
        Message("Error while sending Insert command");
        return;
    }
    // The flag is true only if a timer was obtained; otherwise no tick would come and OnTimer
    // would ignore the insertion.
    m_bSuitInsertion = SetTimer(m_hFenetre, ID_TIMER_INSERTION, PERIODE_TIMER_MS, nullptr) != 0;
}

void CPasseVueApsPage::OnRetire()
{
    if (!PrepareMoteur(ORIGINE_DEGAGE))
        return;
    // Zero sends PositionneAPS(0); any other value sends Degage. Both are followed by the same
    // removal timer.
    if (m_nDegagement == 0)
    {
        if (!m_pScanner->MT_APS_Control_PositionneAPS(0))
        {
            Message("Error MT_APS_Control_PositionneAPS()");
            return;
        }
    }
    else if (!m_pScanner->MT_APS_Control_Degage())
    {
        Message("Error MT_APS_Control_Degage()");
        return;
    }
    m_bSuitRetrait = SetTimer(m_hFenetre, ID_TIMER_RETRAIT, PERIODE_TIMER_MS, nullptr) != 0;
}

// Clearing the flag matters as much as killing the timer: a tick already queued can still arrive,
// and OnTimer then ignores it.
void CPasseVueApsPage::ArreteTimer(std::uintptr_t id)
{
    KillTimer(m_hFenetre, id);
    if (id == ID_TIMER_INSERTION)
        m_bSuitInsertion = false;
    else if (id == ID_TIMER_RETRAIT)
        m_bSuitRetrait = false;
}

// An id that belongs to neither follow-up is stopped at its first tick.
void CPasseVueApsPage::OnTimer(std::uintptr_t id)
{
    if (id == ID_TIMER_INSERTION)
    {
        if (m_bSuitInsertion)
            SuitInsertion();
    }
    else if (id == ID_TIMER_RETRAIT)
    {
        if (m_bSuitRetrait)
            SuitRetrait();
    }
    else
        ArreteTimer(id);
}

// Makes one status read per tick. Success and errors stop the timer; any other code, 11 included,
// leaves it running for the next tick.
void CPasseVueApsPage::SuitInsertion()
{
    std::uint32_t etat = 0;
    const char* message = nullptr;
    if (!m_pScanner || !m_pScanner->MT_APS_Status_EtatEngagement(&etat))
        message = ERREUR_ETAT;
    else if (etat == ETAT_PAS_APS)
        message = PAS_APS;
    else if (etat == INSERTION_ERREUR)
        message = "Error while insertion";
    else if (etat == INSERTION_TERMINEE)
    {
        ArreteTimer(ID_TIMER_INSERTION);
        return;
    }
    else if (etat == INSERTION_EN_COURS)
        TraceInfo(GetTracer(), ORIGINE_ENGAGE, __FILE__, __LINE__, "Insertion...\n");
    if (message)
    {
        // The timer stops before the box opens, so a tick arriving meanwhile finds the flag false
        // and cannot raise a second message.
        ArreteTimer(ID_TIMER_INSERTION);
        Message(message);
    }
}

// Works like SuitInsertion with its own codes. Values 100 to 199 are traced as progress; an
// unlisted one such as 50 just waits for the next tick.
void CPasseVueApsPage::SuitRetrait()
{
    std::uint32_t etat = 0;
    const char* message = nullptr;
    if (!m_pScanner || !m_pScanner->MT_APS_Status_EtatDegagement(&etat))
        message = ERREUR_ETAT;
    else if (etat == ETAT_PAS_APS)
        message = PAS_APS;
    else if (etat == RETRAIT_TERMINE)
    {
        ArreteTimer(ID_TIMER_RETRAIT);
        return;
    }
    else if (etat == RETRAIT_ERREUR)
        message = "Error during film removal";
    else if (etat >= 100 && etat <= 199)
        TraceInfo(GetTracer(), ORIGINE_DEGAGE, __FILE__, __LINE__, "Removing the film... %d\n",
                  static_cast<int>(etat));
    if (message)
    {
        ArreteTimer(ID_TIMER_RETRAIT);
        Message(message);
    }
}

void CPasseVueApsPage::OnSelChangeConsignes(int selection)
{
    // The edits belong to the record shown until now.
    m_bSansComboConsignes = true;
    // This has to run before m_nConsigne changes, or the edits would land in the newly chosen
    // record. The flag is up for this exchange alone.
    EchangeDonnees(true);
    m_bSansComboConsignes = false;
    // Out-of-range selections are pulled to the nearest record: with three records, -1 becomes 0
    // and 7 becomes 2.
    m_nConsigne = std::clamp(selection, 0, static_cast<int>(m_Consignes.size()) - 1);
    EchangeDonnees(false);
}

void CPasseVueApsPage::LitNiveaux(int mode)
{
    std::array<SNiveauFilm, NB_NIVEAUX> niveaux{};
    if (!m_pScanner || !m_pScanner->FC_Status_NiveauxFilm(NB_NIVEAUX, mode != 0, niveaux.data(),
                                                          static_cast<std::uint32_t>(sizeof niveaux)))
    {
        Message("Error FC_Status_NiveauxFilm");
        return;
    }
    // Both bounds start from the first record, not from zero, so a profile that begins at a high
    // position keeps its true range.
    std::uint32_t petite = niveaux[0].position;
    std::uint32_t grande = niveaux[0].position;
    for (const SNiveauFilm& niveau : niveaux)
    {
        TraceDebug(GetTracer(), ORIGINE, __FILE__, __LINE__, "%6d - %1d - %3d\n",
                   static_cast<int>(niveau.position), niveau.drapeau, niveau.niveau);
        petite = std::min(petite, niveau.position);
        grande = std::max(grande, niveau.position);
    }
    // Equal bounds mean there is no range to draw, and leaving here also keeps etendue above zero
    // for the division below.
    if (petite == grande)
    {
        Message("Error : no data FC_Status_NiveauxFilm()");
        return;
    }
    // The stored plot is replaced only from here on, so a failed or empty read leaves the former
    // one in place.
    m_FondNiveaux = m_ZoneNiveaux;
    // The profile spans the area's first to last column and row (its right and bottom edges lie outside it),
    // drawn over its white and nowhere else.
    const CRect& zone = m_ZoneNiveaux;
    // An area 201 wide gives 200, the offset of its last column; an empty area gives 0 instead of
    // a negative span.
    const int largeur = std::max(zone.Width() - 1, 0);
    const int hauteur = std::max(zone.Height() - 1, 0);
    // Positions are scaled over this range. With bounds 1000 and 3000 and largeur 200, position
    // 1500 falls at 500 x 200 / 2000 = 50 columns from the left edge.
    const std::int64_t etendue = grande - petite;
    m_PointsNiveaux.clear();
    for (const SNiveauFilm& niveau : niveaux)
    {
        // Wide enough for any position on any width.
        const std::int64_t x = std::int64_t(niveau.position - petite) * largeur / etendue + zone.left;
        // Rows grow downwards, so the level is subtracted: 0 lies on the last row and 255 on the
        // first. With hauteur 100, level 128 rises 12800 / 255 = 50 rows.
        const int y = zone.top + hauteur - niveau.niveau * hauteur / 255;
        m_PointsNiveaux.emplace_back(static_cast<int>(x), y);
    }
    EchangeDonnees(false);
}

void CPasseVueApsPage::OnDestroy()
{
    // Only the settings copy is refreshed, and nothing is sent to the carrier. The members are
    // used as they stand, without a further exchange with the controls.
    if (CGestionDonnees* donnees = m_pScanner ? m_pScanner->Donne_GestionDonnees() : nullptr)
        for (std::size_t i = 0; i < m_Consignes.size(); ++i)
            donnees->Affecte_ConsignesPVAps(static_cast<int>(i), m_Consignes[i]);
    EchangeIni(false);
}
