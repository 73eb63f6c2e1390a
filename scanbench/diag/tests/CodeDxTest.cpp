// The 135 DX check on the simulated scanner: eight prescans of the DX targets, the first four on the
// bottom interface's, the others on the top one's, each read kept, then all eight compared.
#include "CodeDxBench.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace codedxtest
{

using codedxbench::kBottomTarget;
using codedxbench::kTopTarget;

class CodeDx : public ::testing::Test
{
  protected:
    codedxbench::DxBench b;
};

// Both targets carry the film's code: the bottom one is read four times, the medium asked once more
// before the fifth read, the top one read four times; between the reads of one target the check waits.
TEST_F(CodeDx, ReadsFourTimesEachTargetAskingForTheSecondOnce)
{
    b.LoadAtPrompt("dx-135-bottom");
    b.LoadAtPrompt("dx-135-top");
    CDiagnostic& test = b.motor.RunToTheEnd(50);
    EXPECT_TRUE(test.IsAccepted()) << test.Donne_Resultat();
    EXPECT_EQ(test.Donne_Resultat(), "OK: Dx Codes are all the same !");
    EXPECT_EQ(b.Bench().op.medias, (std::vector<std::string>{kBottomTarget, kTopTarget}));
    EXPECT_EQ(b.Count(WM_APP + 3), 8);
    EXPECT_EQ(b.Logged("0135-0000"), 8);
    EXPECT_EQ(b.Logged(std::string(kBottomTarget) + " inserted"), 1);
    EXPECT_EQ(b.Logged(std::string(kTopTarget) + " inserted"), 1);
    for (const std::string& texte : test.Donne_TextesDx())
        EXPECT_EQ(texte, "0135-0000");

    // From each prescan's end to the next cycle's first begin: the pause, except where the medium was
    // asked.
    std::vector<std::uint64_t> pauses;
    for (std::size_t i = 0; i < b.seen.size(); ++i)
    {
        if (b.seen[i].message != WM_APP + 3)
            continue;
        for (std::size_t j = i + 1; j < b.seen.size(); ++j)
            if (b.seen[j].message == WM_APP + 1)
            {
                pauses.push_back(b.seen[j].ms - b.seen[i].ms);
                break;
            }
    }
    ASSERT_EQ(pauses.size(), 7u);
    for (std::size_t lecture = 0; lecture < pauses.size(); ++lecture)
    {
        if (lecture != 3)
        {
            EXPECT_GE(pauses[lecture], 2000u) << lecture;
        }
    }
}

// The verdict of the eight reads, whatever the targets carry; the check on the scanner's topics too.
TEST(CodeDxVerdict, TheReadsDecideTheVerdict)
{
    const struct
    {
        int test;
        const char* bottom;
        const char* top;
        bool topOk;
        const char* result;
        int prescans;
    } cases[] = {
        {157, "dx-135-bottom", "dx-135-top-other-code", true,
         "Fail: Dx Code 0135-0000 differs from 0136-0000", 8},
        {226, "dx-135-bottom", "dx-135-unreadable", true, "Fail: Dx Code 0135-0000 differs from ", 8},
        // Nothing read eight times is no pass.
        {50, "dx-135-unreadable", "dx-135-unreadable", true, "Fail: no DX code read", 8},
        {157, "dx-135-bottom", "", false, "Fail: user aborted", 4},
    };
    for (const auto& c : cases)
    {
        codedxbench::DxBench bench;
        bench.LoadAtPrompt(c.bottom);
        bench.LoadAtPrompt(c.top, c.topOk);
        CDiagnostic& test = bench.motor.RunToTheEnd(c.test);
        EXPECT_TRUE(test.IsRejected()) << c.result;
        EXPECT_EQ(test.Donne_Resultat(), c.result);
        EXPECT_EQ(bench.Count(WM_APP + 3), c.prescans) << c.result;
        EXPECT_EQ(bench.Bench().op.medias, (std::vector<std::string>{kBottomTarget, kTopTarget})) << c.result;
    }
}

// However far the step counter went, a read goes into one of the eight slots or none.
TEST_F(CodeDx, AReadPastTheEighthJudgesTheEightSlots)
{
    for (const int etape : {7, 8, 12})
    {
        CDiagnostic& test = b.Bench().Test(50);
        test.Affecte_Resultat("");
        test.Donne_TextesDx().fill("0135-0000");
        test.SetStateRunning();
        test.Affecte_EtapeAcquisition(etape);
        test.VerifieCodeDx(nullptr);
        EXPECT_EQ(test.Donne_EtapeAcquisition(), etape + 1);
        // No prescan was read: the eighth read (step 7) is empty, later reads fall outside the slots.
        EXPECT_EQ(test.Donne_Resultat(),
                  etape == 7 ? "Fail: Dx Code 0135-0000 differs from " : "OK: Dx Codes are all the same !")
            << etape;
    }
}

} // namespace codedxtest
