/*
 * Runs the background loop that flushes the tracer: one Flush at once, then another after ten
 * waits of 100 ms or as soon as DemandeEcriture has set its flag. The tracer must outlive this
 * object, whose destructor joins the thread; a stop ends the loop without another Flush.
 */
#include "runtime/TracerThread.h"

#include <chrono>
#include <utility>

#include "platform/clock.h"
#include "platform/pause.h"
#include "runtime/Tracer.h"

namespace
{

constexpr std::chrono::milliseconds PAS(100);
constexpr int PAS_PAR_FLUSH = 10;

} // namespace

CTracerThread::CTracerThread(CTracer* tracer)
    : m_pTracer(tracer), m_Thread([this] { return Boucle(); }, THREAD_PRIORITY_IDLE)
{
    TraceInfo(GetTracer(), "Tracer", __FILE__, __LINE__, "CTracerThread()");
}

CTracerThread::~CTracerThread()
{
    TraceInfo(GetTracer(), "Tracer", __FILE__, __LINE__, "~CTracerThread()");
    {
        std::lock_guard lock(m_Mutex);
        // Set under the mutex, so the waiter cannot miss it between testing its condition and
        // going to sleep.
        m_bStop = true;
        platform::current_clock().noteSignal(&m_Condition);
    }
    m_Condition.notify_one();
    m_Thread.join();
}

void CTracerThread::DemandeEcriture()
{
    {
        std::lock_guard lock(m_Mutex);
        if (m_bDemande)
            return;
        m_bDemande = true;
        platform::current_clock().noteSignal(&m_Condition);
    }
    m_Condition.notify_one();
}

bool CTracerThread::AttendPas()
{
    std::unique_lock lock(m_Mutex);
    platform::pause_for(platform::current_clock(), lock, m_Condition, PAS,
                        [this] { return m_bDemande || m_bStop; });
    // Read and cleared under the lock, so a request made during a Flush is kept and ends the next
    // wait at once.
    return std::exchange(m_bDemande, false);
}

DWORD CTracerThread::Boucle()
{
    for (;;)
    {
        m_pTracer->Flush();
        for (int step = 0; step < PAS_PAR_FLUSH; ++step)
        {
            const bool demande = AttendPas();
            if (m_bStop)
                return 0;
            if (demande)
                break;
        }
    }
}
