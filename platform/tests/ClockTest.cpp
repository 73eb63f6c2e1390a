#include "platform/clock.h"
#include "platform/event.h"
#include "platform/pause.h"
#include "platform/steady_clock.h"
#include "platform/thread.h"
#include "platform/virtual_clock.h"
#include "platform/window.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

#include <sys/wait.h>
#include <unistd.h>

namespace
{

using namespace std::chrono_literals;
using platform::VirtualClock;

TEST(VirtualClockTest, SixtySecondSleepCostsNoRealTime)
{
    VirtualClock clock;
    platform::ScopedClock installed(clock);
    auto realStart = std::chrono::steady_clock::now();
    DWORD start = GetTickCount();
    Sleep(60000);
    EXPECT_EQ(GetTickCount() - start, 60000u);
    EXPECT_LT(std::chrono::steady_clock::now() - realStart, 30s) << "the sleep must not be real";
}

TEST(VirtualClockTest, TickCountWrapsAfter32Bits)
{
    VirtualClock clock(0xFFFFFFFFull - 10);
    platform::ScopedClock installed(clock);
    DWORD before = GetTickCount();
    Sleep(20);
    EXPECT_EQ(GetTickCount(), 9u);
    EXPECT_EQ(GetTickCount() - before, 20u) << "differences survive the wrap";
    EXPECT_EQ(GetTickCount64(), 0xFFFFFFFFull + 10);
}

TEST(VirtualClockTest, WallTimeFollowsVirtualTime)
{
    VirtualClock clock;
    platform::ScopedClock installed(clock);
    Sleep(90000);
    clock.advance(10s);
    EXPECT_EQ(platform::current_clock().wallTime(), VirtualClock::defaultWallStart() + 100s);
}

TEST(VirtualClockTest, ZeroTimeoutPollDoesNotMoveTime)
{
    VirtualClock clock;
    platform::ScopedClock installed(clock);
    platform::Event event(true, false);
    std::uint64_t before = clock.nowMs();
    EXPECT_FALSE(event.wait(0ms));
    EXPECT_EQ(clock.nowMs(), before);
}

TEST(VirtualClockTest, TimedWaitEndsAtItsDeadline)
{
    VirtualClock clock;
    platform::ScopedClock installed(clock);
    platform::Event event(true, false);
    std::uint64_t before = clock.nowMs();
    EXPECT_FALSE(event.wait(5000ms));
    EXPECT_EQ(clock.nowMs() - before, 5000u);
}

TEST(VirtualClockTest, WaiterWakesWhenWorkerSignalsAfterItsSleep)
{
    VirtualClock clock;
    platform::ScopedClock installed(clock);
    platform::Event event(true, false);
    std::uint64_t before = clock.nowMs();
    platform::Thread worker(
        [&]
        {
            Sleep(30000);
            event.set();
            return DWORD{0};
        });
    EXPECT_TRUE(event.wait(60000ms));
    EXPECT_EQ(clock.nowMs() - before, 30000u);
}

TEST(VirtualClockTest, TimeStandsStillWhileRegisteredThreadWorks)
{
    VirtualClock clock;
    platform::ScopedClock installed(clock);
    platform::Event event(true, false);
    platform::Thread worker(
        [&]
        {
            std::this_thread::sleep_for(50ms); // real work, not a clock wait
            event.set();
            return DWORD{0};
        });
    EXPECT_TRUE(event.wait(10ms)) << "a 10 ms virtual time-out must not pass while the worker runs";
}

TEST(VirtualClockTest, ThreadWorkingLongerThanTheGraceHoldsTimeStill)
{
    VirtualClock clock(0, VirtualClock::defaultWallStart(), 20ms);
    platform::ScopedClock installed(clock);
    platform::Event event(true, false);
    platform::Thread worker(
        [&]
        {
            // Ten graces of real work that never waits: a loaded machine makes any work this slow.
            const auto end = std::chrono::steady_clock::now() + 200ms;
            while (std::chrono::steady_clock::now() < end)
            {
            }
            event.set();
            return DWORD{0};
        });
    EXPECT_TRUE(event.wait(10ms)) << "a working thread is not stalled";
    EXPECT_EQ(clock.nowMs(), 0u);
}

TEST(VirtualClockTest, ThreadBlockedOutsideClockOnlyDelaysTime)
{
    VirtualClock clock(0, VirtualClock::defaultWallStart(), 20ms);
    platform::ScopedClock installed(clock);
    std::mutex mutex;
    std::condition_variable raw;
    bool release = false;
    platform::Thread stuck(
        [&]
        {
            std::unique_lock lock(mutex);
            raw.wait(lock, [&] { return release; });
            return DWORD{0};
        });
    Sleep(1000);
    EXPECT_EQ(clock.nowMs(), 1000u);
    {
        std::lock_guard lock(mutex);
        release = true;
    }
    raw.notify_all();
}

// A timed waiter is woken when time reaches its deadline: it does not look at its condition again
// and again while another thread works and holds time still.
TEST(VirtualClockTest, WaiterLooksOnlyWhenWoken)
{
    VirtualClock clock;
    platform::ScopedClock installed(clock);
    platform::ClockParticipant participant;
    std::mutex mutex;
    std::condition_variable condition;
    std::atomic<int> looks{0};
    std::uint64_t endedAt = 0;
    platform::Thread waiter(
        [&]
        {
            std::unique_lock lock(mutex);
            clock.waitFor(lock, condition, 1000ms,
                          [&]
                          {
                              ++looks;
                              return false;
                          });
            endedAt = clock.nowMs();
            return DWORD{0};
        });
    while (looks == 0)
        std::this_thread::yield();
    std::this_thread::sleep_for(50ms); // work: time stands still
    EXPECT_LE(looks.load(), 2) << "the waiter looked again while nothing happened";
    const std::uint64_t start = clock.nowMs();
    Sleep(5000);
    waiter.join();
    EXPECT_EQ(endedAt - start, 1000u) << "the waiter ends at its deadline";
    EXPECT_LE(looks.load(), 3);
}

// A thread that is not registered polls a time-out between short sleeps beside a registered thread
// that waits longer: leaving its sleep, it finds the time at that sleep's end, not pushed on to the
// other's deadline.
TEST(VirtualClockTest, UnregisteredThreadFindsItsOwnWaitsEnd)
{
    const struct
    {
        const char* name;
        std::chrono::milliseconds other; // the registered thread's wait
        bool onCondition;                // a wait on a condition rather than a sleep
    } cases[] = {
        {"a longer wait beside", 100ms, false},
        {"a wait ending between two sleeps", 15ms, false},
        {"waits on a condition", 100ms, true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // A grace that no loaded machine outlasts: the rule is seen, not the scheduler.
        VirtualClock clock(1'000'000, VirtualClock::defaultWallStart(), 1000ms, 60s);
        platform::ScopedClock installed(clock);
        std::mutex mutex;
        std::condition_variable condition;
        bool stop = false;
        std::atomic<bool> registered{false};
        std::thread other(
            [&]
            {
                platform::ClockParticipant participant;
                registered = true;
                std::unique_lock lock(mutex);
                while (!clock.waitFor(lock, condition, c.other, [&] { return stop; }))
                {
                }
            });
        while (!registered)
            std::this_thread::yield();

        // Time is held for this thread only once it leaves a wait: the first one gives the start.
        std::mutex ownMutex;
        std::condition_variable ownCondition;
        std::uint64_t start = 0;
        for (std::uint64_t wait = 0; wait <= 5; ++wait)
        {
            if (c.onCondition)
            {
                std::unique_lock lock(ownMutex);
                clock.waitFor(lock, ownCondition, 10ms, [] { return false; });
            }
            else
            {
                Sleep(10);
            }
            if (wait == 0)
                start = clock.nowMs();
            else
                EXPECT_EQ(clock.nowMs() - start, 10 * wait);
        }
        {
            std::lock_guard lock(mutex);
            stop = true;
            clock.noteSignal(&condition);
        }
        condition.notify_all();
        other.join();
    }
}

// A registered worker pauses again and again while the test's own thread, which the clock knows from
// an earlier wait, works outside it: time keeps to the real clock's pace instead of running through the
// worker's pauses at processor speed. Blocked outside the clock, that thread holds nothing back.
TEST(VirtualClockTest, ThreadWorkingBetweenItsWaitsKeepsTimeToRealPace)
{
    const struct
    {
        const char* name;
        bool computes; // works on a processor, rather than blocking in the kernel
    } cases[] = {{"working", true}, {"blocked outside the clock", false}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        VirtualClock clock;
        platform::ScopedClock installed(clock);
        std::atomic<bool> stop{false};
        platform::Thread worker(
            [&]
            {
                while (!stop)
                    Sleep(100);
                return DWORD{0};
            });
        Sleep(1); // the clock knows this thread from now on
        const std::uint64_t start = clock.nowMs();
        const auto realStart = std::chrono::steady_clock::now();
        if (c.computes)
        {
            while (std::chrono::steady_clock::now() - realStart < 300ms)
            {
            }
        }
        else
        {
            std::this_thread::sleep_for(300ms);
        }
        const std::uint64_t passed = clock.nowMs() - start;
        const auto realMs = static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                                           std::chrono::steady_clock::now() - realStart)
                                                           .count());
        // One pause may end as the work begins.
        if (c.computes)
            EXPECT_LE(passed, realMs + 100);
        else
            EXPECT_GT(passed, realMs + 100);
        stop = true;
        worker.join();
    }
}

// With a pause speed, a thread's sleep or pause ends on time while another thread works (the
// test's thread, between the other's start and its own end), and time moves exactly to its end.
TEST(VirtualClockTest, PausesEndWhileAnotherThreadWorks)
{
    struct Case
    {
        const char* name;
        std::function<void()> pause;
    };
    const Case cases[] = {
        {"sleep", [] { Sleep(1000); }},
        {"pause",
         []
         {
             std::mutex mutex;
             std::condition_variable condition;
             std::unique_lock lock(mutex);
             EXPECT_FALSE(platform::pause_for(platform::current_clock(), lock, condition, 1000ms,
                                              [] { return false; }));
         }},
    };
    for (const Case& c : cases)
    {
        VirtualClock clock;
        platform::ScopedClock installed(clock);
        clock.setPauseSpeed(100);
        platform::ClockParticipant participant;
        const std::uint64_t start = clock.nowMs();
        std::atomic<bool> ended{false};
        std::uint64_t endedAt = 0;
        platform::Thread sleeper(
            [&]
            {
                c.pause();
                endedAt = clock.nowMs();
                ended = true;
                return DWORD{0};
            });
        // Work that never waits on the clock, until the pause is over (or far longer than it).
        const auto giveUp = std::chrono::steady_clock::now() + 20s;
        while (!ended && std::chrono::steady_clock::now() < giveUp)
            std::this_thread::sleep_for(1ms);
        EXPECT_TRUE(ended.load()) << c.name << ": the pause waited for the work";
        sleeper.join();
        EXPECT_EQ(endedAt - start, 1000u) << c.name;
    }
}

// A pause speed lets no other time-out pass while a thread works: the waiter for the work still
// gets its result, and a sleep due after that time-out waits as well.
TEST(VirtualClockTest, PauseSpeedKeepsOtherTimeOutsForTheWork)
{
    VirtualClock clock;
    platform::ScopedClock installed(clock);
    clock.setPauseSpeed(100);
    platform::ClockParticipant participant; // the test's thread works until it gives the result
    std::mutex mutex;
    std::condition_variable condition;
    bool done = false;
    std::atomic<int> looks{0};
    bool got = false;
    platform::Thread waiter(
        [&]
        {
            std::unique_lock lock(mutex);
            got = clock.waitFor(lock, condition, 50ms,
                                [&]
                                {
                                    ++looks;
                                    return done;
                                });
            return DWORD{0};
        });
    while (looks < 2) // its second look is inside its wait
        std::this_thread::yield();
    std::atomic<bool> slept{false};
    platform::Thread sleeper(
        [&]
        {
            Sleep(100);
            slept = true;
            return DWORD{0};
        });
    std::this_thread::sleep_for(100ms); // work: a hundred times the sleep at that speed
    EXPECT_FALSE(slept.load()) << "the sleep passed the waiter's time-out";
    {
        std::lock_guard lock(mutex);
        done = true;
        clock.noteSignal(&condition);
    }
    condition.notify_all();
    waiter.join();
    sleeper.join();
    EXPECT_TRUE(got) << "the waiter timed out while the result was worked on";
    EXPECT_TRUE(slept.load());
}

// A pause ends as soon as it is asked to stop.
TEST(VirtualClockTest, PauseEndsWhenStopped)
{
    VirtualClock clock;
    platform::ScopedClock installed(clock);
    std::mutex mutex;
    std::condition_variable condition;
    bool stop = false;
    const std::uint64_t start = clock.nowMs();
    platform::Thread stopper(
        [&]
        {
            Sleep(30);
            std::lock_guard lock(mutex);
            stop = true;
            clock.noteSignal(&condition);
            condition.notify_all();
            return DWORD{0};
        });
    std::unique_lock lock(mutex);
    EXPECT_TRUE(platform::pause_for(clock, lock, condition, 1000ms, [&] { return stop; }));
    EXPECT_EQ(clock.nowMs() - start, 30u);
}

TEST(VirtualClockTest, TickOnReadEndsPollingLoopsWithoutSleep)
{
    VirtualClock clock;
    platform::ScopedClock installed(clock);
    clock.setTickOnRead(1ms);
    DWORD start = GetTickCount();
    int polls = 0;
    while (GetTickCount() - start < 5000)
        ++polls;
    EXPECT_GE(polls, 4000);
    EXPECT_LE(polls, 5000);
}

// Rounds, because a thread woken but not yet run is a matter of scheduling.
constexpr int kWakeRounds = 20;

TEST(VirtualClockTest, WokenThreadEndsBeforeTheWakersTimeOut)
{
    for (int round = 0; round < kWakeRounds; ++round)
    {
        VirtualClock clock;
        platform::ScopedClock installed(clock);
        platform::Event stop(true, false), ended(true, false);
        platform::Thread worker(
            [&]
            {
                stop.wait(platform::Clock::kForever);
                ended.set();
                return DWORD{0};
            });
        Sleep(5); // the worker is inside its wait
        std::uint64_t before = clock.nowMs();
        stop.set();
        ASSERT_TRUE(ended.wait(5000ms)) << "round " << round;
        EXPECT_EQ(clock.nowMs(), before) << "round " << round;
    }
}

TEST(VirtualClockTest, PostedMessageIsHandledBeforeTheSendersSleepEnds)
{
    for (int round = 0; round < kWakeRounds; ++round)
    {
        VirtualClock clock;
        platform::ScopedClock installed(clock);
        auto& windows = platform::WindowRegistry::instance();
        HWND window = windows.create();
        std::atomic<int> handled{0};
        platform::Thread reader(
            [&]
            {
                platform::run_message_loop(window, [&](const MSG&) { ++handled; });
                return DWORD{0};
            });
        Sleep(5);
        PostMessageA(window, WM_APP + 1, 0, 0);
        Sleep(10);
        EXPECT_EQ(handled.load(), 1) << "round " << round;
        windows.destroy(window);
    }
}

TEST(SteadyClockTest, TicksAdvanceAndWaitTimesOut)
{
    platform::SteadyClock clock;
    std::uint64_t before = clock.nowMs();
    std::mutex mutex;
    std::condition_variable condition;
    std::unique_lock lock(mutex);
    EXPECT_FALSE(clock.waitFor(lock, condition, 5ms, [] { return false; }));
    EXPECT_GE(clock.nowMs() - before, 5u);
    EXPECT_TRUE(clock.waitFor(lock, condition, platform::Clock::kForever, [] { return true; }));
}

// A process that ends through exit() while a thread still reads the time: the clock outlives the statics
// that are destroyed under the thread, and no sanitizer reports the thread's calls.
TEST(SteadyClockTest, AThreadReadsTheTimeWhileTheProcessExits)
{
    int sortie[2];
    ASSERT_EQ(::pipe(sortie), 0);
    const pid_t enfant = ::fork();
    ASSERT_GE(enfant, 0);
    if (enfant == 0)
    {
        ::dup2(sortie[1], 2);
        std::thread(
            []
            {
                for (;;)
                    GetTickCount64();
            })
            .detach();
        Sleep(20);
        std::exit(0);
    }
    ::close(sortie[1]);
    std::string rapport;
    char tampon[512];
    for (ssize_t n; (n = ::read(sortie[0], tampon, sizeof tampon)) > 0;)
        rapport.append(tampon, static_cast<std::size_t>(n));
    ::close(sortie[0]);
    int etat = 0;
    ASSERT_EQ(::waitpid(enfant, &etat, 0), enfant);
    EXPECT_TRUE(WIFEXITED(etat) && WEXITSTATUS(etat) == 0) << rapport;
    EXPECT_EQ(rapport.find("runtime error"), std::string::npos) << rapport;
}

} // namespace
