#pragma once

#include <atomic>
#include <condition_variable>
#include <mutex>

#include "platform/thread.h"

class CTracer;

// Writes a tracer's buffer to its file about once a second, at idle priority,
// so that callers never wait for the disk; sooner when a caller finds the
// buffer full.
class CTracerThread
{
  public:
    explicit CTracerThread(CTracer* tracer);
    virtual ~CTracerThread();

    CTracerThread(const CTracerThread&) = delete;
    CTracerThread& operator=(const CTracerThread&) = delete;

    // Asks for the buffer to be written now rather than at the next second.
    void DemandeEcriture();

  private:
    DWORD Boucle();
    // Waits one step; true when the buffer was asked for meanwhile.
    bool AttendPas();

    CTracer* m_pTracer;
    std::mutex m_Mutex;
    std::condition_variable m_Condition;
    bool m_bDemande = false;
    std::atomic<bool> m_bStop{false};
    platform::Thread m_Thread;
};
