#pragma once

#include "platform/clock.h"

#include <atomic>
#include <condition_variable>
#include <ctime>
#include <functional>
#include <limits>
#include <map>
#include <mutex>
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
// no registered thread at all, each sleep or timed wait jumps at once. Beside
// registered threads, one that leaves a wait holds time for outsiderGrace of
// real time, or until it waits again: long enough to look at the time and act
// on what it saw, so a time-out it polls between sleeps is not overrun by the
// others' waits while it runs; a thread whose time-outs matter should still
// register. After that moment, while such a thread runs between its waits (a
// test's thread computing while a registered worker sleeps), time moves no
// faster than real time (times the pause speed, if set): the worker's pauses pass as they would on a real
// machine instead of one after the other at processor speed. Once the thread
// waits again, or blocks outside the clock, time jumps as before. A wait with
// a zero time-out never moves time.
//
// A registered thread blocked elsewhere (a raw condition variable, a pipe)
// would freeze time; after stallGrace of real time without progress, time
// jumps anyway, so such a test is slowed down but never hangs. A thread that
// is still working is not stalled, however long it takes on a loaded machine:
// time waits while any registered thread (or woken waiter) is running or
// waiting for a processor, or has used a tenth of the grace in processor time.
//
// A plain sleep, or a pause (pause_for), may be told to end on time while
// other threads work (setPauseSpeed): then one thread's fixed pauses pass
// while another computes, as on a real machine, but runs no longer repeat
// exactly. Other waits' time-outs never pass while a registered thread works.
//
// Whoever moves time wakes the waiters whose deadline it reached; a wait ends
// early as soon as its condition is notified. A timed waiter looks again on
// its own only to see whether time is stalled, and as a safety net a few times
// a real second (every couple of milliseconds while readings move time: a
// reading wakes a waiter without its lock, which the reader may hold). A
// waiter whose condition was signalled (noteSignal) holds time still until it
// has looked again, so a thread woken "now" reacts before any time-out of the
// thread that woke it. A thread made with std::thread is not registered: give
// its body a ClockParticipant when timed waits elsewhere depend on its work.
class VirtualClock : public Clock
{
  public:
    explicit VirtualClock(std::uint64_t startMs = 1'000'000,
                          std::chrono::system_clock::time_point wallStart = defaultWallStart(),
                          std::chrono::milliseconds stallGrace = std::chrono::milliseconds(1000),
                          std::chrono::milliseconds outsiderGrace = std::chrono::milliseconds(2));

    // Each read also moves time by the tick-on-read step (0 unless set).
    std::uint64_t nowMs() const override;
    std::chrono::system_clock::time_point wallTime() const override;
    void sleep(std::chrono::milliseconds duration) override;
    bool waitFor(std::unique_lock<std::mutex>& lock, std::condition_variable& condition,
                 std::chrono::milliseconds timeout, const std::function<bool()>& ready) override;
    bool waitUntil(std::unique_lock<std::mutex>& lock, std::condition_variable& condition,
                   std::uint64_t deadlineMs, const std::function<bool()>& ready) override;
    void registerThread(std::thread::id thread) override;
    void unregisterThread(std::thread::id thread) override;
    void threadStarted() override;
    void enterBlocked() override;
    void leaveBlocked() override;
    void noteSignal(const std::condition_variable* condition) override;

    // A pause: ends at its time, or early when stop() holds (see pause_for).
    bool pauseFor(std::unique_lock<std::mutex>& lock, std::condition_variable& condition,
                  std::chrono::milliseconds duration, const std::function<bool()>& stop);

    // While a registered thread works, pauses end after their time divided by
    // speed in real time (time then moves to their end), instead of waiting for
    // every registered thread to block. 0, the default: time stands still
    // while any registered thread works, and runs repeat exactly.
    void setPauseSpeed(unsigned speed);

    // Moves time forward by hand (a test's "let ten seconds pass").
    void advance(std::chrono::milliseconds duration);

    // The PC's clock set by hand or by a time service: the date jumps by shift (back when negative), the
    // tick count goes on as it was.
    void shiftWallTime(std::chrono::milliseconds shift);

    // Makes every reading of the time move it on by step: for code that polls
    // the tick count in a loop without ever sleeping, which would otherwise
    // spin forever on a clock that only moves when someone waits.
    void setTickOnRead(std::chrono::milliseconds step);

    // How many times waiters came back from a real wait: whether they woke on
    // events or looked again for nothing.
    std::uint64_t wakeups() const;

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
        std::condition_variable* condition = nullptr;
        std::mutex* mutex = nullptr; // held by the waiter whenever it is not inside its wait
        std::uint64_t serial = 0;
        bool stale = false;                          // signalled since it last looked at its condition
        bool woken = false;                          // notified that time reached its deadline
        bool pause = false;                          // a sleep or pause: only time or a stop ends it
        std::atomic<bool>* armed = nullptr;          // it has looked at the time for the last time and waits
        std::chrono::steady_clock::time_point since; // real time it began
        std::chrono::steady_clock::time_point looksAt; // real time it looks again unless woken
        KernelThread kernel;
    };
    // What a look at the waiters found: when the caller should look again if time waits for a
    // thread, and the real time the first pauses end when they pass while threads work.
    struct Advance
    {
        std::optional<std::chrono::steady_clock::time_point> lookAgain;
        std::optional<std::chrono::steady_clock::time_point> pausesEndAt;
    };
    using Deadlines = std::multimap<std::uint64_t, Waiter>;

    bool wait(std::unique_lock<std::mutex>& lock, std::condition_variable& condition,
              std::chrono::milliseconds timeout, const std::function<bool()>& ready, bool pause);
    // deadline: kNoDeadline for none.
    bool waitToDeadline(std::unique_lock<std::mutex>& lock, std::condition_variable& condition,
                        std::uint64_t deadline, const std::function<bool()>& ready, bool pause);
    Deadlines::iterator beginWait(std::uint64_t deadline, std::unique_lock<std::mutex>& lock,
                                  std::condition_variable& condition, bool pause, std::atomic<bool>& armed);
    // held: the waiter's lock, which the caller holds (null for none).
    void endWait(Deadlines::iterator waiter, std::mutex* held);
    void markBlocked(bool blocked);
    // Moves time if it may and wakes the waiters it reached; held: the lock the caller holds (one
    // waiters may use), looked: the calling waiter has just seen its condition unsatisfied. Returns
    // the real time the caller, if it waits, should look again unless woken.
    std::chrono::steady_clock::time_point
    tryAdvance(std::mutex* held, std::optional<Deadlines::iterator> looked = std::nullopt);
    Advance advanceLocked();
    // When the first pauses end, if time may pass for them while threads work.
    std::optional<std::chrono::steady_clock::time_point> pausesEndAt() const;
    void wakeDue(std::mutex* held);
    // Notifies the waiters whose deadline is reached without their locks.
    void notifyDue();
    // Under m_mutex: notifies the waiters whose deadline is reached, and the first pauses if they
    // would look again after their end; those whose lock is taken go to missed, tried again by
    // reachMissed without m_mutex in between.
    void wakeDueLocked(std::mutex* held, std::vector<std::uint64_t>& missed,
                       std::optional<std::chrono::steady_clock::time_point> pausesEndAt);
    bool reach(Waiter& waiter, std::mutex* held);
    // Under m_mutex: reaches the waiter, or finds it needs no notification (it will look at the time,
    // or sleeps inside its wait: askKernel); false when it has to be tried again.
    bool reachOrLeave(Waiter& waiter, std::mutex* held, bool askKernel);
    void reachMissed(std::vector<std::uint64_t> missed, std::mutex* held);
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
    std::atomic<std::uint64_t> m_earliest{std::numeric_limits<std::uint64_t>::max()}; // the first deadline
    std::atomic<std::uint64_t> m_wakeups{0};
    std::atomic<unsigned> m_pauseSpeed{0};
    const std::uint64_t m_start;
    const std::chrono::system_clock::time_point m_wallStart;
    std::atomic<std::int64_t> m_wallShiftMs{0};
    const std::chrono::milliseconds m_stallGrace;
    const std::chrono::milliseconds m_outsiderGrace;

    // Nothing is locked while it is held but, without waiting, a waiter's lock to wake it.
    std::mutex m_mutex;
    std::uint64_t m_serial = 0;
    std::map<std::thread::id, Participant> m_registered;
    std::map<std::thread::id, int> m_blocked; // registered threads inside a wait
    // Unregistered threads between two waits, and until when time holds for them.
    struct Outsider
    {
        KernelThread kernel;
        std::chrono::steady_clock::time_point holdsUntil;
    };
    std::map<std::thread::id, Outsider> m_outsiders;
    std::chrono::steady_clock::time_point m_movedAt; // real time time last moved
    Deadlines m_waiters;
    std::optional<std::chrono::steady_clock::time_point> m_stallSince;
    std::map<pid_t, std::int64_t> m_stallCpuNs; // processor time of the active threads at its start
};

} // namespace platform
