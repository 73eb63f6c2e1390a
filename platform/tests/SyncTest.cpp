/*
 * Exercises events, mutexes, critical sections and the handle table, through the platform classes
 * and through the Win32 calls. The SyncTest fixture installs a virtual clock, so its sleeps and
 * timed waits run on simulated time; NamedEventTest does without it. Many tests put
 * platform::Thread objects in an inner scope or clear their vector, and rely on the destruction
 * waiting for the thread bodies before results are read.
 */
#include "platform/critical_section.h"
#include "platform/event.h"
#include "platform/handles.h"
#include "platform/mutex.h"
#include "platform/thread.h"
#include "platform/virtual_clock.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace
{

using namespace std::chrono_literals;

class SyncTest : public ::testing::Test
{
  protected:
    // count threads, each waiting on event without a time limit and counting itself in released.
    static std::vector<platform::Thread> WaitForever(platform::Event& event, std::atomic<int>& released,
                                                     int count)
    {
        // The threads keep references to the caller's event and counter, so both must outlive
        // them. The tests declare them before the vector, which is therefore destroyed first.
        std::vector<platform::Thread> waiters;
        for (int i = 0; i < count; ++i)
            waiters.emplace_back(
                [&]
                {
                    if (event.wait(platform::Clock::kForever))
                        ++released;
                    return DWORD{0};
                });
        return waiters;
    }

    // Declared before installed, which refers to it: members are destroyed in reverse order, so
    // the clock is uninstalled before it goes.
    platform::VirtualClock clock;
    platform::ScopedClock installed{clock};
};

TEST_F(SyncTest, ManualResetEventReleasesEveryWaiter)
{
    platform::Event event(true, false);
    std::atomic<int> released{0};
    std::vector<platform::Thread> waiters = WaitForever(event, released, 3);
    // Some threads may not have reached their wait yet. That does not matter here, because a
    // manual-reset event stays set and lets latecomers through.
    event.set();
    // Destroying the threads waits for them to end, which makes the count final.
    waiters.clear();
    EXPECT_EQ(released.load(), 3);
    EXPECT_TRUE(event.isSet());
}

// A virtual sleep of the unregistered test thread ends only once every
// registered waiter sits in its wait, so the waiters below are all blocked
// when the event is set.
TEST_F(SyncTest, ManualResetEventWakesEveryBlockedWaiter)
{
    platform::Event event(true, false);
    std::atomic<int> released{0};
    std::vector<platform::Thread> waiters = WaitForever(event, released, 3);
    Sleep(10);
    EXPECT_EQ(released.load(), 0);
    event.set();
    // Gives the woken threads the chance to count themselves before the main thread reads the
    // total.
    Sleep(10);
    EXPECT_EQ(released.load(), 3);
    EXPECT_TRUE(event.isSet());
}

TEST_F(SyncTest, AutoResetEventWakesExactlyOneBlockedWaiterPerSet)
{
    platform::Event event(false, false);
    std::atomic<int> released{0};
    std::vector<platform::Thread> waiters = WaitForever(event, released, 3);
    Sleep(10);
    // The count goes 1, 2, 3. The sleep after each set matters: setting an auto-reset event that
    // is still set adds nothing, so two quick sets could release a single waiter.
    for (int expected = 1; expected <= 3; ++expected)
    {
        event.set();
        Sleep(10);
        EXPECT_EQ(released.load(), expected);
        EXPECT_FALSE(event.isSet()) << "the wait that was satisfied reset it";
    }
}

TEST_F(SyncTest, AutoResetEventReleasesOneWaiter)
{
    // Without this registration virtual time could run past the 1000 ms while this thread is still
    // on its way to set().
    platform::ClockParticipant main; // time waits for this thread too
    platform::Event event(false, false);
    std::atomic<int> released{0}, timedOut{0};
    {
        std::vector<platform::Thread> waiters;
        for (int i = 0; i < 2; ++i)
            waiters.emplace_back(
                [&]
                {
                    (event.wait(1000ms) ? released : timedOut)++;
                    return DWORD{0};
                });
        // One set for two waiters: one takes the signal, the other runs into its time limit. The
        // end of the block waits for both before the counts are read.
        event.set();
    }
    EXPECT_EQ(released.load(), 1);
    EXPECT_EQ(timedOut.load(), 1);
    EXPECT_FALSE(event.isSet());
}

TEST_F(SyncTest, NamedEventIsSharedWithinTheProcess)
{
    HANDLE first = CreateEventA(nullptr, TRUE, FALSE, "TQ_TEST_EVENT");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(GetLastError(), ERROR_SUCCESS);
    // This asks for an auto-reset event, but the name exists already, so the call returns a handle
    // to the first event and its manual-reset kind stands.
    HANDLE second = CreateEventA(nullptr, FALSE, FALSE, "TQ_TEST_EVENT");
    EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
    HANDLE opened = OpenEventA(0, FALSE, "TQ_TEST_EVENT");
    ASSERT_NE(opened, nullptr);
    EXPECT_TRUE(SetEvent(first));
    // Set through one handle, seen through another. Had this wait reset the event, the wait on
    // opened would time out.
    EXPECT_EQ(WaitForSingleObject(second, 0), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForSingleObject(opened, 0), WAIT_OBJECT_0) << "manual reset kept from the creation";
    EXPECT_TRUE(CloseHandle(first));
    EXPECT_TRUE(CloseHandle(second));
    EXPECT_TRUE(CloseHandle(opened));
    EXPECT_EQ(OpenEventA(0, FALSE, "TQ_TEST_EVENT"), nullptr) << "the name goes with its last handle";
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
    // Events and mutexes share one set of names. A name held by the other kind gives
    // ERROR_INVALID_HANDLE, whereas a free name gives ERROR_FILE_NOT_FOUND.
    HANDLE mutex = CreateMutexA(nullptr, FALSE, "TQ_TEST_EVENT");
    EXPECT_EQ(OpenEventA(0, FALSE, "TQ_TEST_EVENT"), nullptr) << "a mutex's name";
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    CloseHandle(mutex);
}

TEST(NamedEventTest, OpeningAFreeNameNeverLendsACreatorAnotherKindOfEvent)
{
    std::atomic<bool> stop{false};
    // Opens the name over and over while the main thread creates and closes it, to hit the moments
    // when the name is just appearing or vanishing.
    std::thread opener(
        [&]
        {
            while (!stop)
                if (HANDLE opened = OpenEventA(0, FALSE, "TQ_TEST_RACE"))
                    CloseHandle(opened);
        });
    int manual = 0;
    for (int i = 0; i < 3000; ++i)
    {
        HANDLE event = CreateEventA(nullptr, FALSE, FALSE, "TQ_TEST_RACE");
        SetEvent(event);
        // Takes the signal of an auto-reset event, so the second wait can succeed only if the
        // event is of the manual-reset kind.
        WaitForSingleObject(event, 0);
        if (WaitForSingleObject(event, 0) == WAIT_OBJECT_0)
            ++manual;
        CloseHandle(event);
    }
    // The opener loops until it sees this flag, so it must be set before the join.
    stop = true;
    opener.join();
    EXPECT_EQ(manual, 0) << "auto-reset events came back manual";
}

TEST_F(SyncTest, WaitForAnyGivesLowestSignalledIndex)
{
    // In order: manual reset and not set, auto reset and set, manual reset and set.
    HANDLE events[3] = {CreateEventA(nullptr, TRUE, FALSE, nullptr),
                        CreateEventA(nullptr, FALSE, TRUE, nullptr),
                        CreateEventA(nullptr, TRUE, TRUE, nullptr)};
    // Index 1 is the lowest one set, and the wait resets it. The same call then finds index 2,
    // which stays set.
    EXPECT_EQ(WaitForMultipleObjects(3, events, FALSE, 100), WAIT_OBJECT_0 + 1);
    EXPECT_EQ(WaitForMultipleObjects(3, events, FALSE, 100), WAIT_OBJECT_0 + 2) << "auto reset consumed";
    for (HANDLE event : events)
        CloseHandle(event);
}

TEST_F(SyncTest, WaitForAllNeedsEveryObjectAtOnce)
{
    HANDLE events[2] = {CreateEventA(nullptr, FALSE, TRUE, nullptr),
                        CreateEventA(nullptr, FALSE, FALSE, nullptr)};
    // Only the first event is set, so the wait for both runs out its 2000 ms of virtual time.
    EXPECT_EQ(WaitForMultipleObjects(2, events, TRUE, 2000), WAIT_TIMEOUT);
    EXPECT_EQ(WaitForSingleObject(events[0], 0), WAIT_OBJECT_0) << "a failed wait-all takes nothing";
    // The check above took this event's signal, so it has to be set again for the wait-all to
    // succeed.
    SetEvent(events[0]);
    SetEvent(events[1]);
    EXPECT_EQ(WaitForMultipleObjects(2, events, TRUE, 0), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForMultipleObjects(2, events, FALSE, 0), WAIT_TIMEOUT) << "both auto resets consumed";
    for (HANDLE event : events)
        CloseHandle(event);
}

TEST_F(SyncTest, UnknownHandlesAreRefused)
{
    HANDLE bogus = reinterpret_cast<HANDLE>(0x12345);
    EXPECT_EQ(WaitForSingleObject(bogus, 0), WAIT_FAILED);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    EXPECT_FALSE(SetEvent(bogus));
    EXPECT_FALSE(CloseHandle(bogus));
    // Compared with a starting count, not with zero, as other handles may be open in the process.
    const std::size_t open = platform::handles_live();
    HANDLE event = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    EXPECT_EQ(platform::handles_live(), open + 1);
    EXPECT_TRUE(CloseHandle(event));
    EXPECT_FALSE(CloseHandle(event)) << "closing twice is refused";
    EXPECT_EQ(platform::handles_live(), open) << "the table counts the handles still open";
    HANDLE mutex = CreateMutexA(nullptr, FALSE, nullptr);
    EXPECT_FALSE(SetEvent(mutex)) << "a mutex is not an event";
    CloseHandle(mutex);
    // A wait on no objects is an error, not an immediate success.
    EXPECT_EQ(WaitForMultipleObjects(0, nullptr, FALSE, 0), WAIT_FAILED);
}

TEST_F(SyncTest, MutexIsRecursiveAndOwnedByOneThread)
{
    // TRUE makes the creating thread the owner at once. With the wait below it holds the mutex
    // twice and has to release it twice.
    HANDLE mutex = CreateMutexA(nullptr, TRUE, nullptr);
    EXPECT_EQ(WaitForSingleObject(mutex, 0), WAIT_OBJECT_0) << "the owner enters again";
    DWORD otherResult = 0;
    {
        platform::Thread other(
            [&]
            {
                otherResult = WaitForSingleObject(mutex, 500);
                // The failed release is recorded in a high bit beside the wait result, so one
                // DWORD carries both outcomes out of the thread: 0x102 for the timeout becomes
                // 0x10102.
                if (ReleaseMutex(mutex) == FALSE && GetLastError() == ERROR_NOT_OWNER)
                    otherResult |= 0x10000;
                return DWORD{0};
            });
    }
    EXPECT_EQ(otherResult, WAIT_TIMEOUT | 0x10000);
    // One release for the creation and one for the second entry; the third finds no ownership
    // left.
    EXPECT_TRUE(ReleaseMutex(mutex));
    EXPECT_TRUE(ReleaseMutex(mutex));
    EXPECT_FALSE(ReleaseMutex(mutex)) << "released as often as taken";
    {
        platform::Thread other(
            [&]
            {
                // The mutex is now free, so the same wait that timed out before succeeds.
                // Releasing it keeps the thread from ending as owner.
                otherResult = WaitForSingleObject(mutex, 500);
                ReleaseMutex(mutex);
                return DWORD{0};
            });
    }
    EXPECT_EQ(otherResult, WAIT_OBJECT_0);
    CloseHandle(mutex);
}

TEST_F(SyncTest, MutexOfAnEndedOwnerIsTakenOverAsAbandoned)
{
    HANDLE mutex = CreateMutexA(nullptr, FALSE, nullptr);
    {
        platform::Thread owner(
            [&]
            {
                WaitForSingleObject(mutex, INFINITE);
                WaitForSingleObject(mutex, INFINITE);
                return DWORD{0}; // ends owning it twice
            });
    }
    // WAIT_ABANDONED still grants ownership, so the caller must release the mutex as after a
    // normal wait.
    EXPECT_EQ(WaitForSingleObject(mutex, 1000), WAIT_ABANDONED) << "taken over, not hung";
    EXPECT_TRUE(ReleaseMutex(mutex));
    // The ended thread's two entries are not inherited: the takeover starts again at one.
    EXPECT_FALSE(ReleaseMutex(mutex)) << "the new owner holds it once";
    EXPECT_EQ(WaitForSingleObject(mutex, 0), WAIT_OBJECT_0) << "abandonment is reported once";
    EXPECT_TRUE(ReleaseMutex(mutex));

    HANDLE event = CreateEventA(nullptr, TRUE, TRUE, nullptr);
    {
        platform::Thread owner(
            [&]
            {
                WaitForSingleObject(mutex, INFINITE);
                return DWORD{0};
            });
    }
    HANDLE both[2] = {event, mutex};
    // A wait for all reports abandonment too, offset by the index of the abandoned mutex, here 1.
    // The event at index 0 is set and does not affect the code.
    EXPECT_EQ(WaitForMultipleObjects(2, both, TRUE, 0), WAIT_ABANDONED + 1);
    EXPECT_TRUE(ReleaseMutex(mutex));
    CloseHandle(event);
    CloseHandle(mutex);
}

TEST_F(SyncTest, NamedMutexKeepsItsOwnerOnSecondCreate)
{
    auto first = platform::Mutex::open("TQ_TEST_MUTEX", true);
    bool existed = false;
    // Opening an existing name yields the same object. Passing false for ownership does not take
    // it away from the thread that got it with the first call.
    auto second = platform::Mutex::open("TQ_TEST_MUTEX", false, &existed);
    EXPECT_TRUE(existed);
    EXPECT_EQ(first, second);
    EXPECT_TRUE(second->ownedByCaller());
    EXPECT_TRUE(first->release());
}

TEST_F(SyncTest, CriticalSectionIsRecursiveAndExcludesOthers)
{
    CRITICAL_SECTION section;
    InitializeCriticalSection(&section);
    // Held through the setup: the nested try below is undone at once, so one entry remains and
    // keeps the threads out until it is left.
    EnterCriticalSection(&section);
    EXPECT_TRUE(TryEnterCriticalSection(&section));
    LeaveCriticalSection(&section);
    int counter = 0;
    {
        std::vector<platform::Thread> threads;
        for (int t = 0; t < 2; ++t)
            threads.emplace_back(
                [&]
                {
                    for (int i = 0; i < 1000; ++i)
                    {
                        EnterCriticalSection(&section);
                        // counter is a plain int, so the section alone protects it. Without
                        // exclusion some of the 2 * 1000 increments could be lost.
                        ++counter;
                        LeaveCriticalSection(&section);
                    }
                    return DWORD{0};
                });
        // Lets the threads in. It must come before the end of the block, where their destruction
        // waits for them; otherwise both sides would wait for ever.
        LeaveCriticalSection(&section);
    }
    EXPECT_EQ(counter, 2000);
    DeleteCriticalSection(&section);
}

} // namespace
