/*
 * Checks the arithmetic of the calibration on small hand-made inputs: black offsets, integration
 * times, densities between two settings, per-pixel corrections, white levels and the film window.
 * Each test stands alone, with no fixture and no state shared between them. Sensor lines are
 * filled from triplets through RemplitLigne, while the other functions take plain numbers or a
 * TimingsCCD. The expected figures include truncations and limits, so a change in rounding order
 * shows up here.
 */
#include "LignesTestSupport.h"

#include "calibration/CalculsCalibration.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{

// One offset search. The expected values fit a line through m0 at offset base and m1 at twice
// base: with 20, 100 and 130 the slope is 1.5 per step, and the level 75 is met at 3.33.
struct CasOffset
{
    int base, m0, m1;
    int valeur;
    std::uint16_t code;
    bool indetermine;
};

TEST(OffsetNoir, TheLineThroughBothMeasurementsGivesTheOffsetOfTheTargetLevel)
{
    for (const CasOffset& c : {
             CasOffset{20, 100, 130, 3, 3, false},       // 20 x (1 - 25/30) = 3.33
             CasOffset{20, 60, 40, 5, 5, false},         // 20 x (1 - 15/20)
             CasOffset{64, 64, 96, 86, 86, false},       // the dark level rises with the offset
             CasOffset{100, 115, 125, -255, 511, false}, // -300 clamped
             CasOffset{255, 0, 1, 255, 255, false},      // far beyond the range: clamped, not overflowed
             CasOffset{20, 90, 90, -255, 511, false},    // equal means
             CasOffset{20, 60, 60, -255, 511, false},
             CasOffset{20, 75, 75, 20, 20, true}, // already on the target: no crossing
         })
    {
        // Starts as the opposite of the expected answer, so the check fails if the function leaves
        // it unwritten.
        bool indetermine = !c.indetermine;
        const int v = OffsetNoirCible(c.base, c.m0, c.m1, 75, indetermine);
        EXPECT_EQ(v, c.valeur) << c.base << " " << c.m0 << " " << c.m1;
        EXPECT_EQ(CodeOffset(v), c.code) << c.m0 << " " << c.m1;
        EXPECT_EQ(indetermine, c.indetermine) << c.m0 << " " << c.m1;
    }
}

TEST(OffsetNoir, CodesAreSignAndMagnitude)
{
    // Negative values set bit 8 above the magnitude: -1 is 256 + 1. Magnitudes stop at 255, so
    // -300 becomes 511 and reads back as -255.
    EXPECT_EQ(CodeOffset(-1), 257);
    EXPECT_EQ(CodeOffset(0), 0);
    EXPECT_EQ(CodeOffset(-300), 511);
    EXPECT_EQ(ValeurCodeOffset(257), -1);
    EXPECT_EQ(ValeurCodeOffset(90), 90);
    EXPECT_EQ(ValeurCodeOffset(511), -255);
}

struct CasTemps
{
    int moyenne;
    std::uint32_t avant, apres;
    bool fini;
};

TEST(AjusteTemps, EachStepGoesHalfWayToTheProportionalCorrectionWithinItsLimits)
{
    // Aim 3075 (target 3000 and black 75), tmax 19990.
    for (const CasTemps& c : {
             // The factor is 1.525 for a mean of 1500: 762.5, cut to 762. Halving the correction
             // damps the search, and a mean within 41 of the aim leaves the time alone and ends
             // it.
             CasTemps{1500, 500, 762, false},    // x ((3075 / 1500 - 1) / 2 + 1)
             CasTemps{6150, 500, 375, false},    // twice the aim: x 0.75
             CasTemps{3100, 500, 500, true},     // 25 over: close enough
             CasTemps{3034, 500, 500, true},     // 41 under
             CasTemps{3033, 500, 503, false},    // 42 under
             CasTemps{300, 10000, 19990, false}, // held at the longest time
             CasTemps{4095, 120, 105, false}, CasTemps{40000, 120, 100, false}, // held at 100
             CasTemps{0, 500, 19990, false}, // no light at all: the longest time
         })
    {
        std::uint32_t temps = c.avant;
        bool actif = true;
        EXPECT_EQ(AjusteTempsCanal(3075, c.moyenne, 19990, 41, temps, actif), c.fini) << c.moyenne;
        EXPECT_EQ(temps, c.apres) << c.moyenne;
        EXPECT_EQ(actif, !c.fini) << c.moyenne;
    }
}

TEST(AjusteTemps, TimesAreWrittenAsLogValuesFromTheGateEnd)
{
    TimingsCCD t;
    t.dwTgF = 20000;
    AffecteTempsIntegrationRGB(t, {500, 19995, 30000});
    // Stored as dwTgF minus the time: 20000 - 500. Times are limited so that at least 10 remain,
    // hence 10 for both 19995 and 30000.
    EXPECT_EQ(t.dwLogR, 19500u);
    EXPECT_EQ(t.dwLogG, 10u);
    EXPECT_EQ(t.dwLogB, 10u);
    EXPECT_EQ(TempsIntegration(t, 0), 500u);
    EXPECT_EQ(TempsIntegrationMax(t), 19990u);
    t.dwTgF = 5;
    // 5 - 10 would wrap round in unsigned arithmetic, so the longest time has to be held at 0.
    EXPECT_EQ(TempsIntegrationMax(t), 0u);
}

TEST(ResultatSets, NormalTimesFollowTheTargetsAndTheSaturationDensities)
{
    const double densites[3] = {0.18, 0.45, 0.6};
    const std::uint32_t attendus[3] = {1916, 3568, 5040};
    // The figures fit 1000 x 3800 / 3000 cut to 1266 before the density is applied: 1266 x 10^0.18
    // = 1916.2. Kept whole, the quotient would give 1917.
    for (int c = 0; c < 3; ++c)
        EXPECT_EQ(TempsSetNormal(1000, 3800, 3000, densites[c]), attendus[c]) << c;
    EXPECT_EQ(TempsSetOver(1916, 7600, 3800), 3832u);
}

TEST(DensitesPassage, CalculatedFromTheIntegrationTimes)
{
    TimingsCCD set, reduit;
    set.dwTgF = reduit.dwTgF = 20000;
    AffecteTempsIntegrationRGB(set, {2000, 2000, 2000});
    AffecteTempsIntegrationRGB(reduit, {1000, 1000, 1000});
    // Halving the integration time is a density of log10(2000 / 1000).
    for (double d : DensitesPassageCalculees(set, reduit))
        EXPECT_NEAR(d, 0.30103, 1e-5);
}

TEST(DensitesPassage, MeasuredFromTwoLogarithmicLines)
{
    CMoyenneLignesCCD set, reduit;
    RemplitLigne(set, {{300, 400, 500}, {310, 400, 700}});
    RemplitLigne(reduit, {{600, 400, 800}, {610, 460, 1000}});
    // The mean difference between the lines, divided by 300 levels per decade. Green differs by 0
    // and 60, so 30 / 300 = 0.1.
    const TripletReel d = DensitesPassageMesurees(set, reduit, 300);
    EXPECT_DOUBLE_EQ(d[0], 1.0);
    EXPECT_DOUBLE_EQ(d[1], 0.1);
    EXPECT_DOUBLE_EQ(d[2], 1.0);
}

TEST(Prnu, EachChannelKeepsItsDistanceToTheBrightestPixel)
{
    CMoyenneLignesCCD ligne;
    RemplitLigne(ligne, {{700, 20, 500}, {500, 1023, 1600}, {900, 0, 4095}});
    // Filled with ones, so that bits not overwritten would be noticed.
    std::vector<std::uint32_t> mots(3, 0xFFFFFFFF);
    CalculeMotsPrnu(ligne, mots.data());
    // On these lines the brightest pixel has the lowest value, and distances are taken from it:
    // red 700, 500, 900 less 500 gives 200, 0, 400.
    EXPECT_EQ(ChampMot(mots[0], 0), 200u);
    EXPECT_EQ(ChampMot(mots[1], 0), 0u);
    EXPECT_EQ(ChampMot(mots[2], 0), 400u);
    EXPECT_EQ(ChampMot(mots[1], 1), 1023u);
    EXPECT_EQ(ChampMot(mots[1], 2), 1100u);
    EXPECT_EQ(ChampMot(mots[2], 2), 3595u);
    // A red distance of 1100 keeps its low ten bits.
    EXPECT_EQ(ChampMot(AffecteChampMot(0, 0, 1100), 0), 76u);
    // Only bits 12 to 21 are cleared, the ten of green; red above and blue below keep theirs.
    EXPECT_EQ(AffecteChampMot(0xFFFFFFFF, 1, 0), 0xFFC00FFFu);
}

TEST(Prnu, InfraredGainsFlattenTheKeptLines)
{
    constexpr int n = 4;
    std::vector<std::uint8_t> tampon(30 * n, 128);
    for (int ligne = 0; ligne < 30; ++ligne)
    {
        tampon[static_cast<std::size_t>(ligne * n + 1)] = 0;
        tampon[static_cast<std::size_t>(ligne * n + 2)] = ligne < 10 ? 255 : 64; // rejected lines differ
        tampon[static_cast<std::size_t>(ligne * n + 3)] = 255;
    }
    std::vector<std::uint16_t> table(n);
    std::vector<std::uint32_t> sommes;
    ASSERT_TRUE(CalculePrnuIR(n, tampon.data(), tampon.size(), 10, table.data(), sommes));
    // The gains fit 1024 x 128 / level: 64 gives 2048 and 255 gives 514. A dark pixel has its sum
    // raised from 0 to 1, which avoids a division by zero, and its gain is held at the 16-bit
    // maximum.
    EXPECT_EQ(table, (std::vector<std::uint16_t>{1024, 65535, 2048, 514}));
    EXPECT_EQ(sommes[0], 20u * 128u);
    EXPECT_EQ(sommes[1], 1u);
    // Nothing beyond the rejected lines: no gains.
    EXPECT_FALSE(CalculePrnuIR(n, tampon.data(), 10 * n, 10, table.data(), sommes));
}

TEST(Blanc, TheTheoreticalValueUndoesPrnuAndPassageDensity)
{
    CMoyenneLignesCCD blanc;
    RemplitLigne(blanc, {{100, 100, 100}, {200, 100, 100}});
    const std::vector<std::uint32_t> noir = {40, 40, 40, 40, 40, 40};
    std::vector<std::uint32_t> prnu = {0, AffecteChampMot(AffecteChampMot(0, 1, 300), 2, 600)};
    const TripletReel v =
        ValeursTheoriquesDensiteZero(blanc, prnu.data(), noir.data(), {0, 0, std::log10(2.0)}, 300);
    // Levels are multiplied by 4 before the black is removed: 4 x 100 - 40 = 360. A correction of
    // 300 then multiplies by 10, one of 600 by 100, and the passage density of log10(2) doubles
    // blue.
    EXPECT_DOUBLE_EQ(v[0], (360.0 + 760.0) / 2);
    EXPECT_DOUBLE_EQ(v[1], (360.0 + 3600.0) / 2);
    EXPECT_NEAR(v[2], (720.0 + 72000.0) / 2, 1e-9);
}

TEST(Blanc, NoChannelMayBeMoreThanTwentyTimesAnother)
{
    EXPECT_TRUE(EstBlancCoherent({100, 1500, 1900}));
    // A ratio of exactly 20 is still accepted; 2001 to 100 is not.
    EXPECT_TRUE(EstBlancCoherent({100, 2000, 100}));
    EXPECT_FALSE(EstBlancCoherent({100, 2100, 50}));
    EXPECT_FALSE(EstBlancCoherent({100, 100, 2001}));
}

// A 1700-pixel middle-resolution line, bright from pixel 200 to 1499.
std::vector<Triplet> LigneFenetre()
{
    std::vector<Triplet> pixels(1700, Triplet{40, 40, 160});
    for (int j = 200; j < 1500; ++j)
        pixels[static_cast<std::size_t>(j)] = {600, 620, 2400};
    return pixels;
}

TEST(FenetreFilm, TheBrightWindowIsFoundAroundTheMiddleAndCentredOnThePhoto)
{
    CMoyenneLignesCCD ligne;
    RemplitLigne(ligne, LigneFenetre());
    const SFenetreFilm f = MesureFenetreFilm(ligne);
    // The bounds are the first dark pixels on either side of the bright ones, 200 to 1499.
    // Doubled, they give 398 and 3000.
    EXPECT_EQ(f.gauche, 199);
    EXPECT_EQ(f.droite, 1500);
    EXPECT_EQ(f.debut, 398);
    EXPECT_EQ(f.fin, 3000);
    EXPECT_EQ(f.largeur, 2602);
    // Half the spare width is added to the start: 398 + (2602 - 2400) / 2 = 499, then rounded to
    // 496.
    EXPECT_EQ(DecalageCentrage(f, 2400), 496);
}

TEST(FenetreFilm, AnAllBrightLineReachesBothEnds)
{
    CMoyenneLignesCCD ligne;
    RemplitLigne(ligne, std::vector<Triplet>(100, Triplet{500, 500, 2000}));
    const SFenetreFilm f = MesureFenetreFilm(ligne);
    // With no dark pixel to stop at, the bounds end one step outside the line, -1 and 100, giving
    // 2 x 101 = 202.
    EXPECT_EQ(f.gauche, -1);
    EXPECT_EQ(f.droite, 100);
    EXPECT_EQ(f.largeur, 202);
}

TEST(FenetreFilm, OffsetsGoToTheNearestMultipleOfEightHalvesUpward)
{
    // Halves go towards the larger value on both sides of zero: 4 becomes 8, but -4 becomes 0.
    for (auto [brut, arrondi] : {std::pair{-3, 0}, {3, 0}, {4, 8}, {-4, 0}, {-5, -8}, {499, 496}, {12, 16}})
        EXPECT_EQ(ArrondiMultiple8(brut), arrondi) << brut;
}

} // namespace
