// The APS carrier's status byte, its engagement and removal words as the service page drives them,
// and the positions of the film-level records.
#include "SimHarness.h"

#include <gtest/gtest.h>

#include <vector>

namespace apsgatestatustest
{

using scannersim::SimCarrier;
using simtest::Harness;

constexpr std::uint8_t kReadRegister = 0x11;
constexpr std::uint8_t kRegister = 0x10;
constexpr std::uint8_t kFcReset = 0x30;
constexpr std::uint8_t kEngage = 0x52;
constexpr std::uint8_t kRemove = 0x57;
constexpr std::uint8_t kPosition = 0x58;
// The same number as kEngage, but read back as a state word, where kEngage is sent as a control.
constexpr std::uint8_t kEngageState = 0x52;
constexpr std::uint8_t kRemovalState = 0x54;
constexpr std::uint8_t kFilmLevels = 0x38;
// 128 into register 1: film reads above that threshold, an empty gate below.
constexpr std::uint32_t kThreshold = 128 << 8 | 1;

// The cartridge goes into the profile, so it is already there when the simulator starts and no
// insertion has to be played.
Harness Carrier(SimCarrier carrier, bool cartridge)
{
    auto profile = Harness::Running();
    profile.carrier = carrier;
    profile.cartridge = cartridge;
    return Harness(profile);
}

// Asks for the register with a control, then fetches the answer after a short wait. The first byte
// tells whether there is an answer and the second is the value; 0xFFFF, which no byte can equal,
// stands for none.
std::uint32_t StatusByte(Harness& h)
{
    EXPECT_EQ(h.Control(kReadRegister, 0, 2), 0u);
    h.Wait(10);
    std::vector<std::uint8_t> result(8);
    EXPECT_EQ(h.Status(kRegister, 0, 2, result), 0u);
    return result[0] ? result[1] : 0xFFFF;
}

TEST(ApsGateStatus, EachSensorHasItsBit)
{
    struct Case
    {
        const char* name;
        bool cartridge;
        bool gateOpen;
        bool engage;
        std::uint32_t expected;
    };
    // The expected values are sums of bits: 4 without a cartridge, 8 with the gate open, and the
    // two lowest together (3) once the film is engaged. A cartridge at rest behind a closed gate
    // gives 0.
    const Case cases[] = {
        {"no cartridge", false, false, false, 4},
        {"cartridge in", true, false, false, 0},
        {"gate opened", true, true, false, 8},
        {"film out on the reel", true, false, true, 3},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Harness h = Carrier(SimCarrier::Aps, c.cartridge);
        // Starts each case with an empty gate, so that the 3 of the last case can come only from
        // engaging.
        h.sim->SetFilmPresent(false);
        ASSERT_EQ(h.Control(kRegister, 0, kThreshold), 0u);
        h.sim->SetApsGateOpen(c.gateOpen);
        if (c.engage)
        {
            ASSERT_EQ(h.Control(kEngage), 0u);
            h.Wait(5000);
            // The engagement has to have reached this state before the byte is read, or the case
            // would look at a film still on its way.
            ASSERT_EQ(h.Word(kEngageState), 18u);
        }
        EXPECT_EQ(StatusByte(h), c.expected);
    }
}

TEST(ApsGateStatus, AControllerHeldInResetAnswersAllOnes)
{
    Harness h = Carrier(SimCarrier::Aps, true);
    ASSERT_EQ(h.Control(kFcReset, 1), 0u);
    EXPECT_EQ(StatusByte(h), 255u);
    ASSERT_EQ(h.Control(kFcReset, 0), 0u);
    // Read again after the release, to show that the 255 came from the reset and not from the
    // carrier's own sensors.
    EXPECT_NE(StatusByte(h), 255u);
}

TEST(ApsGateStatus, OtherCarriersHaveOnlyTheFilmBitAndNoApsStates)
{
    Harness h = Carrier(SimCarrier::Film135, false);
    h.sim->SetFilmPresent(false);
    ASSERT_EQ(h.Control(kRegister, 0, kThreshold), 0u);
    // On the APS carrier the open gate would add 8 and the missing cartridge 4; here the byte has
    // to stay 0.
    h.sim->SetApsGateOpen(true);
    EXPECT_EQ(StatusByte(h), 0u);
    ASSERT_EQ(h.Control(kRemove), 0u);
    h.Wait(5000);
    EXPECT_EQ(h.Word(kEngageState), 0u);
    EXPECT_EQ(h.Word(kRemovalState), 0u);
}

TEST(ApsGateStatus, APositioningToTheFilmsStartIsAPartialRemovalOnTheRemovalWord)
{
    Harness h = Carrier(SimCarrier::Aps, true);
    ASSERT_EQ(h.Control(kEngage), 0u);
    h.Wait(5000);
    ASSERT_EQ(h.Control(kPosition, 0, 0), 0u);
    // Read with no wait after the command, to catch the movement while it runs: 100 to 199 is
    // under way, 1 is done.
    const std::uint32_t moving = h.Word(kRemovalState);
    EXPECT_TRUE(moving >= 100 && moving <= 199) << moving;
    h.Wait(2000);
    EXPECT_EQ(h.Word(kRemovalState), 1u);
    EXPECT_EQ(h.Word(0x30), 1u); // the film stays in the gate

    // A scripted positioning failure shows there too; a total removal follows its own sequence.
    h.sim->ScriptMechanism(scannersim::SimMechanism::ApsPosition, {{2, 0}});
    ASSERT_EQ(h.Control(kPosition, 0, 0), 0u);
    // The scripted result shows at once, without a wait.
    EXPECT_EQ(h.Word(kRemovalState), 2u);
    ASSERT_EQ(h.Control(kRemove), 0u);
    // The removal has to replace the 2 the failure left as soon as it starts. It ends on 1 as the
    // positioning did, so word 0x30 tells them apart: 1 with the film still in the gate, 0 once it
    // is out.
    EXPECT_NE(h.Word(kRemovalState), 2u);
    h.Wait(5000);
    EXPECT_EQ(h.Word(kRemovalState), 1u);
    EXPECT_EQ(h.Word(0x30), 0u);
}

TEST(ApsGateStatus, FilmLevelRecordsCarryTheirGivenPositions)
{
    Harness h = Carrier(SimCarrier::Aps, true);
    h.sim->SetFilmLevels({10, 20, 30});
    // Two equal positions on purpose: they have to stay two records.
    h.sim->SetFilmLevelPositions({7, 7, 9});
    std::vector<std::uint8_t> records(8 * 4);
    ASSERT_EQ(h.Status(kFilmLevels, 1, 4, records), 0u);
    // Only three positions are given, so the fourth record shows the simulator's own, 300.
    const std::uint32_t positions[] = {7, 7, 9, 300};
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ(simtest::Le32(&records[std::size_t(8 * i)]), positions[i]) << i;
        EXPECT_EQ(records[std::size_t(8 * i + 4)], 1u) << i;
    }
    // Records are 8 bytes, with the position in the first four and the level in byte 5, so the
    // third record's level is at 2 * 8 + 5 = 21.
    EXPECT_EQ(records[5], 10u);
    EXPECT_EQ(records[21], 30u);
}

} // namespace apsgatestatustest
