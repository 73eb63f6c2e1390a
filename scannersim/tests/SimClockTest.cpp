// Without a clock of its own the simulator follows the platform clock, so a test's virtual clock
// moves the scanner along.
#include <scannersim/SimScanner.h>

#include <platform/virtual_clock.h>

#include <gtest/gtest.h>

#include <optional>

#include "SimHarness.h"

namespace
{

std::uint32_t StatusWord(scannersim::SimScanner& sim, std::uint8_t command)
{
    const auto block = simtest::CommandBlock(0x89, command, 0, 0, 4);
    std::uint8_t out[4] = {};
    EXPECT_EQ(sim.Escape(0x1003, block.data(), 16, out, 4, nullptr), 0u);
    return simtest::Le32(out);
}

TEST(SimClockTest, FollowsTheInstalledVirtualClock)
{
    platform::VirtualClock clock;
    platform::ScopedClock installed(clock);
    scannersim::SimScanner sim(simtest::Harness::Running());
    const auto prnu = simtest::CommandBlock(0x8B, 0x7A, 0, 0, 20);
    std::uint8_t params[20] = {};
    ASSERT_EQ(sim.Escape(0x1002, prnu.data(), 16, params, 20, nullptr), 0u);
    EXPECT_EQ(StatusWord(sim, 0x78), 1u);
    clock.advance(std::chrono::milliseconds(60000));
    EXPECT_EQ(StatusWord(sim, 0x78), 0u);
}

TEST(SimClockTest, TimeGoesOnWhenTheClockIsSwapped)
{
    scannersim::SimScanner sim(simtest::Harness::Running());
    const auto before = sim.Now();
    {
        platform::VirtualClock clock(5);
        platform::ScopedClock installed(clock);
        EXPECT_GE(sim.Now(), before);
        clock.advance(std::chrono::milliseconds(1000));
        EXPECT_GE(sim.Now(), before + 1000);
    }
    EXPECT_GE(sim.Now(), before + 1000);
}

// One host run after another, each with a virtual clock of its own made in the same place: the
// second clock starts again from its origin where the first one was.
TEST(SimClockTest, TimeGoesOnWithAClockMadeAgainWhereTheLastOneWas)
{
    scannersim::SimScanner sim(simtest::Harness::Running());
    std::optional<platform::VirtualClock> clock;
    std::uint64_t reached = 0;
    for (int run = 0; run < 2; ++run)
    {
        clock.emplace();
        platform::ScopedClock installed(*clock);
        const auto start = sim.Now();
        EXPECT_GE(start, reached) << run;
        clock->advance(std::chrono::milliseconds(60000));
        EXPECT_EQ(sim.Now(), start + 60000) << run;
        reached = sim.Now();
    }
}

} // namespace
