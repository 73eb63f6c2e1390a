#pragma once

#include "platform/win_types.h"

#include <chrono>
#include <cstddef>
#include <optional>
#include <span>

inline constexpr DWORD WAIT_OBJECT_0 = 0x00000000;
inline constexpr DWORD WAIT_ABANDONED = 0x00000080;
inline constexpr DWORD WAIT_TIMEOUT = 0x00000102;
inline constexpr DWORD WAIT_FAILED = 0xFFFFFFFF;
inline constexpr DWORD MAXIMUM_WAIT_OBJECTS = 64;

namespace platform
{

struct WaitResult
{
    std::size_t index = 0;
    // The wait took over an abandoned mutex (index: the first such object).
    bool abandoned = false;
};

// Something a thread can wait for: an event, a mutex, a thread's end. Every
// state change and every wait goes through one process-wide lock, so waits on
// several objects at once (all or any) see one consistent picture; time-outs
// run on the current clock.
class Waitable
{
  public:
    virtual ~Waitable() = default;

  protected:
    Waitable() = default;
    Waitable(const Waitable&) = delete;
    Waitable& operator=(const Waitable&) = delete;

    // Both run under the sync lock. signaled: whether a wait by the calling
    // thread would be satisfied now; acquire: the side effect of a satisfied
    // wait (an auto-reset event resets, a mutex gets its owner).
    virtual bool signaled() const = 0;
    virtual void acquire() {}
    // Under the sync lock, right after acquire: whether that wait took over a
    // mutex whose owner ended without releasing it (reported once).
    virtual bool takeAbandoned() { return false; }

    // Runs change under the sync lock and wakes every waiter.
    template <class F> static void change(F&& change);

    friend std::optional<WaitResult> wait_for_result(std::span<Waitable* const>, bool,
                                                     std::chrono::milliseconds);

  private:
    static void lockSync();
    static void unlockAndNotify();
};

template <class F> void Waitable::change(F&& change)
{
    lockSync();
    try
    {
        change();
    }
    catch (...)
    {
        unlockAndNotify();
        throw;
    }
    unlockAndNotify();
}

// wait_for below, also telling whether an abandoned mutex was taken over.
std::optional<WaitResult> wait_for_result(std::span<Waitable* const> objects, bool waitAll,
                                          std::chrono::milliseconds timeout);

// Waits until one (waitAll false: the index of the first signalled) or all of
// the objects are signalled, or the time-out passes (nothing). An empty list
// or a null object gives nothing at once.
std::optional<std::size_t> wait_for(std::span<Waitable* const> objects, bool waitAll,
                                    std::chrono::milliseconds timeout);

inline bool wait_for(Waitable& object, std::chrono::milliseconds timeout)
{
    Waitable* one[] = {&object};
    return wait_for(one, false, timeout).has_value();
}

} // namespace platform
