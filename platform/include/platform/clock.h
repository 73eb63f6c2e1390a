#pragma once

#include "platform/win_types.h"

#include <chrono>
#include <condition_variable>
#include <ctime>
#include <functional>
#include <mutex>
#include <thread>

namespace platform
{

// The source of time for everything in the suite that sleeps, waits, measures
// ticks or dates a file: production runs on SteadyClock, tests install a
// VirtualClock so that long waits cost no real time.
class Clock
{
  public:
    static constexpr std::chrono::milliseconds kForever = std::chrono::milliseconds::max();

    virtual ~Clock() = default;

    // Monotonic milliseconds from an arbitrary origin.
    virtual std::uint64_t nowMs() const = 0;
    // The calendar time (file names, log dates).
    virtual std::chrono::system_clock::time_point wallTime() const = 0;
    virtual void sleep(std::chrono::milliseconds duration) = 0;

    // Blocks on condition (with lock held, as std::condition_variable does)
    // until ready() or until timeout has passed on this clock (kForever: no
    // limit; zero: just tests ready()). Whoever makes ready() true notifies
    // condition under lock. Returns ready().
    virtual bool waitFor(std::unique_lock<std::mutex>& lock, std::condition_variable& condition,
                         std::chrono::milliseconds timeout, const std::function<bool()>& ready) = 0;
    // The same until nowMs() reaches deadlineMs: a thread that computed its deadline from an earlier reading
    // still wakes at it, however far time moved since that reading.
    virtual bool waitUntil(std::unique_lock<std::mutex>& lock, std::condition_variable& condition,
                           std::uint64_t deadlineMs, const std::function<bool()>& ready) = 0;

    // A thread whose progress decides when virtual time may pass (see
    // VirtualClock); a no-op on real clocks. A thread may be registered by
    // the thread that starts it, before it runs.
    virtual void registerThread(std::thread::id) {}
    virtual void unregisterThread(std::thread::id) {}
    // The calling thread, registered by the thread that started it, now runs.
    virtual void threadStarted() {}
    // The calling thread is blocked outside the clock (joining a thread...).
    virtual void enterBlocked() {}
    virtual void leaveBlocked() {}

    // The state behind condition changed; called with the lock its waiters
    // hold, before they are notified. Time must not pass until each waiter on
    // condition has looked at the new state (a no-op on real clocks).
    virtual void noteSignal(const std::condition_variable*) {}
};

// The current clock: a process-wide SteadyClock unless another is installed.
Clock& current_clock();
// Installs a clock (null: the steady one) and returns the previous one.
Clock* install_clock(Clock* clock);

// Local calendar time of the current clock's wall time.
std::tm local_time();

// Installs a clock for a scope (typically a test's VirtualClock) and restores
// the previous one. Threads using the clock must be joined before it ends.
class ScopedClock
{
  public:
    explicit ScopedClock(Clock& clock) : m_previous(install_clock(&clock)) {}
    ~ScopedClock() { install_clock(m_previous); }
    ScopedClock(const ScopedClock&) = delete;
    ScopedClock& operator=(const ScopedClock&) = delete;

  private:
    Clock* m_previous;
};

// Registers the calling thread with the current clock for a scope.
class ClockParticipant
{
  public:
    ClockParticipant() : m_clock(current_clock()) { m_clock.registerThread(std::this_thread::get_id()); }
    ~ClockParticipant() { m_clock.unregisterThread(std::this_thread::get_id()); }
    ClockParticipant(const ClockParticipant&) = delete;
    ClockParticipant& operator=(const ClockParticipant&) = delete;

  private:
    Clock& m_clock;
};

// Marks the calling thread blocked outside the clock for a scope.
class ClockBlocked
{
  public:
    ClockBlocked() : m_clock(current_clock()) { m_clock.enterBlocked(); }
    ~ClockBlocked() { m_clock.leaveBlocked(); }
    ClockBlocked(const ClockBlocked&) = delete;
    ClockBlocked& operator=(const ClockBlocked&) = delete;

  private:
    Clock& m_clock;
};

} // namespace platform

// The Win32-shaped calls, all through the current clock. GetTickCount wraps
// after 2^32 ms as Win32's does.
extern "C" void Sleep(DWORD milliseconds);
extern "C" DWORD GetTickCount();
extern "C" std::uint64_t GetTickCount64();
