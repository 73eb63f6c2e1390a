/*
 * Tests the page that reads and writes registers of the scanner's peripheral modules over SPI. A
 * test sets the selected module, the address and the value as text, presses a button by calling
 * its handler, then looks at the simulator's registers, the message boxes or the value text. A
 * read takes two commands with a wait between them: a control command asks the module, and a
 * status command fetches the answer. The test thread takes part in the virtual clock, which makes
 * that wait repeatable.
 */
#include "pages/SPIPage.h"

#include "RegistresCpu.h"
#include "ScanBenchRoot.h"

#include "platform/clock.h"
#include "stillimage/StiTypes.h"

#include <gtest/gtest.h>

namespace
{

constexpr std::uint8_t kSpiRead = 0x11;
constexpr std::uint8_t kSpiAnswer = 0x10;
constexpr std::uint8_t kTest = 0x06;

class SPIPageTest : public ::testing::Test
{
  protected:
    SPIPageTest() : scanner(r.OpenScanner()), page(scanner.get(), &r.Lists()) {}

    // Gives 0 for a module the simulator has no registers for, so a test expecting 0 should first
    // write something else.
    std::uint8_t SimSpi(std::uint8_t module, std::uint8_t reg) const
    {
        const auto& regs = r.Sim().State().spiRegs;
        const auto found = regs.find(module);
        return found == regs.end() ? 0 : found->second[reg];
    }
    // Sets the three fields the page's handlers work from. Leaving out the value empties it, as a
    // read needs none.
    void Choose(int module, const char* address, const char* value = "")
    {
        page.m_Selection = module;
        page.m_Adresse = address;
        page.m_Valeur = value;
    }

    ScanBenchRoot r;
    // Time stands while the test works: the module's delay runs only through the page's wait.
    platform::ClockParticipant participant;
    // Declared after the participant, so the test already takes part in the clock when the scanner
    // is opened.
    std::unique_ptr<CScannerTq4400> scanner;
    CSPIPage page;
};

TEST_F(SPIPageTest, TheModulesAreTheShippedListInFileOrder)
{
    const auto& modules = page.Donne_Modules();
    ASSERT_EQ(modules.size(), 3u);
    EXPECT_EQ(modules[0].nom, "Film carrier");
    EXPECT_EQ(modules[1].numero, 1);
    EXPECT_EQ(modules[2].nom, "Light source");
    EXPECT_EQ(modules[2].numero, kLight);
}

TEST_F(SPIPageTest, AddressesAreReadInTheirRadixAndTravelInEightBits)
{
    struct Case
    {
        const char* address;
        std::uint8_t reg;
    };
    // A leading x means hexadecimal, b means binary, and no letter means decimal. The address is
    // cut to eight bits, so 300 becomes 300 - 256 = 44.
    for (const Case& c : {Case{"x1F", 31}, Case{"b110", 6}, Case{"300", 44}})
    {
        Choose(kLight, c.address, std::to_string(c.reg + 100).c_str());
        page.OnEcrire();
        EXPECT_EQ(SimSpi(kLight, c.reg), c.reg + 100) << c.address;
        // Empties the text so that the number found after the read has to come from the scanner.
        page.m_Valeur.clear();
        page.OnLire();
        EXPECT_EQ(page.m_Valeur, std::to_string(c.reg + 100)) << c.address;
    }
    EXPECT_TRUE(r.Boxes().empty());
}

TEST_F(SPIPageTest, AReadAsksWaitsAndFetchesTheKnownTraffic)
{
    Choose(kLight, "x30", "7");
    page.OnEcrire();
    // Leaves the write out of the recorded traffic: the log compared holds the read alone.
    r.ClearTraffic();
    page.m_Valeur.clear();
    page.OnLire();
    EXPECT_TRUE(r.TrafficMatches("scanbench/pages", "spi_read.log"));
    EXPECT_EQ(page.m_Valeur, "7");
}

TEST_F(SPIPageTest, AnAnswerNotYetReadySaysSoAndLeavesTheValue)
{
    // Makes the module slower than the page's wait, so the page fetches before the answer is
    // there.
    r.Sim().SetSpiAnswerDelay(50);
    Choose(kLight, "x30", "kept");
    page.OnLire();
    EXPECT_EQ(r.Boxes(), std::vector<std::string>{"SPI Register waiting to be read"});
    EXPECT_EQ(page.m_Valeur, "kept");
}

TEST_F(SPIPageTest, ABadHexadecimalValueSaysItAndWritesZero)
{
    // Stores 7 first, so the 0 found at the end has to come from the second write, which still
    // goes out after the message.
    Choose(kLight, "x30", "7");
    page.OnEcrire();
    Choose(kLight, "x30", "xZZ");
    page.OnEcrire();
    EXPECT_EQ(r.Boxes(), std::vector<std::string>{"Bad Hexadecimal Value"});
    EXPECT_EQ(SimSpi(kLight, 0x30), 0);
}

TEST_F(SPIPageTest, MissingChoicesAndFailedCommandsSayWhich)
{
    struct Case
    {
        int module;
        const char* address;
        const char* value;
        // The handler as a member pointer, so one table covers all four buttons.
        void (CSPIPage::*press)();
        // Zero here means that no command is made to fail and the message comes from the page's
        // own checks.
        std::uint32_t function;
        std::uint8_t command;
        const char* message;
    };
    const std::vector<Case> cases = {
        {-1, "1", "1", &CSPIPage::OnLire, 0, 0, "No selected module"},
        {-1, "1", "1", &CSPIPage::OnEcrire, 0, 0, "No selected module"},
        {kLight, "", "1", &CSPIPage::OnLire, 0, 0, "No specified value(s)"},
        {kLight, "1", "", &CSPIPage::OnEcrire, 0, 0, "No specified value(s)"},
        {kLight, "1", "", &CSPIPage::OnLire, stillimage::kEscapeControl, kSpiRead,
         "Error while reading (CONTROL) "},
        {kLight, "1", "", &CSPIPage::OnLire, stillimage::kEscapeStatus, kSpiAnswer,
         "Error while reading (STATUS) "},
        {kLight, "1", "1", &CSPIPage::OnEcrire, stillimage::kEscapeControl, 0x10, "Error while writing"},
        {kLight, "", "", &CSPIPage::OnDebutTest, stillimage::kEscapeControl, kTest,
         "Error while lauching bombing test"},
        {kLight, "", "", &CSPIPage::OnFinTest, stillimage::kEscapeControl, kTest,
         "Error while stopping bombing test"}};
    for (const Case& c : cases)
    {
        // Clears earlier messages, as each case expects exactly one.
        r.box.clear();
        Choose(c.module, c.address, c.value);
        if (c.function)
            r.Sim().FailCommand(c.function, c.command);
        (page.*c.press)();
        EXPECT_EQ(r.Boxes(), std::vector<std::string>{c.message}) << c.message;
    }
}

TEST_F(SPIPageTest, TheNoModuleMessageCarriesTheErrorIcon)
{
    // No module has been chosen on this new page, which is enough to raise the message.
    page.OnLire();
    ASSERT_EQ(r.box.shown().size(), 1u);
    // Masks the type so that button flags in the same word do not matter.
    EXPECT_EQ(r.box.shown()[0].type & MB_ICONERROR, MB_ICONERROR);
}

TEST_F(SPIPageTest, TheBombingTestRunsInTheScannerUntilStopped)
{
    page.OnDebutTest();
    EXPECT_TRUE(r.Sim().State().spiStressTest);
    page.OnFinTest();
    EXPECT_FALSE(r.Sim().State().spiStressTest);
    EXPECT_TRUE(r.Boxes().empty());
}

} // namespace
