/*
 * Checks the per-thread hooks for dispatching one message and for painting windows while a wait
 * runs. A scoped object installs a hook for the current thread, hides the one installed before it
 * and brings that one back when it ends. Without a hook the calls do nothing, and an exception
 * thrown by a hook is caught and written to stderr instead of reaching the caller. The wait tests
 * run on a virtual clock, so tick counts can be compared exactly.
 */
#include "platform/message_pump.h"

#include "platform/clock.h"
#include "platform/virtual_clock.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace
{

TEST(MessagePump, EachThreadDispatchesThroughItsOwnPump)
{
    EXPECT_FALSE(platform::pump_one_message()) << "no pump installed";
    // Stands in for a message queue. The pump captures it by reference, so it is declared outside
    // the pump's scope and can be refilled later.
    int messages = 2;
    {
        platform::ScopedThreadPump pump(
            [&]
            {
                if (messages == 0)
                    return false;
                --messages;
                return true;
            });
        EXPECT_TRUE(platform::pump_one_message());
        bool elsewhere = true;
        // The result starts as true so that false can only come from the call. Joining before the
        // check means the two threads do not touch the variable at the same time. The counter also
        // stays at 1, which the next call uses up.
        std::thread([&] { elsewhere = platform::pump_one_message(); }).join();
        EXPECT_FALSE(elsewhere) << "another thread has no pump";
        EXPECT_TRUE(platform::pump_one_message());
        EXPECT_FALSE(platform::pump_one_message()) << "queue empty";
        {
            platform::ScopedThreadPump inner(
                []
                {
                    throw 1;
                    // Never reached, but it gives the lambda a bool result; with the throw alone
                    // the type would be deduced as void.
                    return true;
                });
            // The caught exception is written to stderr, so the output is captured to keep it out
            // of the test log.
            testing::internal::CaptureStderr();
            EXPECT_FALSE(platform::pump_one_message()) << "a throwing pump dispatched nothing";
            testing::internal::GetCapturedStderr();
        }
        // The outer queue was empty, so it gets one message: a true result then shows that the
        // outer pump is being asked again.
        messages = 1;
        EXPECT_TRUE(platform::pump_one_message()) << "the outer pump is back";
    }
    EXPECT_FALSE(platform::pump_one_message());
}

TEST(WindowPainter, AWaitPaintsAtItsStartEverySliceAndAtItsEndAndLastsItsTime)
{
    platform::VirtualClock clock;
    // From here GetTickCount64 and the waits follow the virtual clock, so 120 ms pass at once and
    // exactly.
    platform::ScopedClock installed(clock);
    std::vector<std::uint64_t> paints;
    const std::uint64_t start = GetTickCount64();

    platform::sleep_painting(120);
    EXPECT_EQ(GetTickCount64() - start, 120u);
    EXPECT_TRUE(paints.empty()) << "no painter: a plain sleep";
    {
        platform::ScopedThreadPainter painter([&] { paints.push_back(GetTickCount64() - start); });
        platform::sleep_painting(120);
        // The wait begins at 120 and paints there, then after each slice of 50 ms (170, 220), and
        // last at its end, 240, after a shorter slice of 20.
        EXPECT_EQ(paints, (std::vector<std::uint64_t>{120, 170, 220, 240}));
        std::thread([] { platform::paint_windows(); }).join();
        EXPECT_EQ(paints.size(), 4u) << "another thread has no painter";
        paints.clear();
        platform::sleep_painting(0);
        EXPECT_EQ(paints, std::vector<std::uint64_t>{240}) << "even a wait of nothing paints once";
        {
            platform::ScopedThreadPainter thrower([] { throw 1; });
            testing::internal::CaptureStderr();
            // Hides the recording painter for 100 ms, moving the clock from 240 to 340. A throw at
            // the first paint must not cut the remaining slices short.
            platform::sleep_painting(100);
            testing::internal::GetCapturedStderr();
            EXPECT_EQ(GetTickCount64() - start, 340u) << "a throwing painter leaves the wait whole";
        }
        paints.clear();
        platform::paint_windows();
        EXPECT_EQ(paints, std::vector<std::uint64_t>{340}) << "the outer painter is back";
    }
    paints.clear();
    platform::paint_windows();
    EXPECT_TRUE(paints.empty());
}

// What a painter or a pump threw is written once per throw, with where it was caught and its text.
TEST(WindowPainter, WhatAThrowingPainterOrPumpThrewIsTraced)
{
    struct Case
    {
        const char* name;
        // A plain function pointer is enough because the lambdas below capture nothing.
        void (*run)();
        const char* where;
        const char* text;
    };
    const Case cases[] = {
        {"painter, standard exception",
         []
         {
             platform::ScopedThreadPainter painter([] { throw std::runtime_error("no backing store"); });
             platform::paint_windows();
         },
         "paint_windows: the thread's painter threw", "no backing store"},
        {"painter, anything else",
         []
         {
             // A thrown int carries no message, so the trace has to fall back on a fixed text.
             platform::ScopedThreadPainter painter([] { throw 7; });
             platform::paint_windows();
         },
         "paint_windows: the thread's painter threw", "Exception (unknown)"},
        {"pump, standard exception",
         []
         {
             platform::ScopedThreadPump pump([]() -> bool { throw std::logic_error("queue torn"); });
             EXPECT_FALSE(platform::pump_one_message());
         },
         "pump_one_message: the thread's pump threw", "queue torn"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Captured anew for each case, so that the count of lines below covers the output of one
        // throw alone.
        testing::internal::CaptureStderr();
        c.run();
        const std::string traced = testing::internal::GetCapturedStderr();
        // Searching backwards from position 0 can match only at the very start, so this asks
        // whether the trace begins with the place of the catch.
        EXPECT_EQ(traced.rfind(c.where, 0), 0u) << traced;
        EXPECT_NE(traced.find("message_pump.cpp:"), std::string::npos) << traced;
        EXPECT_NE(traced.find(c.text), std::string::npos) << traced;
        EXPECT_EQ(std::count(traced.begin(), traced.end(), '\n'), 1) << traced;
    }
}

} // namespace
