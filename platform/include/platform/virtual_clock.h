#pragma once

#include "platform/clock.h"

#include <atomic>
#include <ctime>
#include <map>
#include <optional>
#include <sys/types.h>
#include <thread>
#include <vector>

namespace platform
{

// Time for tests: it stands still while threads work and jumps when they wait.
//
// Threads that matter register (platform::Thread bodies do so on their own,
// ClockParticipant does it for any other thread). When every registered thread
// is blocked in a sleep or wait on this clock (or marked blocked outside it),
// time jumps to the earliest deadline among the waiters. Unregistered threads
// that sleep or wait are waiters too, but nobody waits for them to block: with
// no registered thread at all, each sleep or timed wait jumps at once. A wait
// with a zero time-out never moves time.
//
// A registered thread blocked elsewhere (a raw condition variable, a pipe)
// would freeze time; after stallGrace of real time without progress, time
// jumps anyway, so such a test is slowed down but never hangs. A thread that
// is still working is not stalled, however long it takes on a loaded machine:
// time waits while any registered thread (or woken waiter) is running or
// waiting for a processor, or has used a tenth of the grace in processor time.
//
// Beside registered threads, an unregistered thread that has waited on the
// clock and now runs between its waits (a test's thread computing while a
// registered worker sleeps) lets time move no faster than real time: the
// worker's pauses then pass as they would on a real machine instead of one
// after the other at processor speed. Once that thread waits again, or blocks
// outside the clock, time jumps as before.
//
// Waiters notice a jump by polling every couple of real milliseconds; a wait
// ends early as soon as its condition is notified. A waiter whose condition
// was signalled (noteSignal) holds time still until it has looked again, so a
// thread woken "now" reacts before any time-out of the thread that woke it. A thread made with
// std::thread is not registered: give its body a ClockParticipant when timed
// waits elsewhere depend on its work.
class VirtualClock : public Clock
{
  public:
    explicit VirtualClock(std::uint64_t startMs = 1'000'000,
                          std::chrono::system_clock::time_point wallStart = defaultWallStart(),
                          std::chrono::milliseconds stallGrace = std::chrono::milliseconds(1000));

    // Each read also moves time by the tick-on-read step (0 unless set).
    std::uint64_t nowMs() const override;
    std::chrono::system_clock::time_point wallTime() const override;
    void sleep(std::chrono::milliseconds duration) override;
    bool waitFor(std::unique_lock<std::mutex>& lock, std::condition_variable& condition,
                 std::chrono::milliseconds timeout, const std::function<bool()>& ready) override;
    void registerThread(std::thread::id thread) override;
    void unregisterThread(std::thread::id thread) override;
    void threadStarted() override;
    void enterBlocked() override;
    void leaveBlocked() override;
    void noteSignal(const std::condition_variable* condition) override;

    // Moves time forward by hand (a test's "let ten seconds pass").
    void advance(std::chrono::milliseconds duration);

    // Makes every reading of the time move it on by step: for code that polls
    // the tick count in a loop without ever sleeping, which would otherwise
    // spin forever on a clock that only moves when someone waits.
    void setTickOnRead(std::chrono::milliseconds step);

    // 2026-01-01 00:00:00 UTC: dates in tests do not depend on the day they run.
    static std::chrono::system_clock::time_point defaultWallStart();

  private:
    // The kernel's view of a thread: whether it runs, and its processor time.
    struct KernelThread
    {
        pid_t tid = 0;
        clockid_t cpu = 0;
        static KernelThread self();
    };
    struct Participant
    {
        int count = 0;
        std::optional<KernelThread> kernel; // known once the thread itself has called in
    };
    struct Waiter
    {
        std::thread::id thread;
        const std::condition_variable* condition = nullptr;
        bool stale = false; // signalled since it last looked at its condition
        KernelThread kernel;
    };
    using Deadlines = std::multimap<std::uint64_t, Waiter>;

    Deadlines::iterator beginWait(std::uint64_t deadline, const std::condition_variable* condition);
    void endWait(Deadlines::iterator waiter);
    void markBlocked(bool blocked);
    // looked: the calling waiter has just seen its condition unsatisfied.
    void tryAdvance(std::optional<Deadlines::iterator> looked = std::nullopt);
    void noteProgress();
    void noteSelf();
    // The threads time waits for to act: registered threads outside a wait and woken waiters
    // (nullopt: one that has not run yet).
    std::vector<std::optional<KernelThread>> activeThreads() const;
    void startStall(std::chrono::steady_clock::time_point realNow);
    // Whether an unregistered thread that waited on the clock is running between its waits.
    bool outsiderRunning();
    // Whether an active thread ran or could run since the stall began.
    bool activeThreadsWorked() const;

    mutable std::atomic<std::uint64_t> m_now;
    std::atomic<std::uint64_t> m_tickOnRead{0};
    const std::uint64_t m_start;
    const std::chrono::system_clock::time_point m_wallStart;
    const std::chrono::milliseconds m_stallGrace;

    std::mutex m_mutex; // a leaf: nothing else is locked while it is held
    std::map<std::thread::id, Participant> m_registered;
    std::map<std::thread::id, int> m_blocked; // registered threads inside a wait
    Deadlines m_waiters;
    std::optional<std::chrono::steady_clock::time_point> m_stallSince;
    std::map<pid_t, std::int64_t> m_stallCpuNs;          // processor time of the active threads at its start
    std::chrono::steady_clock::time_point m_movedAt;     // real time time last moved
    std::map<std::thread::id, KernelThread> m_outsiders; // unregistered threads between two waits
};

} // namespace platform
