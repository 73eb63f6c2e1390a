// The carrier module's registers and the mechanics' state sequences on the simulator clock.
#include "FilmReading.h"

#include <scannersim/SimMechanism.h>

#include <gtest/gtest.h>

#include <algorithm>

namespace
{

using namespace simtest;
using scannersim::SimCarrier;
using scannersim::SimMechanism;

// A carrier module register as the driver reads it: request, then fetch; 0xFFFF when not valid.
std::uint32_t CarrierRegister(Harness& h, std::uint8_t reg)
{
    EXPECT_EQ(h.Control(0x11, 0, reg), 0u);
    h.Wait(10); // the module answers a moment later, as the driver waits
    std::vector<std::uint8_t> result(8);
    EXPECT_EQ(h.Status(0x10, 0, reg, result), 0u);
    return result[0] ? result[1] : 0xFFFF;
}

void WriteCarrierRegister(Harness& h, std::uint8_t reg, std::uint8_t value)
{
    ASSERT_EQ(h.Control(0x10, 0, std::uint32_t(value) << 8 | reg), 0u);
}

Harness WithCarrier(SimCarrier carrier)
{
    auto profile = Harness::Running();
    profile.carrier = carrier;
    profile.cartridge = carrier == SimCarrier::Aps;
    return Harness(profile);
}

TEST(CarrierRegisterTest, DetectionBitComparesTheFilmWithTheThresholdWrittenToRegisterOne)
{
    Harness h = WithCarrier(SimCarrier::Film135);
    WriteCarrierRegister(h, 0, 255); // LED on, as the driver does first
    WriteCarrierRegister(h, 1, 128);
    EXPECT_EQ(CarrierRegister(h, 2), 1u);
    WriteCarrierRegister(h, 1, 250); // above what the film lets through
    EXPECT_EQ(CarrierRegister(h, 2), 0u);
    WriteCarrierRegister(h, 1, 128);
    h.sim->SetFilmPresent(false);
    EXPECT_EQ(CarrierRegister(h, 2), 0u);
}

// The LEDs light the film sensor: with no film in the gate it reads higher while they are on, at the
// level whose 0.8 is the shipped threshold of 128; film reads its own level either way.
TEST(CarrierRegisterTest, RegisterEightRisesWithTheLedsWhenNoFilmIsInTheGate)
{
    struct Case
    {
        bool film;
        std::uint8_t led;
        std::uint32_t level;
    };
    for (const Case& c :
         {Case{false, 0, 30}, Case{false, 255, 160}, Case{true, 0, 200}, Case{true, 255, 200}})
    {
        SCOPED_TRACE(::testing::Message() << "film " << c.film << " LED " << int(c.led));
        Harness h = WithCarrier(SimCarrier::Film135);
        h.sim->SetFilmPresent(c.film);
        WriteCarrierRegister(h, 0, c.led);
        EXPECT_EQ(CarrierRegister(h, 8), c.level);
        WriteCarrierRegister(h, 1, 128);
        EXPECT_EQ(CarrierRegister(h, 2), c.film ? 1u : 0u) << "the detection bit sees the film alone";
    }
}

TEST(CarrierRegisterTest, RegisterZeroReadsTheCarriersTypeByteWhateverTheLedCommand)
{
    struct Case
    {
        SimCarrier carrier;
        char type;
    };
    for (const Case& c : {Case{SimCarrier::MountedSlide, '0'}, Case{SimCarrier::Film135, '1'},
                          Case{SimCarrier::Aps, '2'}, Case{SimCarrier::Film120, '3'}})
    {
        Harness h = WithCarrier(c.carrier);
        WriteCarrierRegister(h, 0, 255);
        EXPECT_EQ(CarrierRegister(h, 0), std::uint32_t(c.type)) << c.type;
        h.sim->SetCarrierTypeByte('7');
        EXPECT_EQ(CarrierRegister(h, 0), std::uint32_t('7'));
    }
}

TEST(CarrierRegisterTest, RegisterOneReadsTheCarriersSoftwareVersion)
{
    Harness h = WithCarrier(SimCarrier::Aps);
    EXPECT_GE(CarrierRegister(h, 1), 21u); // accepted by default
    WriteCarrierRegister(h, 1, 128);       // a threshold written there does not change it
    EXPECT_GE(CarrierRegister(h, 1), 21u);
    for (std::uint8_t version : {20, 21})
    {
        h.sim->SetCarrierSoftwareVersion(version);
        EXPECT_EQ(CarrierRegister(h, 1), version);
    }
}

TEST(CarrierRegisterTest, RegisterElevenFollowsTheFocusMotorRoundItsEncoder)
{
    Harness h = WithCarrier(SimCarrier::MountedSlide);
    ASSERT_EQ(h.Control(0xA2, 0), 0u); // to the encoder's zero
    h.Wait(2000);
    EXPECT_EQ(CarrierRegister(h, 11), 0u);
    EXPECT_EQ(h.Word(0xA5), 1u);
    ASSERT_EQ(h.Control(0xA2, 100), 0u);
    EXPECT_EQ(h.Word(0xA5), 0u); // on its way
    h.Wait(200);
    const auto moving = CarrierRegister(h, 11);
    EXPECT_GT(moving, 0u);
    EXPECT_LT(moving, 110u);
    h.Wait(2000);
    EXPECT_EQ(h.Word(0xA5), 1u);
    EXPECT_EQ(CarrierRegister(h, 11), 110u); // the motor stops 10 counts past the position
    ASSERT_EQ(h.Control(0xA2, 245), 0u);
    h.Wait(2000);
    EXPECT_EQ(CarrierRegister(h, 11), 5u); // forward through 249
}

// A worn focus motor coasts further the further its cam turns: its spread of counts is added in
// proportion to the target, nothing near the zero, all of it at 249; a profile chooses both.
TEST(CarrierRegisterTest, AFocusMotorsOvershootGrowsTowardsTheFarEndByItsSpread)
{
    struct Case
    {
        std::uint32_t target;
        std::uint32_t reached;
    };
    auto profile = Harness::Running();
    profile.carrier = SimCarrier::MountedSlide;
    profile.focusInertia = 10;
    profile.focusInertiaSpread = 3;
    Harness h(profile);
    for (const Case& c : {Case{49, 59}, Case{99, 110}, Case{149, 160}, Case{199, 211}, Case{249, 12}})
    {
        ASSERT_EQ(h.Control(0xA2, c.target), 0u);
        h.Wait(2000);
        EXPECT_EQ(CarrierRegister(h, 11), c.reached) << c.target;
    }
    h.sim->SetFocusInertia(6);
    ASSERT_EQ(h.Control(0xA2, 249), 0u);
    h.Wait(2000);
    EXPECT_EQ(CarrierRegister(h, 11), 5u) << "no spread: the same overshoot everywhere";
}

// The focus motor coasts past its target by its inertia at the usual PWM of 200, in proportion to a
// PWM written to register 10, and less when its travel is too short to bring it up to speed.
TEST(CarrierRegisterTest, TheFocusOvershootGrowsWithThePwmAndWithATravelLongEnoughToReachSpeed)
{
    struct Case
    {
        int pwm; // -1: never written
        std::uint8_t target;
        std::uint32_t reached;
        std::uint32_t fullSpeed; // the overshoot of a long move at that PWM
    };
    for (const Case& c :
         {Case{-1, 100, 110, 10}, Case{200, 100, 110, 10}, Case{100, 100, 105, 5}, Case{255, 100, 112, 12},
          Case{200, 15, 20, 10}, Case{100, 15, 17, 5}, Case{200, 249, 9, 10}})
    {
        SCOPED_TRACE(::testing::Message() << "PWM " << c.pwm << " to " << int(c.target));
        Harness h = WithCarrier(SimCarrier::MountedSlide);
        ASSERT_EQ(h.Control(0xA2, 0), 0u); // from the encoder's zero
        h.Wait(2000);
        if (c.pwm >= 0)
            WriteCarrierRegister(h, 10, std::uint8_t(c.pwm));
        WriteCarrierRegister(h, 9, c.target); // the same move as the position command's
        h.Wait(2000);
        EXPECT_EQ(CarrierRegister(h, 11), c.reached);
        ASSERT_EQ(h.Control(0xA2, std::uint8_t((c.reached + 50) % 250)), 0u);
        h.Wait(2000);
        EXPECT_EQ(CarrierRegister(h, 11), (c.reached + 50 + c.fullSpeed) % 250)
            << "the position command coasts alike at that PWM";
    }
}

TEST(CarrierRegisterTest, TheSlidesFocusRunsOnRegisterSevenAndItsSwitchesReadInNineAndTen)
{
    Harness h = WithCarrier(SimCarrier::MountedSlide);
    ASSERT_EQ(h.Control(0xA2, 0), 0u);
    h.Wait(2000);
    WriteCarrierRegister(h, 7, 1);
    h.Wait(400);
    EXPECT_EQ(CarrierRegister(h, 11), 102u); // a count every 4 ms, read 410 ms after the start
    h.Wait(400);
    EXPECT_EQ(CarrierRegister(h, 11), 205u);
    WriteCarrierRegister(h, 7, 0);
    h.Wait(1000);
    const std::uint32_t stopped = CarrierRegister(h, 11);
    h.Wait(1000);
    EXPECT_EQ(CarrierRegister(h, 11), stopped);

    EXPECT_EQ(CarrierRegister(h, 10), 1u); // a slide in its mount
    h.sim->SetFilmPresent(false);
    EXPECT_EQ(CarrierRegister(h, 10), 0u);
    EXPECT_EQ(CarrierRegister(h, 9), 0u);
    ASSERT_EQ(h.Control(0xA0), 0u);
    h.Wait(5000);
    EXPECT_EQ(CarrierRegister(h, 9), 1u); // on its zero switch
}

struct SequenceCase
{
    const char* name;
    SimCarrier carrier;
    SimMechanism mechanism;
    std::uint8_t start;  // control command
    std::uint8_t status; // its state word
    std::uint32_t done;  // the state of a normal end
};

class MechanismTest : public testing::TestWithParam<SequenceCase>
{
};

TEST_P(MechanismTest, ScriptedWaitingStateNeverEndsAndTheNextStartRunsNormally)
{
    const auto& c = GetParam();
    Harness h = WithCarrier(c.carrier);
    h.sim->ScriptMechanism(c.mechanism, {{c.done == 1 ? 101u : 1u, 100}, {c.done == 1 ? 105u : 4u, 0}});
    ASSERT_EQ(h.Control(c.start), 0u);
    for (int minute = 0; minute < 30; ++minute)
        h.Wait(60000);
    EXPECT_EQ(h.Word(c.status), c.done == 1 ? 105u : 4u);

    ASSERT_EQ(h.Control(c.start), 0u); // the script was used once
    h.Wait(10000);
    EXPECT_EQ(h.Word(c.status), c.done);
}

TEST_P(MechanismTest, ScriptedFailureEndsOnItsState)
{
    const auto& c = GetParam();
    Harness h = WithCarrier(c.carrier);
    h.sim->ScriptMechanism(c.mechanism, {{c.done == 1 ? 101u : 1u, 300}, {c.done == 1 ? 2u : 11u, 0}});
    ASSERT_EQ(h.Control(c.start), 0u);
    EXPECT_NE(h.Word(c.status), c.done);
    h.Wait(500);
    EXPECT_EQ(h.Word(c.status), c.done == 1 ? 2u : 11u);
}

TEST_P(MechanismTest, NeverReadyHoldsTheFirstStateUntilLifted)
{
    const auto& c = GetParam();
    Harness h = WithCarrier(c.carrier);
    h.sim->SetNeverReady(true);
    ASSERT_EQ(h.Control(c.start), 0u);
    const auto first = h.Word(c.status);
    h.Wait(600000);
    EXPECT_EQ(h.Word(c.status), first);
    EXPECT_NE(first, c.done);
    h.sim->SetNeverReady(false);
    h.Wait(10000);
    EXPECT_EQ(h.Word(c.status), c.done);
}

INSTANTIATE_TEST_SUITE_P(
    Mechanics, MechanismTest,
    testing::Values(SequenceCase{"ApsEngage", SimCarrier::Aps, SimMechanism::ApsEngage, 0x52, 0x52, 18},
                    SequenceCase{"ApsPerforation", SimCarrier::Aps, SimMechanism::ApsPerforation, 0x56, 0x56,
                                 13},
                    SequenceCase{"ApsPosition", SimCarrier::Aps, SimMechanism::ApsPosition, 0x58, 0x55, 1},
                    SequenceCase{"ApsDisengage", SimCarrier::Aps, SimMechanism::ApsDisengage, 0x57, 0x54, 1}),
    [](const testing::TestParamInfo<SequenceCase>& info) { return std::string(info.param.name); });

TEST(SlideMechanicsTest, CarriageZeroAndAutofocusFollowTheirScripts)
{
    Harness h = WithCarrier(SimCarrier::MountedSlide);
    h.sim->ScriptMechanism(SimMechanism::CarriageZero, {{0, 0}}); // the zero switch is never reached
    ASSERT_EQ(h.Control(0xA0), 0u);
    h.Wait(600000);
    EXPECT_EQ(h.Word(0xA0), 0u);
    ASSERT_EQ(h.Control(0xA0), 0u);
    h.Wait(2000);
    EXPECT_EQ(h.Word(0xA0), 1u);
    EXPECT_EQ(h.Word(0x43), 0u); // the carriage stands at its zero

    h.sim->ScriptMechanism(SimMechanism::Autofocus, {{1, 0}}); // an autofocus that never finishes
    std::vector<std::uint8_t> params(16, 0);
    PutLe32(&params[8], 10);
    PutLe32(&params[12], 2048);
    ASSERT_EQ(h.Control(0xA1, 0, 0, params), 0u);
    h.Wait(600000);
    EXPECT_EQ(h.Word(0xA1), 1u);
    ASSERT_EQ(h.Control(0xA3), 0u); // stopped
    EXPECT_EQ(h.Word(0xA1), 0u);
}

TEST(SlideMechanicsTest, CarriageCoastsPastItsCommandedPositionAndLeavesItsZeroSwitch)
{
    Harness h = WithCarrier(SimCarrier::MountedSlide);
    ASSERT_EQ(h.Control(0xA0), 0u);
    h.Wait(5000);
    ASSERT_EQ(h.Word(0xA6), 1u);
    ASSERT_EQ(h.Control(0x40, 0, 5000), 0u);
    h.Wait(2000);
    EXPECT_EQ(h.Word(0x43), 5080u);
    EXPECT_EQ(h.Word(0xA6), 0u);
    EXPECT_EQ(h.Word(0xA0), 0u);
    ASSERT_EQ(h.Control(0x40, 0, 3000), 0u);
    h.Wait(2000);
    EXPECT_EQ(h.Word(0x43), 2920u);
    // A long move reaches the drive's top speed and coasts further: outside 100 tops of its target.
    ASSERT_EQ(h.Control(0xA0), 0u);
    h.Wait(5000);
    ASSERT_EQ(h.Control(0x40, 0, 8800), 0u);
    h.Wait(2000);
    EXPECT_EQ(h.Word(0x43), 8800u + 140u);
    ASSERT_EQ(h.Control(0x40, 0, 8800), 0u); // commanded again, it comes back within
    h.Wait(2000);
    EXPECT_EQ(h.Word(0x43), 8800u - 80u);
}

struct EjectionCase
{
    SimCarrier carrier;
    std::int32_t motorAt; // where the film motor stands when the ejection starts
    bool byMode;          // GEN_Control_Mode(6) rather than FC_Control_Ejecte
};

class EjectionTest : public testing::TestWithParam<EjectionCase>
{
};

TEST_P(EjectionTest, FilmMotorRunsOutBeforeTheFilmCountsAsEjected)
{
    const auto& c = GetParam();
    Harness h = WithCarrier(c.carrier);
    ASSERT_EQ(h.Control(0x40, 0, std::uint32_t(c.motorAt)), 0u);
    h.Wait(10000);
    ASSERT_EQ(std::int32_t(h.Word(0x43)), c.motorAt);

    ASSERT_EQ(c.byMode ? h.Control(0x08, 6) : h.Control(0x34), 0u);
    h.Wait(200);
    const auto midway = std::int32_t(h.Word(0x43));
    EXPECT_LT(midway, c.motorAt);
    EXPECT_GT(midway, -9000); // still on its way out
    EXPECT_EQ(h.sim->State().mode, 6);
    EXPECT_TRUE(h.sim->State().filmPresent);

    for (int second = 0; second < 10; ++second)
        h.Wait(1000);
    EXPECT_LT(std::int32_t(h.Word(0x43)), -9000);
    EXPECT_EQ(h.sim->State().mode, 3);
    EXPECT_FALSE(h.sim->State().filmPresent);

    // The next film the operator inserts into the mouth is seen there.
    WriteCarrierRegister(h, 0, 255);
    WriteCarrierRegister(h, 1, 128);
    EXPECT_EQ(CarrierRegister(h, 2), 0u);
    h.sim->LoadFilm(scannersim::DefaultFilm(c.carrier));
    EXPECT_EQ(CarrierRegister(h, 2), 1u);
}

INSTANTIATE_TEST_SUITE_P(Carriers, EjectionTest,
                         testing::Values(EjectionCase{SimCarrier::Film135, 106000, false},
                                         EjectionCase{SimCarrier::Film135, 0, true},
                                         EjectionCase{SimCarrier::Film120, 40000, false}));

TEST(SlideMechanicsTest, EjectionLeavesTheCarriageWhereItIs)
{
    Harness h = WithCarrier(SimCarrier::MountedSlide);
    ASSERT_EQ(h.Control(0x40, 0, 5000), 0u);
    h.Wait(2000);
    ASSERT_EQ(h.Control(0x34), 0u);
    h.Wait(10000);
    EXPECT_EQ(h.Word(0x43), 5080u);
    EXPECT_EQ(h.sim->State().mode, 3);
}

TEST(CarrierControllerTest, HeldInResetItAnswersTheProgrammingEnableWordFromTheProfile)
{
    auto profile = Harness::Running();
    profile.programEnableReply = 0x12AC5334;
    Harness h(profile);
    const std::vector<std::uint8_t> enable = {0xAC, 0x53, 0x00, 0x00};
    std::vector<std::uint8_t> reply(4);
    // Running, the raw word comes back as it went.
    ASSERT_EQ(h.Control(0x31, 0, 0, enable), 0u);
    ASSERT_EQ(h.Status(0x35, 0, 0, reply), 0u);
    EXPECT_EQ(reply, enable);
    ASSERT_EQ(h.Control(0x30, 1), 0u);
    ASSERT_EQ(h.Control(0x31, 0, 0, enable), 0u);
    ASSERT_EQ(h.Status(0x35, 0, 0, reply), 0u);
    EXPECT_EQ(reply, (std::vector<std::uint8_t>{0x12, 0xAC, 0x53, 0x34}));
    // Another word in reset, and the word once released, are not the controller's to answer.
    ASSERT_EQ(h.Control(0x31, 0, 0, {0x30, 0x00, 0x01, 0x00}), 0u);
    ASSERT_EQ(h.Status(0x35, 0, 0, reply), 0u);
    EXPECT_EQ(reply, (std::vector<std::uint8_t>{0x30, 0x00, 0x01, 0x00}));
    ASSERT_EQ(h.Control(0x30, 0), 0u);
    ASSERT_EQ(h.Control(0x31, 0, 0, enable), 0u);
    ASSERT_EQ(h.Status(0x35, 0, 0, reply), 0u);
    EXPECT_EQ(reply, enable);
}

TEST(CarrierMotorTest, EachPlayCalibrationMeasuresTheProfilesPlayWithinItsSpread)
{
    struct Case
    {
        std::int32_t play;
        std::uint32_t spread;
    };
    for (const Case c : {Case{12, 0}, Case{-14, 3}, Case{20, 5}})
    {
        auto profile = Harness::Running();
        profile.transmissionPlay = c.play;
        profile.playSpread = c.spread;
        Harness h(profile);
        std::vector<std::int32_t> measured;
        for (int i = 0; i < 12; ++i)
        {
            ASSERT_EQ(h.Control(0x45), 0u);
            measured.push_back(std::int32_t(h.Word(0x49)));
        }
        for (const std::int32_t play : measured)
        {
            EXPECT_GE(play, c.play - std::int32_t(c.spread)) << c.play;
            EXPECT_LE(play, c.play + std::int32_t(c.spread)) << c.play;
        }
        const auto [least, most] = std::minmax_element(measured.begin(), measured.end());
        // A spread shows in the measures; none gives the play itself each time.
        EXPECT_EQ(*least == *most, c.spread == 0) << c.play;
    }
}

} // namespace
