/*
 * Drives the register pages against a simulated scanner and compares what they hold with what the
 * simulator stored or received. A test builds a page on the shared scanner object, a set of named
 * lists and the settings path, calls Initialise, then hands Commande a read or write base plus a
 * row number. Values read arrive in Donne_ValeursLues, and values to send are placed in
 * Donne_ValeursEcrites beforehand. The fixture's lookups go straight to the simulator's state, so
 * a write is checked without relying on the page's own read.
 */
#include "pages/RegistrePages.h"

#include "ScanBenchRoot.h"
#include "stillimage/StiTypes.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>

namespace
{

constexpr std::uint8_t kInfoDebug = 0x06;

class RegistrePagesTest : public ::testing::Test
{
  protected:
    RegistrePagesTest() : scanner(r.OpenScanner()), ini(r.File("Parametres/scanbench.ini")) {}

    std::array<std::uint32_t, 16> SimDebugBlock(std::uint8_t index) const
    {
        // Starts at zero, so a block the simulator does not hold comes back as sixteen zero words.
        std::array<std::uint32_t, 16> words{};
        const auto& blocks = r.Sim().State().debugInfo;
        if (const auto found = blocks.find(index); found != blocks.end())
            std::memcpy(words.data(), found->second.data(), sizeof words);
        return words;
    }
    std::uint32_t SimAdc(int frontEnd, int reg) const
    {
        const auto& regs = r.Sim().State().adcRegs;
        // The key packs the front end in the high byte and the register in the low byte: front end
        // 1, register 2 gives 0x0102. A register absent from the map reads as 0.
        const auto found = regs.find(static_cast<std::uint16_t>(frontEnd << 8 | reg));
        return found == regs.end() ? 0 : found->second;
    }

    // Must stay the first member: scanner and ini are initialised from it, and it has to outlive
    // the scanner object.
    ScanBenchRoot r;
    std::unique_ptr<CScannerTq4400> scanner;
    std::string ini;
};

TEST_F(RegistrePagesTest, TheShippedListsBuildEveryPage)
{
    CAcexPage acex(scanner.get(), &r.Lists(), ini);
    CAcex2Page acex2(scanner.get(), &r.Lists(), ini);
    CAD982XIRPage ir(scanner.get(), &r.Lists(), ini);
    CAD982XRGBPage rgb(scanner.get(), &r.Lists(), ini);
    CMax7064Page max(scanner.get(), &r.Lists(), ini);
    CDebugPage debug(scanner.get(), &r.Lists(), ini);
    for (CRegistrePage* page : std::initializer_list<CRegistrePage*>{&acex, &acex2, &ir, &rgb, &max, &debug})
    {
        EXPECT_TRUE(page->Initialise()) << page->Donne_ListeRegistres();
        EXPECT_FALSE(page->Donne_Lignes().empty()) << page->Donne_ListeRegistres();
    }
    EXPECT_TRUE(r.Boxes().empty());
    EXPECT_EQ(debug.Donne_Lignes().size(), CDebugPage::NB_MOTS);
    EXPECT_EQ(debug.Donne_LigneBase(), 17);
    EXPECT_FALSE(debug.EstColonneMasque());
}

TEST_F(RegistrePagesTest, TheMotorSpeedShowsThroughItsShiftOnTheFirstAcexPageOnly)
{
    // The motor's speed is the high half of ACEX register 1.
    ASSERT_TRUE(scanner->ACEX_Control_EcritureReg(1, 0x01F40000));
    CAcexPage acex(scanner.get(), &r.Lists(), ini);
    CAcex2Page acex2(scanner.get(), &r.Lists(), ini);
    ASSERT_TRUE(acex.Initialise());
    ASSERT_TRUE(acex2.Initialise());
    acex.Commande(CRegistrePage::ID_LECTURE + 1);
    acex2.Commande(CRegistrePage::ID_LECTURE + 1);
    // The same word is seen by both pages: shifted right by 16 bits, 0x01F40000 becomes 0x01F4,
    // which is 500, while the second page keeps it whole.
    EXPECT_EQ(acex.Donne_ValeursLues()[1], 500);
    EXPECT_EQ(acex2.Donne_ValeursLues()[1], 0x01F40000);
    EXPECT_EQ(acex2.Donne_BaseLigne(0), 1) << "REG_M_CTL in binary";
    EXPECT_EQ(acex2.Donne_BaseLigne(1), 0);
}

TEST_F(RegistrePagesTest, ReadingOneDebugRowFillsEveryRowFromItsBlock)
{
    std::array<std::uint32_t, 16> block{};
    // Each word differs, so a row filled from the wrong word would fail.
    for (std::size_t j = 0; j < block.size(); ++j)
        block[j] = 0x100 + static_cast<std::uint32_t>(j);
    ASSERT_TRUE(scanner->GEN_Control_InfoDebug(3, block.data()));
    CDebugPage page(scanner.get(), &r.Lists(), ini);
    ASSERT_TRUE(page.Initialise());
    // Drops the traffic of the setup write, so the log compared below holds just the page's read.
    r.ClearTraffic();
    // The row number also picks the block: row 3 asks for block 3, and that one read fills all
    // sixteen rows.
    page.Commande(CRegistrePage::ID_LECTURE + 3);
    EXPECT_TRUE(r.TrafficMatches("scanbench/pages", "debug_read.log"));
    for (std::size_t j = 0; j < block.size(); ++j)
        EXPECT_EQ(page.Donne_ValeursLues()[j], static_cast<int>(block[j])) << j;
}

TEST_F(RegistrePagesTest, ADebugWriteSendsEveryRowsValueAndZeroWhereNoRowIs)
{
    // Lists of five rows instead of the shipped sixteen. Their mask 0xF would cut 0x7771 to 1 if
    // it were applied to a write, so whole values arriving show that it is not.
    CListesNommees five;
    five.AjouteListe("DEBUG_VARIABLES");
    five.AjouteListe("DEBUG_MASQUES");
    for (int i = 0; i < 5; ++i)
    {
        five.AjouteItem("DEBUG_VARIABLES", "V" + std::to_string(i), i);
        five.AjouteItem("DEBUG_MASQUES", "V" + std::to_string(i), 0xF);
    }
    // Fills block 2 with non-zero words first, so the zeros expected in words 5 to 15 have to come
    // from the page's write.
    std::array<std::uint32_t, 16> previous;
    previous.fill(0xEEEEEEEE);
    ASSERT_TRUE(scanner->GEN_Control_InfoDebug(2, previous.data()));
    CDebugPage page(scanner.get(), &five, ini);
    ASSERT_TRUE(page.Initialise());
    for (int i = 0; i < 5; ++i)
        page.Donne_ValeursEcrites()[static_cast<std::size_t>(i)] = 0x7770 + i;
    page.Commande(CRegistrePage::ID_ECRITURE + 2);
    // Five initialisers for sixteen words: the language sets the other eleven to zero.
    const std::array<std::uint32_t, 16> expected = {0x7770, 0x7771, 0x7772, 0x7773, 0x7774};
    EXPECT_EQ(SimDebugBlock(2), expected) << "no mask, words 5 to 15 zero";
}

TEST_F(RegistrePagesTest, AFailedDebugReadSaysItAndChangesNoRow)
{
    CDebugPage page(scanner.get(), &r.Lists(), ini);
    ASSERT_TRUE(page.Initialise());
    r.Sim().FailCommand(stillimage::kEscapeStatus, kInfoDebug);
    page.Commande(CRegistrePage::ID_LECTURE);
    EXPECT_EQ(r.Boxes(), std::vector<std::string>{"Erreur lors de la Commande GEN_Status_InfoDebug()"});
    EXPECT_EQ(page.Donne_ValeursLues(), std::vector<int>(16, 0));
}

TEST_F(RegistrePagesTest, TheTwoFrontEndPagesWriteTheirOwnChipAndShareTheirSavedValues)
{
    {
        // The inner block destroys this page before the RGB page opens, so the value found there
        // has to come from the saved settings.
        CAD982XIRPage ir(scanner.get(), &r.Lists(), ini);
        ASSERT_TRUE(ir.Initialise());
        ir.Donne_ValeursEcrites()[2] = 0x1FF;
        ir.Commande(CRegistrePage::ID_ECRITURE + 2);
        // 0x1FF cut to its low six bits is 0x3F. The front end 0 check that follows shows the
        // write went to one chip.
        EXPECT_EQ(SimAdc(1, 2), 0x3Fu) << "the infrared front end, masked";
        EXPECT_EQ(SimAdc(0, 2), 0u);
        ir.Commande(CRegistrePage::ID_LECTURE + 2);
        EXPECT_EQ(ir.Donne_ValeursLues()[2], 0x3F);
    }
    CAD982XRGBPage rgb(scanner.get(), &r.Lists(), ini);
    ASSERT_TRUE(rgb.Initialise());
    // The value saved is the 0x1FF that was entered, not the 0x3F that reached the chip.
    EXPECT_EQ(rgb.Donne_ValeursEcrites()[2], 0x1FF) << "what the closed page saved";
    rgb.Donne_ValeursEcrites()[5] = 0x123;
    rgb.Commande(CRegistrePage::ID_ECRITURE + 5);
    EXPECT_EQ(SimAdc(0, 5), 0x123u);
}

TEST_F(RegistrePagesTest, TheMaxPageReadsAndWritesItsChip)
{
    CMax7064Page page(scanner.get(), &r.Lists(), ini);
    ASSERT_TRUE(page.Initialise());
    page.Donne_ValeursEcrites()[1] = 0x1A5;
    r.ClearTraffic();
    page.Commande(CRegistrePage::ID_ECRITURE + 1);
    page.Commande(CRegistrePage::ID_LECTURE + 1);
    EXPECT_TRUE(r.TrafficMatches("scanbench/pages", "max_write_read.log"));
    // Of the 0x1A5 written, the low eight bits come back: 0xA5.
    EXPECT_EQ(page.Donne_ValeursLues()[1], 0xA5);
}

} // namespace
