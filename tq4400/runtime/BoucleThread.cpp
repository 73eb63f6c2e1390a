/*
 * Runs one worker thread through Boucle, where a pass checks for a stop, waits out a suspension,
 * calls Cycle if switched on, then sleeps. Other threads steer it through atomic flags and wake it
 * through m_Reveil, with m_Verrou taken first so that a wake-up cannot slip between a predicate
 * test and the sleep. Cycle itself runs without that lock. Arrete only idles the loop and Demarre
 * can switch it on again, whereas TermineBoucle ends it and joins.
 */
#include "runtime/BoucleThread.h"

#include <chrono>

#include "platform/clock.h"
#include "platform/pause.h"

CBoucleThread::CBoucleThread() : m_Thread([this] { return Boucle(); }, THREAD_PRIORITY_NORMAL) {}

CBoucleThread::~CBoucleThread()
{
    TermineBoucle();
}

void CBoucleThread::TermineBoucle()
{
    m_nPause = 0;
    m_bEnMarche = false;
    {
        // Setting the flag under the lock means the loop either sees it in its predicate or is
        // already asleep and gets the notification.
        std::lock_guard lock(m_Verrou);
        m_bStop = true;
        platform::current_clock().noteSignal(&m_Reveil);
    }
    m_Reveil.notify_all();
    m_Thread.join();
}

bool CBoucleThread::Demarre()
{
    if (!m_Thread.joinable() || m_bEnMarche)
        return false;
    m_bEnMarche = true;
    return true;
}

bool CBoucleThread::Arrete()
{
    if (!m_Thread.joinable() || !m_bEnMarche)
        return false;
    m_bEnMarche = false;
    m_nPause = PAUSE_DEFAUT_MS;
    // Needed because a loop asleep in AttendTravail has no timeout and would not notice the
    // cleared flag.
    Reveille();
    return true;
}

bool CBoucleThread::Cycle()
{
    return true;
}

bool CBoucleThread::Travail()
{
    return true;
}

bool CBoucleThread::AffectePriorite(int priority)
{
    if (!Disponible())
        return false;
    return m_Thread.setPriority(priority);
}

bool CBoucleThread::Suspend()
{
    if (!Disponible())
        return false;
    ++m_nSuspensions;
    return true;
}

bool CBoucleThread::Reprend()
{
    if (!Disponible())
        return false;
    {
        std::lock_guard lock(m_Verrou);
        // Clears the whole count: after three Suspend calls, one Reprend lets the loop run.
        m_nSuspensions = 0;
        platform::current_clock().noteSignal(&m_Reveil);
    }
    m_Reveil.notify_all();
    return true;
}

void CBoucleThread::Reveille()
{
    {
        std::lock_guard lock(m_Verrou);
        platform::current_clock().noteSignal(&m_Reveil);
    }
    m_Reveil.notify_all();
}

std::chrono::milliseconds CBoucleThread::AttendTravail(platform::Clock& clock,
                                                       std::unique_lock<std::mutex>& lock, int pause)
{
    const std::uint64_t debut = clock.nowMs();
    clock.waitFor(lock, m_Reveil, platform::Clock::kForever,
                  [this] { return m_bStop || !m_bEnMarche || TravailEnVue(); });
    if (m_bStop)
        return std::chrono::milliseconds(0);
    // Work that comes just as a pause ends is seen by the next pass, as a look at that instant would
    // have missed it.
    const std::uint64_t ecoule = clock.nowMs() - debut;
    // With a pause of 50 and 120 ms elapsed, 120 % 50 is 20, so 30 ms remain and the next pass
    // falls at 150.
    return std::chrono::milliseconds(pause - static_cast<int>(ecoule % static_cast<std::uint64_t>(pause)));
}

DWORD CBoucleThread::Boucle()
{
    platform::Clock& clock = platform::current_clock();
    while (!m_bStop)
    {
        {
            std::unique_lock lock(m_Verrou);
            clock.waitFor(lock, m_Reveil, platform::Clock::kForever,
                          [this] { return m_bStop || m_nSuspensions == 0; });
        }
        if (m_bStop)
            break;
        if (m_bEnMarche && !Cycle())
            return CODE_FIN_CYCLE;
        // Read once, so a concurrent change cannot alter it midway; the test for a positive value
        // also keeps AttendTravail from dividing by zero.
        const int pause = m_nPause;
        if (pause > 0)
        {
            std::unique_lock lock(m_Verrou);
            std::chrono::milliseconds reste(pause);
            if (m_bEnMarche && !m_bStop && !TravailEnVue())
                reste = AttendTravail(clock, lock, pause);
            if (reste.count() > 0)
                platform::pause_for(clock, lock, m_Reveil, reste, [this] { return m_bStop.load(); });
        }
    }
    m_bEnMarche = false;
    return CODE_FIN_ARRET;
}
