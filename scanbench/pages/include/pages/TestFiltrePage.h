#pragma once

#include "platform/thread.h"
#include "platform/window.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

class CScannerTq4400;

// The filter wheel endurance run: on its own thread, the wheel moves through a
// cycle of nineteen positions 3 s apart, cycle after cycle, until a stop is
// asked (looked at once per cycle) or the scanner reports a problem; then the
// scanner goes to standby. Its messages go to the page through report, which
// must not wait for the page.
class CTestFiltreThread
{
  public:
    using Rapport = std::function<void(const std::string& message)>;
    struct SGeometrie
    {
        unsigned offset = 0;
        unsigned delta = 0;
        unsigned periode = 0; // kept with the others, used by no move
    };

    CTestFiltreThread(CScannerTq4400* scanner, Rapport rapport);
    // Stops the run and waits for its end.
    ~CTestFiltreThread();
    CTestFiltreThread(const CTestFiltreThread&) = delete;
    CTestFiltreThread& operator=(const CTestFiltreThread&) = delete;

    // False while a run is active: one run at a time.
    bool Demarre(const SGeometrie& geometrie);
    // Asks the run to stop at the end of its cycle.
    void Arrete() { m_bContinue = false; }
    bool EstEnCours() const { return m_bEnCours; }
    // Waits for the run's end, standby included.
    void Attend();

  private:
    DWORD Execute(SGeometrie geometrie);
    // The end of a run that was not cut short by a failed move.
    void Termine();

    CScannerTq4400* m_pScanner;
    Rapport m_Rapport;
    std::atomic<bool> m_bEnCours{false};
    std::atomic<bool> m_bContinue{false};
    platform::Thread m_Thread;
};

// The "Filter Test" page: starts and stops the endurance run and records one
// result line per run. The run's messages reach the page as a posted window
// message and are shown on the window thread by OnMessageTest.
class CTestFiltrePage
{
  public:
    static constexpr unsigned IDD = 186;
    static constexpr int IDC_OFFSET = 1418;
    static constexpr int IDC_DELTA = 1419;
    static constexpr int IDC_PERIODE = 1420;
    static constexpr int IDC_DEBUT = 1421;
    static constexpr int IDC_FIN = 1422;
    static constexpr int IDC_PAUSE = 1423;
    static constexpr int IDC_RESULTATS = 1424;
    // Posted to the page's window when the run has a message for the operator.
    static constexpr UINT WM_MESSAGE_TEST = WM_APP + 20;

    using Echange = std::function<void(bool sauve)>;

    explicit CTestFiltrePage(CScannerTq4400* scanner);
    ~CTestFiltrePage();

    // The window the run's messages are posted to; none keeps them until OnMessageTest.
    void Affecte_Fenetre(HWND fenetre);
    void Affecte_Echange(Echange echange) { m_Echange = std::move(echange); }

    void OnDebut();
    void OnFin();
    void OnPause();
    // Shows the run's pending messages, oldest first.
    void OnMessageTest();

    CTestFiltreThread::SGeometrie m_Champs{54, 40, 100};
    const std::vector<std::string>& Donne_Resultats() const { return m_Resultats; }
    bool EstEnCours() const { return m_Thread.EstEnCours(); }

  private:
    void Signale(const std::string& message);
    void EchangeDonnees(bool sauve);

    CScannerTq4400* m_pScanner;
    Echange m_Echange;
    std::chrono::system_clock::time_point m_Debut;
    std::vector<std::string> m_Resultats;
    std::mutex m_Verrou; // the messages and the window, shared with the run
    std::deque<std::string> m_Messages;
    HWND m_Fenetre = nullptr;
    CTestFiltreThread m_Thread; // last: it stops before the rest goes
};
