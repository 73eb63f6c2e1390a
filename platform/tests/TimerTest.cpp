#include "platform/timer.h"
#include "platform/virtual_clock.h"
#include "platform/window.h"

#include <gtest/gtest.h>

namespace
{

using namespace std::chrono_literals;
using platform::WindowRegistry;

// The test thread takes part in virtual time, so time moves only when it
// waits for a message or advances the clock by hand.
class TimerTest : public ::testing::Test
{
  protected:
    ~TimerTest() override { WindowRegistry::instance().destroy(window); }

    // The tick count at which the next timer message arrives, if one does within limit.
    std::optional<std::uint64_t> nextTimerAt(std::chrono::milliseconds limit = 10s)
    {
        auto message = WindowRegistry::instance().get(window, limit);
        if (!message)
            return std::nullopt;
        EXPECT_EQ(message->message, WM_TIMER);
        lastId = message->wParam;
        return GetTickCount64() - start;
    }

    platform::VirtualClock clock;
    platform::ScopedClock installed{clock};
    platform::ClockParticipant participant;
    HWND window = WindowRegistry::instance().create("timer client");
    std::uint64_t start = GetTickCount64();
    WPARAM lastId = 0;
};

TEST_F(TimerTest, PostsEveryElapseUntilKilled)
{
    ASSERT_EQ(SetTimer(window, 7, 100, nullptr), 7u);
    EXPECT_EQ(nextTimerAt(), 100u);
    EXPECT_EQ(lastId, 7u);
    EXPECT_EQ(nextTimerAt(), 200u);
    EXPECT_TRUE(KillTimer(window, 7));
    EXPECT_EQ(nextTimerAt(1s), std::nullopt);
    EXPECT_FALSE(KillTimer(window, 7)) << "a killed timer is gone";
}

TEST_F(TimerTest, SettingATimerAgainRestartsItsDelay)
{
    ASSERT_TRUE(platform::set_timer(window, 1, 5000ms));
    clock.advance(3000ms);
    ASSERT_TRUE(platform::set_timer(window, 1, 5000ms));
    EXPECT_EQ(nextTimerAt(), 8000u);
    platform::kill_timer(window, 1);
}

TEST_F(TimerTest, DelayCountsFromWhenTheTimerWasSet)
{
    ASSERT_TRUE(platform::set_timer(window, 4, 100ms));
    clock.advance(100ms);
    EXPECT_EQ(nextTimerAt(), 100u) << "due at once, however late its thread started";
    EXPECT_EQ(nextTimerAt(), 200u);
    platform::kill_timer(window, 4);
}

// Time may move between the timer's thread reading the clock and its wait (another thread advanced it): the
// tick still comes at its time, not a reading's worth later. Here every reading moves time on by a step, as
// the set's and the thread's own before it waits do.
TEST_F(TimerTest, ATickComesAtItsTimeThoughTimeMovedBeforeItsThreadWaited)
{
    constexpr std::uint64_t step = 40;
    clock.setTickOnRead(std::chrono::milliseconds(step));
    ASSERT_TRUE(platform::set_timer(window, 6, 100ms));
    const auto message = WindowRegistry::instance().get(window, 10s);
    platform::kill_timer(window, 6);
    ASSERT_TRUE(message);
    EXPECT_EQ(message->time - static_cast<std::uint32_t>(start), 100u);
}

TEST_F(TimerTest, TimersOfOneWindowRunSideBySide)
{
    ASSERT_TRUE(platform::set_timer(window, 1, 300ms));
    ASSERT_TRUE(platform::set_timer(window, 2, 200ms));
    EXPECT_EQ(nextTimerAt(), 200u);
    EXPECT_EQ(lastId, 2u);
    EXPECT_EQ(nextTimerAt(), 300u);
    EXPECT_EQ(lastId, 1u);
    platform::kill_timer(window, 1);
    platform::kill_timer(window, 2);
}

// While the window does not read its queue the ticks do not pile up: one waits, the next comes after it is
// read.
TEST_F(TimerTest, TicksTheWindowHasNotReadMakeOneMessage)
{
    ASSERT_TRUE(platform::set_timer(window, 5, 100ms));
    Sleep(1050);
    EXPECT_EQ(WindowRegistry::instance().pending(window), 1u);
    EXPECT_EQ(nextTimerAt(), 1050u);
    EXPECT_EQ(nextTimerAt(), 1100u);
    platform::kill_timer(window, 5);
}

TEST_F(TimerTest, RefusesWhatWin32WouldNotRun)
{
    HWND gone = WindowRegistry::instance().create();
    WindowRegistry::instance().destroy(gone);
    EXPECT_EQ(SetTimer(gone, 1, 10, nullptr), 0u);
    int callback = 0;
    EXPECT_EQ(SetTimer(window, 1, 10, &callback), 0u) << "timer callbacks are not supported";
    EXPECT_FALSE(KillTimer(window, 1));
}

TEST_F(TimerTest, DestroyingTheWindowEndsItsTimer)
{
    ASSERT_TRUE(platform::set_timer(window, 3, 100ms));
    WindowRegistry::instance().destroy(window);
    clock.advance(250ms);
    EXPECT_TRUE(platform::kill_timer(window, 3)) << "the owner still kills it without harm";
}

} // namespace
