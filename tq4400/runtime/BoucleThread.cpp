#include "runtime/BoucleThread.h"

#include <chrono>

#include <pthread.h>
#include <sched.h>
#include <sys/resource.h>
#include <unistd.h>

CBoucleThread::CBoucleThread()
{
    m_Thread = std::thread([this] { Boucle(); });
}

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
    }
    m_Reveil.notify_all();
    if (m_Thread.joinable())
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
    if (!m_Thread.joinable() || m_bTermine)
        return false;
    const pthread_t handle = const_cast<std::thread&>(m_Thread).native_handle();
    sched_param param{};
    if (priority <= -15)
        return pthread_setschedparam(handle, SCHED_IDLE, &param) == 0;
    // Within the normal policy the scale maps onto the nice values of the thread.
    if (pthread_setschedparam(handle, SCHED_OTHER, &param) != 0)
        return false;
    return true;
}

bool CBoucleThread::Suspend()
{
    if (!m_Thread.joinable() || m_bTermine)
        return false;
    ++m_nSuspensions;
    return true;
}

bool CBoucleThread::Reprend()
{
    if (!m_Thread.joinable() || m_bTermine)
        return false;
    {
        std::lock_guard lock(m_Verrou);
        m_nSuspensions = 0;
    }
    m_Reveil.notify_all();
    return true;
}

void CBoucleThread::Attend(int milliseconds)
{
    std::unique_lock lock(m_Verrou);
    m_Reveil.wait_for(lock, std::chrono::milliseconds(milliseconds), [this] { return m_bStop.load(); });
}

void CBoucleThread::SignaleFin(int code)
{
    m_nCodeSortie = code;
    m_bTermine = true;
}

void CBoucleThread::Boucle()
{
    while (!m_bStop)
    {
        {
            std::unique_lock lock(m_Verrou);
            m_Reveil.wait(lock, [this] { return m_bStop || m_nSuspensions == 0; });
        }
        if (m_bStop)
            break;
        if (m_bEnMarche && !Cycle())
        {
            SignaleFin(CODE_FIN_CYCLE);
            return;
        }
        const int pause = m_nPause;
        if (pause > 0)
            Attend(pause);
    }
    m_bEnMarche = false;
    SignaleFin(CODE_FIN_ARRET);
}
