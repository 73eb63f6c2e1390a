/*
 * Checks the wedge and turn advice that test 39 draws from the cross distances left by test 38. A
 * case first plants those distances with ReglageFait, then Lance runs 39 and hands it back, so
 * that its verdict and measures can be compared with the manager's lens adjustment. The wedge in
 * use is held by the manager and outlasts a run, which is why one case runs the advice twice.
 */
#include "NetteteBench.h"

#include "measure/LensAdjustment.h"

#include <gtest/gtest.h>

#include <string>

namespace nettete_objectif
{

// The lens and wedge advice (test 39) run from the page with the 135 carrier in.
class NetteteObjectif : public ::testing::Test
{
  protected:
    NetteteObjectif() { n.Carrier(0); }

    CDiagnosticManager& M() { return n.bench.Manager(); }
    CDiagnostic& Reglage() { return n.bench.Test(38); }
    CDiagnostic& Lance()
    {
        CDiagnostic& test = n.bench.Test(39);
        test.Run(n.bench.fenetre);
        return test;
    }
    // Test 38 ended with these distances between its crosses.
    void ReglageFait(double attendue, double mesuree)
    {
        Reglage().GetMeasure("Expected") = attendue;
        Reglage().GetMeasure("Measured") = mesuree;
        Reglage().StoreState(CDiagnostic::ETAT_ACCEPTE);
    }

    NetteteBench n;
};

TEST_F(NetteteObjectif, AnIdentityThatIsNotValidFails)
{
    ReglageFait(1000, 1010);
    // The distances are in place, so the zero focal value is what makes the run fail.
    M().m_FocaleRGB = 0.0f;
    CDiagnostic& test = Lance();
    EXPECT_EQ(test.Donne_Resultat(), "Fail: Please Edit Scanner Identity");
    EXPECT_TRUE(test.IsRejected());
    EXPECT_TRUE(n.bench.op.reglagesObjectif.empty());
}

TEST_F(NetteteObjectif, WithoutTheAdjustmentTestEverRunItAsksForIt)
{
    CDiagnostic& test = Lance();
    EXPECT_EQ(test.Donne_Resultat(), "Fail: Please Launch " + Reglage().Donne_Nom());
    EXPECT_TRUE(test.IsRejected());
    EXPECT_TRUE(n.bench.op.reglagesObjectif.empty());
}

TEST_F(NetteteObjectif, AWedgeChangeIsAppliedToTheActualWedgeOnceOnly)
{
    ReglageFait(1000, 1010);
    const float initiale = M().m_CoinInitial;
    // The sum expected below starts from the initial wedge, so the actual one must not have moved
    // yet.
    ASSERT_EQ(M().m_CoinActuel, initiale);

    CDiagnostic& test = Lance();
    EXPECT_EQ(test.Donne_Resultat(), "OK (Run again to get actions)");
    EXPECT_TRUE(test.IsAccepted());
    ASSERT_EQ(n.bench.op.reglagesObjectif.size(), 1u);
    const CLensAdjustment& reglage = M().Donne_ReglageObjectif();
    EXPECT_EQ(n.bench.op.reglagesObjectif[0], &reglage);
    // With a zero change the next checks would pass without the wedge being touched.
    ASSERT_NE(reglage.Donne_Cale(), 0.0);
    // A second run that added the change again would end at the initial wedge plus twice the
    // change, and miss this value.
    const float changee = static_cast<float>(initiale + reglage.Donne_Cale());
    EXPECT_EQ(M().m_CoinActuel, changee);
    EXPECT_EQ(test.GetMeasure("WedgeNumber"), reglage.Donne_NbCales());
    EXPECT_EQ(test.GetMeasure("TopTurn"), reglage.Donne_TourHaut());
    EXPECT_EQ(test.GetMeasure("BottomTurn"), reglage.Donne_TourBas());
    EXPECT_FLOAT_EQ(static_cast<float>(test.GetMeasure("OurActualWedge")), changee);
    EXPECT_EQ(n.LoggedStartingWith("Please change the Wedge size, the new size should be "), 1);

    // The same advice again: the wedge was changed already.
    Lance();
    EXPECT_EQ(n.bench.op.reglagesObjectif.size(), 2u);
    EXPECT_EQ(M().m_CoinActuel, changee);
    EXPECT_FLOAT_EQ(static_cast<float>(test.GetMeasure("OurActualWedge")), changee);
    EXPECT_TRUE(test.IsAccepted());
}

TEST_F(NetteteObjectif, ALensWithinAWedgeStepKeepsTheWedge)
{
    // A ratio of 1.001, against 1.01 in the wedge change case: too little for a wedge step, so the
    // change is exactly zero.
    ReglageFait(1000, 1001);
    const float actuelle = M().m_CoinActuel;
    CDiagnostic& test = Lance();
    EXPECT_TRUE(test.IsAccepted());
    EXPECT_EQ(M().Donne_ReglageObjectif().Donne_Cale(), 0.0);
    EXPECT_EQ(M().m_CoinActuel, actuelle);
    EXPECT_EQ(n.LoggedStartingWith("Please change the Wedge size"), 0);
}

} // namespace nettete_objectif
