/*
 * Drives the EEPROM page against a simulated scanner and compares what the page shows with what
 * the simulated modules hold. A test sets the page's selection, start, length and text directly,
 * calls the read or write handler, then looks at the message boxes, the text and the simulator's
 * bytes or traffic. The text parser is tested alone, without a scanner. Failures are armed in the
 * simulator before the handler runs, and the boxes are cleared between cases to tie one message to
 * one call.
 */
#include "pages/ProgrammeEepromPage.h"

#include "ModuleImages.h"
#include "RegistresCpu.h"

#include "platform/clock.h"

#include <gtest/gtest.h>

namespace
{

// The first three go out as monitor commands and the next two are read as status, which is why the
// failure cases pair them with kMonitor or kStatus.
constexpr std::uint8_t kWriteEeprom = 9, kReadEeprom = 10, kSendData = 11;
constexpr std::uint8_t kEepromState = 0x90, kEepromContent = 0x91;
constexpr int kLightRow = 2;

class ProgrammeEepromPageTest : public ::testing::Test
{
  protected:
    ProgrammeEepromPageTest() : scanner(r.OpenScanner()), page(scanner.get(), &r.Lists())
    {
        r.WaitCarrierGreeting();
        page.m_nSelection = kLightRow;
    }

    void Range(int start, int length)
    {
        page.m_nDebut = start;
        page.m_nLongueur = length;
    }
    std::vector<std::uint8_t> Bytes(std::uint8_t module, int start, int length) const
    {
        // at() throws if the simulator has no such module; start + length must stay within its
        // EEPROM, since the iterators are not checked here.
        const auto& eeprom = r.Sim().State().peripherals.at(module).eeprom;
        return {eeprom.begin() + start, eeprom.begin() + start + length};
    }

    // The order matters: the scanner is opened from r and the page is given its raw pointer, so
    // the page must be destroyed first and r last.
    ScanBenchRoot r;
    platform::ClockParticipant participant;
    std::unique_ptr<CScannerTq4400> scanner;
    CProgrammeEepromPage page;
};

TEST(ProgrammeEepromTextTest, TheBytesOfATextAreItsDigitPiecesCappedAt255)
{
    struct Case
    {
        const char* text;
        std::vector<std::uint8_t> bytes;
    };
    // The text is cut at spaces, commas, semicolons, slashes and hyphens, and a piece counts if it
    // is all digits. In "1.5 -3 +4 x10" the hyphen is a separator, so 3 survives, while 1.5, +4
    // and x10 are dropped whole. Numbers above 255, even ones too long for an integer, become 255.
    const Case cases[] = {
        {"1,2;3/4 5-6", {1, 2, 3, 4, 5, 6}},
        {"12 abc 300", {12, 255}},
        {"  7,,8 ", {7, 8}},
        {"256 255 0 007 99999999999999999999", {255, 255, 0, 7, 255}},
        {"1.5 -3 +4 x10", {3}},
        {"", {}},
    };
    for (const Case& c : cases)
    {
        std::vector<std::uint8_t> bytes;
        EXPECT_TRUE(CProgrammeEepromPage::LitOctets(c.text, bytes)) << c.text;
        EXPECT_EQ(bytes, c.bytes) << c.text;
    }
    // 255 numbers are accepted, and the x adds none; the 2 makes a 256th number and turns the
    // result to false.
    std::string many;
    for (int i = 0; i < 255; ++i)
        many += "1 ";
    std::vector<std::uint8_t> bytes;
    EXPECT_TRUE(CProgrammeEepromPage::LitOctets(many + "x", bytes));
    EXPECT_FALSE(CProgrammeEepromPage::LitOctets(many + "2", bytes));
}

TEST_F(ProgrammeEepromPageTest, TheModulesAreTheShippedList)
{
    ASSERT_EQ(page.Donne_Modules().size(), 3u);
    EXPECT_EQ(page.Donne_Modules()[kLightRow].numero, kLight);
    EXPECT_EQ(page.m_nDebut, 0);
    EXPECT_EQ(page.m_nLongueur, 255);
    EXPECT_TRUE(page.m_strOctets.empty());
}

TEST_F(ProgrammeEepromPageTest, AWriteFillsUpToTheLengthThenAReadBringsTheBytesBack)
{
    Range(20, 5);
    page.m_strOctets = "12 abc 300";
    page.OnEcrireEeprom();
    EXPECT_TRUE(r.Boxes().empty()) << r.Boxes()[0];
    // Two numbers for five bytes: 300 is capped to 255 and the three missing bytes are filled with
    // 255, as the text then shows.
    EXPECT_EQ(Bytes(kLight, 20, 5), (std::vector<std::uint8_t>{12, 255, 255, 255, 255}));
    EXPECT_EQ(page.m_strOctets, "12 255 255 255 255 ");
    EXPECT_EQ(Bytes(kLight, 19, 1), std::vector<std::uint8_t>{0});

    Range(21, 3);
    page.m_strOctets = "1 2 3 4";
    page.OnEcrireEeprom();
    // Covers both writes and a byte on either side: 19 is untouched, 20 keeps 12 from the first
    // write, 21 to 23 hold 1 2 3, 24 is still 255 because the fourth number exceeds the length of
    // 3, and 25 is untouched.
    Range(19, 7);
    page.m_strOctets.clear();
    page.OnLireEeprom();
    EXPECT_EQ(page.m_strOctets, "0 12 1 2 3 255 0 ");
    EXPECT_TRUE(r.Boxes().empty());
}

TEST_F(ProgrammeEepromPageTest, AWriteMatchesTheKnownTraffic)
{
    Range(3, 4);
    page.m_strOctets = "1,2;3/4";
    r.ClearTraffic();
    page.OnEcrireEeprom();
    EXPECT_TRUE(r.TrafficMatches("scanbench/pages", "eeprom_write.log"));
    EXPECT_EQ(Bytes(kLight, 3, 4), (std::vector<std::uint8_t>{1, 2, 3, 4}));
}

TEST_F(ProgrammeEepromPageTest, EachStatusOfTheModuleGivesItsMessageAndKeepsTheText)
{
    struct Case
    {
        bool write;
        std::vector<std::uint32_t> answers;
        const char* message;
    };
    const Case cases[] = {
        {false, {0x8006}, "Erreur de version lors de la lecture de l'eeprom"},
        {false, {0x8007}, "Erreur de synchronisation lors de la lecture de l'eeprom"},
        {false, {0x8000}, "Erreur lors de la lecture de l'eeprom"},
        {false, {0x8005}, "Erreur lors de la lecture de l'eeprom"}, // busy for 10 s
        {true, {0x8002}, "Erreur de version lors de l'écriture de l'eeprom"},
        {true, {0x8003}, "Erreur de synchronisation lors de la l'écriture de l'eeprom"},
        {true, {0x8004}, "Erreur lors de l'écriture de l'eeprom"},
        {true, {0x8001}, "Erreur lors de l'écriture de l'eeprom"}, // busy for 3 s
    };
    for (const Case& c : cases)
    {
        r.box.clear();
        // The page writes numbers back after a success, so the word shows that a failed call left
        // the text alone.
        page.m_strOctets = "kept 1";
        r.Sim().ScriptStatus(kEepromState, c.answers, true);
        const DWORD start = GetTickCount();
        if (c.write)
            page.OnEcrireEeprom();
        else
            page.OnLireEeprom();
        const DWORD spent = GetTickCount() - start;
        r.Sim().ScriptStatus(kEepromState, {});
        EXPECT_EQ(r.Boxes(), std::vector<std::string>{c.message}) << c.message;
        EXPECT_EQ(page.m_strOctets, "kept 1");
        if (c.answers[0] == 0x8005)
        {
            EXPECT_GE(spent, 10000u);
        }
        if (c.answers[0] == 0x8001)
        {
            EXPECT_GE(spent, 4000u); // the second after sending, then 3 s
        }
    }
}

TEST_F(ProgrammeEepromPageTest, AFailedCommandSaysWhichStepFailed)
{
    struct Case
    {
        bool write;
        std::uint32_t function;
        std::uint8_t command;
        const char* message;
    };
    const Case cases[] = {
        {false, kMonitor, kReadEeprom, "Erreur lors de la lecture de l'eeprom"},
        {false, kStatus, kEepromState, "Erreur lors de la lecture de l'eeprom"},
        {false, kStatus, kEepromContent, "Erreur lors de la récupération du contenu de l'eeprom"},
        {true, kMonitor, kSendData, "Erreur lors de l'envoi du programme"},
        {true, kMonitor, kWriteEeprom, "Erreur lors de l'écriture de l'eeprom"},
        {true, kStatus, kEepromState, "Erreur lors de l'écriture de l'eeprom"},
    };
    // A known starting image lets the final comparison show any byte changed by a write that
    // should have failed early.
    r.Sim().SetPeripheralEeprom(kLight, SomeEeprom(5));
    Range(0, 3);
    for (const Case& c : cases)
    {
        r.box.clear();
        page.m_strOctets = "9 9 9";
        r.Sim().FailCommand(c.function, c.command);
        if (c.write)
            page.OnEcrireEeprom();
        else
            page.OnLireEeprom();
        EXPECT_EQ(r.Boxes(), std::vector<std::string>{c.message}) << c.message;
        EXPECT_EQ(page.m_strOctets, "9 9 9") << c.message;
    }
    // Only the write whose status read failed reached the module.
    auto expected = SomeEeprom(5);
    // The write had already been carried out when its status read failed, so the error message
    // does not mean that the module is unchanged.
    std::fill_n(expected.begin(), 3, 9);
    EXPECT_EQ(r.Sim().State().peripherals.at(kLight).eeprom, expected);
}

TEST_F(ProgrammeEepromPageTest, OutOfRangeInputIsRefusedBeforeAnythingIsSent)
{
    struct Case
    {
        int selection;
        int start;
        int length;
        std::string text;
        const char* message;
    };
    std::string tooMany;
    for (int i = 0; i < 256; ++i)
        tooMany += "1 ";
    const Case cases[] = {
        {-1, 0, 255, "1", "Aucun module n'est sélectionné"},
        {kLightRow, -1, 10, "1", "Start location and length must be between 0 and 255"},
        {kLightRow, 256, 10, "1", "Start location and length must be between 0 and 255"},
        {kLightRow, 0, 256, "1", "Start location and length must be between 0 and 255"},
        {kLightRow, 0, -5, "1", "Start location and length must be between 0 and 255"},
        {kLightRow, 0, 255, tooMany, "At most 255 bytes can be programmed"},
    };
    // The checks after the loop must count only commands sent by the refused calls.
    r.Sim().ClearReceived();
    for (const Case& c : cases)
        for (bool write : {false, true})
        {
            // A read does not program the text, so its byte count is no reason to refuse.
            if (!write && c.text == tooMany)
                continue;
            r.box.clear();
            page.m_nSelection = c.selection;
            Range(c.start, c.length);
            page.m_strOctets = c.text;
            write ? page.OnEcrireEeprom() : page.OnLireEeprom();
            EXPECT_EQ(r.Boxes(), std::vector<std::string>{c.message}) << c.message;
            ASSERT_EQ(r.box.shown().size(), 1u);
            // The type may also carry button flags, so just the icon bits are compared.
            EXPECT_EQ(r.box.shown()[0].type & MB_ICONERROR, MB_ICONERROR);
        }
    EXPECT_TRUE(MonitorValues(r.Sim(), kSendData).empty());
    EXPECT_TRUE(MonitorValues(r.Sim(), kReadEeprom).empty());
    EXPECT_TRUE(MonitorValues(r.Sim(), kWriteEeprom).empty());
}

} // namespace
