#include "runtime/TracerThread.h"

#include "platform/clock.h"
#include "runtime/Tracer.h"

namespace
{

constexpr DWORD PAS_MS = 100;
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
    m_bStop = true;
    m_Thread.join();
}

DWORD CTracerThread::Boucle()
{
    for (;;)
    {
        m_pTracer->Flush();
        for (int step = 0; step < PAS_PAR_FLUSH; ++step)
        {
            Sleep(PAS_MS);
            if (m_bStop)
                return 0;
        }
    }
}
