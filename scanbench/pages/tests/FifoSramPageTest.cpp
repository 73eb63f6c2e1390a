/*
 * Presses the page's SRAM, DMA and FIFO buttons against a simulated scanner and checks the fields,
 * the simulator's state and, for some, the recorded traffic. The tests fill m_Champs directly,
 * call the handler, then look at what reached the device and what the page shows. Settings travel
 * through the ini file when the page is left and entered again.
 */
#include "pages/FifoSramPage.h"

#include "ScanBenchRoot.h"

#include "stillimage/StiTypes.h"
#include "toolbase/Ini.h"

#include <gtest/gtest.h>

#include <array>

namespace
{

class FifoSramPageTest : public ::testing::Test
{
  protected:
    FifoSramPageTest()
        : scanner(r.OpenScanner()), ini(r.File("Parametres/scanbench.ini")), page(scanner.get(), ini)
    {
        r.WaitCarrierGreeting(); // it empties the FIFO
        page.OnSetActive();
    }

    // Members are built in this order and destroyed in reverse: the root opens the scanner, the
    // page takes the scanner's pointer and the ini path, and the page goes before the scanner it
    // points to.
    ScanBenchRoot r;
    std::unique_ptr<CScannerTq4400> scanner;
    std::string ini;
    CFifoSramPage page;
};

TEST_F(FifoSramPageTest, AFreshPageHasTheDefaults)
{
    const auto& c = page.m_Champs;
    EXPECT_EQ(std::vector<std::uint32_t>({c.adresseSram, c.tailleSram, c.valeurSram, c.tailleBloc, c.nbBlocs,
                                          c.tailleFifo, c.pasFifo, c.valeurFifo}),
              std::vector<std::uint32_t>({0, 10, 0, 65536, 1, 10, 1, 0}));
    EXPECT_FALSE(c.dmaReady);
}

TEST_F(FifoSramPageTest, TheFifoRampShowsItsLastValue)
{
    page.m_Champs.valeurFifo = 0x100;
    // Opening and greeting traffic is dropped, so the comparison covers the button press alone.
    r.ClearTraffic();
    page.OnFifoEcrire();
    EXPECT_TRUE(r.TrafficMatches("scanbench/pages", "fifo_send.log"));
    // Ten words from 0x100 in steps of 1 leave 0x109 as the last one in the FIFO; the field holds
    // 0x100 + 10 * 1 = 0x10A.
    EXPECT_EQ(page.m_Champs.derniereValeur, 0x10Au);
    const auto& fifo = r.Sim().State().fifo;
    ASSERT_EQ(fifo.size(), 10u);
    EXPECT_EQ(fifo.back(), 0x109u);
}

TEST_F(FifoSramPageTest, AnSramWriteIsReadBack)
{
    page.m_Champs.adresseSram = 0x200;
    page.m_Champs.tailleSram = 4;
    page.m_Champs.valeurSram = 0xBEEF;
    r.ClearTraffic();
    page.OnSramEcrire();
    // Four words from 0x200 fill 0x200 to 0x203, one address a word, so 0x203 is the last one
    // written and 0x204 still reads 0.
    page.m_Champs.adresseSram = 0x203;
    page.OnSramLire();
    EXPECT_TRUE(r.TrafficMatches("scanbench/pages", "sram_write_read.log"));
    EXPECT_EQ(page.m_Champs.valeurLue, 0xBEEFu);
    page.m_Champs.adresseSram = 0x204;
    page.OnSramLire();
    EXPECT_EQ(page.m_Champs.valeurLue, 0u) << "past the words written";
}

TEST_F(FifoSramPageTest, TheDmaRecordCarriesTheReadyBox)
{
    for (const bool ready : {false, true})
    {
        page.m_Champs.nbBlocs = 3;
        page.m_Champs.tailleBloc = 0x10000;
        page.m_Champs.dmaReady = ready;
        page.OnDmaEnvoi();
        const std::array<std::uint32_t, 3> expected = {3, 0x10000, ready ? 1u : 0u};
        EXPECT_EQ(r.Sim().State().dmaRecord, expected);
    }
}

TEST_F(FifoSramPageTest, FailuresSayWhichAndKeepTheFields)
{
    // Pairs a button with the command to fail. The function is needed beside the command byte,
    // since 0x77 serves both the SRAM read and the DMA transfer.
    struct Case
    {
        void (CFifoSramPage::*press)();
        std::uint32_t function;
        std::uint8_t command;
        const char* message;
    };
    const std::array<Case, 4> cases = {
        {{&CFifoSramPage::OnSramEcrire, stillimage::kEscapeControl, 0x7B, "Error while writing SRAM"},
         {&CFifoSramPage::OnSramLire, stillimage::kEscapeStatus, 0x77, "Error while reading SRAM"},
         {&CFifoSramPage::OnDmaEnvoi, stillimage::kEscapeControl, 0x77, "Erreur during DMA transfer"},
         {&CFifoSramPage::OnFifoEcrire, stillimage::kEscapeControl, 0x78, "Error during FIFO transfer"}}};
    // Marker values: a handler that stored a result despite its failure would overwrite them.
    page.m_Champs.valeurLue = 7;
    page.m_Champs.derniereValeur = 8;
    for (const Case& c : cases)
    {
        r.box.clear();
        r.Sim().FailCommand(c.function, c.command);
        (page.*c.press)();
        EXPECT_EQ(r.Boxes(), std::vector<std::string>{c.message});
    }
    EXPECT_EQ(page.m_Champs.valeurLue, 7u);
    EXPECT_EQ(page.m_Champs.derniereValeur, 8u);
}

TEST_F(FifoSramPageTest, TheNineSettingsAreKeptOnLeavingThePage)
{
    auto& c = page.m_Champs;
    c.adresseSram = 1;
    c.tailleSram = 2;
    c.valeurSram = 3;
    c.tailleBloc = 4;
    c.nbBlocs = 5;
    c.dmaReady = true;
    c.tailleFifo = 6;
    c.pasFifo = 7;
    // The largest unsigned value goes through the file as -1 and must come back as 0xFFFFFFFF.
    c.valeurFifo = 0xFFFFFFFF;
    c.valeurLue = 9;
    EXPECT_TRUE(page.OnKillActive());
    int stored = 0;
    CIni().Donne(&stored, "VALEUR", 0, "PARAMFIFO", ini.c_str());
    EXPECT_EQ(stored, -1) << "in signed decimal";
    // A second page on the same file shows that the values come from the settings and not from the
    // first page's memory. The distinct numbers 1 to 7 would reveal two swapped keys.
    CFifoSramPage other(scanner.get(), ini);
    other.OnSetActive();
    const auto& o = other.m_Champs;
    EXPECT_EQ(std::vector<std::uint32_t>({o.adresseSram, o.tailleSram, o.valeurSram, o.tailleBloc, o.nbBlocs,
                                          o.tailleFifo, o.pasFifo, o.valeurFifo}),
              std::vector<std::uint32_t>({1, 2, 3, 4, 5, 6, 7, 0xFFFFFFFF}));
    EXPECT_TRUE(o.dmaReady);
    EXPECT_EQ(o.valeurLue, 0u) << "not kept";
}

} // namespace
