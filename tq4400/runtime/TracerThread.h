#pragma once

#include <atomic>

#include "platform/thread.h"

class CTracer;

// Writes a tracer's buffer to its file about once a second, at idle priority,
// so that callers never wait for the disk.
class CTracerThread
{
  public:
    explicit CTracerThread(CTracer* tracer);
    virtual ~CTracerThread();

    CTracerThread(const CTracerThread&) = delete;
    CTracerThread& operator=(const CTracerThread&) = delete;

  private:
    DWORD Boucle();

    CTracer* m_pTracer;
    std::atomic<bool> m_bStop{false};
    platform::Thread m_Thread;
};
