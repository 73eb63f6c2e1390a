/*
 * Covers two things: the transmission play measured on a simulated 135 carrier, and the encoder
 * tables of 500 values kept in ini files. The exact play tests fix the motor's set-point first, so
 * that the measured play is the simulated one plus one, and then compare the verdict and the
 * stored play after Run. The table tests write a file with known values and call the file check,
 * the algorithm calibration or the slide merge on it. Value feeds both the files and the tables
 * analysed directly in memory, so the two can be compared exactly.
 */
#include "MoteurBench.h"

#include "diag/AnalyseMoteur.h"

#include "scanner/CheminsDonnees.h"

#include "platform/paths.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>

namespace moteur_jeu
{

using moteurbench::MotorBench;
using scannersim::SimCarrier;

constexpr int kCalPlay135 = 32;
constexpr int kChkPlay135 = 151;
constexpr int kValPlay135 = 222;
constexpr int kAlgoCalibration = 269;
constexpr int kCalEncoder135 = 52;
constexpr int kCalEncoderSlide = 126;

// The middle resolution's set-point at which the simulated motor makes one step a millisecond:
// the dump then measures the play plus the one step the plateau's threshold takes.
void OneStepAMillisecond(MotorBench& m)
{
    // Reads the whole set-point record and writes it back with one field changed, so its other
    // fields stay as they were. Tests that expect an exact play must call this before Run.
    ConsignesPV consignes = m.Settings().Donne_ConsignesPV(2, 0);
    consignes.dwConsigne = 2000;
    m.Settings().Affecte_ConsignesPV(2, 0, consignes);
}

struct PlayCase
{
    int test;
    int simulated;
    int stored;
    const char* result;
    bool accepted;
    int storedAfter;
};

TEST(MoteurPlay, ThePlayIsCalibratedOrComparedWithTheStoredOne)
{
    // The measured play is the simulated one plus 1: 12 gives 13. A calibration stores it when
    // good; 80 and 81 both fail, with different texts, and leave the stored 0. Both comparisons
    // include their limit: with 8, an old value of 21 passes (21 - 13 = 8) and 22 fails (9); with
    // 20, 33 passes and 34 fails. A comparison leaves the stored play alone even when it passes.
    const PlayCase cases[] = {
        {kCalPlay135, 12, 0, "OK: 135 calibration play done ( play=13 )", true, 13},
        {kCalPlay135, 79, 0, "FAIL: 135 calibration play too big or null ( play=80 )", false, 0},
        {kCalPlay135, 80, 0, "FAIL: Transmission play (81) is too high (>80)", false, 0},
        {kChkPlay135, 12, 21, "OK: 135 calibration play done (new=13 old=21)", true, 21},
        {kChkPlay135, 12, 22, "FAIL: 135 calibration play changed!! (new=13 old=22 |diff|>8)", false, 22},
        {kValPlay135, 12, 33, "OK: 135 calibration play done (new=13 old=33)", true, 33},
        {kValPlay135, 12, 34, "FAIL: 135 calibration play changed!! (new=13 old=34 |diff|>20)", false, 34},
    };
    for (const PlayCase& c : cases)
    {
        SCOPED_TRACE(c.result);
        MotorBench m(SimCarrier::Film135);
        OneStepAMillisecond(m);
        m.Sim().SetTransmissionPlay(c.simulated);
        m.Settings().Affecte_TransmissionPlay(0, c.stored);
        CDiagnostic& test = m.Run(c.test);
        EXPECT_EQ(test.Donne_Resultat(), c.result);
        EXPECT_EQ(test.IsAccepted(), c.accepted);
        EXPECT_EQ(m.Settings().Donne_TransmissionPlay(0), c.storedAfter);
        EXPECT_FALSE(m.MotorOn());
        // The four text files must exist after a failure too. Their names are appended straight to
        // the folder, which must therefore end with a separator.
        for (const char* raw : {"FC_brut.txt", "MT_brut.txt", "FC_net.txt", "MC_net.txt"})
            EXPECT_TRUE(std::filesystem::exists(test.GetResultFolder() + raw)) << raw;
    }
}

TEST(MoteurPlay, AStillMotorGivesNoPlateau)
{
    MotorBench m(SimCarrier::Film135);
    ConsignesPV consignes = m.Settings().Donne_ConsignesPV(2, 0);
    // A zero set-point keeps the simulated motor still, so the measurement must end with its own
    // text rather than with a computed play.
    consignes.dwConsigne = 0;
    m.Settings().Affecte_ConsignesPV(2, 0, consignes);
    CDiagnostic& test = m.Run(kCalPlay135);
    EXPECT_EQ(test.Donne_Resultat(), "FAIL: no enough data to compute play");
    EXPECT_TRUE(test.IsRejected());
}

// A page that presses Abort once the third cycle's play is logged.
class AbortingPlayPage : public RecordingDiagnosticInterface
{
  public:
    void AddLogLine(const char* line) override
    {
        // Records the line before aborting, so the log the test reads afterwards still holds it.
        // The match is on the start of the line, and nothing is aborted until the pointer below is
        // set.
        RecordingDiagnosticInterface::AddLogLine(line);
        if (test && std::string(line).rfind(" 3/25: Play=", 0) == 0)
            test->Abort(nullptr);
    }
    CDiagnostic* test = nullptr;
};

TEST(MoteurPlay, AbortStopsThePlayBetweenTwoCycles)
{
    MotorBench m(SimCarrier::Film135);
    OneStepAMillisecond(m);
    AbortingPlayPage page;
    m.bench.Manager().SetInterface(&page);
    // Set before Run, because the third cycle's line arrives from within Run, on the page
    // installed just above.
    page.test = &m.bench.Test(kCalPlay135);
    CDiagnostic& test = m.Run(kCalPlay135);
    EXPECT_TRUE(test.IsRejected());
    // The third cycle may still finish after the abort; what must not appear is a line of the
    // fourth.
    bool fourth = false;
    for (const auto& line : page.log)
        fourth = fourth || line.texte.rfind(" 4/25", 0) == 0;
    EXPECT_FALSE(fourth);
    EXPECT_FALSE(m.MotorOn());
}

// Value i of an encoder table: the ideal ramp, a wave of two counts and a bump at 250, where the
// wave crosses zero.
double Value(int i, double bump)
{
    // The ramp starts at 404 and wraps once: index 95 gives 499 and index 96 gives 0. The sine has
    // one period over the 500 entries, so at 250 it is practically zero and the bump stands there
    // alone.
    return (i + 404) % 500 + 2.0 * std::sin(i * 2 * M_PI / 500.0) + (i == 250 ? bump : 0.0);
}

// An encoder table of those values, maybe without one of its keys.
void WriteTable(const std::string& path, double bump, int missing = -1,
                const platform::ProfilePairs& before = {})
{
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    // The old file goes first, so no key from an earlier table can survive and make a missing one
    // look present.
    std::filesystem::remove(path);
    platform::profile_flush(path);
    for (const auto& [key, value] : before)
        platform::profile_write(path, "SN", key, value.c_str());
    platform::ProfilePairs keys;
    for (int i = 0; i < 500; ++i)
    {
        // The default of -1 matches no index, which leaves the table complete.
        if (i == missing)
            continue;
        char key[16];
        char value[40];
        std::snprintf(key, sizeof key, "CODEUR_%03d", i);
        // 17 significant digits are enough to restore a double exactly, so the text loses nothing
        // against the table that Table builds in memory.
        std::snprintf(value, sizeof value, "%.17g", Value(i, bump));
        keys.emplace_back(key, value);
    }
    // A failure here returns from WriteTable only; the caller continues with its next statement.
    ASSERT_TRUE(platform::profile_write_keys(path, "CODEUR", keys));
}

std::vector<double> Table(double bump)
{
    std::vector<double> values(500);
    for (int i = 0; i < 500; ++i)
        values[static_cast<std::size_t>(i)] = Value(i, bump);
    return values;
}

TEST(MoteurEncoderFiles, AMissingKeyFailsBeforeAnyAnalysis)
{
    MotorBench m(SimCarrier::Film135);
    const std::string folder = m.bench.r.File("Check");
    WriteTable(folder + "/Cod135.ini", 0.0, 7);
    CDiagnostic& test = m.bench.Test(kCalEncoder135);
    EXPECT_FALSE(test.VerifieFichierCodeur(folder, kCalEncoder135));
    const std::string path = platform::join_path(folder, "Cod135.ini");
    EXPECT_EQ(test.Donne_Resultat(), "Value CODEUR_007 of " + path + " is not defined");
    EXPECT_TRUE(m.Logged(path + " File Structure : NOT OK"));
    // The deviation line belongs to the analysis, so its absence shows that 499 values were not
    // scored.
    EXPECT_FALSE(m.Logged("standard deviation"));
    // Another test id is refused with its own text, which replaces the result of the call before
    // although the folder is the same.
    EXPECT_FALSE(test.VerifieFichierCodeur(folder, 53));
    EXPECT_EQ(test.Donne_Resultat(), "Not a Cal_Encoder check");
}

TEST(MoteurEncoderFiles, PeaksEqualToTheLimitPassAndAreLoggedOk)
{
    // A wave gives the table its range; the bump where the wave crosses zero, whose peaks come
    // out at the 135 limit exactly, is found by halving.
    double low = 0.0;
    double high = 2.0;
    ASSERT_GT(analysemoteur::AnalyseTableCodeur(Table(high)).pics, 4000);
    // Keeps low on the side under the limit and high at or above it; the conditional picks which
    // of the two is assigned. 200 halvings go beyond what a double can resolve, so high ends as
    // the smallest bump tried that reaches 4000. Once middle equals one of the ends, further
    // rounds change nothing.
    for (int i = 0; i < 200; ++i)
    {
        const double middle = (low + high) / 2;
        (analysemoteur::AnalyseTableCodeur(Table(middle)).pics < 4000 ? low : high) = middle;
    }
    ASSERT_EQ(analysemoteur::AnalyseTableCodeur(Table(high)).pics, 4000);
    MotorBench m(SimCarrier::Film135);
    const std::string folder = m.bench.r.File("Check");
    WriteTable(folder + "/Cod135.ini", high);
    CDiagnostic& test = m.bench.Test(kCalEncoder135);
    const bool passed = test.VerifieFichierCodeur(folder, kCalEncoder135);
    const int waves = analysemoteur::AnalyseTableCodeur(Table(high)).ondes;
    // With the peaks exactly at their limit, which counts as passing, only the waves can still
    // refuse the table, so the verdict must follow their limit of 650, also inclusive.
    EXPECT_EQ(passed, waves <= 650);
    EXPECT_TRUE(m.Logged("HF standard deviation = 4000 <= 4000 : ok"));
    EXPECT_EQ(test.GetMeasure("PeakThreshold"), 4000);
}

TEST(MoteurEncoderFiles, ABumpInTheTableIsTooMuchPeaks)
{
    ASSERT_GT(analysemoteur::AnalyseTableCodeur(Table(2.0)).pics, 4000);
    MotorBench m(SimCarrier::Film135);
    const std::string folder = m.bench.r.File("Check");
    WriteTable(folder + "/Cod135.ini", 2.0);
    CDiagnostic& test = m.bench.Test(kCalEncoder135);
    EXPECT_FALSE(test.VerifieFichierCodeur(folder, kCalEncoder135));
    EXPECT_EQ(test.Donne_Resultat().rfind("Too much peaks", 0), 0u) << test.Donne_Resultat();
    EXPECT_TRUE(m.Logged("HF standard deviation = "));
}

TEST(MoteurEncoderFiles, TheAlgorithmCalibrationFindsTheFileInAnyCaseInASubfolder)
{
    MotorBench m(SimCarrier::Film135);
    const std::string deep = platform::join_path(platform::data_root().string(), "Sub/Deep/cOD135.INI");
    // Leaving out key 0 makes the result name the file, which proves the search went down two
    // folders and ignored the case. Once the file is removed the same run ends with Done, so
    // finding no table is not a failure.
    WriteTable(deep, 0.0, 0);
    CDiagnostic& test = m.Run(kAlgoCalibration);
    EXPECT_TRUE(test.IsRejected());
    EXPECT_EQ(test.Donne_Resultat(), "Value CODEUR_000 of " + deep + " is not defined");

    std::filesystem::remove(deep);
    CDiagnostic& again = m.Run(kAlgoCalibration);
    EXPECT_EQ(again.Donne_Resultat(), "Done");
    EXPECT_TRUE(again.IsAccepted());
}

TEST(MoteurEncoderFiles, TenSlideSlotsMergeIntoTheSlideFileKeepingItsOtherSections)
{
    MotorBench m(SimCarrier::MountedSlide);
    const std::string path = CheminDonneesDriver("CodMountedSlide.ini");
    CDiagnostic& test = m.bench.Test(kCalEncoderSlide);
    for (int slot = 0; slot < 10; ++slot)
    {
        // Each slot a sixteenth above the last (exact in binary: the tables score alike); slot 1 three
        // counts off, never close to the others.
        const double offset = slot == 1 ? 3.0 : slot / 16.0;
        // Starts the slot from a fresh file; the loop then overwrites all 500 values with the bare
        // ramp plus the slot's offset, so no wave is left in what gets saved.
        WriteTable(path, 0.0);
        platform::ProfilePairs keys;
        for (int i = 0; i < 500; ++i)
        {
            char key[16];
            char value[40];
            std::snprintf(key, sizeof key, "CODEUR_%03d", i);
            std::snprintf(value, sizeof value, "%.17g", (i + 404) % 500 + offset);
            keys.emplace_back(key, value);
        }
        ASSERT_TRUE(platform::profile_write_keys(path, "CODEUR", keys));
        ASSERT_TRUE(test.SauveCalibrationDiapo(slot));
    }
    // Written after the last WriteTable, which would have deleted it with the file, and before the
    // merge it has to survive.
    platform::profile_write(path, "SN", "SN", "07-12-0042");
    ASSERT_TRUE(test.FusionneCalibrationsDiapo());
    platform::profile_flush(path);
    // The eight first slots (all score alike), slot 1 left out: (0 + 2 + 3 + ... + 7) / 16 / 7.
    const double lift = (2 + 3 + 4 + 5 + 6 + 7) / 16.0 / 7;
    // The lift is 27 / 112, about 0.241; with slot 1 included it would be about 0.586, far outside
    // the tolerance. Keys 95 and 96 sit on the two sides of the wrap, where about 499.241 and
    // 0.241 are expected, so the merge must not mix the ends of the ramp.
    for (int i : {0, 95, 96, 499})
    {
        char key[16];
        std::snprintf(key, sizeof key, "CODEUR_%03d", i);
        const auto value = platform::profile_read(path, "CODEUR", key);
        ASSERT_TRUE(value) << key;
        EXPECT_NEAR(std::stod(*value), (i + 404) % 500 + lift, 1e-3) << key;
    }
    EXPECT_EQ(platform::profile_read(path, "SN", "SN"), "07-12-0042");
    EXPECT_TRUE(m.Logged("Cal Encoder saved in slot 9"));
}

} // namespace moteur_jeu
