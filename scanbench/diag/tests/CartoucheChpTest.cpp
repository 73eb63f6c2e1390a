// The APS print-format check on the simulated scanner: the reference cartridges of data/sim prescanned
// one after the other, each judged on its film identification, its frame count and the print format
// of each frame, then the summary against the check's limits.
#include "CartoucheBench.h"

#include "platform/profile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace cartouchechptest
{

constexpr int kChp = 161;
// The print formats of the reference cartridges, frame by frame.
constexpr const char* kMagnetic15 = "CHPHHCPHCHPPHCH";
constexpr const char* kOptical25 = "PCHHCPHCCHPHCPPHCHHPCCHPH";

// One cartridge of the check: its film in data/sim and what the check expects of it.
struct Cartridge
{
    std::string film;
    int frames;
    int optical;
    std::string chp;
    int fid1;
    int fid2;
};

class CartoucheChp : public ::testing::Test
{
  protected:
    // The check over these cartridges, inserted in turn at its prompts, with its limits.
    void Check(const std::vector<Cartridge>& cartridges, const platform::ProfilePairs& limits = {})
    {
        platform::ProfilePairs constants = {{"NB_CARTRIDGES", std::to_string(cartridges.size())},
                                            {"MAX_WRONG_FID", "1"},
                                            {"MAX_ERR_PRESCAN", "1"},
                                            {"WRONG_CHP_RATE", "10"}};
        platform::ProfilePairs fids;
        for (std::size_t i = 0; i < cartridges.size(); ++i)
        {
            const Cartridge& c = cartridges[i];
            const std::string n = "CARTRIDGE_" + std::to_string(i + 1);
            constants.push_back({n + "_MANUFACTURER", "Maker"});
            constants.push_back({n + "_NB_VIEW", std::to_string(c.frames)});
            constants.push_back({n + "_CODING_TYPE", std::to_string(c.optical)});
            constants.push_back({n + "_CHP", c.chp});
            fids.push_back({n + "_FID1", std::to_string(c.fid1)});
            fids.push_back({n + "_FID2", std::to_string(c.fid2)});
            b.InsertAtPrompt(c.film);
        }
        for (const auto& limit : limits)
        {
            const auto same = std::find_if(constants.begin(), constants.end(),
                                           [&](const auto& key) { return key.first == limit.first; });
            if (same != constants.end())
                same->second = limit.second;
            else
                constants.push_back(limit);
        }
        b.motor.Constants(kChp, constants);
        ASSERT_TRUE(platform::profile_write_keys(Settings(), "CHECK_APS_CHP", fids));
    }

    std::string Settings() const { return b.motor.bench.r.File("Parametres/scanbench.ini"); }
    int Prescans() const
    {
        return static_cast<int>(std::count_if(b.motor.bench.notifications.begin(),
                                              b.motor.bench.notifications.end(),
                                              [](const MSG& m) { return m.message == WM_APP + 3; }));
    }
    // The summary's three lines, between its rules, and the result logged after them.
    std::vector<std::string> Summary() const
    {
        const std::vector<std::string> log = b.Log();
        const auto prescan = std::find_if(log.begin(), log.end(),
                                          [](const std::string& l) { return l.rfind("Prescan   ", 0) == 0; });
        if (prescan == log.end() || log.end() - prescan < 5)
            return {};
        return std::vector<std::string>(prescan, prescan + 5);
    }

    cartouchebench::CartridgeBench b;
};

TEST_F(CartoucheChp, OneCartridgeTakesOneFidDialogOnePrescanThenTheSummary)
{
    Check({{"aps-chp-15-magnetic", 15, 0, kMagnetic15, 45, 678}});
    CDiagnostic& test = b.RunToTheEnd(kChp);
    EXPECT_EQ(test.Donne_Resultat(), "OK");
    EXPECT_TRUE(test.IsAccepted());
    EXPECT_EQ(b.Bench().op.medias, std::vector<std::string>{"Maker 15 frames Magnetic"});
    EXPECT_EQ(b.Bench().op.fidsProposes, std::vector<int>{45678});
    EXPECT_EQ(Prescans(), 1);
    for (const char* line :
         {"FID: OK .... (Expected: 045-678, Found: 045-678)", "Nb Frames: OK ... (expected=15, found=15)",
          "CHP found     : CHPHHCPHCHPPHCH", "00 differences: ---------------"})
        EXPECT_TRUE(b.Logged(line)) << line;
    EXPECT_EQ(Summary(), (std::vector<std::string>{"Prescan   OK   (Nb errors:    000, Max: 001)",
                                                   "FID       OK   (Nb errors:    000, Max: 001)",
                                                   "CHP       OK   (Rate(percent): 00, Max:  10)",
                                                   "----------------------------------------------", "OK"}));
}

// The CHP text is short of five frames and wrong at two: only its own letters are compared, and the
// rate still divides by the 25 frames. The operator corrects the FID, which stays for the next check.
TEST_F(CartoucheChp, AShortTextIsComparedOverItsOwnLengthAndTheCorrectedFidIsKept)
{
    Check({{"aps-chp-25-optical", 25, 1, "PCPHCPHHCHPHCPPHCHHP", 123, 457}});
    b.Bench().op.reponsesFid.push_back(123456);
    CDiagnostic& test = b.RunToTheEnd(kChp);
    EXPECT_EQ(b.Bench().op.medias, std::vector<std::string>{"Maker 25 frames Optical"});
    EXPECT_TRUE(b.Logged("FID: OK .... (Expected: 123-456, Found: 123-456)"));
    EXPECT_TRUE(b.Logged(std::string("CHP found     : ") + kOptical25));
    EXPECT_TRUE(b.Logged("02 differences: --X----X------------"));
    EXPECT_EQ(Summary().at(2), "CHP       OK   (Rate(percent): 08, Max:  10)");
    EXPECT_TRUE(test.IsAccepted()) << test.Donne_Resultat();
    EXPECT_EQ(platform::profile_read(Settings(), "CHECK_APS_CHP", "CARTRIDGE_1_FID1"), "123");
    EXPECT_EQ(platform::profile_read(Settings(), "CHECK_APS_CHP", "CARTRIDGE_1_FID2"), "456");
}

// Both cartridges have most letters wrong: the first is rejected and left out, the second, past the
// one rejection allowed, is kept and its views and differences count.
TEST_F(CartoucheChp, AKeptCartridgeCountsItsErrors)
{
    Check({{"aps-chp-15-magnetic", 15, 0, "PPCCPPCCPPCCPPC", 45, 678},
           {"aps-chp-25-optical", 25, 1, "CHPPHCPHHPCPHCCPHPPCHHPCP", 123, 455}});
    CDiagnostic& test = b.RunToTheEnd(kChp);
    EXPECT_EQ(Prescans(), 2);
    EXPECT_EQ(b.Bench().op.fidsProposes, (std::vector<int>{45678, 123455}));
    for (const char* line :
         {"Reject cartridge (already rejected 0<1)", "Keep cartridge(To many rejected (Max=1)",
          "100 % Bad Views exceed Max (50)", "FID: FAIL .... (Expected: 123-455, Found: 123-456)"})
        EXPECT_TRUE(b.Logged(line)) << line;
    const std::vector<std::string> summary = Summary();
    ASSERT_EQ(summary.size(), 5u);
    // One wrong FID against a limit of one fails its line; 25 wrong frames of 25 compared.
    EXPECT_EQ(summary[1], "FID       FAIL (Nb errors:    001, Max: 001)");
    EXPECT_EQ(summary[2], "CHP       FAIL (Rate(percent): 100, Max:  10)");
    EXPECT_EQ(test.Donne_Resultat(), "FAIL");
    EXPECT_TRUE(test.IsRejected());
}

TEST_F(CartoucheChp, AFrameCountOtherThanExpectedFailsTheCartridge)
{
    Check({{"aps-chp-15-magnetic", 25, 0, kMagnetic15, 45, 678}});
    CDiagnostic& test = b.RunToTheEnd(kChp);
    EXPECT_EQ(test.Donne_Resultat(), "FAIL Nb Frames expected=25, found=15");
    EXPECT_TRUE(test.IsRejected());
    EXPECT_TRUE(Summary().empty());
}

struct GiveUpCase
{
    bool mediumOk;
    bool fidOk;
    const char* result;
    bool rejected;
};

// No prescan starts when the operator gives up: without a cartridge the check fails, a cancelled FID
// leaves the test as it was before its run.
TEST(CartoucheChpGiveUp, TheOperatorGivingUpStartsNoPrescan)
{
    for (const GiveUpCase& c :
         {GiveUpCase{false, true, "FAIL : No cartridge", true}, GiveUpCase{true, false, "", false}})
    {
        SCOPED_TRACE(c.result);
        cartouchebench::CartridgeBench giveUp;
        giveUp.motor.Constants(kChp, {{"NB_CARTRIDGES", "1"}, {"CARTRIDGE_1_NB_VIEW", "15"}});
        giveUp.InsertAtPrompt("", c.mediumOk);
        if (!c.fidOk)
            giveUp.Bench().op.reponsesFid.push_back(std::nullopt);
        CDiagnostic& test = giveUp.RunToTheEnd(kChp);
        EXPECT_EQ(test.Donne_Resultat(), c.result);
        EXPECT_EQ(test.IsRejected(), c.rejected);
        EXPECT_EQ(test.IsUnknown(), !c.rejected);
        EXPECT_TRUE(std::none_of(giveUp.Bench().notifications.begin(), giveUp.Bench().notifications.end(),
                                 [](const MSG& m)
                                 { return m.message == WM_APP + 1 || m.message == WM_APP + 3; }));
    }
}

// The summary alone, once the last cartridge was judged.
struct SummaryCase
{
    int prescanErrors;
    int wrongFids;
    int compared;
    int wrong;
    std::vector<std::string> lines;
};

TEST(CartoucheChpSummary, EachCountMustStayBelowItsLimit)
{
    const SummaryCase cases[] = {
        {0,
         0,
         100,
         9,
         {"Prescan   OK   (Nb errors:    000, Max: 001)", "FID       OK   (Nb errors:    000, Max: 002)",
          "CHP       OK   (Rate(percent): 09, Max:  10)", "OK"}},
        {1,
         2,
         100,
         10,
         {"Prescan   FAIL (Nb errors:    001, Max: 001)", "FID       FAIL (Nb errors:    002, Max: 002)",
          "CHP       FAIL (Rate(percent): 10, Max:  10)", "FAIL"}},
        // No frame compared: no rate to judge, the line fails.
        {0,
         0,
         0,
         0,
         {"Prescan   OK   (Nb errors:    000, Max: 001)", "FID       OK   (Nb errors:    000, Max: 002)",
          "CHP       FAIL (Rate(percent): 00, Max:  10)", "FAIL"}},
    };
    for (const SummaryCase& c : cases)
    {
        SCOPED_TRACE(c.lines.back() + " " + std::to_string(c.compared));
        DiagBench bench("tec", false);
        CDiagnostic& test = bench.Test(kChp);
        CDiagnostic::SVerificationChp& chp = test.Donne_VerificationChp();
        chp.maxErreursPrescan = 1;
        chp.maxFidFaux = 2;
        chp.tauxChpFaux = 10;
        chp.erreursPrescan = c.prescanErrors;
        chp.fidFaux = c.wrongFids;
        chp.vuesComparees = c.compared;
        chp.vuesFausses = c.wrong;
        EXPECT_EQ(test.ChpCartridgeStep(nullptr), 0);
        const std::vector<std::string> log = bench.page.LogTexts();
        ASSERT_EQ(log.size(), 6u);
        EXPECT_EQ(log.front(), "----------------------------------------------");
        EXPECT_EQ(log[4], "----------------------------------------------");
        EXPECT_EQ((std::vector<std::string>{log[1], log[2], log[3], log[5]}), c.lines);
        EXPECT_EQ(test.Donne_Resultat(), c.lines.back());
        EXPECT_EQ(test.IsAccepted(), c.lines.back() == "OK");
    }
}

// The check of one cartridge on the film record the edge pass left, with no frame found.
struct RecordCase
{
    std::uint32_t flags;
    int frameCount;
    int views;
    const char* fidLine;
    const char* result;
};

TEST(CartoucheChpRecord, ACartridgeWithoutFramesOrFrameCountFails)
{
    const RecordCase cases[] = {
        {0x10, 0, 15, nullptr, "Fail: Wrong bar code informations"},
        {0x10, 15, 15, "FID: OK .... (Expected: 045-678, Found: 045-678)",
         "FAIL Nb Frames expected=15, found=0"},
        {0x00, 15, 15, "FID: FAIL .... (Expected: 045-678, Found: ?\?\?)",
         "FAIL Nb Frames expected=15, found=0"},
        // Nothing to compare: no rate can be taken over no frame.
        {0x10, 15, 0, "FID: OK .... (Expected: 045-678, Found: 045-678)", "FAIL Nb Frames: no frame found"},
    };
    for (const RecordCase& c : cases)
    {
        SCOPED_TRACE(c.result);
        DiagBench bench;
        CDiagnostic& test = bench.Test(kChp);
        CDiagnostic::SVerificationChp& chp = test.Donne_VerificationChp();
        chp.cartouches.push_back({"Maker", 45, 678, c.views, 0, kMagnetic15});
        chp.fidAttendu = 45678;
        // The edge pass's record: flags at 4, the film identification's three numbers from 56, the count
        // at 68.
        std::array<std::uint8_t, 72> record{};
        // An identification not read leaves its numbers at 0.
        const std::uint32_t lue = c.flags & 0x10;
        const std::uint32_t words[][2] = {{4, c.flags},
                                          {56, lue ? 312u : 0u},
                                          {60, lue ? 45u : 0u},
                                          {64, lue ? 678u : 0u},
                                          {68, static_cast<std::uint32_t>(c.frameCount)}};
        for (const auto& [offset, value] : words)
            std::memcpy(record.data() + offset, &value, sizeof value);
        bench.scanner->Affecte_BarCodeInfo(record.data());
        test.SetStateRunning();
        EXPECT_EQ(test.VerifieCodeBarreAps(nullptr), 0);
        EXPECT_EQ(test.Donne_Resultat(), c.result);
        EXPECT_TRUE(test.IsRejected());
        const std::vector<std::string> log = bench.page.LogTexts();
        EXPECT_EQ(log.back(), c.result);
        if (c.fidLine)
        {
            EXPECT_NE(std::find(log.begin(), log.end(), c.fidLine), log.end());
        }
        EXPECT_EQ(chp.cartoucheCourante, 0);
    }
}

// No cartridge in the check: nothing is prompted and, with no frame compared, the check fails.
TEST(CartoucheChpNoCartridge, ACheckWithoutCartridgesFailsAtOnce)
{
    cartouchebench::CartridgeBench b;
    b.motor.Constants(
        kChp,
        {{"NB_CARTRIDGES", "0"}, {"MAX_WRONG_FID", "1"}, {"MAX_ERR_PRESCAN", "1"}, {"WRONG_CHP_RATE", "10"}});
    CDiagnostic& test = b.RunToTheEnd(kChp);
    EXPECT_TRUE(b.Bench().op.medias.empty());
    EXPECT_TRUE(test.Donne_VerificationChp().cartouches.empty());
    EXPECT_TRUE(b.Logged("CHP       FAIL (Rate(percent): 00, Max:  10)"));
    EXPECT_EQ(test.Donne_Resultat(), "FAIL");
    EXPECT_TRUE(test.IsRejected());
}

} // namespace cartouchechptest
