/*
 * Runs the film motor, film sensor, jam sensor and encoder diagnostics against a simulated scanner
 * and checks how they end. A test puts settings, limits, faults or operator answers on a fresh
 * MotorBench, calls Run, then reads the verdict and, where useful, the measures, the log and the
 * motor's state. Where the orders themselves matter, the simulator's received blocks are cleared
 * first and filtered by PowerOrders or ResolutionOrders. A recurring rule is that the motor is off
 * once a test has ended, whether it passed, failed, was aborted or lost the scanner.
 */
#include "MoteurBench.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>

namespace moteur_procedures
{

using moteurbench::MotorBench;
using scannersim::SimCarrier;
using scannersim::SimMotorFaults;

constexpr int kPolarity = 20;
constexpr int kCalLed135 = 30;
constexpr int kChkLed135 = 149;
constexpr int kJam135 = 295;
constexpr int kMotor135 = 33;
constexpr int kMotorSlide = 121;
constexpr int kCycling = 303;
constexpr int kAllRes135 = 304;
constexpr int kEncoder135 = 31;

struct PolarityCase
{
    bool reversed;
    const char* result;
    bool accepted;
};

TEST(MoteurPolarity, AReversedMotorFailsBothPasses)
{
    for (const PolarityCase& c : {PolarityCase{false, "OK", true}, PolarityCase{true, "Fail", false}})
    {
        SCOPED_TRACE(c.reversed);
        MotorBench m(SimCarrier::None);
        SimMotorFaults faults;
        faults.reversedWiring = c.reversed;
        m.Sim().SetMotorFaults(faults);
        CDiagnostic& test = m.Run(kPolarity);
        EXPECT_EQ(test.Donne_Resultat(), c.result);
        EXPECT_EQ(test.IsAccepted(), c.accepted);
        // Both directions must be logged for the reversed motor too, so a failure in one pass does
        // not spare the other.
        EXPECT_TRUE(m.Logged("Backward"));
        EXPECT_TRUE(m.Logged("Forward"));
        EXPECT_FALSE(m.MotorOn());
    }
}

struct LedCase
{
    int test;
    int stored;
    int level; // what the carrier's sensor reads; the threshold is 0.8 of it
    const char* result;
    bool accepted;
    int storedAfter;
};

TEST(MoteurLed, ACheckKeepsTheStoredThresholdAndACalibrationNeedsMoreThanTwenty)
{
    // The new threshold is 0.8 of the level with the fraction dropped: 56 gives 44.8, so 44, and
    // 57 gives 45. A check accepts a difference of up to 5 from the stored 40, so 46 (from 58)
    // fails, and the setting stays at 40 either way. A calibration writes the setting even when it
    // fails: 25 gives 20, which is not above the minimum of 20, yet 20 replaces 40.
    const LedCase cases[] = {
        {kChkLed135, 40, 56, "Ok : Threshold unchanged (old=40 new=44)", true, 40},
        {kChkLed135, 40, 57, "Ok : Threshold unchanged (old=40 new=45)", true, 40},
        {kChkLed135, 40, 58, "Fail : Threshold changed (old=40 new=46)", false, 40},
        {kCalLed135, 40, 25, "FAIL : Minimum Threshold not reached (20<20)", false, 20},
        {kCalLed135, 40, 30, "OK : Threshold Set (24)", true, 24},
    };
    for (const LedCase& c : cases)
    {
        SCOPED_TRACE(c.result);
        MotorBench m(SimCarrier::Film135);
        m.Settings().Affecte_SeuilDetectionFilm135(c.stored);
        m.Sim().SetFilmSensorLevel(c.level);
        CDiagnostic& test = m.Run(c.test);
        EXPECT_EQ(test.Donne_Resultat(), c.result);
        EXPECT_EQ(test.IsAccepted(), c.accepted);
        EXPECT_EQ(m.Settings().Donne_SeuilDetectionFilm135(), c.storedAfter);
        EXPECT_EQ(m.box.Texts(), std::vector<std::string>{"Please Remove any film from the gate"});
    }
}

// On the default scanner the operator takes the film out as asked: the LEDs then light the sensor
// to the level the shipped threshold was set from, and a check finds it unchanged.
TEST(MoteurLed, ACheckWithTheGateEmptiedFindsTheShippedThreshold)
{
    MotorBench m(SimCarrier::Film135);
    m.Settings().Affecte_SeuilDetectionFilm135(128);
    // The film goes only while the box is up, so the sensor has to be measured after the operator
    // has answered.
    m.box.answers.push_back({IDOK, [&] { m.Sim().SetFilmPresent(false); }});
    CDiagnostic& test = m.Run(kChkLed135);
    EXPECT_EQ(test.Donne_Resultat(), "Ok : Threshold unchanged (old=128 new=128)");
    EXPECT_TRUE(test.IsAccepted());
    EXPECT_EQ(m.Settings().Donne_SeuilDetectionFilm135(), 128);
}

struct JamCase
{
    bool opensWhenHeld;
    bool staysOpen;
    const char* result;
};

TEST(MoteurJam, TheSensorMustOpenWhenHeldAndCloseWhenReleased)
{
    // Both figures in the text give the sensor's open state, once while held and once after
    // release, so a good sensor reads 1 and then 0. The failing cases break one half each: with 0
    // and 0 it did not open, with 1 and 1 it did not close.
    const JamCase cases[] = {
        {true, false, "OK"},
        {false, false, "Fail: ( open=0 & close=0 )"},
        {true, true, "Fail: ( open=1 & close=1 )"},
    };
    for (const JamCase& c : cases)
    {
        SCOPED_TRACE(c.result);
        MotorBench m(SimCarrier::Film135);
        // The answers move the sensor while the boxes are up, so they must be queued in the order
        // the boxes are shown: hold first, then release.
        m.box.answers.push_back({IDOK, [&] { m.Sim().SetJamSensorOpen(c.opensWhenHeld); }});
        m.box.answers.push_back({IDOK, [&] { m.Sim().SetJamSensorOpen(c.staysOpen); }});
        CDiagnostic& test = m.Run(kJam135);
        EXPECT_EQ(test.Donne_Resultat(), c.result);
        EXPECT_EQ(test.IsAccepted(), std::string(c.result) == "OK");
        EXPECT_EQ(m.box.Texts(), (std::vector<std::string>{"Please manually hold jam sensor (open)",
                                                           "Please release jam sensor (close)"}));
    }
}

// Limits a healthy simulated 135 motor meets: its current averages 114 at the middle resolution.
const platform::ProfilePairs kHealthyLimits = {{"AVG_IDEAL", "114"},
                                               {"AVG_IDEAL_MIN", "100"},
                                               {"AVG_TOLERANCE", "0.1"},
                                               {"ECART_MAX", "0.2"},
                                               {"DURATION_SECONDS", "2"}};

TEST(MoteurIntensity, AHealthyMotorPassesBothDirections)
{
    MotorBench m(SimCarrier::Film135);
    m.Constants(kMotor135, kHealthyLimits);
    CDiagnostic& test = m.Run(kMotor135);
    EXPECT_EQ(test.Donne_Resultat(), "OK");
    EXPECT_TRUE(test.IsAccepted());
    EXPECT_NEAR(test.GetMeasure("CW_Avg"), 114.0, 1.0);
    EXPECT_NEAR(test.GetMeasure("CCW_Avg"), 114.0, 1.0);
    // The upper limit is the ideal average raised by the tolerance: 114 * (1 + 0.1) = 125.4.
    EXPECT_DOUBLE_EQ(test.GetMeasure("Ideal_Max"), 114.0 * 1.1);
    EXPECT_TRUE(m.Logged("RUN ScanMR CW  (2 sec.)"));
    EXPECT_TRUE(m.Logged("RUN ScanMR CCW (2 sec.)"));
    EXPECT_FALSE(m.MotorOn());
    // One chart is set up for the whole run, not one per direction.
    EXPECT_EQ(m.bench.page.graphSizes.size(), 1u);
}

TEST(MoteurIntensity, NoDurationStillRunsOneSecond)
{
    MotorBench m(SimCarrier::Film135);
    // A duration of 0 is raised to one second: 1000 ms at one sample per 4 ms makes about 250,
    // hence the window from 200 to 300 below. The range's size is asserted first because the lines
    // after it index into it.
    m.Constants(kMotor135, {{"DURATION_SECONDS", "0"}});
    m.Run(kMotor135);
    // One sample every 4 ms while the motor runs: the chart spans the first pass's samples.
    ASSERT_EQ(m.bench.page.range.size(), 4u);
    EXPECT_GT(m.bench.page.range[1], 200);
    EXPECT_LT(m.bench.page.range[1], 300);
}

TEST(MoteurIntensity, WithoutLimitsEveryMinimumAndMaximumFailsAndTheLastFailureStays)
{
    MotorBench m(SimCarrier::Film135);
    // None of the shipped limits: each is its built-in 0.
    m.bench.r.Write("Constantes/scanbench_diag.cst", "");
    m.Constants(kMotor135, {{"DURATION_SECONDS", "1"}});
    CDiagnostic& test = m.Run(kMotor135);
    EXPECT_TRUE(test.IsRejected());
    EXPECT_TRUE(m.Logged("too far from average"));
    EXPECT_TRUE(m.Logged("Maxi: "));
    // With limits of 0 the other checks fail as well, but they show only in the log: the result
    // holds a single text, and the average's failure is the one that remains.
    EXPECT_EQ(test.Donne_Resultat().rfind("Fail: Avge: ", 0), 0u) << test.Donne_Resultat();
    EXPECT_NE(test.Donne_Resultat().find("out of range (0.0-0.0)"), std::string::npos);
}

TEST(MoteurIntensity, CurrentSpikesFailThePeakCheck)
{
    MotorBench m(SimCarrier::Film135);
    m.Constants(kMotor135, kHealthyLimits);
    // Changes the duration alone and relies on the healthy limits set by the call before, so the
    // spikes are what makes the test fail.
    m.Constants(kMotor135, {{"DURATION_SECONDS", "10"}});
    SimMotorFaults faults;
    faults.currentSpikeEvery = 100;
    m.Sim().SetMotorFaults(faults);
    CDiagnostic& test = m.Run(kMotor135);
    EXPECT_TRUE(test.IsRejected());
    // An average failure would have replaced this text, as it does in the test above, so the
    // average still passes despite the spikes.
    EXPECT_EQ(test.Donne_Resultat().rfind("Fail: Peak: ", 0), 0u) << test.Donne_Resultat();
}

TEST(MoteurIntensity, AnOvertorqueEndsTheTestBeforeTheSecondPassWithoutAChart)
{
    MotorBench m(SimCarrier::Film135);
    m.Constants(kMotor135, kHealthyLimits);
    SimMotorFaults faults;
    faults.overtorque = true;
    m.Sim().SetMotorFaults(faults);
    CDiagnostic& test = m.Run(kMotor135);
    // The text names the direction in which the motor gave up, and the absent CCW line shows that
    // no second pass began. The motor must be off all the same, although the test ended halfway.
    EXPECT_EQ(test.Donne_Resultat(), "Fail: Overtorque during forward");
    EXPECT_TRUE(test.IsRejected());
    EXPECT_FALSE(m.Logged("RUN ScanMR CCW"));
    EXPECT_TRUE(m.bench.page.graphSizes.empty());
    EXPECT_TRUE(m.bench.r.Traced("Overtorque during forward", "#ERR ScanDiag"));
    EXPECT_FALSE(m.MotorOn());
}

// The film motor's power orders among the blocks the simulator received.
std::vector<std::vector<std::uint8_t>> PowerOrders(scannersim::SimScanner& sim)
{
    std::vector<std::vector<std::uint8_t>> orders;
    // The size test comes before the index, so a short block is skipped and not read past its end.
    // The function is compared as well, since the same command byte can also be a status read, as
    // 0x43 is in the failure cases at the end.
    for (const auto& block : sim.Received())
        if (block.function == stillimage::kEscapeControl && block.block.size() > 2 && block.block[2] == 0x43)
            orders.push_back(block.block);
    return orders;
}

TEST(MoteurIntensity, TheSlideCarriageIsMovedNeverSwitched)
{
    MotorBench m(SimCarrier::MountedSlide);
    m.Constants(kMotorSlide, kHealthyLimits);
    m.Sim().ClearReceived();
    m.Run(kMotorSlide);
    // The second pass found in the log shows that the run got that far, so the empty list means no
    // power order was sent and not that the test stopped early.
    EXPECT_TRUE(PowerOrders(m.Sim()).empty());
    EXPECT_TRUE(m.Logged("RUN ScanMR CCW (2 sec.)"));
}

// The resolution codes the film motor was given, in order.
std::vector<int> ResolutionOrders(scannersim::SimScanner& sim)
{
    std::vector<int> codes;
    // The code is the fourth byte, hence a size limit one higher than in PowerOrders.
    for (const auto& block : sim.Received())
        if (block.function == stillimage::kEscapeControl && block.block.size() > 3 && block.block[2] == 0x03)
            codes.push_back(block.block[3]);
    return codes;
}

TEST(MoteurIntensity, TheAllResolutionRunEndsAtTheMiddleResolution)
{
    MotorBench m(SimCarrier::None);
    m.Sim().ClearReceived();
    CDiagnostic& test = m.Run(kAllRes135);
    EXPECT_EQ(test.Donne_Resultat(), "OK");
    // Order and repeats count in this comparison: the four resolutions ascend, and the closing 2
    // puts the motor back to the middle one. A run that left it at 8 would fail here.
    EXPECT_EQ(ResolutionOrders(m.Sim()), (std::vector<int>{1, 2, 4, 8, 2}));
    EXPECT_TRUE(m.Logged("RUN Scan 135 Res8"));
}

TEST(MoteurIntensity, TheAllResolutionRunRefusesANullSetPoint)
{
    MotorBench nul(SimCarrier::None);
    ConsignesPV consignes = nul.Settings().Donne_ConsignesPV(4, 0);
    // Only the record for resolution 4 is zeroed, so the refusal has to name that one and not the
    // first resolution the run meets.
    consignes.dwConsigne = 0;
    nul.Settings().Affecte_ConsignesPV(4, 0, consignes);
    CDiagnostic& refused = nul.Run(kAllRes135);
    EXPECT_TRUE(refused.IsRejected());
    EXPECT_EQ(refused.Donne_Resultat(), "Fail: no motor set-point for 135 at resolution 4");
}

// A page that presses Abort once the second cycle's last run starts.
class AbortingPage : public RecordingDiagnosticInterface
{
  public:
    void AddLogLine(const char* line) override
    {
        RecordingDiagnosticInterface::AddLogLine(line);
        // Cycles are numbered from 0, so 1.2 is the second direction of the second cycle. The
        // abort thus comes from inside the log call, while the diagnostic is still running.
        if (test && std::string(line) == "Cycle 1.2. MR CCW 5 sec")
            test->Abort(nullptr);
    }
    CDiagnostic* test = nullptr;
};

TEST(MoteurIntensity, CyclingAppendsOneLinePerDirectionAndCycleUntilAborted)
{
    MotorBench m(SimCarrier::None);
    AbortingPage page;
    m.bench.Manager().SetInterface(&page);
    page.test = &m.bench.Test(kCycling);
    CDiagnostic& test = m.Run(kCycling);
    EXPECT_EQ(test.Donne_Resultat(), "Aborted");
    EXPECT_TRUE(test.IsRejected());
    // A line is a date and time, two tabs, then three numbers with one decimal, separated by tabs.
    // regex_match requires the whole line to fit, so trailing text would fail too.
    const std::regex line(R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\t\t\d+\.\d\t\d+\.\d\t\d+\.\d)");
    for (const char* name : {"135IntensityCW.txt", "135IntensityCCW.txt"})
    {
        SCOPED_TRACE(name);
        std::ifstream file(test.GetResultFolder() + name);
        std::vector<std::string> lines;
        for (std::string text; std::getline(file, text);)
            lines.push_back(text);
        // Two lines in both files: the CCW run in which the abort came is still written, and no
        // third cycle adds a line.
        ASSERT_EQ(lines.size(), 2u);
        for (const std::string& text : lines)
            EXPECT_TRUE(std::regex_match(text, line)) << text;
    }
    EXPECT_FALSE(m.MotorOn());
}

struct EncoderCase
{
    const char* name;
    SimMotorFaults faults;
    bool accepted;
    const char* logged;
};

TEST(MoteurEncoder, TheFilmCarrierEncoderIsJudgedInBothDirections)
{
    SimMotorFaults reversed;
    reversed.reversedWiring = true;
    SimMotorFaults drift;
    drift.encoderDrift = 1;
    SimMotorFaults missing;
    missing.missingCountEvery = 7;
    // Missing counts are tolerated and still give 3000 records each way, while reversed wiring or
    // a drift of 1 is rejected. The logged text pins the criterion, because the verdict text of a
    // rejected carrier is not compared.
    const EncoderCase cases[] = {
        {"healthy", {}, true, "Timings Average :  1200   (OK: >1000 <1500)"},
        {"reversed", reversed, false, "Encoder polarity:         (BAD)"},
        {"drift", drift, false, "(BAD: <-3 ou >3)"},
        {"missing counts", missing, true, "Encoder polarity:         (OK)"},
    };
    for (const EncoderCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        MotorBench m(SimCarrier::Film135);
        m.Sim().SetMotorFaults(c.faults);
        CDiagnostic& test = m.Run(kEncoder135);
        EXPECT_EQ(test.IsAccepted(), c.accepted) << test.Donne_Resultat();
        EXPECT_TRUE(m.Logged(c.logged));
        EXPECT_FALSE(m.MotorOn());
        if (c.accepted)
        {
            EXPECT_EQ(test.Donne_Resultat(), "OK");
            EXPECT_EQ(test.GetMeasure("Fwd_Nbr"), 3000.0);
            EXPECT_EQ(test.GetMeasure("Bck_Nbr"), 3000.0);
        }
    }
}

TEST(MoteurEncoder, TooFewRecordsFailWithTheirTextAndTooManyLoseTheScanner)
{
    // One bench at a time: a second bench installs its own clock, on which the first one's scanner
    // worker would then sleep while that clock goes.
    {
        MotorBench few(SimCarrier::Film135);
        // 40 records are short of the 60 needed, which is a verdict with its own text. The 40000
        // further down exceed the 32768 allowed, and that ends like a failed command, with the
        // lost scanner's text.
        few.Sim().ScriptStatus(0x80, {40, 40}, false);
        CDiagnostic& fewTest = few.Run(kEncoder135);
        EXPECT_TRUE(fewTest.IsRejected());
        EXPECT_EQ(fewTest.Donne_Resultat(), "Encoder Samples : 40 records, too few to judge (60 needed)");
    }
    MotorBench many(SimCarrier::Film135);
    many.Sim().ScriptStatus(0x80, {40000}, false);
    CDiagnostic& manyTest = many.Run(kEncoder135);
    EXPECT_EQ(manyTest.Donne_Resultat(), "FAIL : USB/SCSI out");
    EXPECT_TRUE(many.bench.r.Traced("40000 records, more than 32768"));
}

struct FailureCase
{
    int test;
    SimCarrier carrier;
    std::uint32_t function;
    std::uint8_t command;
    std::uint32_t skip; // blocks of that command that still go through
};

TEST(MoteurFailures, AFailedCommandLeavesTheMotorSwitchedOff)
{
    // With a skip of 1 the first such command succeeds and the second fails, when the measurement
    // is already under way. The function matters in the first case: 0x43 fails as a status read,
    // while the power orders that PowerOrders finds use it under kEscapeControl, so the order that
    // switches the motor off is not the one made to fail.
    const FailureCase cases[] = {
        {kPolarity, SimCarrier::None, stillimage::kEscapeStatus, 0x43, 0},    // top read
        {kMotor135, SimCarrier::Film135, stillimage::kEscapeStatus, 0x47, 0}, // FIFO size
        {kCycling, SimCarrier::None, stillimage::kEscapeStatus, 0x47, 0},     // FIFO size
        {32, SimCarrier::Film135, stillimage::kEscapeControl, 0x63, 1},       // dump start in a cycle
    };
    for (const FailureCase& c : cases)
    {
        SCOPED_TRACE(c.test);
        MotorBench m(c.carrier);
        m.Sim().FailCommandAfter(c.function, c.command, c.skip);
        CDiagnostic& test = m.Run(c.test);
        EXPECT_EQ(test.Donne_Resultat(), "FAIL : USB/SCSI out");
        EXPECT_TRUE(test.IsRejected());
        // The failure can strike while the motor is running, so switching it off has to happen on
        // the error path as well as at the normal end.
        EXPECT_FALSE(m.MotorOn());
    }
}

} // namespace moteur_procedures
