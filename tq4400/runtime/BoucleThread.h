#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>

#include "platform/clock.h"
#include "platform/thread.h"

// Base of the driver's polling threads: the thread starts idle at
// construction and, once switched on, calls Cycle with a pause between passes
// until Cycle reports false or the object is destroyed.
class CBoucleThread
{
  public:
    static constexpr int PAUSE_DEFAUT_MS = 50;
    static constexpr DWORD CODE_FIN_CYCLE = 0xFFFFFFFF;
    static constexpr DWORD CODE_FIN_ARRET = 0;

    CBoucleThread();
    virtual ~CBoucleThread();

    CBoucleThread(const CBoucleThread&) = delete;
    CBoucleThread& operator=(const CBoucleThread&) = delete;

    virtual bool Demarre();
    virtual bool Arrete();
    // One pass of work; false ends the thread.
    virtual bool Cycle();
    // A further step that derived classes call from their own Cycle.
    virtual bool Travail();

    // Priority in the Win32 scale (THREAD_PRIORITY_IDLE .. THREAD_PRIORITY_TIME_CRITICAL).
    bool AffectePriorite(int priority);
    // Suspension is a count the loop honours between passes: a thread is never
    // stopped in the middle of a cycle, holding a lock.
    bool Suspend();
    bool Reprend();
    // Work has come for a loop that sleeps for want of it (see TravailEnVue).
    void Reveille();

    void Affecte_Pause(int milliseconds) { m_nPause = milliseconds; }
    int Donne_Pause() const { return m_nPause; }
    bool EstEnMarche() const { return m_bEnMarche; }
    bool EstTermine() const { return m_Thread.finished(); }
    int Donne_Suspensions() const { return m_nSuspensions; }
    // Exit code of the ended loop (all bits set after a Cycle that failed, 0 after a stop).
    DWORD Donne_CodeSortie() const { return m_Thread.exitCode().value_or(STILL_ACTIVE); }

  protected:
    // Whether a pass would find work now. A started loop whose pass finds none sleeps until
    // Reveille or a stop instead of looking again after every pause, then makes its next pass when
    // the pause under way would have ended: the passes fall on the same instants as when it looked
    // after every pause. Called with the loop's lock held; true (the default) always looks.
    virtual bool TravailEnVue() { return true; }

    // Stops the loop and waits for it. A derived class calls it first in its
    // destructor, so that no Cycle of it runs while its members go away.
    void TermineBoucle();

  private:
    DWORD Boucle();
    // Sleeps until work comes (or the loop stops or is switched off) and returns what is left of the
    // pause that began as the wait did.
    std::chrono::milliseconds AttendTravail(platform::Clock& clock, std::unique_lock<std::mutex>& lock,
                                            int pause);
    bool Disponible() const { return m_Thread.joinable() && !m_Thread.finished(); }

    std::atomic<bool> m_bEnMarche{false};
    std::atomic<int> m_nPause{PAUSE_DEFAUT_MS};
    std::atomic<bool> m_bStop{false};
    std::atomic<int> m_nSuspensions{0};

    std::mutex m_Verrou;
    std::condition_variable m_Reveil;
    platform::Thread m_Thread;
};
