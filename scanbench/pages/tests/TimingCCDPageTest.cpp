/*
 * Checks the CCD timing page against a simulated scanner: what a read puts in its fields, which
 * registers its two writes send, and which fields pass through the ini settings. Each test builds
 * a page over the fixture's driver and ini path, sets fields or simulated failures, calls a
 * handler, then compares registers, message boxes or a traffic log. Pages built one after another
 * in a test share the driver and the settings, so the order of the steps matters.
 */
#include "pages/TimingCCDPage.h"

#include "ScanBenchRoot.h"

#include "stillimage/StiTypes.h"
#include "toolbase/Ini.h"

#include <gtest/gtest.h>

#include <array>

namespace
{

// The same command byte serves reading and writing; the function code given with it to FailCommand
// tells the two apart.
constexpr std::uint8_t kTimings = 0x73;
constexpr const char* kQuestion = "Un ou plusieurs champs sont Nul(s), Voulez vous continuez ?";

class TimingCCDPageTest : public ::testing::Test
{
  protected:
    TimingCCDPageTest() : scanner(r.OpenScanner()), ini(r.File("Parametres/scanbench.ini")) {}

    // Takes the registers from the simulator's state rather than through the driver, so a check
    // adds no traffic.
    std::array<std::uint32_t, 10> SimTimings() const
    {
        std::array<std::uint32_t, 10> words{};
        for (std::size_t i = 0; i < words.size(); ++i)
            words[i] = r.Sim().State().timingRegs[i];
        return words;
    }
    // Gives the line limits non-zero values, because a write with LEND at zero asks a question
    // before sending.
    static void Line(CTimingCCDPage& page)
    {
        page.m_Champs.LEND = 100;
        page.m_Champs.LENF = 5000;
        page.m_Champs.HBD = 4000;
        page.m_Champs.HBF = 4096;
    }

    // Declared first because scanner and ini are initialised from it; it is therefore destroyed
    // last, after the scanner.
    ScanBenchRoot r;
    std::unique_ptr<CScannerTq4400> scanner;
    std::string ini;
};

TEST_F(TimingCCDPageTest, AReadShowsTheLineTheReadBackRegistersAndTheValuesForm)
{
    TimingsCCD block{100, 5000, 4000, 4104, 300, 320, 340, 0, 20, 900};
    ASSERT_TRUE(scanner->CCD_Control_TimingRegs(block));
    CTimingCCDPage page(scanner.get(), ini);
    // LOGR holds 11 while its register holds 300, so the last check can tell that a read fills
    // LuLogR and leaves LOGR alone.
    page.m_Champs.LOGR = 11;
    r.ClearTraffic();
    page.OnLire();
    EXPECT_TRUE(r.TrafficMatches("scanbench/pages", "ccd_read.log"));
    const auto& c = page.m_Champs;
    EXPECT_EQ(std::vector<int>({c.LEND, c.LENF, c.HBD, c.HBF}), std::vector<int>({100, 5000, 4000, 4104}));
    // Derived from the registers: INTR is 900 - 300 = 600, the TG1F register less the LOGR one,
    // and DELTATG1F is 900 - 20 = 880.
    EXPECT_EQ(std::vector<int>({c.INTR, c.INTG, c.INTB, c.TG1DVAL, c.DELTATG1F}),
              std::vector<int>({600, 580, 560, 20, 880}));
    EXPECT_EQ(std::vector<int>({c.LuLogR, c.LuLogG, c.LuLogB, c.LuTg1D, c.LuTg1F}),
              std::vector<int>({300, 320, 340, 20, 900}));
    EXPECT_EQ(c.LOGR, 11) << "the register fields are not read";
}

TEST_F(TimingCCDPageTest, TheValuesWriteSendsTheRegistersTheyMean)
{
    CTimingCCDPage page(scanner.get(), ini);
    Line(page);
    page.m_Champs.INTR = 600;
    page.m_Champs.INTG = 580;
    page.m_Champs.INTB = 560;
    page.m_Champs.TG1DVAL = 20;
    page.m_Champs.DELTATG1F = 880;
    r.ClearTraffic();
    page.OnEcrireValeurs();
    EXPECT_TRUE(r.TrafficMatches("scanbench/pages", "ccd_write_values.log"));
    // The inverse of the read: TG1F is 20 + 880 = 900, then LOGR is 900 - 600 = 300, and 320 and
    // 340 follow likewise.
    const std::array<std::uint32_t, 10> expected = {100, 5000, 4000, 4096, 300, 320, 340, 0, 20, 900};
    EXPECT_EQ(SimTimings(), expected);
    EXPECT_EQ(r.Boxes(), std::vector<std::string>{"Ecriture Effectuée"});
}

TEST_F(TimingCCDPageTest, TheRegisterWriteGoesThroughTheDriversAdjustment)
{
    CTimingCCDPage page(scanner.get(), ini);
    Line(page);
    page.m_Champs.HBD = 50; // before the line start, and 4046 wide
    page.m_Champs.LOGR = 1;
    page.m_Champs.TG1F = 2;
    page.OnEcrireRegistres();
    // HBD moves to 110, ten past LEND, and the width grows from 4046 to 4048, which puts HBF at
    // 4158.
    const std::array<std::uint32_t, 10> expected = {100, 5000, 110, 4158, 1, 0, 0, 0, 0, 2};
    EXPECT_EQ(SimTimings(), expected);
    EXPECT_EQ(page.m_Champs.HBD, 50) << "the adjusted values show at the next read";
}

TEST_F(TimingCCDPageTest, AZeroLineFieldAsksFirstNoSendsNothingYesSends)
{
    // IDNO must come first: the simulator keeps its registers between rounds, so after a yes
    // register 9 would already hold 900.
    for (const int answer : {IDNO, IDYES})
    {
        r.box.clear();
        r.Sim().ClearReceived();
        CTimingCCDPage page(scanner.get(), ini);
        Line(page);
        page.m_Champs.LEND = 0;
        page.m_Champs.TG1F = 900;
        r.box.queueAnswer(answer);
        page.OnEcrireRegistres();
        ASSERT_FALSE(r.box.shown().empty());
        EXPECT_EQ(r.box.shown()[0].text, kQuestion);
        EXPECT_EQ(r.box.shown()[0].caption, "Information");
        EXPECT_EQ(r.box.shown()[0].type & MB_TYPEMASK, MB_YESNO);
        EXPECT_EQ(SimTimings()[9], answer == IDYES ? 900u : 0u);
        EXPECT_EQ(r.box.shown().size(), answer == IDYES ? 2u : 1u);
    }
}

TEST_F(TimingCCDPageTest, FailuresSayWhichAndKeepTheFields)
{
    // The worker's greeting of the carrier clears a pending error: let it pass before the failures.
    r.WaitCarrierGreeting();
    CTimingCCDPage page(scanner.get(), ini);
    Line(page);
    r.Sim().FailCommand(stillimage::kEscapeStatus, kTimings);
    page.OnLire();
    EXPECT_EQ(page.m_Champs.LENF, 5000);
    // The count of 2 covers both writes that follow.
    r.Sim().FailCommand(0x1002, kTimings, 2);
    page.OnEcrireRegistres();
    page.OnEcrireValeurs();
    EXPECT_EQ(r.Boxes(), (std::vector<std::string>{"Erreur Lors de la Lecture", "Erreur lors de l'Ecriture",
                                                   "Erreur lors de l'Ecriture"}));
    EXPECT_EQ(scanner->GetGS_Error(), 0xC002);
}

TEST_F(TimingCCDPageTest, LeavingSavesReturningReloadsAndTheReadBackStays)
{
    TimingsCCD block{100, 5000, 4000, 4104, 300, 320, 340, 0, 20, 900};
    ASSERT_TRUE(scanner->CCD_Control_TimingRegs(block));
    CTimingCCDPage page(scanner.get(), ini);
    page.OnLire();
    page.m_Champs.LOGR = 301;
    EXPECT_TRUE(page.OnKillActive());
    int stored = 0;
    CIni().Donne(&stored, "LOGR", 0, "TIMING_CCD", ini.c_str());
    EXPECT_EQ(stored, 301);
    // Changed without the page knowing, so INTR shows 4242 only if returning rereads the settings;
    // LENF likewise drops the 1 for the saved 5000.
    CIni().Affecte(4242, "INTR", "TIMING_CCD", ini.c_str());
    page.m_Champs.LENF = 1;
    EXPECT_TRUE(page.OnSetActive());
    EXPECT_EQ(page.m_Champs.INTR, 4242);
    EXPECT_EQ(page.m_Champs.LENF, 5000);
    EXPECT_EQ(page.m_Champs.LuLogR, 300) << "not kept, not reloaded";
}

TEST_F(TimingCCDPageTest, TheFieldsLiveInTheSettingsFromOnePageToTheNext)
{
    {
        // This page must be destroyed before the next is built: no handler is called here, so its
        // end is what saves the fields.
        CTimingCCDPage page(scanner.get(), ini);
        Line(page);
        page.m_Champs.DELTATG1F = 880;
    }
    CTimingCCDPage again(scanner.get(), ini);
    EXPECT_EQ(again.m_Champs.HBF, 4096);
    EXPECT_EQ(again.m_Champs.DELTATG1F, 880);
}

} // namespace
