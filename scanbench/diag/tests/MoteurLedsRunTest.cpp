/*
 * Runs the carrier LED diagnostics end to end on a simulated scanner, one parameter set per test
 * instance. The body sets the two LEDs, may arm a failing command, then runs the diagnostic and
 * compares the verdict with the expected text and flags. The LEDs and the failure have to be in
 * place before Run.
 */
#include "MoteurBench.h"

#include "stillimage/StiTypes.h"

#include <gtest/gtest.h>

namespace moteurledsrun
{

using scannersim::SimCarrier;
using scannersim::SimLed;

struct RunCase
{
    const char* name;
    int test;
    SimCarrier carrier;
    SimLed top;
    SimLed bottom;
    bool failAcquisition;
    const char* result;
    bool accepted;
};

class MoteurLedsRunTest : public ::testing::TestWithParam<RunCase>
{
};

// The run hands the LED tests to the carrier LED procedure: its verdict stands, and a failed command
// is the lost scanner's ending.
TEST_P(MoteurLedsRunTest, TheRunEndsWithTheLedTestsVerdict)
{
    const RunCase& c = GetParam();
    moteurbench::MotorBench b(c.carrier);
    b.Sim().SetCarrierLeds(c.top, c.bottom);
    // Both LEDs are a healthy green in this case, so the failing verdict can only come from the
    // command.
    if (c.failAcquisition)
        b.Sim().FailCommandAfterBlock("CTL 10 p1=0 p2=0 ", stillimage::kEscapeControl, 0x7A, 1);

    CDiagnostic& test = b.Run(c.test);

    EXPECT_EQ(test.Donne_Resultat(), c.result);
    EXPECT_EQ(test.IsAccepted(), c.accepted);
    EXPECT_EQ(test.IsRejected(), !c.accepted);
    EXPECT_TRUE(b.Logged("LEDS On"));
    if (c.failAcquisition)
    {
        EXPECT_TRUE(b.bench.r.Traced("DIAG_AcquisitionBufferRGB('Diag-') failed)", "#ERR ScanDiag"));
    }
}

// On Aps a red top passes and a green one fails, while Film135 passes with green. The name becomes
// part of the test's name, so it must be unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(
    Kinds, MoteurLedsRunTest,
    ::testing::Values(
        RunCase{"Tst135Healthy", 29, SimCarrier::Film135, SimLed::Green, SimLed::Green, false, "OK", true},
        RunCase{"ChkApsRedTop", 163, SimCarrier::Aps, SimLed::Red, SimLed::Green, false, "OK", true},
        RunCase{"ValApsGreenTop", 231, SimCarrier::Aps, SimLed::Green, SimLed::Green, false,
                "Fail: Green Top Led in film carrier !", false},
        RunCase{"Chk135DeadTop", 148, SimCarrier::Film135, SimLed::Dead, SimLed::Green, false,
                "Fail: Top Led Green OFF and Bottom Led Green ON", false},
        RunCase{"SecondAcquisitionFails", 219, SimCarrier::Film135, SimLed::Green, SimLed::Green, true,
                "FAIL : USB/SCSI out", false}),
    [](const ::testing::TestParamInfo<RunCase>& info) { return info.param.name; });

} // namespace moteurledsrun
