/*
 * Checks the text lines that CStatusPage builds from a simulated scanner's status, configuration
 * and error log. Pressing a button method reads a block, decodes it and appends its lines to those
 * already there, with the list hidden meanwhile and the last line selected afterwards; OnClearPage
 * empties the list. The simulator can make a chosen read fail, and the trace then tells which one
 * it was.
 */
#include "pages/StatusPage.h"

#include "ScanBenchRoot.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace
{

constexpr std::uint32_t kStatusFunction = 0x1003;
constexpr std::uint8_t kGenStatus = 0x01;
constexpr std::uint8_t kGenConfig = 0x0A;
constexpr std::uint8_t kErrLog = 0x62;

const std::string kSeparator(36, '-');

class StatusPageTest : public ::testing::Test
{
  protected:
    StatusPageTest()
    {
        r.CaptureTrace();
        scanner = r.OpenScanner();
        page = std::make_unique<CStatusPage>(scanner.get());
        page->Affecte_Visibilite([this](bool visible) { shown.push_back(visible); });
    }

    std::size_t Count(const std::string& line) const
    {
        const auto& lines = page->Donne_Lignes();
        return static_cast<std::size_t>(std::count(lines.begin(), lines.end(), line));
    }
    // The size is made signed before 1 is taken off, so an empty list gives -1, the page's value
    // for no selection.
    int LastIndex() const { return static_cast<int>(page->Donne_Lignes().size()) - 1; }

    ScanBenchRoot r;
    std::unique_ptr<CScannerTq4400> scanner;
    std::unique_ptr<CStatusPage> page;
    std::vector<bool> shown;
};

TEST_F(StatusPageTest, ShowStatusListsTheStatusThenTheConfigurationWithTheListHiddenWhileEachIsDecoded)
{
    ASSERT_TRUE(scanner->EstOuvert());
    page->OnShowStatus();
    const auto& lines = page->Donne_Lignes();
    // 93 status lines come first, then 20 configuration lines: the second block opens at index 93
    // with its separator and ends at 112.
    ASSERT_EQ(lines.size(), 93u + 20u);
    EXPECT_EQ(lines[0], kSeparator);
    EXPECT_EQ(lines[93], kSeparator);
    EXPECT_EQ(lines[94], "CFG.Updated=0");
    EXPECT_EQ(lines[97], "Config.Versions.Protocol='2-0-0'");
    EXPECT_EQ(lines[112], "Config.Processor_FC_DIA =?????");
    EXPECT_EQ(page->Donne_Selection(), LastIndex());
    EXPECT_EQ(shown, (std::vector<bool>{false, true, false, true}));
}

TEST_F(StatusPageTest, AFailedStatusReadStillShowsTheConfiguration)
{
    r.Sim().FailCommand(kStatusFunction, kGenStatus);
    page->OnShowStatus();
    const auto& lines = page->Donne_Lignes();
    // With no status block in front, the first configuration value moves from index 94 to 1.
    ASSERT_EQ(lines.size(), 20u);
    EXPECT_EQ(lines[1], "CFG.Updated=0");
    EXPECT_TRUE(r.Traced("GEN_Status() failed", "#ERR ScanScsi "));
}

TEST_F(StatusPageTest, FailedReadsAddNothingAndLeaveOnlyTheirTrace)
{
    struct Case
    {
        std::uint8_t command;
        void (CStatusPage::*press)();
        const char* origin;
        const char* trace;
        std::size_t lines;
    };
    // A failed configuration leaves the 93 status lines read just before it; a failed log leaves
    // nothing.
    for (const Case& c :
         {Case{kGenConfig, &CStatusPage::OnShowStatus, "#ERR ScanScsi ", "GEN_Config() failed", 93},
          Case{kErrLog, &CStatusPage::OnShowLog, "#ERR ScanLampe ", "ERR_Log() failed", 0}})
    {
        // The page is shared by the cases, and its lines would add up without this clear.
        page->OnClearPage();
        r.Sim().FailCommand(kStatusFunction, c.command);
        ((*page).*c.press)();
        EXPECT_EQ(page->Donne_Lignes().size(), c.lines) << c.trace;
        EXPECT_TRUE(r.Traced(c.trace, c.origin)) << c.trace;
    }
}

TEST_F(StatusPageTest, PressedTwiceTheLinesComeTwiceUntilTheClear)
{
    page->OnShowStatus();
    const std::size_t once = page->Donne_Lignes().size();
    page->OnShowStatus();
    EXPECT_EQ(page->Donne_Lignes().size(), 2 * once);
    EXPECT_EQ(Count("CFG.Updated=0"), 2u);
    EXPECT_EQ(page->Donne_Selection(), LastIndex());
    page->OnClearPage();
    EXPECT_TRUE(page->Donne_Lignes().empty());
    EXPECT_EQ(page->Donne_Selection(), -1);
}

TEST_F(StatusPageTest, ShowLogDecodesTheScannersLogRing)
{
    r.Sim().RaiseHardwareError(0x4002, 5);
    page->OnShowLog();
    EXPECT_GT(page->Donne_Lignes().size(), 1u);
    EXPECT_TRUE(std::any_of(page->Donne_Lignes().begin(), page->Donne_Lignes().end(),
                            [](const std::string& line)
                            { return line.find("Firmware started") != std::string::npos; }));
    EXPECT_EQ(page->Donne_Selection(), LastIndex());
    // One block means one hide and one show, where a status press makes two of both.
    EXPECT_EQ(shown, (std::vector<bool>{false, true}));
}

TEST(StatusPageWithoutScanner, ReadsFailWithTheirTraces)
{
    ScanBenchRoot r;
    r.CaptureTrace();
    CStatusPage page(nullptr);
    page.OnShowStatus();
    page.OnShowLog();
    // Not even a separator is added for a block that could not be read.
    EXPECT_TRUE(page.Donne_Lignes().empty());
    EXPECT_TRUE(r.Traced("GEN_Status() failed"));
    EXPECT_TRUE(r.Traced("GEN_Config() failed"));
    EXPECT_TRUE(r.Traced("ERR_Log() failed"));
}

} // namespace
