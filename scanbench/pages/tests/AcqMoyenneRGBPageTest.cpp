/*
 * Exercises the page that averages a sensor line for each colour, against a simulated scanner. A
 * test gets a page from the fixture, changes its gains or timings in memory, then calls OnStart
 * and OnTimer by hand, so that ticks come exactly when the test wants them. The results are
 * compared with the simulator's registers, the recorded traffic and the settings file. A callback
 * stands in for the timer and notes in a fixture flag whether the page wants it running.
 */
#include "pages/AcqMoyenneRGBPage.h"

#include "RegistresCpu.h"
#include "ScanBenchRoot.h"

#include "toolbase/Ini.h"

#include <gtest/gtest.h>

namespace
{

class AcqMoyenneRGBPageTest : public ::testing::Test
{
  protected:
    // Both initialisers use r, so r must stay declared before scanner and ini; it is then also
    // destroyed after the scanner.
    AcqMoyenneRGBPageTest() : scanner(r.OpenScanner()), ini(r.File("Parametres/scanbench.ini")) {}

    // A page whose timer is a flag.
    std::unique_ptr<CAcqMoyenneRGBPage> Page(int width = 300, int height = 90)
    {
        auto page = std::make_unique<CAcqMoyenneRGBPage>(scanner.get(), ini);
        // The callback writes to the fixture, so a page must not outlive it.
        page->Affecte_Minuterie([this](bool on) { timer = on; });
        page->OnInitDialog(width, height);
        return page;
    }
    // -1 is both the preset and the default, so a key missing from the section reads as -1.
    int Stored(const char* key, const std::string& section) const
    {
        int value = -1;
        CIni().Donne(&value, key, -1, section.c_str(), ini.c_str());
        return value;
    }
    std::uint32_t Sum(std::uint8_t reg) const
    {
        std::uint32_t value = 0;
        EXPECT_TRUE(scanner->ACEX_Status_LectureReg(reg, &value));
        return value;
    }

    ScanBenchRoot r;
    platform::ClockParticipant participant;
    std::unique_ptr<CScannerTq4400> scanner;
    std::string ini;
    bool timer = false;
};

TEST_F(AcqMoyenneRGBPageTest, EachConfigurationKeepsItsValuesInTheSectionsOfItsNumber)
{
    // Index and section number run in opposite directions, number = 4 - index: index 0 is kept in
    // SCAN_GAINSADC_4_0 and index 4 in SCAN_GAINSADC_0_0.
    const std::vector<std::pair<int, int>> cases = {{0, 4}, {1, 3}, {2, 2}, {3, 1}, {4, 0}};
    {
        auto page = Page();
        for (const auto& [index, n] : cases)
        {
            // Each gain and timing depends on the index, and the one OnSave after the loop must
            // store all five configurations without mixing them.
            page->OnConfiguration(index);
            page->Gains().dwGainG = 200u + unsigned(index);
            page->Timings().dwTgF = 9300u + unsigned(index);
            page->Gains().dwOffsetG = 3;
        }
        page->OnSave();
    }
    for (const auto& [index, n] : cases)
    {
        const std::string suffix = std::to_string(n) + "_0";
        EXPECT_EQ(Stored("GAIN_G", "SCAN_GAINSADC_" + suffix), 200 + index) << index;
        EXPECT_EQ(Stored("TG1F", "SCAN_TIMINGSCCD_" + suffix), 9300 + index) << index;
        EXPECT_EQ(Stored("OFFSET_G", "SCAN_GAINSADC_" + suffix), -1) << "offsets are never written";
    }
}

TEST_F(AcqMoyenneRGBPageTest, AnEmptySettingsFileGivesTheDefaultsAndEveryOffsetIs64)
{
    // The section is that of configuration 0, which a new page shows. GAIN_B is read as 7, while
    // the stored OFFSET_R of 5 gives way to 64.
    r.Write("Parametres/scanbench.ini", "[SCAN_GAINSADC_4_0]\nOFFSET_R=5\nGAIN_B=7\n");
    auto page = Page();
    const TimingsCCD& t = page->Timings();
    EXPECT_EQ(std::vector<std::uint32_t>({t.dwHBlankD, t.dwHBlankF, t.dwLogR, t.dwLogG, t.dwLogB, t.dwTgD,
                                          t.dwTgF, t.dwLenD, t.dwLenF, t.dwLogIR}),
              std::vector<std::uint32_t>({1900, 4089, 10, 10, 10, 9200, 9225, 0, 0, 0}));
    const GainsADC& g = page->Gains();
    EXPECT_EQ(
        std::vector<std::uint32_t>({g.dwGainR, g.dwGainG, g.dwGainB, g.dwOffsetR, g.dwOffsetG, g.dwOffsetB}),
        std::vector<std::uint32_t>({0, 0, 7, 64, 64, 64}));
}

TEST_F(AcqMoyenneRGBPageTest, TheAverageIsTheSimulatedSumOverThePixelsOfTheLine)
{
    ASSERT_TRUE(scanner->FL_Control_Lampe(12000, false, 0));
    ASSERT_TRUE(scanner->FL_Control_Position(3));
    platform::current_clock().sleep(std::chrono::seconds(5));
    auto page = Page();
    page->Gains().dwGainR = 150;
    // Cleared here and compared after the first tick, so that the recording holds neither the
    // opening of the page nor Sum()'s register reads.
    r.ClearTraffic();
    page->OnStart();
    page->OnTimer(CAcqMoyenneRGBPage::ID_TIMER);
    EXPECT_TRUE(r.TrafficMatches("scanbench/pages", "line_average_start_tick.log"));
    EXPECT_TRUE(timer);
    EXPECT_TRUE(r.Sim().State().simulationMode);
    EXPECT_EQ(r.Sim().State().simulationPeriod, 1200u);
    page->OnTimer(CAcqMoyenneRGBPage::ID_TIMER);
    // The driver widened the window to a multiple of 8: 2192 pixels in high resolution.
    EXPECT_EQ(page->Timings().dwHBlankF - page->Timings().dwHBlankD, 2192u);
    const std::array<std::uint32_t, 3> sums = {Sum(10), Sum(11), Sum(12)};
    for (std::size_t c = 0; c < 3; ++c)
    {
        EXPECT_EQ(page->Donne_Moyennes()[c], sums[c] / 2192) << c;
        // No remainder means the division loses nothing, and a sum above zero keeps the comparison
        // from passing on 0 == 0.
        EXPECT_EQ(sums[c] % 2192, 0u);
        EXPECT_GT(sums[c], 0u);
    }
    EXPECT_GT(page->Donne_Moyennes()[0], page->Donne_Moyennes()[1]) << "red has the higher gain";
    // A strip 90 / 3 high: the bar is the sum scaled by 30 / (pixels x 1024), within the strip.
    for (std::size_t c = 0; c < 3; ++c)
        EXPECT_EQ(page->Donne_Historique(int(c))[1], std::min(int(sums[c] * (30.0 / (2192 * 1024.0))), 29))
            << c;
    // Pixel bytes are in blue, green, red order, so byte 2 is red. Two ticks filled columns 0 and
    // 1; column 2 has no bar yet.
    const CDib* red = page->Donne_Bande(0);
    EXPECT_EQ(red->PixelPtr(1, 0)[2], 255);
    EXPECT_EQ(red->PixelPtr(1, 0)[1], 0);
    EXPECT_EQ(red->PixelPtr(2, 0)[2], 0);
}

TEST_F(AcqMoyenneRGBPageTest, TheHistoryWrapsAfterTheStripsWidthAndWithinItsArrays)
{
    // A strip of width 10 uses slots 0 to 10 and wraps on the 11th tick; at 3000 the 2048 slots of
    // the history set the limit.
    for (const auto& [width, wrap] : {std::pair{10, 11}, std::pair{3000, 2048}})
    {
        auto page = Page(width, 90);
        page->OnStart();
        for (int tick = 0; tick < wrap; ++tick)
            page->OnTimer(CAcqMoyenneRGBPage::ID_TIMER);
        EXPECT_EQ(page->Donne_Position(2), 0u) << width;
        page->OnClear();
        page->OnTimer(CAcqMoyenneRGBPage::ID_TIMER);
        EXPECT_EQ(page->Donne_Position(2), 1u);
        EXPECT_GT(page->Donne_Historique(2)[0], 0);
    }
}

TEST_F(AcqMoyenneRGBPageTest, ALineWithoutPixelsShowsZeroAndEmptyStrips)
{
    auto page = Page();
    // Equal bounds make the pixel count zero, which is also the divisor of the average and of the
    // bar's scale.
    page->Timings().dwHBlankF = page->Timings().dwHBlankD;
    page->OnStart();
    page->OnTimer(CAcqMoyenneRGBPage::ID_TIMER);
    page->OnTimer(CAcqMoyenneRGBPage::ID_TIMER);
    EXPECT_EQ(page->Donne_Moyennes(), (std::array<std::uint32_t, 3>{0, 0, 0}));
    EXPECT_EQ(page->Donne_Historique(0)[1], 0);
    EXPECT_EQ(page->Donne_Bande(0)->PixelPtr(1, 0)[2], 0);
    EXPECT_TRUE(r.Boxes().empty());
}

TEST_F(AcqMoyenneRGBPageTest, AFailedCommandStopsTheTimerWithItsMessage)
{
    struct Case
    {
        std::uint32_t function;
        std::uint8_t command;
        bool start;
        const char* message;
        unsigned icon;
    };
    const Case cases[] = {
        {kControl, 0x70, true, "Erreur USB/SCSI sur ACEX_Control_EcritureReg()", MB_ICONERROR},
        {kControl, 0x04, true, "Erreur USB/SCSI sur GEN_Control_InitModeSimu()", MB_ICONERROR},
        {kStatus, 0x70, false, "Erreur USB/SCSI pendant la commande ACEX_Status_LectureReg()", 0},
        {kControl, 0x73, false, "Impossible d'écrire les valeurs de timings CCD", MB_ICONERROR},
        {kControl, 0x72, false, "Impossible de lire les valeurs de gain ADC", MB_ICONERROR},
    };
    for (const Case& c : cases)
    {
        r.box.clear();
        auto page = Page();
        if (!c.start)
            page->OnStart();
        // The flag outlives each page: it must be off from the previous case before a failing
        // start, and on before a failing tick.
        ASSERT_EQ(timer, !c.start);
        r.Sim().FailCommand(c.function, c.command);
        if (c.start)
            page->OnStart();
        else
            page->OnTimer(CAcqMoyenneRGBPage::ID_TIMER);
        EXPECT_FALSE(timer) << c.message;
        ASSERT_EQ(r.Boxes(), std::vector<std::string>{c.message});
        // 0xF0 keeps the icon bits of the message box type; the failed register read shows its
        // text without an icon.
        EXPECT_EQ(r.box.shown()[0].type & 0xF0u, c.icon) << c.message;
    }
}

} // namespace
