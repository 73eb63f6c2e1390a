// The endurance run's start, the APS gear motor's current and the APS cartridge and door sensors.
#include "CartoucheBench.h"

#include "scanner/ScannerTq4400.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <optional>
#include <string>
#include <vector>

namespace cartouchetest
{

// These numbers select the procedure. Asking a bench twice for one number gives the same test
// object, so what is set through Test(58) is still there when 58 runs.
constexpr int kGearMotor = 65;
constexpr int kCartridgeAndDoor = 69;
constexpr int kEndurance135 = 58;

struct GearCase
{
    int current;
    const char* result;
    bool accepted;
};

TEST(CartoucheGearMotor, TheCurrentMustLieFrom42To75)
{
    // Both limits are inclusive: 42 and 75 pass, while 41 and 76, one step outside, fail, each
    // with a text naming the limit it crossed.
    const GearCase cases[] = {
        {41, "Not OK (41 < 42)", false},
        {42, "OK (42 <= 42 <= 75)", true},
        {75, "OK (42 <= 75 <= 75)", true},
        {76, "Not OK (76 > 75)", false},
    };
    for (const GearCase& c : cases)
    {
        SCOPED_TRACE(c.current);
        DiagBench bench("tec", false);
        // The current has to be in place before Run, which judges it and logs it.
        bench.Manager().m_CourantMoteurAps = c.current;
        CDiagnostic& test = bench.Test(kGearMotor);
        test.Run(bench.fenetre);
        EXPECT_EQ(test.Donne_Resultat(), c.result);
        EXPECT_EQ(test.IsAccepted(), c.accepted);
        EXPECT_EQ(test.IsRejected(), !c.accepted);
        // The measured value is the last line logged whether the test passes or fails.
        EXPECT_EQ(bench.page.LogTexts().back(), "Direct Current Value = " + std::to_string(c.current));
    }
}

// What the operator does: inserts the cartridge at the medium prompt (or not), then takes it out
// when asked (or not), with the door sensor working or stuck.
struct SensorCase
{
    bool inserted;
    bool removed;
    // Empty lets the door sensor follow the cartridge; a value freezes it, so it reads the same
    // with the cartridge in and out.
    std::optional<bool> doorStuck;
    const char* result;
};

TEST(CartoucheSensors, BothSensorsMustFollowTheCartridgeInAndOut)
{
    // A pass needs aps_in=1 and door_close=1 with the cartridge in, then aps_out=0 and door_open=0
    // once it is out. A door stuck at false fails the first read (door_close=0), one stuck at true
    // the second (door_open=1), while the cartridge sensor reads correctly in both.
    const SensorCase cases[] = {
        {true, true, std::nullopt, "OK"},
        // The first read shows no cartridge: the clean second read does not save it.
        {false, true, std::nullopt, "Fail: aps_out=0  aps_in=0  door_close=0  door_open=0 )"},
        {true, false, std::nullopt, "Fail: aps_out=1  aps_in=1  door_close=1  door_open=1 )"},
        {true, true, false, "Fail: aps_out=0  aps_in=1  door_close=0  door_open=0 )"},
        {true, true, true, "Fail: aps_out=0  aps_in=1  door_close=1  door_open=1 )"},
    };
    for (const SensorCase& c : cases)
    {
        SCOPED_TRACE(c.result);
        cartouchebench::CartridgeBench b;
        b.motor.Sim().SetCartridgeDoorStuck(c.doorStuck);
        b.Bench().op.reponsesMedia.push_back({true, [&] { b.motor.Sim().SetCartridge(c.inserted); }});
        // The operator answers OK even when the cartridge stays in, so it is the sensor read that
        // fails the case, not the answer.
        b.motor.box.answers.push_back({IDOK, [&] { b.motor.Sim().SetCartridge(!c.removed); }});
        CDiagnostic& test = b.motor.Run(kCartridgeAndDoor);
        EXPECT_EQ(test.Donne_Resultat(), c.result);
        EXPECT_EQ(test.IsAccepted(), std::string(c.result) == "OK");
        // The removal is asked for exactly once in every case, even when the first read has
        // already failed.
        EXPECT_EQ(b.motor.box.Texts(), std::vector<std::string>{"Please remove any cartridge"});
    }
}

TEST(CartoucheSensors, ACancelledPromptReadsNothing)
{
    cartouchebench::CartridgeBench b;
    b.Bench().op.reponsesMedia.push_back({false, {}});
    CDiagnostic& test = b.motor.Run(kCartridgeAndDoor);
    EXPECT_TRUE(test.IsRejected());
    // The removal box comes after the medium prompt, so a cancel there must leave it unshown.
    EXPECT_TRUE(b.motor.box.shown.empty());
}

std::time_t Local(int year, int month, int day, int hour, int minute, int second)
{
    // tm counts years from 1900 and months from 0: September 2001 becomes 101 and 8. With tm_isdst
    // at -1, mktime works out daylight saving itself; a fixed 0 would move summer times by an hour
    // where it applies.
    std::tm local{};
    local.tm_year = year - 1900;
    local.tm_mon = month - 1;
    local.tm_mday = day;
    local.tm_hour = hour;
    local.tm_min = minute;
    local.tm_sec = second;
    local.tm_isdst = -1;
    return std::mktime(&local);
}

std::time_t Now()
{
    // Taken from the platform clock because the tests compare to the second: the expected texts
    // hold only while the run reads the same second.
    return std::chrono::system_clock::to_time_t(platform::current_clock().wallTime());
}

class CartoucheEndurance : public ::testing::Test
{
  protected:
    CartoucheEndurance() { motor.bench.Serial(); }

    // An empty end time stands for the operator cancelling the dialog.
    CDiagnostic& Start(std::optional<std::time_t> fin)
    {
        motor.bench.op.finEndurance = fin;
        CDiagnostic& test = motor.bench.Test(kEndurance135);
        // A count other than 0, so that the 0 expected after a launch shows the run cleared it.
        test.Affecte_CyclesEndurance(7);
        return motor.Run(kEndurance135);
    }
    // Whether the run started the endurance's acquisition: the scanner names its images after it.
    bool Launched() const
    {
        return motor.bench.scanner->CheminImageScannee(0) ==
               motor.bench.manager->Donne_DiagnosticFolder() + "Endurance_0000.jpg";
    }
    // The procedure's own lines: after the run's title, before the acquisition's first line.
    std::vector<std::string> Lines() const
    {
        std::vector<std::string> log = motor.bench.page.LogTexts();
        const std::string titre =
            "< " + motor.bench.manager->Donne_Diagnostic(kEndurance135)->Donne_Nom() + " >";
        const auto debut = std::find(log.begin(), log.end(), titre);
        // EXPECT rather than ASSERT, which cannot be used in a function returning a value; the
        // return below then stops the erase from going past the end.
        EXPECT_NE(debut, log.end());
        if (debut == log.end())
            return log;
        log.erase(log.begin(), debut + 1);
        // Without an acquisition no line starts with "Scanning": the search gives end() and
        // nothing is cut, so a cancelled run shows whatever it logged itself.
        log.erase(std::find_if(log.begin(), log.end(),
                               [](const std::string& l) { return l.rfind("Scanning", 0) == 0; }),
                  log.end());
        return log;
    }

    moteurbench::MotorBench motor{scannersim::SimCarrier::Film135};
};

TEST_F(CartoucheEndurance, AnEndTimeInThePastLogsOnlyWhenItStopsAndStillLaunches)
{
    CDiagnostic& test = Start(Local(2001, 9, 4, 8, 5, 3));
    // With the end already past there is no "Will last" line, only the stop time and an empty
    // line.
    EXPECT_EQ(Lines(), (std::vector<std::string>{"Will stop Tuesday, September 04, 2001 08:05:03", ""}));
    EXPECT_TRUE(Launched());
    EXPECT_EQ(test.Donne_CyclesEndurance(), 0);
    EXPECT_EQ(test.Donne_FinEndurance(), Local(2001, 9, 4, 8, 5, 3));
}

TEST_F(CartoucheEndurance, AnEndTimeAheadLogsHowLongTheRunLasts)
{
    // One day, two hours and five seconds, 93605 s in all, so that the days and each field of the
    // expected "1 day(s) 02:00:05" are checked.
    const std::time_t fin = Now() + 86400 + 2 * 3600 + 5;
    CDiagnostic& test = Start(fin);
    const std::vector<std::string> lines = Lines();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], "Will last 1 day(s) 02:00:05");
    // Only the prefix is compared, as the date after it depends on the clock.
    EXPECT_EQ(lines[1].rfind("Will stop ", 0), 0u);
    EXPECT_EQ(lines[2], "");
    EXPECT_TRUE(Launched());
    EXPECT_EQ(test.Donne_CyclesEndurance(), 0);
}

// Left Running, the test would hold a batch for ever.
TEST_F(CartoucheEndurance, ACancelledDialogRejectsTheTestWithoutAnAcquisition)
{
    CDiagnostic& test = Start(std::nullopt);
    // The dialog was reached, so the rejection comes from its cancel and not from the medium
    // prompt before it.
    EXPECT_EQ(motor.bench.op.endurancesDemandees, 1);
    EXPECT_TRUE(test.IsRejected());
    EXPECT_EQ(test.Donne_Resultat(), "Aborted");
    EXPECT_TRUE(Lines().empty());
    EXPECT_FALSE(Launched());
    // A cancel leaves the current time as the end time.
    EXPECT_EQ(test.Donne_FinEndurance(), Now());
}

TEST_F(CartoucheEndurance, ACancelledMediumPromptAsksForNoEndTime)
{
    motor.bench.op.reponsesMedia.push_back({false, {}});
    // A valid end time is ready, so only the cancelled medium prompt can keep the run from
    // launching.
    CDiagnostic& test = Start(Now() + 60);
    EXPECT_EQ(motor.bench.op.endurancesDemandees, 0);
    EXPECT_TRUE(test.IsRejected());
    EXPECT_FALSE(Launched());
}

} // namespace cartouchetest
