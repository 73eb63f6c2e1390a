/*
 * Checks the film carrier LED diagnostic on the simulated scanner: the verdict for each colour,
 * where the measuring windows lie, and how a failed command ends. The tests call TestCommandLeds
 * directly, so they set the running state themselves first. A return of 0 means that the method
 * reached a verdict, be it accepted or rejected; -1 means that a command failed, and the state
 * then stays running with no verdict.
 */
#include "BancBench.h"

#include "scanner/GestionDonnees.h"
#include "stillimage/StiTypes.h"

#include <gtest/gtest.h>

namespace
{

using scannersim::SimCarrier;
using scannersim::SimLed;

constexpr int kTest135Leds = 29;
constexpr int kTestApsLeds = 66;

struct LedCase
{
    const char* name;
    SimCarrier carrier;
    SimLed top;
    SimLed bottom;
    const char* result; // empty: Accepted with "OK"
};

class BancLedsTest : public ::testing::TestWithParam<LedCase>
{
  protected:
    BancBench b;
};

TEST_P(BancLedsTest, TheLedsColoursAndLightGiveTheVerdict)
{
    const LedCase& c = GetParam();
    b.Carrier(c.carrier);
    b.Sim().SetCarrierLeds(c.top, c.bottom);
    // The APS carrier has a diagnostic of its own; the other carrier in the table goes to the 135
    // one.
    CDiagnostic& test = b.Test(c.carrier == SimCarrier::Aps ? kTestApsLeds : kTest135Leds);
    test.SetStateRunning();

    EXPECT_EQ(test.TestCommandLeds(), 0);
    if (*c.result == '\0')
    {
        EXPECT_TRUE(test.IsAccepted());
        EXPECT_EQ(test.Donne_Resultat(), "OK");
    }
    else
    {
        EXPECT_TRUE(test.IsRejected());
        EXPECT_EQ(test.Donne_Resultat(), c.result);
    }
    // Both acquisitions' profiles are on the graph with the windows, and the picture was asked for.
    for (const char* curve : {"RED", "GREEN", "DX  windows", "Led windows"})
        EXPECT_NE(b.page.Curve(curve), nullptr) << curve;
    EXPECT_FALSE(b.page.graphSizes.empty());
}

// The top LED has to be green on a 135 carrier but red on an APS one, and the bottom LED green on
// both. The rows with two faults fix the order of the checks: a red or dead bottom LED is reported
// before the green top LED of an APS carrier.
INSTANTIATE_TEST_SUITE_P(
    Carriers, BancLedsTest,
    ::testing::Values(LedCase{"GreenTopPasses135", SimCarrier::Film135, SimLed::Green, SimLed::Green, ""},
                      LedCase{"RedTopPassesAps", SimCarrier::Aps, SimLed::Red, SimLed::Green, ""},
                      LedCase{"GreenTopFailsAps", SimCarrier::Aps, SimLed::Green, SimLed::Green,
                              "Fail: Green Top Led in film carrier !"},
                      LedCase{"RedBottomFailsThoughBothLight", SimCarrier::Film135, SimLed::Green,
                              SimLed::Red, "Fail: Red Bottom Led in film carrier !"},
                      LedCase{"RedBottomWinsOverApsGreenTop", SimCarrier::Aps, SimLed::Green, SimLed::Red,
                              "Fail: Red Bottom Led in film carrier !"},
                      LedCase{"DeadTopLed", SimCarrier::Film135, SimLed::Dead, SimLed::Green,
                              "Fail: Top Led Green OFF and Bottom Led Green ON"},
                      LedCase{"DeadBottomLedAfterApsGreenTop", SimCarrier::Aps, SimLed::Green, SimLed::Dead,
                              "Fail: Top Led Green ON and Bottom Led Green OFF"}),
    [](const ::testing::TestParamInfo<LedCase>& info) { return info.param.name; });

TEST(BancLedsWindows, ATopBarBelowTheMarginStartsAtTheLineStart)
{
    BancBench b;
    b.Carrier(SimCarrier::Film135);
    CGestionDonnees& gestion = *b.bench.scanner->Donne_GestionDonnees();
    // The timings are read, changed in two fields and written back, so the others keep their
    // values.
    TimingsCCD timings = gestion.Donne_TimingsCCD(2, 0);
    timings.dwHBlankD = 400;
    timings.dwHBlankF = 5600;
    gestion.Affecte_TimingsCCD(2, 0, timings);
    CDiagnostic& test = b.Test(kTest135Leds);
    test.SetStateRunning();
    ASSERT_EQ(test.TestCommandLeds(), 0);
    // HBlankD 400 lies below the 135 margin of 1056: the bar takes 0 .. 480, halved.
    const std::vector<std::string> log = b.page.LogTexts();
    ASSERT_GE(log.size(), 2u);
    // Both bars are 240 wide after halving.
    EXPECT_EQ(log[0], "Bar: T1=0 T2=240 B1=3088 B2=3328");
    // The LED windows are 128 wide and centred in their bars: 56 are left free on each side, as in
    // 0 + 56 = 56 and 240 - 56 = 184.
    EXPECT_EQ(log[1], "Led: T1=56 T2=184 B1=3144 B2=3272");
    // The bottom LED's window lies past the acquired line: nothing is read there, so it is off.
    EXPECT_TRUE(test.IsRejected());
}

// The centring offset moves the picture's window; the bars stay where the LEDs light.
TEST(BancLedsWindows, TheCentringOffsetLeavesTheBarsInPlace)
{
    BancBench b;
    b.Carrier(SimCarrier::Film135);
    // An offset of 100 would show as a shift in the logged bars if they followed it.
    b.bench.scanner->Donne_GestionDonnees()->Affecte_CentrageVertical135(100);
    CDiagnostic& test = b.Test(kTest135Leds);
    test.SetStateRunning();
    ASSERT_EQ(test.TestCommandLeds(), 0);
    const std::vector<std::string> log = b.page.LogTexts();
    ASSERT_GE(log.size(), 2u);
    EXPECT_EQ(log[0], "Bar: T1=184 T2=424 B1=2476 B2=2716");
    EXPECT_TRUE(test.IsAccepted());
}

TEST(BancLedsWindows, WithoutCarrierTheTestFailsAtOnce)
{
    BancBench b;
    b.Carrier(SimCarrier::None);
    CDiagnostic& test = b.Test(kTest135Leds);
    test.SetStateRunning();
    // A missing carrier is a verdict and not a failed command, so the return is 0 and the test is
    // rejected.
    EXPECT_EQ(test.TestCommandLeds(), 0);
    EXPECT_TRUE(test.IsRejected());
    EXPECT_EQ(test.Donne_Resultat(), "Fail: Film carrier missing!");
    EXPECT_EQ(b.page.LogTexts(), std::vector<std::string>{"Film carrier missing!"});
}

// One failing command, the trace it leaves and the state it leaves the LEDs in.
struct LedFailure
{
    const char* name;
    std::uint32_t function;
    std::uint8_t command;
    // How many commands of this kind go through before one fails; with 1 the first acquisition
    // succeeds and the second fails.
    std::uint32_t skip;
    const char* trace;
    bool ledsBackOn;
};

class BancLedsFailureTest : public ::testing::TestWithParam<LedFailure>
{
};

TEST_P(BancLedsFailureTest, AFailedCommandEndsWithoutVerdict)
{
    const LedFailure& c = GetParam();
    BancBench b;
    b.Carrier(SimCarrier::Film135);
    CDiagnostic& test = b.Test(kTest135Leds);
    test.SetStateRunning();
    // Armed when the LEDs go off: the calibration pass before uses the same commands.
    b.Sim().FailCommandAfterBlock("CTL 10 p1=0 p2=0 ", c.function, c.command, c.skip);
    EXPECT_EQ(test.TestCommandLeds(), -1);
    // No verdict was set: the state is still the one given before the call.
    EXPECT_TRUE(test.IsRunning());
    EXPECT_TRUE(b.bench.r.Traced(c.trace, "#ERR ScanDiag")) << c.trace;
    // The first register of this block shows the LEDs: 255 when they were switched on again, 0
    // while they are off.
    const auto regs = b.Sim().State().spiRegs.find(0);
    ASSERT_NE(regs, b.Sim().State().spiRegs.end());
    EXPECT_EQ(regs->second[0], c.ledsBackOn ? 255 : 0);
}

constexpr std::uint32_t kLedControl = stillimage::kEscapeControl;

// The rows follow the sequence of the method. A failure at the table or the lamp leaves the LEDs
// off, while at either acquisition they are on again when the method returns.
INSTANTIATE_TEST_SUITE_P(Commands, BancLedsFailureTest,
                         ::testing::Values(LedFailure{"LookUpTable", kLedControl, 0x7C, 0,
                                                      "SRAM_Control_Ecriture_LutLin(1.0) failed !!!", false},
                                           LedFailure{"Lamp", kLedControl, 0x23, 0,
                                                      "FL_Control_Lampe() Failed", false},
                                           LedFailure{"FirstAcquisition", kLedControl, 0x7A, 0,
                                                      "DIAG_AcquisitionBufferRGB('Diag-') failed)", true},
                                           LedFailure{"SecondAcquisition", kLedControl, 0x7A, 1,
                                                      "DIAG_AcquisitionBufferRGB('Diag-') failed)", true}),
                         [](const ::testing::TestParamInfo<LedFailure>& info) { return info.param.name; });

} // namespace
