#include "platform/message_pump.h"

#include "platform/clock.h"
#include "platform/virtual_clock.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <thread>
#include <vector>

namespace
{

TEST(MessagePump, EachThreadDispatchesThroughItsOwnPump)
{
    EXPECT_FALSE(platform::pump_one_message()) << "no pump installed";
    int messages = 2;
    {
        platform::ScopedThreadPump pompe(
            [&]
            {
                if (messages == 0)
                    return false;
                --messages;
                return true;
            });
        EXPECT_TRUE(platform::pump_one_message());
        bool ailleurs = true;
        std::thread([&] { ailleurs = platform::pump_one_message(); }).join();
        EXPECT_FALSE(ailleurs) << "another thread has no pump";
        EXPECT_TRUE(platform::pump_one_message());
        EXPECT_FALSE(platform::pump_one_message()) << "queue empty";
        {
            platform::ScopedThreadPump interieure(
                []
                {
                    throw 1;
                    return true;
                });
            EXPECT_FALSE(platform::pump_one_message()) << "a throwing pump dispatched nothing";
        }
        messages = 1;
        EXPECT_TRUE(platform::pump_one_message()) << "the outer pump is back";
    }
    EXPECT_FALSE(platform::pump_one_message());
}

TEST(WindowPainter, AWaitPaintsAtItsStartEverySliceAndAtItsEndAndLastsItsTime)
{
    platform::VirtualClock clock;
    platform::ScopedClock installed(clock);
    std::vector<std::uint64_t> paints;
    const std::uint64_t debut = GetTickCount64();

    platform::sleep_painting(120);
    EXPECT_EQ(GetTickCount64() - debut, 120u);
    EXPECT_TRUE(paints.empty()) << "no painter: a plain sleep";
    {
        platform::ScopedThreadPainter peintre([&] { paints.push_back(GetTickCount64() - debut); });
        platform::sleep_painting(120);
        EXPECT_EQ(paints, (std::vector<std::uint64_t>{120, 170, 220, 240}));
        std::thread([] { platform::paint_windows(); }).join();
        EXPECT_EQ(paints.size(), 4u) << "another thread has no painter";
        paints.clear();
        platform::sleep_painting(0);
        EXPECT_EQ(paints, std::vector<std::uint64_t>{240}) << "even a wait of nothing paints once";
        {
            platform::ScopedThreadPainter lanceur([] { throw 1; });
            platform::sleep_painting(100);
            EXPECT_EQ(GetTickCount64() - debut, 340u) << "a throwing painter leaves the wait whole";
        }
        paints.clear();
        platform::paint_windows();
        EXPECT_EQ(paints, std::vector<std::uint64_t>{340}) << "the outer painter is back";
    }
    paints.clear();
    platform::paint_windows();
    EXPECT_TRUE(paints.empty());
}

} // namespace
