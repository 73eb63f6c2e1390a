/*
 * Runs batches of diagnostics against a simulated scanner and checks which sub-tests execute, in
 * what order, and what verdict the batch ends with. Each test registers replacement procedures by
 * kind, sets some starting states, runs a batch by its id, then compares the ids collected in ran
 * with the expected ones. Kinds and test ids are separate numberings: the procedure for kind 17 is
 * recorded as test 86. Where an operator acts, the procedure posts a window message and
 * bench.route applies the action when that message is dispatched.
 */
#include "DiagBench.h"

#include <gtest/gtest.h>

#include <map>

namespace
{

// GoogleTest builds a new fixture for each test, so procedures, states and the ran list never
// carry over.
class BatchRunnerTest : public ::testing::Test
{
  protected:
    BatchRunnerTest()
    {
        bench.r.Sim().InsertCarrier(scannersim::SimCarrier::None);
        bench.Manager();
    }

    // Each kind's procedure ends its test with the state given and records the test it ran.
    void Procedures(const std::map<int, int>& etats)
    {
        for (const auto& [genre, etat] : etats)
            bench.Manager().Donne_Procedures().Enregistre(
                genre,
                [this, etat](CDiagnostic& test)
                {
                    // Reading the id from the test passed in, not from the registration, lets one
                    // procedure serve several tests of the same kind.
                    ran.push_back(test.Donne_Id());
                    test.Affecte_Resultat(etat == CDiagnostic::ETAT_ACCEPTE ? "OK" : "FAIL");
                    test.SetState(etat, true);
                });
    }

    DiagBench bench;
    // Ids in execution order; a sub-test that a batch skips or settles without running does not
    // appear.
    std::vector<int> ran;
};

constexpr int A = CDiagnostic::ETAT_ACCEPTE;
constexpr int R = CDiagnostic::ETAT_REJETE;

TEST_F(BatchRunnerTest, TheRedBisBatchStopsAtTheFirstPassAndAcceptsEveryAlternative)
{
    Procedures({{17, A}, {18, A}, {19, A}});
    CDiagnostic& batch = bench.Test(85);
    batch.Run(bench.fenetre);
    // Kind 17 accepts as test 86, so 87 and 88 never execute, yet both must be accepted below.
    EXPECT_EQ(ran, std::vector<int>{86});
    EXPECT_TRUE(batch.IsAccepted());
    EXPECT_EQ(batch.Donne_Resultat(), "OK");
    EXPECT_TRUE(bench.Test(87).IsAccepted());
    EXPECT_TRUE(bench.Test(88).IsAccepted());
    EXPECT_EQ(bench.Manager().Donne_TestCourant(), 85);
}

TEST_F(BatchRunnerTest, TheRedBisBatchFailsWhenEveryAlternativeFails)
{
    Procedures({{17, R}, {18, R}, {19, R}});
    CDiagnostic& batch = bench.Test(85);
    batch.Run(bench.fenetre);
    EXPECT_EQ(ran, (std::vector<int>{86, 87, 88}));
    EXPECT_TRUE(batch.IsRejected());
    // In this stop mode the result is a bare FAIL, without the name of a sub-test.
    EXPECT_EQ(batch.Donne_Resultat(), "FAIL");
}

TEST_F(BatchRunnerTest, AnOrdinaryBatchResumesAndStopsAtTheFirstRejectedSubTest)
{
    Procedures({{4, A}, {5, A}, {6, A}, {7, R}, {8, A}});
    // These four already hold a verdict, so the batch must resume at 9, whose kind 7 rejects.
    for (int id : {5, 6, 7, 8})
        bench.Test(id).SetStateAccepted(false);
    CDiagnostic& batch = bench.Test(0);
    batch.Run(bench.fenetre);
    EXPECT_EQ(ran, std::vector<int>{9});
    EXPECT_TRUE(batch.IsRejected());
    // The result joins the rejected sub-test's name, a space and its own result.
    EXPECT_EQ(batch.Donne_Resultat(), "Electric Safety FAIL");
    EXPECT_EQ(bench.Test(9).Donne_BatchCourant(), -1);
    EXPECT_TRUE(bench.Test(10).IsUnknown());
}

TEST_F(BatchRunnerTest, AnAutoTestBatchRunsEverySubTestAgainAndEndsOk)
{
    // Kinds of test 2's sub-tests 7, 8, 11, 14, 15, 16, 19 and 21.
    std::map<int, int> etats = {{5, A}, {6, R}, {10, A}, {14, A}, {15, A}, {16, A}, {20, A}, {23, A}};
    Procedures(etats);
    std::vector<int> seenBeforeRun;
    // Registering kind 5 again replaces the procedure set just above, which is why 7 appears once
    // in ran.
    bench.Manager().Donne_Procedures().Enregistre(5,
                                                  [&](CDiagnostic& test)
                                                  {
                                                      // Test 7 runs first, so it can observe that 8 and
                                                      // 11, accepted beforehand, were set to rejected
                                                      // before any sub-test ran.
                                                      for (int id : {8, 11})
                                                          seenBeforeRun.push_back(
                                                              bench.Test(id).Donne_Etat());
                                                      ran.push_back(test.Donne_Id());
                                                      test.SetStateAccepted(true);
                                                  });
    for (int id : {7, 8, 11})
        bench.Test(id).SetStateAccepted(false);
    CDiagnostic& batch = bench.Test(2);
    batch.Run(bench.fenetre);
    EXPECT_EQ(seenBeforeRun, (std::vector<int>{R, R}));
    // Test 8 rejects through kind 6, but the batch carries on to 21 and still ends OK.
    EXPECT_EQ(ran, (std::vector<int>{7, 8, 11, 14, 15, 16, 19, 21}));
    EXPECT_TRUE(batch.IsAccepted());
    EXPECT_EQ(batch.Donne_Resultat(), "OK");
    EXPECT_TRUE(bench.Test(8).IsRejected());
}

TEST_F(BatchRunnerTest, ASubTestLeftToTheOperatorIsWaitedForWhileThePageWorks)
{
    Procedures({{4, A}, {6, A}});
    bench.Manager().Donne_Procedures().Enregistre(5,
                                                  [&](CDiagnostic& test)
                                                  {
                                                      ran.push_back(test.Donne_Id());
                                                      test.SetStateQualify();
                                                      PostMessageA(bench.fenetre, WM_APP + 1, 0, 0);
                                                  });
    // The page's Accept reaches the test it shows: the batch's current sub-test.
    bench.route = [&](const MSG&)
    { bench.Manager().Donne_Diagnostic(bench.Manager().Donne_TestCourant())->SetStateAccepted(true); };
    // Outside a batch the current test must be set by hand, because the route looks it up to know
    // which one to accept.
    bench.Manager().Affecte_TestCourant(7);
    bench.Test(7).Run(bench.fenetre);
    // Run returns with the verdict still pending; the posted message takes effect only once
    // messages are pumped.
    EXPECT_TRUE(bench.Test(7).IsQualify());
    CDiagnostic::PumpMessages();
    EXPECT_TRUE(bench.Test(7).IsAccepted());

    bench.Test(7).SetStateUnknown();
    CDiagnostic& batch = bench.Test(131); // Check batch: 133 (kind 5) first, then 134...
    Procedures({{10, A}, {11, A}, {14, R}});
    // No explicit pump follows here: the batch has to dispatch messages itself while 133 waits.
    batch.Run(bench.fenetre);
    EXPECT_TRUE(bench.Test(133).IsAccepted());
    // One message from the direct run of 7 and one from 133 inside the batch.
    EXPECT_EQ(bench.notifications.size(), 2u);
    EXPECT_TRUE(batch.IsRejected());
}

TEST_F(BatchRunnerTest, TheOperatorsAbortOnARunningSubTestEndsTheBatch)
{
    Procedures({{4, A}, {6, A}});
    // The firmware check waits for the scanner; the operator presses Abort on the page meanwhile.
    bench.Manager().Donne_Procedures().Enregistre(5,
                                                  [&](CDiagnostic& test)
                                                  {
                                                      ran.push_back(test.Donne_Id());
                                                      // The procedure returns without setting a verdict,
                                                      // so the only one 133 receives comes from the abort.
                                                      PostMessageA(bench.fenetre, WM_APP + 1, 0, 0);
                                                  });
    bench.route = [&](const MSG&)
    { bench.Manager().Donne_Diagnostic(bench.Manager().Donne_TestCourant())->Abort(bench.fenetre); };
    CDiagnostic& batch = bench.Test(131);
    batch.Run(bench.fenetre);
    EXPECT_EQ(ran, std::vector<int>{133});
    EXPECT_TRUE(bench.Test(133).IsRejected());
    EXPECT_TRUE(batch.IsRejected());
    // The trailing space is the separator before the sub-test's result, which this procedure never
    // sets.
    EXPECT_EQ(batch.Donne_Resultat(), "Check Check Firmware ");
    EXPECT_TRUE(bench.Test(134).IsUnknown());
    EXPECT_EQ(bench.page.LogTexts().back(), "Canceled by Operator");
}

} // namespace
