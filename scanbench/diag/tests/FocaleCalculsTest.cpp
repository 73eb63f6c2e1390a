#include "diag/CalculsFocale.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace focale_calculs
{

using namespace calculsfocale;

// A bright profile with dark lines (value 10) at the given indexes.
std::vector<double> Profil(int taille, const std::vector<int>& lignes, double fond = 100.0)
{
    std::vector<double> profil(static_cast<std::size_t>(taille), fond);
    for (const int i : lignes)
        profil[static_cast<std::size_t>(i)] = 10.0;
    return profil;
}

std::vector<int> Croix(int premier, int pas = 2)
{
    std::vector<int> lignes;
    for (int k = 0; k < NB_LIGNES_CROIX; ++k)
        lignes.push_back(premier + k * pas);
    return lignes;
}

CMeasureVector Vecteur(const std::vector<double>& valeurs)
{
    CMeasureVector v(static_cast<int>(valeurs.size()));
    for (std::size_t i = 0; i < valeurs.size(); ++i)
        v.SetValue(static_cast<int>(i), valeurs[i]);
    return v;
}

TEST(FocaleLignes, NineDarkLinesCountNineAndTheFirstRiseIsTheCross)
{
    const SLignes lignes = CompteLignes(Profil(100, Croix(40)));
    EXPECT_EQ(lignes.nombre, 9);
    EXPECT_EQ(lignes.premier, 41);
}

TEST(FocaleLignes, DipsAboveTheMeanOrWithoutRiseDoNotCount)
{
    struct
    {
        std::vector<double> profil;
        int nombre;
        int premier;
    } cas[] = {
        // A shallow dip above the mean of a profile pulled down by one deep line.
        {{100, 100, 95, 100, 100, 100, 0, 100, 100, 100}, 1, 7},
        // A line at the very end never rises back.
        {{100, 100, 100, 100, 10}, 0, -1},
        // A flat profile has no line.
        {{50, 50, 50, 50}, 0, -1},
        // A line two pixels wide is one line.
        {{100, 100, 10, 5, 100, 100}, 1, 4},
        {{}, 0, -1},
    };
    for (const auto& c : cas)
    {
        const SLignes lignes = CompteLignes(c.profil);
        EXPECT_EQ(lignes.nombre, c.nombre) << ::testing::PrintToString(c.profil);
        EXPECT_EQ(lignes.premier, c.premier) << ::testing::PrintToString(c.profil);
    }
}

TEST(FocaleLignes, BrightLinesCountOnTheInvertedProfile)
{
    std::vector<double> profil = Profil(60, Croix(20));
    for (double& v : profil)
        v = 110.0 - v;
    // Read as dark lines, only the 8 gaps between the bright ones count.
    EXPECT_EQ(CompteLignes(profil).nombre, 8);
    const SLignes clair = CompteLignes(profil, true);
    EXPECT_EQ(clair.nombre, 9);
    EXPECT_EQ(clair.premier, 21);
}

TEST(FocaleSuivi, TheKeptPositionFollowsOnlyWithinTwiceTheCrossWidth)
{
    struct
    {
        int suivie;
        int gardee;
        int premier; // first line of the tracking profile
        int suivieApres;
        int gardeeApres;
    } cas[] = {
        {200, 200, 11, 200, 200},                           // in place
        {200, 200, 14, 203, 203}, {200, 200, 50, 239, 239}, // 39 from the reference: within 40
        {200, 200, 51, 240, 200},                           // 40: kept where it was
        {240, 200, 11, 240, 200},                           // the tracked one stays away
        {240, 200, 5, 234, 234},                            // and comes back
        {200, 190, -1, 200, 200},                           // no line: no move
    };
    for (const auto& c : cas)
    {
        SCroix croix{c.suivie, c.gardee};
        SuitCroix(croix, {c.premier >= 0 ? 9 : 0, c.premier}, 200, 20);
        EXPECT_EQ(croix.suivie, c.suivieApres) << c.suivie << " " << c.premier;
        EXPECT_EQ(croix.gardee, c.gardeeApres) << c.suivie << " " << c.premier;
    }
}

TEST(FocaleNettete, SharperLinesGiveAHigherFigureAndABlackWindowZero)
{
    // 16 columns: lines every 2 pixels, sharp then blurred.
    std::vector<double> net;
    std::vector<double> flou;
    for (int i = 0; i < 16; ++i)
    {
        net.push_back(i % 2 ? 200.0 : 20.0);
        flou.push_back(i % 2 ? 130.0 : 90.0);
    }
    const double sNet = Nettete(Vecteur(net));
    const double sFlou = Nettete(Vecteur(flou));
    // Alternating columns: all the swing sits at index 8, magnitude 16 x 90 against 16 x 110 at 0.
    EXPECT_NEAR(sNet, 400.0 * 90.0 / 110.0, 1e-9);
    EXPECT_GT(sNet, sFlou);
    EXPECT_EQ(Nettete(Vecteur(std::vector<double>(16, 0.0))), 0.0);
    EXPECT_EQ(Nettete(CMeasureVector()), 0.0);
}

TEST(FocaleCourbe, ACurveIsCompleteWithAValueFromIndex4ToTheFifthFromTheEnd)
{
    std::vector<double> valeurs(20, 0.0);
    for (int i = 4; i <= 15; ++i)
        valeurs[static_cast<std::size_t>(i)] = 1.0;
    EXPECT_TRUE(CourbeComplete(Vecteur(valeurs)));
    valeurs[15] = 0.0;
    EXPECT_FALSE(CourbeComplete(Vecteur(valeurs)));
    valeurs[15] = 1.0;
    valeurs[4] = 0.0;
    EXPECT_FALSE(CourbeComplete(Vecteur(valeurs)));
    EXPECT_FALSE(CourbeComplete(Vecteur({1, 1, 1, 1, 1, 1, 1, 1})));
}

TEST(FocaleCourbe, TheBestIndexIsTheSmoothedMaximumNotALoneSpike)
{
    std::vector<double> valeurs(50, 100.0);
    for (int i = 25; i <= 35; ++i)
        valeurs[static_cast<std::size_t>(i)] = 110.0 - std::abs(i - 30);
    valeurs[10] = 160.0; // one stray measure
    EXPECT_EQ(IndexMaximumLisse(Vecteur(valeurs)), 30);
}

TEST(FocaleCourbe, TheCommonBestIsTheMidpointOfTheTwoFarthestApart)
{
    struct
    {
        int centre, haut, bas, commun;
    } cas[] = {
        {100, 110, 104, 105},                      // centre-top farthest
        {100, 104, 111, 105},                      // centre-bottom
        {105, 100, 111, 105},                      // top-bottom
        {100, 100, 100, 100}, {100, 106, 94, 100}, // top-bottom farther than both equal others
        {100, 106, 106, 103},                      // centre-top equals centre-bottom: centre-bottom
    };
    for (const auto& c : cas)
        EXPECT_EQ(MeilleurCommun(c.centre, c.haut, c.bas), c.commun)
            << c.centre << " " << c.haut << " " << c.bas;
}

TEST(FocaleTolerance, BoundsRoundToTheNearestPixelAndTheAxisCentresOnTheExpectedDistance)
{
    const STolerance t = Tolerance(2000, 50, 99.77, 100.33, 300, 95.0);
    EXPECT_EQ(t.min, 1995); // 1995.4
    EXPECT_EQ(t.max, 2007); // 2006.6
    EXPECT_EQ(t.debut, 1975);
    EXPECT_EQ(t.fin, 2025);
    EXPECT_DOUBLE_EQ(t.netteteMin, 285.0);
    EXPECT_TRUE(t.Contient(1995));
    EXPECT_TRUE(t.Contient(2007));
    EXPECT_FALSE(t.Contient(2008));
}

// K = 1.3387, G = 60 mm, E = 2000; r = B x K / E, delta = (K - r + 1/K - 1/r) x G.
TEST(FocaleCale, TheAdviceMatchesHandComputedCases)
{
    struct
    {
        int meilleur;
        double delta;
        int dixiemes;
        double tours;
        std::vector<std::string> lignes;
    } cas[] = {
        // r = 1.3387: nothing to change.
        {2000, 0.0, 0, 0.0, {"1. Screw Top 0.0/6", "2. Screw Bottom 0.0/6"}},
        // B 1990: delta 0.176386 is below the smallest wedge; 3.17 turns truncated.
        {1990, 0.176386, 0, 3.1, {"1. Screw Top 3.1/6", "2. Unscrew Bottom 3.1/6"}},
        // B 1945: q = 9.41, remainder below one half -> 9 tenths, the rest 0.0415 mm = 0.74 turns.
        {1945, 0.941463, 9, 0.7, {"1. Add 0.9 mm wedge", "2. Screw Top 0.7/6", "3. Unscrew Bottom 0.7/6"}},
        // B 1950: q = 8.59, remainder above one half -> 9 tenths, the rest negative: unscrew the top.
        {1950, 0.858829, 9, -0.7, {"1. Add 0.9 mm wedge", "2. Unscrew Top 0.7/6", "3. Screw Bottom 0.7/6"}},
        // B 1960: q = 6.92 -> 7 tenths, the rest -0.0082 mm = -0.148 turns truncated to -0.1.
        {1960, 0.691754, 7, -0.1, {"1. Add 0.7 mm wedge", "2. Unscrew Top 0.1/6", "3. Screw Bottom 0.1/6"}},
        // B 2040: delta -0.727624, q = -7.28, a negative remainder -> floor -8: remove 0.8 mm, the rest
        // 0.0724 mm = 1.30 turns.
        {2040,
         -0.727624,
         -8,
         1.3,
         {"1. Remove 0.8 mm wedge", "2. Screw Top 1.3/6", "3. Unscrew Bottom 1.3/6"}},
    };
    for (const auto& c : cas)
    {
        const SConseilCale conseil = ConseilCale(c.meilleur, 2000, 60.0, 0.3);
        EXPECT_NEAR(conseil.delta, c.delta, 1e-5) << c.meilleur;
        EXPECT_EQ(conseil.dixiemes, c.dixiemes) << c.meilleur;
        EXPECT_NEAR(conseil.tours, c.tours, 1e-9) << c.meilleur;
        EXPECT_EQ(LignesConseil(conseil), c.lignes) << c.meilleur;
    }
}

TEST(FocaleCale, WithoutWedgeAllGoesToTheScrewsAndNoExpectedDistanceGivesNoAdvice)
{
    const SConseilCale sansCale = ConseilCale(1960, 2000, 60.0, 0.3, false);
    EXPECT_EQ(sansCale.dixiemes, 0);
    EXPECT_NEAR(sansCale.tours, 12.4, 1e-9); // 0.691754 x 18 = 12.45
    const SConseilCale zero = ConseilCale(1960, 0, 60.0, 0.3);
    EXPECT_EQ(zero.delta, 0.0);
    EXPECT_EQ(zero.tours, 0.0);
    EXPECT_EQ(LignesVis(-2.5, -2.5),
              (std::vector<std::string>{"1. Unscrew Top 2.5/6", "2. Unscrew Bottom 2.5/6"}));
}

TEST(FocaleVerdicts, TheAdjustmentHasFiveRoads)
{
    const STolerance t = Tolerance(2000, 50, 99.77, 100.33, 300, 95.0); // [1995, 2007], Smin 285
    struct
    {
        int meilleur;
        bool dansTolerance;
        double nettete;
        bool accepte;
        const char* resultat;
        const char* ligne;
    } cas[] = {
        {2000, true, 286, true, "Accepted", "==> This adjustment can be accepted"},
        {2000, true, 285, false, "Aborted, Sharpness value is not high enough",
         "==> Sharpness value is not high enough, check quality of Lens"},
        {2000, false, 400, false, "Aborted, need CoeffG adjustment",
         "==> This adjustment is not good enough"},
        {2007, true, 400, false, "Aborted, need Sharpness adjustment",
         "==> This adjustment is not good enough"},
        {1995, false, 400, false, "Aborted, need CoeffG and Sharpness adjustment",
         "==> This adjustment is not good enough"},
    };
    for (const auto& c : cas)
    {
        const SVerdict v = VerdictReglage(c.meilleur, t, c.dansTolerance, c.nettete);
        EXPECT_EQ(v.accepte, c.accepte) << c.resultat;
        EXPECT_EQ(v.resultat, c.resultat);
        EXPECT_EQ(v.ligne, c.ligne);
    }
}

TEST(FocaleVerdicts, TheCheckJudgesTheAverageAndTheCurrentCoeffG)
{
    const STolerance t = Tolerance(2000, 50, 99.77, 100.33, 300, 95.0);
    struct
    {
        double moyenne;
        int coeffG;
        const char* resultat;
    } cas[] = {
        {290, 2000, "Accepted"},
        {290, 1995, "Aborted, CoeffG is NOK"}, // the bounds themselves are out
        {285, 2000, "Aborted, Sharpness is NOK"},
        {100, 2010, "Aborted, Sharpness and CoeffG are NOK"},
    };
    for (const auto& c : cas)
        EXPECT_EQ(VerdictControle(c.moyenne, c.coeffG, t).resultat, c.resultat)
            << c.moyenne << " " << c.coeffG;
}

TEST(FocaleVerdicts, PreFocusAcceptsAt9FromTheBestAndRefusesAt10)
{
    EXPECT_TRUE(VerdictPreFocus(2009, 2000).accepte);
    EXPECT_TRUE(VerdictPreFocus(1991, 2000).accepte);
    const SVerdict refus = VerdictPreFocus(2010, 2000);
    EXPECT_FALSE(refus.accepte);
    EXPECT_EQ(refus.resultat, "Rejected, need Sharpness adjustment");
    EXPECT_FALSE(VerdictPreFocus(1990, 2000).accepte);
}

TEST(FocaleVerdicts, TopBottomBestPositions12ApartAreEvaluatedAnd13GiveTheScrewAdvice)
{
    const STolerance t = Tolerance(2000, 50, 99.77, 100.33, 300, 95.0); // [1995, 2007]
    struct
    {
        int centre, haut, bas, coeffG;
        eDecisionHautBas decision;
    } cas[] = {
        {2000, 1994, 2006, 2000, eDecisionHautBas::Accepte},    // 12 apart, P 2000
        {2000, 1994, 2007, 2000, eDecisionHautBas::VisHautBas}, // 13 apart
        {2000, 2013, 2000, 2000, eDecisionHautBas::VisHautBas},
        {2000, 2001, 2002, 2001, eDecisionHautBas::Accepte},  // P 2001
        {2000, 2001, 2002, 2003, eDecisionHautBas::TropLoin}, // 2 from P
        {1996, 1996, 1996, 1996, eDecisionHautBas::CoeffG},   // beside Tmin
        {2006, 2006, 2006, 2006, eDecisionHautBas::CoeffG},   // beside Tmax
        {1997, 1997, 1997, 1997, eDecisionHautBas::Accepte},
    };
    for (const auto& c : cas)
        EXPECT_EQ(DecisionHautBas(c.centre, c.haut, c.bas, c.coeffG, t), c.decision)
            << c.centre << " " << c.haut << " " << c.bas << " " << c.coeffG;
}

// Where a curve of the ratio's chart is seen: the x at which each of its segments crosses the chart's
// height (at its middle), each checked to stand upright; a value inside the chart would be a point seen.
std::vector<double> Traits(const std::vector<double>& courbe)
{
    std::vector<double> traits;
    for (std::size_t i = 0; i < courbe.size(); ++i)
    {
        EXPECT_FALSE(courbe[i] >= RATIO_Y_BAS && courbe[i] <= RATIO_Y_HAUT)
            << "a point in the chart at " << i;
        if (i + 1 == courbe.size())
            break;
        const double a = courbe[i];
        const double b = courbe[i + 1];
        if ((a < RATIO_Y_BAS) == (b < RATIO_Y_BAS))
            continue;
        const auto x = [&](double y) { return RATIO_X_DEBUT + double(i) + (y - a) / (b - a); };
        EXPECT_NEAR(x(RATIO_Y_BAS), x(RATIO_Y_HAUT), 0.01) << "a slanted edge at " << i;
        traits.push_back(x((RATIO_Y_BAS + RATIO_Y_HAUT) / 2));
    }
    return traits;
}

// Each of the expected x seen, in order, within a hundredth.
void VuA(const std::vector<double>& courbe, const std::vector<double>& attendus)
{
    const std::vector<double> traits = Traits(courbe);
    ASSERT_EQ(traits.size(), attendus.size());
    for (std::size_t k = 0; k < traits.size(); ++k)
        EXPECT_NEAR(traits[k], attendus[k], 0.01) << k;
}

TEST(FocaleRatioGraphe, TheBandIsSeenAsItsTwoBoundsAndABoundBeyondTheChartIsNot)
{
    ASSERT_EQ(RATIO_NB_X, 101);
    struct
    {
        double min, max;
        std::vector<double> traits;
    } cas[] = {
        {0.998, 1.002, {9980, 10020}},
        {1.002, 0.998, {9980, 10020}}, // the bounds in either order
        {0.99, 1.001, {10010}},        // the lower bound beyond the chart
        {0.9995, 1.01, {9995}},
        {0.99, 1.01, {}},   // the chart within the band
        {1.01, 1.02, {}},   // the band beyond the chart
        {0.995, 1.005, {}}, // the bounds on the chart's edges: it is all band
        {1.0, 1.0, {10000, 10000}},
        {std::nan(""), 1.002, {}},
    };
    for (const auto& c : cas)
    {
        SCOPED_TRACE(testing::Message() << c.min << " " << c.max);
        const std::vector<double> courbe = CourbeBandeRatio(c.min, c.max);
        EXPECT_EQ(courbe.size(), std::size_t(RATIO_NB_X));
        VuA(courbe, c.traits);
        if (c.min == 0.995)
        {
            EXPECT_GT(courbe.front(), RATIO_Y_HAUT);
            EXPECT_GT(courbe.back(), RATIO_Y_HAUT);
        }
    }
}

TEST(FocaleRatioGraphe, TheRatioIsASpikeAtItsPlaceOrAtTheEdgeItLiesBeyond)
{
    struct
    {
        double ratio;
        std::vector<double> traits;
    } cas[] = {
        {1.0, {10000, 10000}},
        {1.0021, {10021, 10021}},
        {0.99804, {9980, 9980}}, // rounded to the nearest x
        {1.00006, {10001, 10001}},
        {0.99, {9950}}, // beyond the chart: its left edge falls
        {0.0, {9950}},  // an infrared distance of 0
        {1.5, {10050}}, // its right edge rises
        {HUGE_VAL, {10050}},
    };
    for (const auto& c : cas)
    {
        SCOPED_TRACE(c.ratio);
        VuA(MarqueRatio(c.ratio), c.traits);
    }
    EXPECT_TRUE(MarqueRatio(std::nan("")).empty());
}

TEST(FocaleRatioGraphe, ARatioIsInItsBandFromOneBoundToTheOther)
{
    struct
    {
        double ratio, min, max;
        bool dans;
    } cas[] = {
        {1.0, 0.998, 1.002, true},           {0.998, 0.998, 1.002, true},     {1.002, 0.998, 1.002, true},
        {1.0021, 0.998, 1.002, false},       {0.9979, 0.998, 1.002, false},   {1.0, 1.002, 0.998, true},
        {std::nan(""), 0.998, 1.002, false}, {HUGE_VAL, 0.998, 1.002, false},
    };
    for (const auto& c : cas)
        EXPECT_EQ(RatioDansBande(c.ratio, c.min, c.max), c.dans) << c.ratio << " " << c.min << " " << c.max;
}

} // namespace focale_calculs
