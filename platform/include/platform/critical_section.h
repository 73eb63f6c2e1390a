#pragma once

#include "platform/clock.h"

#include <mutex>

namespace platform
{

// A Win32 critical section: a recursive lock of one process, without time-out.
// Usable with std::lock_guard (lock, unlock, try_lock). A thread that has to
// wait for it counts as blocked for a virtual clock.
class CriticalSection
{
  public:
    void lock()
    {
        if (m_mutex.try_lock())
            return;
        ClockBlocked blocked;
        m_mutex.lock();
    }
    void unlock() { m_mutex.unlock(); }
    bool try_lock() { return m_mutex.try_lock(); }

  private:
    std::recursive_mutex m_mutex;
};

} // namespace platform

using CRITICAL_SECTION = platform::CriticalSection;
using LPCRITICAL_SECTION = platform::CriticalSection*;

inline void InitializeCriticalSection(LPCRITICAL_SECTION) {}
inline void DeleteCriticalSection(LPCRITICAL_SECTION) {}
inline void EnterCriticalSection(LPCRITICAL_SECTION section)
{
    if (section)
        section->lock();
}
inline void LeaveCriticalSection(LPCRITICAL_SECTION section)
{
    if (section)
        section->unlock();
}
inline int TryEnterCriticalSection(LPCRITICAL_SECTION section)
{
    return section && section->try_lock() ? 1 : 0;
}
