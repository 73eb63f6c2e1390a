/*
 * Breaks one scanner command at a time and checks how the diagnostic that sends it ends: rejected,
 * with the expected result text, advice and error trace. A table of cases drives a single
 * parameterised test. The failure is armed only after the carrier is in place, so setting the
 * carrier up is not disturbed by it. Some kinds report the failure in their result text alone, the
 * others trace the failed call and give a common result with common advice.
 */
#include "BancBench.h"

#include "stillimage/StiTypes.h"

#include <gtest/gtest.h>

namespace
{

using scannersim::SimCarrier;

constexpr std::uint32_t kEchecControl = stillimage::kEscapeControl;
constexpr std::uint32_t kEchecStatus = stillimage::kEscapeStatus;

struct CommandFailure
{
    const char* name;
    int test;
    SimCarrier carrier;
    // Zero arms no failure at all: the carrier chosen for the case is then what makes the
    // diagnostic fail.
    std::uint32_t function;
    std::uint8_t command;
    const char* trace; // null: the kind reports in its result text
    const char* result;
    const char* advice;
    // Passed on to the simulator with the failure. It stands last with a default so that the rows
    // of the table can leave it out.
    std::uint32_t count = 1;
};

class BancEchecsTest : public ::testing::TestWithParam<CommandFailure>
{
  protected:
    BancBench b;
};

// Result and advice are compared as whole texts, so they have to match the diagnostics' wording
// letter for letter, line breaks included.
constexpr const char* kScannerLost = "FAIL : USB/SCSI out";
constexpr const char* kScannerLostAdvice =
    "1) switch off the scanner\n2) switch on the scanner\n3) 'Reset + Progam All'";

TEST_P(BancEchecsTest, AFailedCommandGivesItsTraceAndTheKindsEnding)
{
    const CommandFailure& c = GetParam();
    b.Carrier(c.carrier);
    // Three values make the size read succeed and give the 3 in the expected trace
    // "INT_Status_Fifo(p,3)".
    b.Sim().SetIntensityFifo({1, 2, 3});
    // Status 1 tells Set Model that the options command is there. Without it the diagnostic would
    // skip the write and pass, and its failure cases would never reach their command.
    b.Sim().ScriptStatus(0xB5, {1});
    // The operator's answer in case Set Model asks for a model.
    b.bench.op.modele = "TQ4400";
    if (c.function)
        b.Sim().FailCommand(c.function, c.command, c.count);
    CDiagnostic& test = b.Test(c.test);
    test.Run(b.bench.fenetre);
    EXPECT_TRUE(test.IsRejected());
    EXPECT_EQ(test.Donne_Resultat(), c.result);
    EXPECT_EQ(test.Donne_Conseil(), c.advice);
    if (c.trace)
    {
        // Gathers the error lines that were traced, so a mismatch shows what came instead of the
        // expected text.
        std::string erreurs;
        for (const std::string& ligne : b.bench.r.TraceLines())
            if (ligne.rfind("#ERR", 0) == 0)
                erreurs += "\n  " + ligne;
        EXPECT_TRUE(b.bench.r.Traced(c.trace, "#ERR ScanDiag")) << c.trace << "; errors traced:" << erreurs;
    }
}

// A diagnostic appears once for each step that can break: number 12 fails in turn on the lamp, the
// table, the filter move and the acquisition, each with its own trace. The name of a row becomes
// part of the test's name, so it must be unique and hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Kinds, BancEchecsTest,
    ::testing::Values(
        CommandFailure{"SetModelState", 4, SimCarrier::None, kEchecStatus, 0xB5, nullptr,
                       "FAILED: write error (comm)", ""},
        CommandFailure{"SetModelWrite", 4, SimCarrier::None, kEchecControl, 0xB2, nullptr,
                       "FAILED: write error", ""},
        CommandFailure{"UpdateFirmwareSignature", 5, SimCarrier::None, kEchecStatus, 0x0B, nullptr, "FAILED",
                       "1) Insert Film Carrier or check PCBA\n2) Run 'Update Firmware'\n"},
        CommandFailure{"CheckFirmware", 7, SimCarrier::None, kEchecStatus, 0x0A, "GEN_Config() failed",
                       kScannerLost, kScannerLostAdvice},
        CommandFailure{"PowerSupplyAsk", 8, SimCarrier::None, kEchecControl, 0x11,
                       "SPI_Control_LectureReg() failed", kScannerLost, kScannerLostAdvice},
        CommandFailure{"PowerSupplyRead", 8, SimCarrier::None, kEchecStatus, 0x10,
                       "SPI_Status_LectureReg() failed", kScannerLost, kScannerLostAdvice},
        CommandFailure{"ScsiSwitch", 10, SimCarrier::None, kEchecStatus, 0x0A, "GEN_Config() failed",
                       kScannerLost, kScannerLostAdvice},
        CommandFailure{"FrontLeds", 273, SimCarrier::None, kEchecControl, 0x08, "GEN_Control_Mode() failed",
                       kScannerLost, kScannerLostAdvice},
        CommandFailure{"LampCommand", 11, SimCarrier::None, kEchecControl, 0x23, "FL_Control_Lampe() failed",
                       kScannerLost, kScannerLostAdvice},
        CommandFailure{"LampRead", 11, SimCarrier::None, kEchecStatus, 0x10, "SPI_Status_LectureReg() failed",
                       kScannerLost, kScannerLostAdvice},
        CommandFailure{"FilterLamp", 12, SimCarrier::None, kEchecControl, 0x23, "FL_Control_Lampe() failed",
                       kScannerLost, kScannerLostAdvice},
        CommandFailure{"FilterTable", 12, SimCarrier::None, kEchecControl, 0x7C,
                       "SRAM_Control_Ecriture_LutLin(1.0) failed !!!", kScannerLost, kScannerLostAdvice},
        CommandFailure{"FilterMove", 12, SimCarrier::None, kEchecControl, 0x20,
                       "CTL_PositionFiltre() failed !!!", kScannerLost, kScannerLostAdvice},
        CommandFailure{"FilterAcquisition", 12, SimCarrier::None, kEchecControl, 0x7A,
                       "CAL_AcquisitionBuffer(0,2,50,", kScannerLost, kScannerLostAdvice},
        // A slide carrier has no film-detection threshold: its type is an answer the test cannot use.
        CommandFailure{"LedPollingCarrier", 268, SimCarrier::MountedSlide, 0, 0,
                       "FC_Status_Type() failed !!!", kScannerLost, kScannerLostAdvice},
        CommandFailure{"DumpFilmLevel", 270, SimCarrier::None, kEchecStatus, 0x63,
                       "DUMP_FilmLevel() failed !!!", kScannerLost, kScannerLostAdvice},
        CommandFailure{"DumpIntensitySize", 271, SimCarrier::None, kEchecStatus, 0x47,
                       "INT_Status_TailleFifo() failed !!!", kScannerLost, kScannerLostAdvice},
        CommandFailure{"DumpIntensityRead", 271, SimCarrier::None, kEchecStatus, 0x46,
                       "INT_Status_Fifo(p,3) failed !!!", kScannerLost, kScannerLostAdvice},
        CommandFailure{"DumpDatagram", 272, SimCarrier::None, kEchecStatus, 0x64,
                       "DUMP_Datagramme() failed !!!", kScannerLost, kScannerLostAdvice}),
    [](const ::testing::TestParamInfo<CommandFailure>& info) { return info.param.name; });

} // namespace
