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
        m_nSuspensions = 0;
        platform::current_clock().noteSignal(&m_Reveil);
    }
    m_Reveil.notify_all();
    return true;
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
        const int pause = m_nPause;
        if (pause > 0)
        {
            std::unique_lock lock(m_Verrou);
            platform::pause_for(clock, lock, m_Reveil, std::chrono::milliseconds(pause),
                                [this] { return m_bStop.load(); });
        }
    }
    m_bEnMarche = false;
    return CODE_FIN_ARRET;
}
