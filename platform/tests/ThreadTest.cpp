/*
 * Checks platform::Thread and the Win32-style thread calls: the value a thread's body returns
 * becomes its exit code, a wait ends when the thread does, and a priority can be set and read
 * back. Some bodies share locals with the test by reference or pointer, so the tests join or wait
 * before they read the result.
 */
#include "platform/thread.h"
#include "platform/handles.h"
#include "platform/virtual_clock.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <sys/resource.h>
#include <unistd.h>

namespace
{

using namespace std::chrono_literals;

TEST(ThreadTest, ExitCodeAndEndSignal)
{
    platform::Thread thread([] { return DWORD{42}; });
    EXPECT_TRUE(platform::wait_for(thread.done(), platform::Clock::kForever));
    EXPECT_TRUE(thread.finished());
    EXPECT_EQ(thread.exitCode(), 42u);
}

TEST(ThreadTest, EscapingExceptionEndsOnlyTheThread)
{
    platform::Thread thread([]() -> DWORD { throw std::runtime_error("boom"); });
    thread.join();
    EXPECT_EQ(thread.exitCode(), 0xFFFFFFFFu);
}

TEST(ThreadTest, LowerPriorityIsAppliedAsNiceValue)
{
    int nice = -100;
    platform::Thread thread(
        [&]
        {
            // On Linux a nice value belongs to one thread, hence the thread id. The body reads it
            // itself, so the priority must be in force before the body starts.
            nice = ::getpriority(PRIO_PROCESS, static_cast<id_t>(::gettid()));
            return DWORD{0};
        },
        THREAD_PRIORITY_LOWEST);
    thread.join();
    EXPECT_EQ(nice, 10);
    EXPECT_TRUE(thread.priorityApplied());
}

TEST(ThreadTest, PriorityHintIsKeptWhenNotPermitted)
{
    platform::Thread thread([] { return DWORD{0}; }, THREAD_PRIORITY_HIGHEST);
    thread.join();
    // The requested level is reported even if the system does not grant it; an unknown level such
    // as 12345 is rejected and the old one stays.
    EXPECT_EQ(thread.priority(), THREAD_PRIORITY_HIGHEST);
    EXPECT_FALSE(thread.setPriority(12345));
    EXPECT_EQ(thread.priority(), THREAD_PRIORITY_HIGHEST);
}

DWORD add_one(LPVOID parameter)
{
    return *static_cast<DWORD*>(parameter) + 1;
}

TEST(ThreadTest, CreateThreadHandleWaitsForTheEnd)
{
    platform::VirtualClock clock;
    platform::ScopedClock installed(clock);
    DWORD value = 6;
    DWORD id = 0;
    // The thread reads value through this pointer, so value must outlive it; 6 comes back as exit
    // code 7.
    HANDLE thread = CreateThread(nullptr, 0, add_one, &value, 0, &id);
    ASSERT_NE(thread, nullptr);
    EXPECT_TRUE(SetThreadPriority(thread, THREAD_PRIORITY_HIGHEST));
    EXPECT_EQ(WaitForSingleObject(thread, INFINITE), WAIT_OBJECT_0);
    DWORD code = 0;
    EXPECT_TRUE(GetExitCodeThread(thread, &code));
    EXPECT_EQ(code, 7u);
    EXPECT_EQ(GetThreadPriority(thread), THREAD_PRIORITY_HIGHEST);
    EXPECT_TRUE(CloseHandle(thread));
    EXPECT_EQ(GetThreadPriority(thread), THREAD_PRIORITY_ERROR_RETURN);
    EXPECT_EQ(CreateThread(nullptr, 0, add_one, &value, CREATE_SUSPENDED, nullptr), nullptr);
}

} // namespace
