/*
 * Exercises the SCSI register page: reading one or all registers of the simulated scanner, masking
 * the values, and showing them in a chosen radix. Values live in a static table common to all page
 * objects, so the fixture zeroes it before and after each test. Reads are checked from two sides,
 * the commands the simulator received and the texts the page gives, while a callback counts how
 * often the page asks to be shown.
 */
#include "pages/RegistreScsiPage.h"

#include "ScanBenchRoot.h"
#include "stillimage/StiTypes.h"

#include <gtest/gtest.h>

namespace
{

constexpr std::uint8_t kScsiRegister = 0x74;

class RegistreScsiPageTest : public ::testing::Test
{
  protected:
    RegistreScsiPageTest() : scanner(r.OpenScanner()), page(scanner.get())
    {
        // The worker's own greeting commands would otherwise overwrite a failure's status.
        r.WaitCarrierGreeting();
        CRegistreScsiPage::Valeurs().fill(0);
        page.Affecte_Affichage([this] { ++shown; });
    }
    ~RegistreScsiPageTest() override { CRegistreScsiPage::Valeurs().fill(0); }

    // Gives the row of a register by name. An unknown name yields the table size, which is one
    // past the last valid row.
    std::size_t Index(std::string_view name) const
    {
        const auto table = RegistresScsi();
        for (std::size_t i = 0; i < table.size(); ++i)
            if (table[i].nom == name)
                return i;
        return table.size();
    }
    // Picks the register reads out of all received commands, in order of arrival: a status escape
    // with a 16-byte block whose byte 2 is the register command. Byte 3 is then the address.
    std::vector<std::uint8_t> AddressesRead() const
    {
        std::vector<std::uint8_t> addresses;
        for (const auto& received : r.Sim().Received())
            if (received.function == stillimage::kEscapeStatus && received.block.size() == 16 &&
                received.block[2] == kScsiRegister)
                addresses.push_back(received.block[3]);
        return addresses;
    }

    ScanBenchRoot r;
    std::unique_ptr<CScannerTq4400> scanner;
    CRegistreScsiPage page;
    int shown = 0;
};

TEST_F(RegistreScsiPageTest, RefreshAllReadsEveryRegisterInOrderAndShowsEachThroughItsMask)
{
    // The same pattern in each byte makes the mask's width visible in the text: three bytes for
    // DBC, four for DSA, one for SCNTL3.
    for (std::uint8_t address = 0; address < 0x60; ++address)
        r.Sim().SetScsiRegister(address, 0xA5A5A5A5);
    r.ClearTraffic();
    r.Sim().ClearReceived();
    page.OnRafraichirTous();
    EXPECT_TRUE(r.TrafficMatches("scanbench/pages", "scsi_refresh_all.log"));
    std::vector<std::uint8_t> expected;
    for (const SRegistreScsi& reg : RegistresScsi())
        expected.push_back(reg.adresse);
    EXPECT_EQ(AddressesRead(), expected) << "reserved registers included";
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(page.Donne_Texte(Index("DBC")), "xa5a5a5");
    EXPECT_EQ(page.Donne_Texte(Index("DSA")), "xa5a5a5a5");
    EXPECT_EQ(page.Donne_Texte(Index("SCNTL3")), "xa5");
    EXPECT_EQ(page.Donne_Texte(17), "") << "reserved: no edit";
    EXPECT_EQ(CRegistreScsiPage::Valeurs()[17], 0u) << "its mask makes it 0";
    EXPECT_TRUE(r.Boxes().empty());
}

TEST_F(RegistreScsiPageTest, RefreshAllStopsAtTheFirstFailureWithoutShowing)
{
    r.Sim().SetScsiRegister(0x00, 0x11);
    r.Sim().SetScsiRegister(0x01, 0x22);
    // Lets one register read through and fails the next: row 0 takes 0x11, and row 1 stays at 0
    // instead of taking 0x22.
    r.Sim().FailCommandAfter(stillimage::kEscapeStatus, kScsiRegister, 1);
    page.OnRafraichirTous();
    EXPECT_EQ(r.Boxes(), std::vector<std::string>{"Erreur lors de la Lecture du Registre"});
    // A refresh that fails part way keeps the values already read but does not call the display.
    EXPECT_EQ(shown, 0);
    EXPECT_EQ(CRegistreScsiPage::Valeurs()[0], 0x11u);
    EXPECT_EQ(CRegistreScsiPage::Valeurs()[1], 0u) << "the failed one and those after keep their value";
    EXPECT_EQ(scanner->GetGS_Error(), 0xC002);
}

TEST_F(RegistreScsiPageTest, RefreshNamesTheFocusedRegisterFirstSCNTL3BeforeAnyFocus)
{
    r.Sim().SetScsiRegister(0x00, 0x1FF);
    r.Sim().SetScsiRegister(0x25, 0x12345678);
    // With no focus set yet, row 0 is read: 0x1FF through its one-byte mask gives 0xFF.
    page.OnRafraichir();
    EXPECT_EQ(CRegistreScsiPage::Valeurs()[0], 0xFFu) << "read through its mask";
    page.OnFocus(Index("DBC"));
    EXPECT_EQ(page.Donne_NomFocus(), "DBC");
    page.OnRafraichir();
    EXPECT_EQ(r.Boxes(), (std::vector<std::string>{"Registre : SCNTL3", "Registre : DBC"}));
    // 0x12345678 loses its top byte to the three-byte mask and shows as x345678.
    EXPECT_EQ(page.Donne_Texte(Index("DBC")), "x345678");
}

TEST_F(RegistreScsiPageTest, ARadixChangeShowsTheValuesAgainWithoutAnyRead)
{
    page.OnBase(CRegistreScsiPage::IDC_BINAIRE);
    EXPECT_EQ(page.Donne_Texte(0), "b0");
    r.Sim().ClearReceived();
    page.OnBase(CRegistreScsiPage::IDC_DECIMAL);
    EXPECT_EQ(page.Donne_Texte(0), "0");
    page.OnBase(CRegistreScsiPage::IDC_HEXADECIMAL);
    EXPECT_EQ(page.Donne_Texte(0), "x0");
    EXPECT_TRUE(AddressesRead().empty());
    // Three radix changes, one display call for each.
    EXPECT_EQ(shown, 3);
}

TEST_F(RegistreScsiPageTest, TheValuesAreOneTableForEveryPage)
{
    r.Sim().SetScsiRegister(0x00, 0x42);
    page.OnRafraichir();
    CRegistreScsiPage other(scanner.get());
    // This page has read nothing itself: the 0x42 comes from the common table, and hexadecimal is
    // the radix a new page starts with.
    EXPECT_EQ(other.Donne_Texte(0), "x42");
}

} // namespace
