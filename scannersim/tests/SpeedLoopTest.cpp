// The film motor's speed under its PID gains, as ACEX register 1 shows it and the motor's tables
// record it.
#include "SimHarness.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace
{

using simtest::Harness;

constexpr std::uint8_t kSetpoints = 0x44;
constexpr std::uint8_t kPower = 0x43;
constexpr std::uint8_t kAcexRead = 0x70;
constexpr std::uint8_t kHsyncDelays = 0x42;
constexpr std::uint8_t kPwmTable = 0x45;
// Same number as kSetpoints without a clash: that one is sent with Control, this one with Status,
// and the two use different block kinds. In the same way 0x43 is power in Control and the film's
// position in Word.
constexpr std::uint8_t kCurrents = 0x44;
constexpr std::int32_t kSetpoint = 250;

struct Gains
{
    std::int32_t ki, kp, kd;
};

// Initial PWM 40, forward, set-point 250, the gains, integration from the 12th period.
std::vector<std::uint8_t> Block(const Gains& g)
{
    // Seven little-endian words of four bytes each.
    std::vector<std::uint8_t> block(28);
    const std::int32_t words[7] = {40, 0, kSetpoint, g.ki, g.kp, g.kd, 12};
    for (int i = 0; i < 7; ++i)
        simtest::PutLe32(block.data() + 4 * i, std::uint32_t(words[i]));
    return block;
}

// The gains go in before the power is switched on. A failed ASSERT leaves only this helper: the
// test is marked as failed but carries on.
void Start(Harness& h, const Gains& g)
{
    ASSERT_EQ(h.Control(kSetpoints, 0, 0, Block(g)), 0u);
    ASSERT_EQ(h.Control(kPower, 1, 255), 0u);
}

// The speed in register 1 every 10 ms from 200 ms after the start to 1190 ms.
std::vector<std::int32_t> Speeds(Harness& h)
{
    // Moves the clock by 200 + 100 * 10 = 1200 ms in all, so each call uses up that much of the
    // run.
    std::vector<std::int32_t> speeds;
    h.Wait(200);
    for (int i = 0; i < 100; ++i)
    {
        // The speed is the upper half of the register; the lower half keeps what was written to
        // it.
        speeds.push_back(std::int32_t(h.Word(kAcexRead, 1) >> 16));
        h.Wait(10);
    }
    return speeds;
}

std::vector<std::uint32_t> Table(Harness& h, std::uint8_t command)
{
    std::vector<std::uint8_t> out(4 * 1024);
    // EXPECT, because ASSERT cannot be used in a function that returns a value.
    EXPECT_EQ(h.Status(command, 0, 1024, out), 0u);
    std::vector<std::uint32_t> values(1024);
    for (std::size_t i = 0; i < values.size(); ++i)
        values[i] = simtest::Le32(out.data() + 4 * i);
    return values;
}

TEST(SpeedLoopTest, TheGainsMakeTheMotorSettleFallShortOvershootOrShake)
{
    struct Case
    {
        Gains gains;
        std::int32_t lowFrom, lowTo;   // the lowest speed from 200 ms on lies within these
        std::int32_t highFrom, highTo; // and the highest within these
        const char* what;
    };
    // With the set-point at 250, the settled run has its lowest speed in 242..250 and its highest
    // in 250..258. Without integral both lie in 230..245, so the motor never reaches the
    // set-point. The overshooting run must fall to 220 or lower and climb to 290 or higher, the
    // shaking one to 242 and 275.
    const Case cases[] = {
        {{2000, 50, 300}, kSetpoint - 8, kSetpoint, kSetpoint, kSetpoint + 8, "settled"},
        {{0, 10, 100},
         kSetpoint - 20,
         kSetpoint - 5,
         kSetpoint - 20,
         kSetpoint - 5,
         "short without integral"},
        {{50000, 10, 100}, 0, kSetpoint - 30, kSetpoint + 40, 1000, "overshooting and swinging"},
        {{2000, 500, 300}, 0, kSetpoint - 8, kSetpoint + 25, 1000, "shaking"},
    };
    for (const Case& c : cases)
    {
        // A new harness for each case, so that every run begins with a fresh simulator.
        Harness h;
        Start(h, c.gains);
        const std::vector<std::int32_t> speeds = Speeds(h);
        const auto [low, high] = std::minmax_element(speeds.begin(), speeds.end());
        EXPECT_GE(*low, c.lowFrom) << c.what;
        EXPECT_LE(*low, c.lowTo) << c.what;
        EXPECT_GE(*high, c.highFrom) << c.what;
        EXPECT_LE(*high, c.highTo) << c.what;
    }
}

TEST(SpeedLoopTest, ARunRepeatsWhateverRanBefore)
{
    Harness h;
    Start(h, {2000, 50, 300});
    const std::vector<std::int32_t> first = Speeds(h);
    // Restarts with swinging gains while the first run is still on, to leave behind a state that
    // would show in the third run if anything carried over.
    Start(h, {50000, 10, 100});
    Speeds(h);
    ASSERT_EQ(h.Control(kPower, 0, 0xFF), 0u);
    EXPECT_EQ(h.Word(kAcexRead, 1) >> 16, 0u) << "braked to a stop";
    h.Wait(10);
    Start(h, {2000, 50, 300});
    // Compares all hundred samples exactly, which works because they are taken at the same times
    // after each start.
    EXPECT_EQ(Speeds(h), first);
}

TEST(SpeedLoopTest, ARunRecordsItsSpeedsPwmAndCurrentsFromTheTablesStart)
{
    Harness h;
    // Fills the register's lower half with a pattern, to show that the speed is written only to
    // the upper half.
    ASSERT_EQ(h.Control(0x70, 1, 0x1234), 0u);
    Start(h, {2000, 50, 300});
    h.Wait(2);
    const std::uint32_t firstSpeed = h.Word(kAcexRead, 1);
    EXPECT_EQ(firstSpeed & 0xFFFF, 0x1234u) << "the written half stays";
    // Together with the 2 ms above this makes 1000 ms, or 500 periods, which fill entries 0 to
    // 499.
    h.Wait(998);
    const std::uint32_t lastSpeed = h.Word(kAcexRead, 1) >> 16;
    const std::vector<std::uint32_t> speeds = Table(h, kHsyncDelays);
    const std::vector<std::uint32_t> pwm = Table(h, kPwmTable);
    const std::vector<std::uint32_t> currents = Table(h, kCurrents);
    // Five hundred periods of 2 ms, then nothing yet.
    EXPECT_EQ(speeds[0], firstSpeed >> 16);
    EXPECT_EQ(speeds[499], lastSpeed);
    EXPECT_NEAR(double(lastSpeed), kSetpoint, 5);
    EXPECT_EQ(speeds[500], 0u);
    EXPECT_EQ(pwm[500], 0u);
    EXPECT_EQ(currents[500], 0u);
    // Driven hard from a standstill, the motor draws most at the start; the PWM then settles where
    // it holds the set-point against the load.
    EXPECT_GT(pwm[0], 100u);
    // (250 + 20) / 6 is 45, so the PWM may end between 42 and 48.
    EXPECT_NEAR(double(pwm[499]), (kSetpoint + 20) / 6.0, 3);
    EXPECT_EQ(*std::max_element(currents.begin(), currents.end()), currents[0]);
    EXPECT_NEAR(double(currents[499]), 100, 30);
}

TEST(SpeedLoopTest, AStalledMotorHoldsTheRegisterAndRecordsNothing)
{
    Harness h;
    const std::vector<std::uint32_t> before = Table(h, kHsyncDelays);
    h.sim->SetMotorFaults({.stalled = true});
    // Puts 77 in the speed half before the start; a motor that does not turn gives no new speed to
    // replace it.
    ASSERT_EQ(h.Control(0x70, 1, 77u << 16), 0u);
    Start(h, {2000, 50, 300});
    const std::vector<std::int32_t> speeds = Speeds(h);
    EXPECT_EQ(speeds, std::vector<std::int32_t>(speeds.size(), 77));
    EXPECT_EQ(Table(h, kHsyncDelays), before);
    EXPECT_EQ(std::int32_t(h.Word(0x43)), 0) << "the film has not moved";
}

} // namespace
