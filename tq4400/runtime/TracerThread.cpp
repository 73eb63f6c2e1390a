#include "runtime/TracerThread.h"

#include <chrono>

#include <pthread.h>
#include <sched.h>

#include "runtime/Tracer.h"

namespace
{

constexpr int PAS_MS = 100;
constexpr int PAS_PAR_FLUSH = 10;

void PrioriteRalentie()
{
    sched_param param{};
    param.sched_priority = 0;
    pthread_setschedparam(pthread_self(), SCHED_IDLE, &param);
}

} // namespace

CTracerThread::CTracerThread(CTracer* tracer) : m_pTracer(tracer)
{
    m_Thread = std::thread([this] {
        PrioriteRalentie();
        Boucle();
    });
    TraceInfo(GetTracer(), "Tracer", __FILE__, __LINE__, "CTracerThread()");
}

CTracerThread::~CTracerThread()
{
    TraceInfo(GetTracer(), "Tracer", __FILE__, __LINE__, "~CTracerThread()");
    m_bStop = true;
    if (m_Thread.joinable())
        m_Thread.join();
}

void CTracerThread::Boucle()
{
    for (;;)
    {
        m_pTracer->Flush();
        for (int step = 0; step < PAS_PAR_FLUSH; ++step)
        {
            std::this_thread::sleep_for(std::chrono::milliseconds(PAS_MS));
            if (m_bStop)
                return;
        }
    }
}
