/*
 * Checks the page that acquires sensor lines, averages them into one profile per colour, then
 * computes statistics and draws curves. Data enters in two ways, through an acquisition from the
 * simulated scanner or through a text file, and both end in the same raw pixels, profiles and
 * statistics. The fixture supplies the scanner, the ini file and the chart; a test builds its
 * page, sets timings and mode, then feeds it. Timings must be set before loading, since the line
 * width comes from them and not from the acquired data. Failure tests load a small valid file
 * first and check that it survives.
 */
#include "pages/PrnuRGBPage.h"

#include "RegistresCpu.h"
#include "ScanBenchRoot.h"

#include "graph/GraphModel.h"
#include "graph/GraphProps.h"
#include "toolbase/Ini.h"

#include <scannersim/SimCcd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>

namespace
{

class PrnuRGBPageTest : public ::testing::Test
{
  protected:
    PrnuRGBPageTest() : scanner(r.OpenScanner()), ini(r.File("Parametres/scanbench.ini")), chart(32) {}

    // The chart is attached before OnInitDialog. It belongs to the fixture, so two pages made in
    // one test draw on the same one and it outlives them both.
    std::unique_ptr<CPrnuRGBPage> Page()
    {
        auto page = std::make_unique<CPrnuRGBPage>(scanner.get(), ini, r.root.path().string());
        page->Affecte_Graphe(&chart);
        page->OnInitDialog();
        return page;
    }
    // A 2192-pixel line in high resolution lit for 1000, 800 and 600 ticks, 14 lines of 32 KiB blocks,
    // the three settling lines ignored.
    static void Uniform(CPrnuRGBPage& page)
    {
        // The line width is 4096 - 1904 = 2192 pixels. Four blocks of 32768 bytes at four bytes a
        // pixel hold 32768 pixels, that is 14 whole lines (30688 pixels) with 2080 left over. With
        // three lines ignored, 11 are averaged.
        page.m_Timings = {0, 5000, 1904, 4096, 8000, 8200, 8400, 0, 20, 9000};
        page.m_Gains = {100, 100, 100, 64, 64, 64};
        page.m_NbBlocs = 4;
        page.m_TailleBloc = 32768;
        page.m_PixelsIgnores = 3 * 2192;
        page.m_Periode = 1000;
        page.m_Log = false;
    }
    // Returns void because the ASSERT macros need it. The five seconds on the platform clock let
    // the lamp light up and the filter disk stop; a filterArriveAt of 0 means that no move is
    // pending, so later readings do not depend on when they start.
    void LampOn()
    {
        ASSERT_TRUE(scanner->FL_Control_Lampe(12000, false, 0));
        ASSERT_TRUE(scanner->FL_Control_Position(3));
        platform::current_clock().sleep(std::chrono::seconds(5));
        ASSERT_GT(r.Sim().State().lamp.millivolt, 0u);
        ASSERT_EQ(r.Sim().State().filterArriveAt, 0u);
    }
    // Writes the text as a file and loads it through the page's own handler. The rows hold red,
    // green and blue, after a header whose first two numbers multiply to the data size in bytes: 1
    // and 16 announce four rows.
    std::string Load(CPrnuRGBPage& page, const std::string& text)
    {
        const std::string path = r.root.write("prnu.txt", text);
        page.OnCharger(path);
        return path;
    }

    ScanBenchRoot r;
    platform::ClockParticipant participant;
    std::unique_ptr<CScannerTq4400> scanner;
    std::string ini;
    GraphModel chart;
};

TEST_F(PrnuRGBPageTest, AnAcquisitionShowsEachPixelsOwnResponse)
{
    LampOn();
    auto page = Page();
    Uniform(*page);
    r.ClearTraffic();
    page->OnAcquisition();
    EXPECT_TRUE(r.TrafficMatches("scanbench/pages", "prnu_acquisition_lin.log"));
    EXPECT_TRUE(r.Boxes().empty());
    ASSERT_EQ(page->Donne_Profils()[0].size(), 2192u);

    // The settled line through the linear tables: each 10-bit field is the pixel's raw level.
    const scannersim::CcdModel& ccd = r.Sim().Ccd();
    const double dark = scannersim::CcdModel::DarkLevel(64, 1000);
    const double light = scannersim::CcdModel::Light(r.Sim().State().lamp.millivolt, 100, false);
    // Recomputes the expected level from the sensor model for red and green, every 97th pixel. The
    // illumination drops by 200 ticks per colour: 1000 for red, 800 for green.
    for (int c = 0; c < 2; ++c)
        for (int j = 0; j < 2192; j += 97)
        {
            const double raw = ccd.Raw(c, 1904 + j, 1, dark, (1000 - 200 * c) * light);
            // The level is held to 0..4095, cut to an integer, then capped at 1023: 800.9 gives
            // 800 and 1500.7 gives 1023. The order matters, as the cut must come before the
            // comparison with an integer profile.
            EXPECT_EQ(page->Donne_Profils()[std::size_t(c)][std::size_t(j)],
                      std::min(static_cast<int>(std::clamp(raw, 0.0, 4095.0)), 1023))
                << c << " " << j;
        }
    const auto [min, max] =
        std::minmax_element(page->Donne_Profils()[0].begin(), page->Donne_Profils()[0].end());
    EXPECT_GT(*max - *min, 20) << "the line is not uniform";
    EXPECT_TRUE(page->EstActif(CPrnuRGBPage::IDC_ECRIRE_SRAM));
    EXPECT_EQ(chart.GetCurveCount(), 3);
    EXPECT_EQ(chart.GetCurve(0)->GetTitle(), std::string("ROUGE"));
    EXPECT_TRUE(std::filesystem::exists(r.root.path() / "Bruit.bmp"));
}

TEST_F(PrnuRGBPageTest, TwoLinesOfRed100And300Give200)
{
    auto page = Page();
    // A width of 10 - 8 = 2 pixels makes two lines of the four rows. Pixel 0 takes rows 1 and 3:
    // red (100+300)/2 = 200, green (7+9)/2 = 8, blue (4000+4002)/2 = 4001.
    page->m_Timings.dwHBlankD = 8;
    page->m_Timings.dwHBlankF = 10;
    page->m_Log = false;
    Load(*page, "1\t16\t0\t2\n100\t7\t4000\n0\t0\t0\n300\t9\t4002\n0\t0\t0\n");
    EXPECT_TRUE(r.Boxes().empty());
    EXPECT_EQ(page->Donne_Profils()[0][0], 200);
    EXPECT_EQ(page->Donne_Profils()[1][0], 8);
    EXPECT_EQ(page->Donne_Profils()[2][0], 4001);
    EXPECT_EQ(page->Donne_Entete(), "min  Max  M/m log  Tous  Min Max Moy Et");
    // The profile is 200 and 0, so its ratio divides by 0 and prints inf. The last four figures
    // cover all the red samples, 100, 0, 300, 0: mean 100, variance (0+10000+40000+10000)/4 =
    // 15000, and its root is 122.47. The division is by the count, not by the count less one.
    EXPECT_EQ(page->Donne_Stats()[0], "   0  200 inf inf         0  300  100 122.47");
}

TEST_F(PrnuRGBPageTest, TheLogTablesGoToLinearAndBack)
{
    // The tables run in opposite directions and are rounded, so a round trip is not exact: 400
    // becomes 102 and returns as 401. Both ends are special: 0 reads as 1023 linear, and linear 0
    // and 1023 both give 0.
    const std::vector<std::pair<int, int>> toLinear = {{0, 1023}, {400, 102}, {1023, 2}};
    for (const auto& [q, value] : toLinear)
        EXPECT_EQ(CPrnuRGBPage::VersLineaire(q), value) << q;
    const std::vector<std::pair<int, int>> toLog = {{0, 0}, {1, 1207}, {102, 401}, {1023, 0}};
    for (const auto& [q, value] : toLog)
        EXPECT_EQ(CPrnuRGBPage::VersLog(q), value) << q;

    auto page = Page();
    // The page is left in its default log mode with lines one pixel wide. Samples are made linear,
    // averaged, then turned back, so even two equal samples of 400 show as 401.
    page->m_Timings.dwHBlankF = 1;
    Load(*page, "1\t8\t0\t1\n400\t1023\t0\n400\t1023\t0\n");
    EXPECT_EQ(page->Donne_Profils()[0][0], 401);
    EXPECT_EQ(page->Donne_Profils()[1][0], 1086) << "1023 is 2 linear, and 2 back is 1086";
    EXPECT_EQ(page->Donne_Profils()[2][0], 0) << "a sample 0 reads as 1023 linear";
    EXPECT_EQ(page->Donne_Stats()[0], " 401  401    0");
}

TEST_F(PrnuRGBPageTest, GoingFromHighResolutionToPrescanSavesPrnu0AndLoadsPrnu3)
{
    // Only TGF is written for the prescan section, which lets the test tell a loaded value (777)
    // from a default one (the period of 1000).
    CIni().Affecte(777, "TGF", "PRNU3", ini.c_str());
    auto page = Page();
    page->m_Timings.dwTgF = 555;
    page->m_Periode = 1234;
    // The old section has to be saved before the new one is loaded, otherwise 777 would overwrite
    // the 555 set above. The mask becomes 8, bit 3 for resolution 3.
    page->OnResolution(3);
    int stored = 0;
    CIni().Donne(&stored, "TGF", 0, "PRNU0", ini.c_str());
    EXPECT_EQ(stored, 555);
    CIni().Donne(&stored, "PERIOD", 0, "PRNU0", ini.c_str());
    EXPECT_EQ(stored, 1234);
    EXPECT_EQ(page->m_Timings.dwTgF, 777u);
    EXPECT_EQ(page->m_Periode, 1000u) << "the default period";
    EXPECT_EQ(page->Donne_Masque(), 8);
}

TEST_F(PrnuRGBPageTest, ASavedFileLoadsAgainWithTheSameProfilesAndStatistics)
{
    LampOn();
    auto page = Page();
    Uniform(*page);
    page->OnAcquisition();
    ASSERT_TRUE(r.Boxes().empty());
    const std::string path = r.root.file("saved.txt");
    ASSERT_TRUE(page->OnSauver(path));
    auto again = Page();
    // Timings and linear mode are copied by hand because profiles and statistics depend on them.
    // The ignored count is not copied: its 6576 pixels must come back from the file.
    again->m_Timings = page->m_Timings;
    again->m_Log = false;
    ASSERT_TRUE(again->OnCharger(path));
    EXPECT_EQ(again->Donne_Brut(), page->Donne_Brut());
    EXPECT_EQ(again->Donne_Profils(), page->Donne_Profils());
    EXPECT_EQ(again->Donne_Stats(), page->Donne_Stats());
    EXPECT_EQ(again->m_PixelsIgnores, 3u * 2192);
}

TEST_F(PrnuRGBPageTest, AFileShorterThanItsHeaderOrIgnoringPastItsDataIsRefused)
{
    auto page = Page();
    page->m_Timings.dwHBlankF = 2;
    Load(*page, "1\t16\t0\t2\n1\t2\t3\n4\t5\t6\n7\t8\t9\n10\t11\t12\n");
    ASSERT_TRUE(r.Boxes().empty());
    const auto kept = page->Donne_Brut();
    // The first header announces 32 bytes, eight pixels, with one row behind it; the second is not
    // a number; the third has a negative size. Each must be refused before the data already loaded
    // is replaced.
    for (const std::string text : {"1\t32\t0\t2\n1\t2\t3\n", "x\n", "1\t-16\t0\t2\n"})
    {
        r.box.clear();
        Load(*page, text);
        EXPECT_EQ(r.Boxes(), std::vector<std::string>{"Impossible de créer le fichier"}) << text;
        EXPECT_EQ(page->Donne_Brut(), kept);
    }
    r.box.clear();
    page->m_Log = false;
    // Of four pixels, ignoring 4 leaves none and ignoring 3 leaves one, less than a line of two.
    // 4000000000 is above the signed 32-bit range and would turn negative there, so the comparison
    // has to stay unsigned.
    for (const std::uint32_t ignored : {4u, 3u, 4000000000u})
    {
        page->m_PixelsIgnores = ignored;
        EXPECT_FALSE(page->OnGraphiques()) << ignored;
    }
    EXPECT_EQ(r.Boxes(), std::vector<std::string>(3, "Le calcul du PRNU Lin a échoué"));
}

TEST_F(PrnuRGBPageTest, AScannerThatStaysBusyTimesOutAfter101Polls)
{
    auto page = Page();
    Uniform(*page);
    page->m_Log = true;
    const std::uint64_t start = r.Sim().Now();
    r.Sim().SetNeverReady(true);
    r.Sim().ClearReceived();
    page->OnAcquisition();
    EXPECT_EQ(r.Boxes(), std::vector<std::string>{"Timeout pendant l'attente des données PRNU"});
    // Counts the status blocks whose third byte is the ready command 0x78; the size is tested
    // first so that short blocks are not read past their end. The 101 polls account for at least
    // 10100 on the simulated clock, 100 each.
    int polls = 0;
    for (const auto& block : r.Sim().Received())
        polls += block.function == kStatus && block.block.size() > 2 && block.block[2] == 0x78;
    EXPECT_EQ(polls, 101);
    EXPECT_GE(r.Sim().Now() - start, 10100u);
    EXPECT_TRUE(page->Donne_Brut().empty());
}

TEST_F(PrnuRGBPageTest, ALineSizeOfZeroFailsAndDrawsNothing)
{
    auto page = Page();
    // Equal bounds give a width of 0, by which the pixels cannot be divided into lines. The file
    // itself loads, so the only message is the calculation's, and neither curves nor the SRAM
    // button appear.
    page->m_Timings.dwHBlankD = page->m_Timings.dwHBlankF = 100;
    Load(*page, "1\t16\t0\t0\n1\t2\t3\n4\t5\t6\n7\t8\t9\n10\t11\t12\n");
    EXPECT_EQ(r.Boxes(), std::vector<std::string>{"Le calcul du PRNU Log a échoué"});
    EXPECT_EQ(chart.GetCurveCount(), 0);
    EXPECT_FALSE(page->EstActif(CPrnuRGBPage::IDC_ECRIRE_SRAM));
}

TEST_F(PrnuRGBPageTest, EachFailedStepSaysWhichAndKeepsThePreviousData)
{
    struct Case
    {
        std::uint32_t function;
        std::uint8_t command;
        const char* message;
    };
    // Listed in the order of an acquisition: table, timings, gains, start, wait. Raw data and
    // profiles must both stay as loaded, whichever step fails.
    const Case cases[] = {
        {kControl, 0x7C, "Impossible d'ecrire la lut Log dans la SRAM"},
        {kControl, 0x73, "Impossible d'affecter les timings CCD"},
        {kControl, 0x72, "Impossible d'affecter les gains de l'AD"},
        {kControl, 0x7A, "Lancement du calcul PRNU impossible"},
        {kStatus, 0x78, "Erreur USB/SCSI lors de l'attente du PRNU"},
    };
    auto page = Page();
    page->m_Timings.dwHBlankF = 2;
    Load(*page, "1\t16\t0\t2\n1\t2\t3\n4\t5\t6\n7\t8\t9\n10\t11\t12\n");
    const auto kept = page->Donne_Brut();
    const auto profiles = page->Donne_Profils();
    Uniform(*page);
    for (const Case& c : cases)
    {
        r.box.clear();
        r.Sim().FailCommand(c.function, c.command);
        page->OnAcquisition();
        EXPECT_EQ(r.Boxes(), std::vector<std::string>{c.message});
        EXPECT_EQ(page->Donne_Brut(), kept) << c.message;
        EXPECT_EQ(page->Donne_Profils(), profiles) << c.message;
    }
    r.box.clear();
    // The failure now falls in the transfer of the data itself, after the wait has succeeded, when
    // part of it may already have been received. The profiles shown must still be the old ones.
    r.Sim().FailReadChunk(1);
    page->OnAcquisition();
    EXPECT_EQ(r.Boxes(), std::vector<std::string>{"Impossible de récupérer le PRNU"});
    EXPECT_EQ(page->Donne_Profils(), profiles);
}

// A sensor whose every line carries its own noise, lit through the filter disk's first slot: the
// profiles, averaged over the lines read, keep the lamp's shape along the line and stray from the
// noiseless line's by no more than the noise's peak (6 quarter levels: 24 raw levels), most far less.
TEST_F(PrnuRGBPageTest, ANoisySensorsProfilesShowItsNonUniformityWithinItsNoise)
{
    LampOn();
    ASSERT_TRUE(scanner->FL_Control_Position(44));
    platform::current_clock().sleep(std::chrono::seconds(5));
    auto page = Page();
    Uniform(*page);
    // Acquires with the same shape and gain each time and varies just the noise, so that
    // subtracting the two results leaves the noise alone.
    const auto acquire = [&](double noise)
    {
        scannersim::SimCcdLine line;
        line.shaped = true;
        line.gain = 0.35;
        line.noise = {noise, noise, noise, 0};
        r.Sim().SetCcdLine(line);
        page->OnAcquisition();
        return page->Donne_Profils();
    };
    const auto clean = acquire(0);
    const auto noisy = acquire(6);
    ASSERT_TRUE(r.Boxes().empty());
    for (std::size_t c = 0; c < 3; ++c)
    {
        ASSERT_EQ(noisy[c].size(), 2192u);
        const auto [min, max] = std::minmax_element(clean[c].begin(), clean[c].end());
        EXPECT_GT(*max - *min, 50) << c << ": the lamp's shape along the line";
        int largest = 0;
        // The largest deviation is bounded by the noise's peak, 6 × 4 = 24. The mean must stay
        // under 6, which single lines near that peak would not achieve without averaging.
        double sum = 0;
        for (std::size_t j = 0; j < clean[c].size(); ++j)
        {
            const int deviation = std::abs(int(noisy[c][j]) - int(clean[c][j]));
            largest = std::max(largest, deviation);
            sum += deviation;
        }
        EXPECT_GT(largest, 0) << c << ": the noise shows";
        EXPECT_LE(largest, 24) << c;
        EXPECT_LT(sum / double(clean[c].size()), 6.0) << c << ": the lines' average tames the noise";
    }
}

} // namespace
