/*
 * Checks how a register page turns list entries into rows and row commands into scanner reads and
 * writes, with a simulated scanner behind it. A test fills the name lists, and the ini file where
 * needed, before Page() builds and initialises the page; button presses are then sent through
 * Commande. Results are read from the page's value arrays, the simulator's registers, the message
 * boxes and the recorded traffic. Typed values go back to the ini file when the page is destroyed,
 * so tests of saving close the page's scope before reading the file.
 */
#include "pages/RegistrePages.h"

#include "ScanBenchRoot.h"

#include "stillimage/StiTypes.h"
#include "toolbase/Ini.h"

#include <gtest/gtest.h>

#include <array>

namespace
{

// Third byte of the 16-byte command block for ACEX registers, and the code used to make those
// commands fail.
constexpr std::uint8_t kAcex = 0x70;

constexpr const char* kBadBinary = "Valeur Binaire Erronée";
constexpr const char* kBadHexa = "Valeur Hexadecimale Erronée";

// A row's buttons are numbered from a base, so row 3 reads with ID_LECTURE + 3; Commande routes
// reads up to row 50.
int Read(int row)
{
    return CRegistrePage::ID_LECTURE + row;
}
int Write(int row)
{
    return CRegistrePage::ID_ECRITURE + row;
}

// An ACEX page on lists the test makes, that also notes the addresses it was asked for.
class TestAcexPage : public CAcexPage
{
  public:
    TestAcexPage(CScannerTq4400* scanner, const CListesNommees* lists, std::string ini)
        : CAcexPage(scanner, lists, std::move(ini))
    {
        // The base class is built first, so these names replace its own, and they must be set
        // before Initialise builds the rows.
        m_ListeRegistres = "T_REGS";
        m_ListeMasques = "T_MASQUES";
        m_ListeDecalages = "T_SHIFT";
    }
    // Notes the address in full, before the command narrows it to 8 bits, then does the real read
    // so that the value still comes from the simulator.
    bool LectureRegistre(std::uint32_t adresse, std::uint32_t& valeur) override
    {
        lues.push_back(adresse);
        return CAcexPage::LectureRegistre(adresse, valeur);
    }
    void EcritureRegistre(std::uint32_t adresse, std::uint32_t valeur) override
    {
        ecrites.push_back(adresse);
        CAcexPage::EcritureRegistre(adresse, valeur);
    }
    void Configure(int pitch, std::string registers, std::string masks)
    {
        m_PasLigne = pitch;
        m_ListeRegistres = std::move(registers);
        m_ListeMasques = std::move(masks);
    }
    std::vector<std::uint32_t> lues;
    std::vector<std::uint32_t> ecrites;
};

class RegistrePageTest : public ::testing::Test
{
  protected:
    RegistrePageTest() : scanner(r.OpenScanner()), ini(r.File("Parametres/scanbench.ini"))
    {
        // The worker's own greeting commands would otherwise clear a failure's status.
        r.WaitCarrierGreeting();
    }

    // A register list of (name, code) items, and its masks and shifts (shorter lists leave rows out).
    void Lists(const std::vector<std::pair<std::string, int>>& registers, const std::vector<int>& masks,
               const std::vector<int>& shifts = {})
    {
        // All three lists are created even if no shift is given; a row with no entry in one of
        // them is then a missing item, not a missing list.
        for (const char* name : {"T_REGS", "T_MASQUES", "T_SHIFT"})
            lists.AjouteListe(name);
        for (std::size_t i = 0; i < registers.size(); ++i)
        {
            lists.AjouteItem("T_REGS", registers[i].first, registers[i].second);
            if (i < masks.size())
                lists.AjouteItem("T_MASQUES", registers[i].first, masks[i]);
            if (i < shifts.size())
                lists.AjouteItem("T_SHIFT", registers[i].first, shifts[i]);
        }
    }
    std::unique_ptr<TestAcexPage> Page()
    {
        // The lists and ini values must be in place by now, since the rows and typed values are
        // taken from them here.
        auto page = std::make_unique<TestAcexPage>(scanner.get(), &lists, ini);
        EXPECT_TRUE(page->Initialise());
        return page;
    }
    std::uint32_t SimAcex(std::uint8_t reg) const
    {
        const auto& regs = r.Sim().State().acexRegs;
        const auto found = regs.find(reg);
        // Zero also stands for a register never written, so a test expecting 0 cannot tell the two
        // apart.
        return found == regs.end() ? 0 : found->second;
    }
    void Store(const std::string& key, const std::string& value) const
    {
        // The section bears the name of the register list, which is where the page looks for its
        // values.
        CIni().Affecte(value.c_str(), key.c_str(), "T_REGS", ini.c_str());
    }

    ScanBenchRoot r;
    std::unique_ptr<CScannerTq4400> scanner;
    std::string ini;
    CListesNommees lists;
};

TEST_F(RegistrePageTest, TheCodeGivesTheAddressAndWhetherTheRowReadsAndWrites)
{
    struct Case
    {
        int code;
        std::uint32_t address;
        bool read;
        bool write;
    };
    // Codes below 1000 read and write at that address; 1000 to 1999 read at code - 1000; from 2000
    // on they write at code - 2000, so 3500 writes at 1500.
    const std::array<Case, 5> cases = {{{999, 999, true, true},
                                        {1000, 0, true, false},
                                        {1999, 999, true, false},
                                        {2000, 0, false, true},
                                        {3500, 1500, false, true}}};
    std::vector<std::pair<std::string, int>> registers;
    for (const Case& c : cases)
        registers.emplace_back("R" + std::to_string(c.code), c.code);
    // A mask of -1 keeps all 32 bits; without a mask the write commands would send nothing.
    Lists(registers, std::vector<int>(cases.size(), -1));
    auto page = Page();
    for (std::size_t i = 0; i < cases.size(); ++i)
    {
        const Case& c = cases[i];
        const auto& row = page->Donne_Lignes()[i];
        EXPECT_EQ(row.adresse, c.address) << c.code;
        EXPECT_EQ(row.lecture, c.read) << c.code;
        EXPECT_EQ(row.ecriture, c.write) << c.code;
        page->lues.clear();
        page->ecrites.clear();
        r.Sim().ClearReceived();
        // Both buttons are pressed on every row, so a read-only or write-only row must ignore the
        // other one.
        page->Commande(Read(static_cast<int>(i)));
        page->Commande(Write(static_cast<int>(i)));
        EXPECT_EQ(page->lues, c.read ? std::vector<std::uint32_t>{c.address} : std::vector<std::uint32_t>{})
            << c.code;
        EXPECT_EQ(page->ecrites,
                  c.write ? std::vector<std::uint32_t>{c.address} : std::vector<std::uint32_t>{})
            << c.code;
        // The ACEX commands carry the address in 8 bits.
        for (const auto& received : r.Sim().Received())
        {
            if (received.block.size() == 16 && received.block[2] == kAcex)
            {
                EXPECT_EQ(received.block[3], c.address & 0xFF) << c.code;
            }
        }
    }
}

TEST_F(RegistrePageTest, AReadIsMaskedThenShiftedModulo64)
{
    struct Case
    {
        int shift;
        std::uint32_t shown;
    };
    // Modulo 64, shifts 0 to 31 go left and 32 to 63 go right by the amount above 32. From
    // 0x80000003, 33 gives one place right, 0x40000001, and 65 becomes 1, one place left, which
    // loses the top bit and leaves 6.
    const std::array<Case, 6> cases = {{{0, 0x80000003},
                                        {31, 0x80000000},
                                        {32, 0x80000003},
                                        {33, 0x40000001},
                                        {64, 0x80000003},
                                        {65, 0x00000006}}};
    std::vector<std::pair<std::string, int>> registers;
    std::vector<int> shifts;
    for (const Case& c : cases)
    {
        registers.emplace_back("S" + std::to_string(c.shift), 5);
        shifts.push_back(c.shift);
    }
    Lists(registers, std::vector<int>(cases.size(), -1), shifts);
    ASSERT_TRUE(scanner->ACEX_Control_EcritureReg(5, 0x80000003));
    auto page = Page();
    for (std::size_t i = 0; i < cases.size(); ++i)
    {
        page->Commande(Read(static_cast<int>(i)));
        EXPECT_EQ(static_cast<std::uint32_t>(page->Donne_ValeursLues()[i]), cases[i].shown) << cases[i].shift;
    }
}

TEST_F(RegistrePageTest, AWriteThenAReadShowTheSimulatorsRegisterThroughMaskAndShift)
{
    // The write masks 0x12345678 with 0x00FF00FF and stores 0x00340078, without shifting. The read
    // masks again and shifts by 48, 16 places right, giving 0x0034.
    Lists({{"MOTOR", 1}}, {0x00FF00FF}, {48});
    auto page = Page();
    page->Donne_ValeursEcrites()[0] = static_cast<int>(0x12345678);
    r.ClearTraffic();
    page->Commande(Write(0));
    page->Commande(Read(0));
    EXPECT_TRUE(r.TrafficMatches("scanbench/pages", "register_write_read.log"));
    EXPECT_EQ(SimAcex(1), 0x00340078u);
    EXPECT_EQ(page->Donne_ValeursLues()[0], 0x0034);
    EXPECT_EQ(page->Donne_ValeursEcrites()[0], 0x12345678) << "the typed value stays";
}

TEST_F(RegistrePageTest, RowsWithoutAMaskReadUnmaskedWriteNothingAndShowAZeroMask)
{
    // One mask for two registers leaves BARE with no mask at all, which differs from a mask of
    // zero: its reads pass every bit.
    Lists({{"MASKED", 1}, {"BARE", 2}}, {0xF0});
    ASSERT_TRUE(scanner->ACEX_Control_EcritureReg(2, 0xABCD));
    auto page = Page();
    EXPECT_EQ(page->Donne_Lignes()[0].texteMasque, "0x0F0");
    EXPECT_EQ(page->Donne_Lignes()[1].texteMasque, "0x000");
    page->Commande(Read(1));
    EXPECT_EQ(page->Donne_ValeursLues()[1], 0xABCD);
    page->Donne_ValeursEcrites()[1] = 7;
    page->Commande(Write(1));
    EXPECT_EQ(SimAcex(2), 0xABCDu) << "nothing sent";
    EXPECT_TRUE(r.Boxes().empty());
}

TEST_F(RegistrePageTest, StoredValuesAreReadInTheirRadixAndBadOnesSayWhyAndGiveZero)
{
    struct Case
    {
        const char* stored;
        int value;
        const char* message;
    };
    // b or B marks binary, x hexadecimal, and no prefix decimal. One bad digit rejects the whole
    // value: B102 gives 0 and not 2, the value of its good start. A lone x is accepted as 0
    // without a message.
    const std::array<Case, 10> cases = {{{"B102", 0, kBadBinary},
                                         {"b1-1", 0, kBadBinary},
                                         {"b1 1", 0, kBadBinary},
                                         {"xFG", 0, kBadHexa},
                                         {"b101", 5, nullptr},
                                         {"B101", 5, nullptr},
                                         {"x1f", 31, nullptr},
                                         {"-5", -5, nullptr},
                                         {"", 0, nullptr},
                                         {"x", 0, nullptr}}};
    std::vector<std::pair<std::string, int>> registers;
    for (std::size_t i = 0; i < cases.size(); ++i)
    {
        registers.emplace_back("V" + std::to_string(i), 4);
        char key[16];
        // The key holds the row's position in the list in hex, not its register code, so ten rows
        // sharing code 4 still keep separate values.
        std::snprintf(key, sizeof key, "REG%04X", static_cast<unsigned>(i));
        Store(key, cases[i].stored);
    }
    Lists(registers, std::vector<int>(cases.size(), -1));
    auto page = Page();
    std::vector<std::string> expectedBoxes;
    for (std::size_t i = 0; i < cases.size(); ++i)
    {
        EXPECT_EQ(page->Donne_ValeursEcrites()[i], cases[i].value) << cases[i].stored;
        if (cases[i].message)
            expectedBoxes.push_back(cases[i].message);
    }
    EXPECT_EQ(r.Boxes(), expectedBoxes);
}

TEST_F(RegistrePageTest, AllOnesAreSavedAsMinusOneAndReadBackWhole)
{
    Lists({{"A", 1}, {"B", 2}}, {-1, -1});
    {
        // Leaving this scope destroys the page, and that is what writes the values to the ini
        // file.
        auto page = Page();
        page->Donne_ValeursEcrites()[0] = -1;
        page->Donne_ValeursEcrites()[1] = 0x1234;
    }
    std::string stored;
    CIni().Donne(stored, "REG0000", "", "T_REGS", ini.c_str());
    EXPECT_EQ(stored, "-1");
    CIni().Donne(stored, "REG0001", "", "T_REGS", ini.c_str());
    EXPECT_EQ(stored, "4660");
    auto again = Page();
    EXPECT_EQ(static_cast<std::uint32_t>(again->Donne_ValeursEcrites()[0]), 0xFFFFFFFFu);
    EXPECT_EQ(again->Donne_ValeursEcrites()[1], 0x1234);
}

TEST_F(RegistrePageTest, AFailedReadSaysItKeepsTheShownValueAndLeavesTheCommunicationError)
{
    Lists({{"A", 1}}, {-1});
    ASSERT_TRUE(scanner->ACEX_Control_EcritureReg(1, 42));
    auto page = Page();
    page->Commande(Read(0));
    ASSERT_EQ(page->Donne_ValeursLues()[0], 42);
    // The register moves on to 43 so that a kept 42 can be told from a read that worked.
    ASSERT_TRUE(scanner->ACEX_Control_EcritureReg(1, 43));
    r.Sim().FailCommand(stillimage::kEscapeStatus, kAcex);
    page->Commande(Read(0));
    EXPECT_EQ(page->Donne_ValeursLues()[0], 42);
    EXPECT_EQ(r.Boxes(), std::vector<std::string>{"Erreur lors de la Lecture du Registre"});
    EXPECT_EQ(scanner->GetGS_Error(), 0xC002);
}

TEST_F(RegistrePageTest, AFailedWriteSaysIt)
{
    Lists({{"A", 1}}, {-1});
    auto page = Page();
    r.Sim().FailCommand(stillimage::kEscapeControl, kAcex);
    page->Commande(Write(0));
    EXPECT_EQ(r.Boxes(), std::vector<std::string>{"Erreur lors de l'Ecriture dans le Registre"});
}

TEST_F(RegistrePageTest, TheCycleRunsTheScannersLoopAndTheFirstWriteLocksTheButtonsUntilItStops)
{
    Lists({{"A", 1}, {"B", 2}}, {-1, -1});
    auto page = Page();
    page->Donne_ValeursEcrites()[0] = 5;
    page->Donne_ValeursEcrites()[1] = 6;
    r.ClearTraffic();
    page->Commande(CRegistrePage::ID_CYCLE, true);
    EXPECT_TRUE(r.Sim().State().loop);
    EXPECT_STREQ(page->Donne_LegendeCycle(), "On");
    // The lock comes with the first write, not with the start of the loop, so this one still
    // reaches the scanner.
    page->Commande(Write(0));
    EXPECT_FALSE(page->EstCommandesActives());
    page->Commande(Write(1));
    page->Commande(Read(0));
    // Register 2 was never written, so 0 shows that the typed 6 was not sent. The ignored read is
    // covered by the traffic comparison below.
    EXPECT_EQ(SimAcex(2), 0u) << "the buttons are disabled";
    page->Commande(CRegistrePage::ID_CYCLE, false);
    EXPECT_TRUE(r.TrafficMatches("scanbench/pages", "register_cycle.log"));
    EXPECT_FALSE(r.Sim().State().loop);
    EXPECT_STREQ(page->Donne_LegendeCycle(), "Off");
    EXPECT_TRUE(page->EstCommandesActives());
    page->Commande(Write(1));
    EXPECT_EQ(SimAcex(2), 6u);
}

TEST_F(RegistrePageTest, FailedLoopCommandsSayWhichAndTheStateHasChangedAnyway)
{
    Lists({{"A", 1}}, {-1});
    auto page = Page();
    // Start and end of the loop share one command code, so the failure is armed for two commands.
    r.Sim().FailCommand(stillimage::kEscapeControl, 0x09, 2);
    page->Commande(CRegistrePage::ID_CYCLE, true);
    EXPECT_TRUE(page->EstCycleEnCours());
    page->Commande(CRegistrePage::ID_CYCLE, false);
    EXPECT_FALSE(page->EstCycleEnCours());
    EXPECT_EQ(r.Boxes(), (std::vector<std::string>{"Erreur lors de la Commande GEN_Control_DebutBoucle()",
                                                   "Erreur lors de la Commande GEN_Control_FinBoucle()"}));
}

TEST_F(RegistrePageTest, AnEmptyListHasOnlyTheCycleAndRadixRowsAndRowsPastFiftyOneDoNothing)
{
    lists.AjouteListe("T_REGS");
    lists.AjouteListe("T_MASQUES");
    auto empty = Page();
    EXPECT_TRUE(empty->Donne_Lignes().empty());
    // The cycle row follows the register rows, at 53 for 53 of them, but an empty list still puts
    // it at 1.
    EXPECT_EQ(empty->Donne_LigneCycle(), 1);
    EXPECT_EQ(empty->Donne_LigneBase(), -1);

    CDebugPage debug(scanner.get(), &lists, ini);
    EXPECT_EQ(debug.Donne_LigneCycle(), -1);

    for (int i = 0; i < 53; ++i)
        lists.AjouteItem("T_REGS", "R" + std::to_string(i), 7);
    auto many = Page();
    ASSERT_EQ(many->Donne_Lignes().size(), 53u);
    EXPECT_EQ(many->Donne_LigneCycle(), 53);
    many->Commande(Read(50));
    many->Commande(Read(51));
    many->Commande(Write(52));
    EXPECT_EQ(many->lues, std::vector<std::uint32_t>{7}) << "row 51 and above are not routed";
    EXPECT_TRUE(many->ecrites.empty());
}

TEST_F(RegistrePageTest, AMisconfiguredPageSaysSoStaysEmptyAndSavesNothing)
{
    Lists({{"A", 1}}, {-1});
    struct Case
    {
        int pitch;
        const char* registers;
        const char* masks;
    };
    for (const Case& c : {Case{0, "T_REGS", "T_MASQUES"}, Case{25, "", "T_MASQUES"}, Case{25, "T_REGS", ""}})
    {
        r.box.clear();
        {
            // Built by hand because Page() expects Initialise to succeed and leaves no room for
            // Configure before it.
            TestAcexPage page(scanner.get(), &lists, ini);
            page.Configure(c.pitch, c.registers, c.masks);
            EXPECT_FALSE(page.Initialise());
            EXPECT_TRUE(page.EstMalConfiguree());
            EXPECT_TRUE(page.Donne_Lignes().empty());
            page.Commande(Write(0));
            page.Commande(CRegistrePage::ID_CYCLE, true);
            EXPECT_FALSE(r.Sim().State().loop);
        }
        EXPECT_EQ(r.Boxes(), std::vector<std::string>{"Erreur Lors de la Creation de la Page"});
        std::string stored;
        // The page is gone by now, so a save on destruction would have left this key; Donne
        // returning false means there is none.
        EXPECT_FALSE(CIni().Donne(stored, "REG0000", "", "T_REGS", ini.c_str()));
    }
}

} // namespace
