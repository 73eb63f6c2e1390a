/*
 * Runs a repeated movement test of the filter wheel on a worker thread and records a reading at
 * its end. The worker reports through Signale, which queues the text and posts a window message,
 * and OnMessageTest then shows it from the window's side. Stopping is cooperative: the worker
 * looks at its flag between rounds, and OnPause waits for it before using the scanner itself.
 */
#include "pages/TestFiltrePage.h"

#include "pages/LectureSpi.h"

#include "scanner/ScannerTq4400.h"

#include "platform/clock.h"
#include "platform/message_box.h"

#include <array>
#include <ctime>

namespace
{

constexpr std::uint8_t MODE_TEST = 11;
constexpr std::uint8_t MODE_VEILLE = 3;
constexpr DWORD PAUSE_MS = 3000;
constexpr DWORD ATTENTE_MS = 10;
constexpr std::uint8_t MODULE_LUMIERE = 2;
constexpr std::uint32_t REGISTRE_RESULTAT = 5;
constexpr const char* ERREUR_MODE = "Erreur lors du passage en mode test";
constexpr const char* ERREUR_DEPLACEMENT = "Erreur lors du deplacement sur filtre ";

enum Position
{
    OBTURE,
    NEGA,
    NEGA_GRIL,
    DIAPO
};
constexpr std::array<const char*, 4> NOMS = {"PositionObture", "PositionNega", "PositionNegaGril",
                                             "PositionDiapo"};
// No position follows itself, not even from the last move to the first of the next round, so each
// step really turns the wheel.
constexpr std::array<Position, 19> CYCLE = {
    DIAPO, NEGA,  NEGA_GRIL, NEGA,  NEGA_GRIL, DIAPO, NEGA_GRIL, DIAPO, NEGA,     NEGA_GRIL,
    NEGA,  DIAPO, NEGA_GRIL, DIAPO, NEGA_GRIL, NEGA,  NEGA_GRIL, DIAPO, NEGA_GRIL};

// With an offset of 10 and a delta of 50 the three filters lie at 10, 60 and 110, and the closed
// position at 0. Callers narrow the result to a byte, so it has to stay within 255.
unsigned Pas(Position position, const CTestFiltreThread::SGeometrie& g)
{
    switch (position)
    {
    case NEGA:
        return g.offset;
    case NEGA_GRIL:
        return g.offset + g.delta;
    case DIAPO:
        return g.offset + 2 * g.delta;
    default:
        return 0;
    }
}

std::string Heure(std::chrono::system_clock::time_point instant)
{
    const std::time_t t = std::chrono::system_clock::to_time_t(instant);
    std::tm tm{};
    localtime_r(&t, &tm);
    char texte[64];
    std::strftime(texte, sizeof texte, "%d %m %Y %Hh%Mm%Ss", &tm);
    return texte;
}

} // namespace

CTestFiltreThread::CTestFiltreThread(CScannerTq4400* scanner, Rapport rapport)
    : m_pScanner(scanner), m_Rapport(std::move(rapport))
{
}

// The worker uses this object's members, so it must have ended before they are destroyed.
CTestFiltreThread::~CTestFiltreThread()
{
    Arrete();
    Attend();
}

// Refuses when a run is under way or there is no scanner. The geometry is copied into the thread,
// so later edits of the fields do not affect the run.
bool CTestFiltreThread::Demarre(const SGeometrie& geometrie)
{
    if (m_bEnCours || !m_pScanner)
        return false;
    Attend(); // the last run's thread, ended
    // Both flags are set before the thread exists; set afterwards, they could overwrite what a run
    // that ended quickly had already cleared.
    m_bEnCours = true;
    m_bContinue = true;
    m_Thread =
        platform::Thread([this, geometrie] { return Execute(geometrie); }, THREAD_PRIORITY_BELOW_NORMAL);
    return true;
}

void CTestFiltreThread::Attend()
{
    if (!m_Thread.joinable())
        return;
    // The clock goes on while this thread waits for the run.
    platform::ClockBlocked bloque;
    m_Thread.join();
}

DWORD CTestFiltreThread::Execute(SGeometrie geometrie)
{
    // Clears the running flag on every way out of the function, so that a new run can start after
    // an error too.
    struct SFin
    {
        std::atomic<bool>& enCours;
        ~SFin() { enCours = false; }
    } fin{m_bEnCours};
    if (!m_pScanner->GEN_Control_Mode(MODE_TEST))
    {
        m_Rapport(ERREUR_MODE);
        return 0;
    }
    if (!m_pScanner->FL_Control_Position(static_cast<std::uint8_t>(Pas(OBTURE, geometrie))))
    {
        m_Rapport(std::string(ERREUR_DEPLACEMENT) + NOMS[OBTURE]);
        return 0;
    }
    for (;;)
    {
        Sleep(PAUSE_MS);
        // A stop request counts only here. A round under way finishes first, with 18 pauses of 3
        // s, so at least 54 s may pass.
        if (!m_bContinue)
            break;
        for (std::size_t i = 0; i < CYCLE.size(); ++i)
        {
            const Position position = CYCLE[i];
            if (!m_pScanner->FL_Control_Position(static_cast<std::uint8_t>(Pas(position, geometrie))))
            {
                // The scanner stays in test mode, the wheel where the move left it.
                m_Rapport(std::string(ERREUR_DEPLACEMENT) + NOMS[position]);
                return 0;
            }
            Sleep(ATTENTE_MS);
            if (!m_pScanner->ERR_Status_ErreurScanner())
            {
                m_Rapport("Warning arret du test sur CheckHardwareError()");
                Termine();
                return 0;
            }
            if (m_pScanner->GetGS_Warning() != 0)
            {
                // Moves are counted from 1 in the message, hence i + 1.
                m_Rapport("Warning arret du test lors du deplacement " + std::to_string(i + 1) +
                          " sur filtre " + NOMS[position]);
                Termine();
                return 0;
            }
            if (i + 1 < CYCLE.size())
                Sleep(PAUSE_MS);
        }
    }
    Termine();
    return 0;
}

// Clears the warning and takes the scanner out of test mode. It serves a requested stop, a
// hardware error and a warning.
void CTestFiltreThread::Termine()
{
    m_pScanner->SetGS_Warning(0);
    if (!m_pScanner->GEN_Control_Mode(MODE_VEILLE))
        m_Rapport(ERREUR_MODE);
}

CTestFiltrePage::CTestFiltrePage(CScannerTq4400* scanner)
    : m_pScanner(scanner), m_Thread(scanner, [this](const std::string& message) { Signale(message); })
{
}

// Waits for the worker while the queue and the lock that Signale uses still exist.
CTestFiltrePage::~CTestFiltrePage()
{
    m_Thread.Arrete();
    m_Thread.Attend();
}

void CTestFiltrePage::Affecte_Fenetre(HWND fenetre)
{
    std::lock_guard verrou(m_Verrou);
    m_Fenetre = fenetre;
}

void CTestFiltrePage::EchangeDonnees(bool sauve)
{
    if (m_Echange)
        m_Echange(sauve);
}

// Called from the worker. Posting returns without waiting for the window, so the worker is not
// held up even while the page waits for it in Attend. Without a window the text just stays queued.
void CTestFiltrePage::Signale(const std::string& message)
{
    std::lock_guard verrou(m_Verrou);
    m_Messages.push_back(message);
    if (m_Fenetre)
        PostMessageA(m_Fenetre, WM_MESSAGE_TEST, 0, 0);
}

// Empties the whole queue, so a later posted message may find nothing left. The lock is released
// before each box opens, otherwise the worker would be stuck until the user closes it.
void CTestFiltrePage::OnMessageTest()
{
    for (;;)
    {
        std::string message;
        {
            std::lock_guard verrou(m_Verrou);
            if (m_Messages.empty())
                return;
            message = std::move(m_Messages.front());
            m_Messages.pop_front();
        }
        platform::message_box(message.c_str(), "", MB_OK);
    }
}

void CTestFiltrePage::OnDebut()
{
    EchangeDonnees(true);
    if (m_Thread.EstEnCours())
    {
        platform::message_box("A test is already running", "", MB_OK | MB_ICONERROR);
        return;
    }
    // Kept for the result line that OnPause writes.
    m_Debut = platform::current_clock().wallTime();
    m_Thread.Demarre(m_Champs);
}

// Only requests the stop and returns, leaving the window responsive while the round finishes.
void CTestFiltrePage::OnFin()
{
    m_Thread.Arrete();
}

// Stops the test and waits for its thread, so that two threads never move the wheel at once. It
// then goes to the slide filter, closes the wheel, and reads the result register; a failure at one
// of these steps ends it without a result line.
void CTestFiltrePage::OnPause()
{
    m_Thread.Arrete();
    m_Thread.Attend();
    if (!m_pScanner)
        return;
    // The same position as DIAPO in Pas: offset plus twice the delta.
    if (!m_pScanner->FL_Control_Position(static_cast<std::uint8_t>(m_Champs.offset + 2 * m_Champs.delta)))
    {
        platform::message_box("Erreur lors du deplacement sur filtre diapo", "", MB_OK);
        return;
    }
    Sleep(PAUSE_MS);
    if (!m_pScanner->FL_Control_Position(0))
    {
        platform::message_box("Erreur lors du deplacement sur filtre Obturé", "", MB_OK);
        return;
    }
    Sleep(PAUSE_MS);
    const SLectureSpi lecture = LitRegistreSpi(m_pScanner, MODULE_LUMIERE, REGISTRE_RESULTAT);
    if (lecture.resultat != SLectureSpi::LUE)
    {
        platform::message_box(lecture.resultat == SLectureSpi::ERREUR_CONTROLE
                                  ? "Erreur lors de la Lecture (Controle) "
                                  : "Erreur lors de la Lecture (Status) ",
                              "", MB_OK);
        return;
    }
    // The value byte, ready or not.
    m_Resultats.push_back("heure début: " + Heure(m_Debut) +
                          ", heure fin: " + Heure(platform::current_clock().wallTime()) +
                          ", résultat: " + std::to_string(lecture.valeur));
    EchangeDonnees(false);
}
