/*
 * Runs the LED polling and ring dump diagnostics against the simulated scanner and checks the
 * curves, graph range, result text and files they leave. A test first prepares the simulator or
 * the constants file, then runs a diagnostic by its number, then reads what the bench's page
 * recorded. The page keeps adding curves and a lookup returns the first one of a name, so a second
 * run within a test needs the list cleared first. The intensity tests also read the result folder,
 * where a run saves its values as text.
 */
#include "BancBench.h"

#include "scanner/GestionDonnees.h"

#include "platform/profile.h"
#include "stillimage/StiTypes.h"

#include <gtest/gtest.h>

#include <chrono>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <regex>

namespace
{

using scannersim::SimCarrier;

constexpr int kLedPolling = 268;
constexpr int kDumpFilmLevel = 270;
constexpr int kDumpIntensity = 271;
constexpr int kDumpDatagram = 272;

class BancDumpsTest : public ::testing::Test
{
  protected:
    CDiagnostic& Run(int id)
    {
        CDiagnostic& test = b.Test(id);
        test.Run(b.bench.fenetre);
        return test;
    }
    // The count goes into the section named by the polling test itself, so this has to be called
    // before the run that should use it.
    void Readings(int count)
    {
        platform::profile_write(b.bench.r.File("Constantes/scanbench_diag.cst"),
                                b.Test(kLedPolling).Donne_NomSection(), "NB_READINGS_LED_POLLING",
                                std::to_string(count).c_str());
    }
    // The intensity files of the scanner's result folder.
    std::vector<std::string> IntensityFiles()
    {
        std::vector<std::string> files;
        // A directory_iterator throws on a folder that does not exist, so a folder no run has
        // created yet counts as holding no files.
        if (!std::filesystem::exists(b.Test(kDumpIntensity).GetResultFolder()))
            return files;
        // The text may stand anywhere in the name because the scanner's identity comes before it.
        // Lock files can lie beside the results and are left out.
        for (const auto& entry :
             std::filesystem::directory_iterator(b.Test(kDumpIntensity).GetResultFolder()))
            if (entry.path().filename().string().find("INTENSTY_") != std::string::npos &&
                !platform::is_profile_lock(entry.path()))
                files.push_back(entry.path().filename().string());
        // The first run's name is the shorter one.
        std::sort(files.begin(), files.end(),
                  [](const std::string& a, const std::string& b) { return a.size() < b.size(); });
        return files;
    }
    std::vector<double> Values(const char* curve) const
    {
        // A missing curve gives {-1} and not an empty list, so a test that expects an empty curve
        // still fails when none was plotted.
        const BancPage::Courbe* found = b.page.Curve(curve);
        return found ? found->valeurs : std::vector<double>{-1};
    }

    BancBench b;
};

TEST_F(BancDumpsTest, LedPollingPlotsTheReadingsAndLeavesTheThresholdAsItWas)
{
    b.Carrier(SimCarrier::Film135);
    CGestionDonnees& gestion = *b.bench.scanner->Donne_GestionDonnees();
    gestion.Affecte_SeuilDetectionFilm135(77);
    Readings(4);
    const std::string settings = gestion.Donne_FichierParametres();
    // With the old file gone, finding one after the run proves that the run saved the parameters.
    std::filesystem::remove(settings);
    CDiagnostic& test = Run(kLedPolling);
    EXPECT_TRUE(test.IsAccepted());
    EXPECT_EQ(gestion.Donne_SeuilDetectionFilm135(), 77);
    // Saved: the parameter set wrote its settings file again.
    EXPECT_TRUE(std::filesystem::exists(settings));
    const std::vector<double> levels = Values("Led Polling");
    ASSERT_EQ(levels.size(), 4u);
    const std::vector<std::string> log = b.page.LogTexts();
    // Entry 0 comes before "Start" and the four readings follow it, so the last reading is entry
    // 5.
    ASSERT_EQ(log.size(), 6u);
    EXPECT_EQ(log[1], "Start");
    EXPECT_EQ(log[5], "Number 4/4 level=" + std::to_string(static_cast<int>(levels[3])));
    const double highest = *std::max_element(levels.begin(), levels.end());
    EXPECT_GT(highest, 0);
    // The horizontal axis ends at the last index, 4 - 1 = 3, and the vertical one 20% above the
    // highest level.
    EXPECT_EQ(b.page.range, (std::vector<double>{0, 3, 0, 1.2 * highest}));
}

TEST_F(BancDumpsTest, LedPollingWithoutReadingsPlotsAnEmptyCurve)
{
    b.Carrier(SimCarrier::Film135);
    Readings(0);
    CDiagnostic& test = Run(kLedPolling);
    EXPECT_TRUE(test.IsAccepted());
    EXPECT_TRUE(Values("Led Polling").empty());
    // The same formulas with no readings give 0 - 1 = -1 for the last index and 0 for the top.
    EXPECT_EQ(b.page.range, (std::vector<double>{0, -1, 0, 0}));
}

TEST_F(BancDumpsTest, AFailedReadingPutsTheThresholdBack)
{
    b.Carrier(SimCarrier::Film135);
    CGestionDonnees& gestion = *b.bench.scanner->Donne_GestionDonnees();
    gestion.Affecte_SeuilDetectionFilm135(77);
    Readings(5);
    b.Sim().FailCommandAfter(stillimage::kEscapeStatus, 0x10, 2);
    CDiagnostic& test = Run(kLedPolling);
    EXPECT_EQ(test.Donne_Resultat(), "FAIL : USB/SCSI out");
    // The run changes the threshold while it polls, so the failure path has to restore it too; 77
    // is the value set before the run.
    EXPECT_EQ(gestion.Donne_SeuilDetectionFilm135(), 77);
    EXPECT_TRUE(b.bench.r.Traced("Calibration_PasseVues() failed !!!", "#ERR ScanDiag"));
}

TEST_F(BancDumpsTest, TheDumpsPlotTheirRings)
{
    b.Sim().SetFilmLevels({40, 60, 50});
    b.Sim().SetDumpRing(scannersim::SimDump::Datagram, 1, 3, 0, {7, 8, 9});
    EXPECT_TRUE(Run(kDumpFilmLevel).IsAccepted());
    EXPECT_EQ(Values("Film Level"), (std::vector<double>{40, 60, 50}));
    // Here the axis ends at the number of values, 3, not at the last index as for LED polling; the
    // top is 1.05 * 60 = 63.
    EXPECT_EQ(b.page.range, (std::vector<double>{0, 3, 0, 1.05 * 60}));
    // The film-level ring is re-armed: it starts empty again.
    EXPECT_TRUE(b.Sim().State().recordingFilmLevels);
    EXPECT_TRUE(b.Sim().State().filmLevelDump.empty());
    EXPECT_TRUE(Run(kDumpDatagram).IsAccepted());
    EXPECT_EQ(Values("Datagramme"), (std::vector<double>{7, 8, 9}));
}

TEST_F(BancDumpsTest, EmptyDumpsAreAccepted)
{
    b.Sim().SetFilmLevels({});
    b.Sim().SetDumpRing(scannersim::SimDump::Datagram, 0, 0, 0, {});
    b.Sim().SetIntensityFifo({});
    for (int id : {kDumpFilmLevel, kDumpDatagram, kDumpIntensity})
    {
        // Without this the curves of the earlier turns would still be there and the count of one
        // below would fail.
        b.page.courbes.clear();
        CDiagnostic& test = Run(id);
        EXPECT_TRUE(test.IsAccepted()) << id;
        EXPECT_EQ(test.Donne_Resultat(), "") << id;
        ASSERT_EQ(b.page.courbes.size(), 1u) << id;
        EXPECT_TRUE(b.page.courbes[0].valeurs.empty()) << id;
    }
}

// The name a run in this many seconds from now takes when it is free.
std::string IntensityName(const CDiagnostic& test, int seconds)
{
    const std::time_t when =
        std::chrono::system_clock::to_time_t(platform::current_clock().wallTime()) + seconds;
    std::tm local{};
    localtime_r(&when, &local);
    // The numbers are not padded with zeros: the 7th at 09:05:03 gives INTENSTY_7_9-5-3.TXT.
    return test.GetResultFileName("INTENSTY_" + std::to_string(local.tm_mday) + "_" +
                                  std::to_string(local.tm_hour) + "-" + std::to_string(local.tm_min) + "-" +
                                  std::to_string(local.tm_sec) + ".TXT");
}

TEST_F(BancDumpsTest, AnIntensityRunNeverOverwritesAnEarlierRunsFile)
{
    // The clock waits for this thread: the worker's polls do not move the runs' second meanwhile.
    platform::ClockParticipant participant;
    CDiagnostic& test = b.Test(kDumpIntensity);
    std::filesystem::create_directories(test.GetResultFolder());
    // The names of every second the runs may take are already taken, as by runs of the same second.
    std::vector<std::string> taken;
    for (int seconds = -2; seconds <= 120; ++seconds)
    {
        taken.push_back(IntensityName(test, seconds));
        std::ofstream(taken.back()) << "kept\n";
    }
    b.Sim().SetIntensityFifo({100, 300, 200});
    Run(kDumpIntensity);
    b.Sim().SetIntensityFifo({5});
    // Otherwise the lookup below would find the first run's curve of the same name, with 100, 300
    // and 200.
    b.page.courbes.clear();
    EXPECT_TRUE(Run(kDumpIntensity).IsAccepted());
    EXPECT_EQ(Values("Motor Intensity"), std::vector<double>{5});
    for (const std::string& file : taken)
        EXPECT_EQ(testsupport::read_file(file), "kept\n") << file;
    std::vector<std::string> contents;
    for (const std::string& file : IntensityFiles())
    {
        // The list holds bare names, and the folder is joined without a separator, so it has to
        // end with one.
        const std::string text = testsupport::read_file(test.GetResultFolder() + file);
        if (text != "kept\n")
        {
            contents.push_back(text);
            EXPECT_EQ(file.rfind("Scanner_07-12-0042_INTENSTY_", 0), 0u) << file;
            EXPECT_TRUE(std::regex_search(file, std::regex("-[2-9][0-9]*\\.TXT$"))) << file;
        }
    }
    // Folder order is not defined, so the texts are sorted; as text "100.000" comes before
    // "5.000".
    std::sort(contents.begin(), contents.end());
    EXPECT_EQ(contents, (std::vector<std::string>{"100.000\n300.000\n200.000\n", "5.000\n"}));
}

TEST_F(BancDumpsTest, AFifoSizeAboveTheFifosCapacityIsRefused)
{
    // The limit is in bytes and a value takes four, so this is one value too many: 262145 * 4 =
    // 1048580, the size the trace reports.
    b.Sim().SetIntensityFifo(std::vector<std::uint32_t>(CScannerTq4400BasNiveau::TAILLE_FIFO_MAX / 4 + 1, 1));
    CDiagnostic& test = Run(kDumpIntensity);
    EXPECT_EQ(test.Donne_Resultat(), "FAIL : USB/SCSI out");
    EXPECT_TRUE(b.bench.r.Traced("reports 1048580 bytes", "#ERR ScanDiag"));
    EXPECT_TRUE(IntensityFiles().empty());
}

} // namespace
