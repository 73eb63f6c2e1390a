#pragma once

#include "platform/waitable.h"
#include "platform/win_types.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>

inline constexpr int THREAD_PRIORITY_IDLE = -15;
inline constexpr int THREAD_PRIORITY_LOWEST = -2;
inline constexpr int THREAD_PRIORITY_BELOW_NORMAL = -1;
inline constexpr int THREAD_PRIORITY_NORMAL = 0;
inline constexpr int THREAD_PRIORITY_ABOVE_NORMAL = 1;
inline constexpr int THREAD_PRIORITY_HIGHEST = 2;
inline constexpr int THREAD_PRIORITY_TIME_CRITICAL = 15;
inline constexpr DWORD STILL_ACTIVE = 259;

namespace platform
{

class ThreadState;

// A thread that is joined when the object goes. Its priority is a hint:
// mapped to the thread's nice value where the system allows it (raising
// priority usually needs privileges) and otherwise only remembered.
// Started while a VirtualClock is current, it is registered with that clock
// for its whole run (the clock must outlive it).
class Thread
{
  public:
    Thread() = default;
    // The body's result becomes the exit code; an exception escaping it ends
    // the thread with exit code 0xFFFFFFFF instead of the process.
    explicit Thread(std::function<DWORD()> body, int priority = THREAD_PRIORITY_NORMAL);
    ~Thread();
    Thread(Thread&& other) noexcept;
    Thread& operator=(Thread&& other) noexcept;

    bool joinable() const { return m_thread.joinable(); }
    void join();

    // True when the hint was taken (it is a known priority value).
    bool setPriority(int priority);
    int priority() const;
    // Whether the system took the last hint (nice value changed).
    bool priorityApplied() const;

    bool finished() const;
    std::optional<DWORD> exitCode() const;
    // Signalled when the body has returned (a started thread only).
    Waitable& done() const;
    std::shared_ptr<ThreadState> state() const { return m_state; }

  private:
    std::shared_ptr<ThreadState> m_state;
    std::thread m_thread;
};

// Nice value for a Win32 priority; nothing for an unknown priority.
std::optional<int> nice_for_priority(int priority);

} // namespace platform

using LPTHREAD_START_ROUTINE = DWORD (*)(LPVOID);
inline constexpr DWORD CREATE_SUSPENDED = 0x4;

// The Win32-shaped calls. A thread made by CreateThread runs on its own; its
// handle waits for its end. CREATE_SUSPENDED is refused (nothing here needs it).
extern "C" HANDLE CreateThread(void* security, std::size_t stackSize, LPTHREAD_START_ROUTINE start,
                               LPVOID parameter, DWORD flags, DWORD* threadId);
extern "C" BOOL SetThreadPriority(HANDLE thread, int priority);
// THREAD_PRIORITY_ERROR_RETURN for an unknown handle.
extern "C" int GetThreadPriority(HANDLE thread);
extern "C" BOOL GetExitCodeThread(HANDLE thread, DWORD* exitCode);
extern "C" DWORD GetCurrentThreadId();
inline constexpr int THREAD_PRIORITY_ERROR_RETURN = 0x7FFFFFFF;
