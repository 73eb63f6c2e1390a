#pragma once

#include "platform/thread.h"

#include <future>
#include <mutex>
#include <sys/types.h>

namespace platform
{

// What a thread's owner and its handle share: the end signal, exit code and priority.
class ThreadState : public Waitable
{
  public:
    void started(pid_t tid);
    void finish(DWORD exitCode, const std::function<void()>& alsoUnderLock);
    bool setPriority(int priority);
    int priority() const;
    bool priorityApplied() const;
    bool finished() const;
    std::optional<DWORD> exitCode() const;

  protected:
    bool signaled() const override { return m_finished; }

  private:
    void apply();

    mutable std::mutex m_mutex;
    pid_t m_tid = 0;
    int m_priority = THREAD_PRIORITY_NORMAL;
    bool m_applied = false;
    bool m_finished = false; // under the sync lock
    DWORD m_exitCode = STILL_ACTIVE;
};

// Runs body as a thread's whole life: reports start and end to state and to the clock.
void run_thread(std::shared_ptr<ThreadState> state, const std::function<DWORD()>& body, class Clock& clock,
                std::shared_future<void> registered);

} // namespace platform
