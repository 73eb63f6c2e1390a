/*
 * Runs the exposure computation on synthetic pictures and checks its stages: slice means, black
 * points, channel densities and shifts, contrast curve, filter flag and final pixels. A test
 * builds a Calcul, adjusts param or in, calls lance, then reads param, var, out and the picture.
 * Uniform greys keep the arithmetic short: with the default weights the mean is a third of the
 * grey, and the shift is what brings it to 78.
 */
#include "PhotoCore.h"
#include "ExpositionFixtures.h"

#include "lumcalc/Boundary.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace
{

using fixtures::Rgb;
using lumcalc::CAEVar;

// One photo computation with the constructor's parameters and a boundary of 40 everywhere.
struct Calcul
{
    CAEParam param;
    CAEVar var;
    CAEOutput out;
    CBoundary boundary;
    lumcalc::SEntreesPhoto in;

    Calcul()
    {
        // The boundary is computed here, before a run can use it.
        boundary.Calcul();
        // in points at the boundary of this same object. A copied Calcul would still point at the
        // original's, so build a new one instead of copying.
        in.BoundaryPhoto = &boundary;
    }
    // The picture is worked on in place, so two runs that are to be compared each need their own.
    void lance(CDib& image) { lumcalc::CalculAEPhoto(param, var, out, image, in); }
};

class GrisUniforme : public ::testing::TestWithParam<int>
{
};

// Every pixel falls into the dark slice; the empty slices count with grey 0.
TEST_P(GrisUniforme, WeighsTheDarkSliceAlone)
{
    const int v = GetParam();
    Calcul calcul;
    auto image = fixtures::uni(120, 80, Rgb{v, v, v});
    calcul.lance(*image);
    // Three slices count alike and two are empty. Grey 90 gives (90 + 0 + 0) / 3 = 30 and a shift
    // of 78 - 30 = 48; grey 240 gives 80 and a shift of -2.
    EXPECT_EQ(calcul.param.GetMoyennePonderee(), v / 3);
    EXPECT_EQ(calcul.out.DensitePhoto, v / 3);
    for (int c = 0; c < 3; ++c)
    {
        EXPECT_EQ(calcul.var.DecalageCanal[c], 78 - v / 3);
        // In a uniform picture the darkest level is the grey itself, not the weighted mean.
        EXPECT_EQ(calcul.out.PointNoir[c], v);
    }
}

INSTANTIATE_TEST_SUITE_P(Niveaux, GrisUniforme, ::testing::Values(30, 90, 150, 240));

TEST(PhotoCore, BlackPointsArePerChannel)
{
    Calcul calcul;
    auto image = fixtures::uni(120, 80, Rgb{30, 60, 90});
    calcul.lance(*image);
    EXPECT_EQ(calcul.out.PointNoir[0], 30);
    EXPECT_EQ(calcul.out.PointNoir[1], 60);
    EXPECT_EQ(calcul.out.PointNoir[2], 90);
}

struct CasSpots
{
    int spots[3];
    int pourCent;
    int ecarts[3];
};

class SpotsCouleur : public ::testing::TestWithParam<CasSpots>
{
};

// Each channel moves from 90 / 3 = 30 by its spot minus the mean of the three, scaled by the
// percentage. Spots 10, 0, 0 have a truncated mean of 3 and give 7, -3, -3. Spots 30, 0, 0 at 50
// percent give half of 20, -10, -10.
TEST_P(SpotsCouleur, ShiftTheChannelDensitiesAroundTheirMean)
{
    Calcul calcul;
    for (int c = 0; c < 3; ++c)
        calcul.in.Input.DSpotC[c] = GetParam().spots[c];
    calcul.in.Input.PourCent = GetParam().pourCent;
    auto image = fixtures::uni(120, 80, Rgb{90, 90, 90});
    calcul.lance(*image);
    for (int c = 0; c < 3; ++c)
        EXPECT_EQ(calcul.var.DensiteCanal[c], 30 + GetParam().ecarts[c]) << c;
}

INSTANTIATE_TEST_SUITE_P(Spots, SpotsCouleur,
                         ::testing::Values(CasSpots{{10, 0, 0}, 100, {7, -3, -3}},
                                           CasSpots{{30, 0, 0}, 50, {10, -5, -5}},
                                           CasSpots{{0, 0, 0}, 100, {0, 0, 0}},
                                           CasSpots{{-6, 3, 3}, 100, {-6, 3, 3}}));

// A negative attendue marks a density that depends on the picture; the test then works it out from
// the grey and the delta.
struct CasDensite
{
    const char* nom;
    long spot;
    long delta;
    int forcee;
    int attendue;
};

class DensitePhoto : public ::testing::TestWithParam<CasDensite>
{
};

TEST_P(DensitePhoto, FollowsSpotsAndForcedDensity)
{
    // Two greys show whether the picture matters: spot and forced densities must give the same
    // result for both.
    for (int gris : {40, 200})
    {
        Calcul calcul;
        calcul.in.Input.SpotDensite = GetParam().spot;
        calcul.in.Input.DeltaSpotDensite = GetParam().delta;
        calcul.in.DensiteForcee = GetParam().forcee;
        auto image = fixtures::uni(120, 80, Rgb{gris, gris, gris});
        calcul.lance(*image);
        const int attendue = GetParam().attendue < 0 ? gris / 3 + GetParam().delta : GetParam().attendue;
        EXPECT_EQ(calcul.out.DensitePhoto, attendue) << gris;
    }
}

// A spot density wins over a forced one: 50 gives 40 even with 70 forced, and 45 with a delta of
// 5. The forced density takes the delta too, 70 + 2 = 72. When both are left at -999 the picture
// is measured: grey 40 gives 13 + 3 = 16 and grey 200 gives 66 + 3 = 69.
INSTANTIATE_TEST_SUITE_P(Densites, DensitePhoto,
                         ::testing::Values(CasDensite{"SpotEtDelta", 50, 5, -999, 45},
                                           CasDensite{"SpotAvantForcee", 50, 0, 70, 40},
                                           CasDensite{"Forcee", -999, 2, 70, 72},
                                           CasDensite{"Mesuree", -999, 3, -999, -1}),
                         [](const auto& info) { return std::string(info.param.nom); });

TEST(PhotoCore, DensityOnlyLeavesTheCurveTheImageAndTheFilterAlone)
{
    Calcul calcul;
    calcul.in.bDensiteSeule = true;
    // The curve entry and the flag are planted as marks, so finding them unchanged shows that a
    // density-only run does not write them.
    calcul.out.LutExposition.m_LutRouge.m_Lut[10] = 999;
    calcul.out.bAvecND = true;
    auto image = fixtures::uni(120, 80, Rgb{240, 240, 240});
    calcul.lance(*image);
    EXPECT_EQ(calcul.out.DensitePhoto, 80);
    EXPECT_EQ(calcul.out.LutExposition.m_LutRouge.m_Lut[10], 999);
    EXPECT_TRUE(calcul.out.bAvecND);
    EXPECT_EQ(fixtures::pixel(*image, 5, 5), (Rgb{240, 240, 240}));
}

struct CasFiltre
{
    int forcee;
    bool avecND;
};

class FiltreND : public ::testing::TestWithParam<CasFiltre>
{
};

// The case at exactly -34 fixes the comparison as inclusive; a strict one would fail there.
TEST_P(FiltreND, NeedsEveryShiftAtOrAboveTheThreshold)
{
    Calcul calcul;
    calcul.in.DensiteForcee = GetParam().forcee;
    auto image = fixtures::uni(120, 80, Rgb{90, 90, 90});
    calcul.lance(*image);
    EXPECT_EQ(calcul.out.bAvecND, GetParam().avecND);
}

// Target 78, threshold -34: forced 118 shifts every channel by -40, 112 by exactly -34.
INSTANTIATE_TEST_SUITE_P(Seuil, FiltreND,
                         ::testing::Values(CasFiltre{118, false}, CasFiltre{112, true},
                                           CasFiltre{100, true}));

struct CasDominante
{
    const char* nom;
    int poidsBoundary;
    Rgb centre;
    bool neutre;
};

class Dominante : public ::testing::TestWithParam<CasDominante>
{
};

// Red stands 18 above green and blue in the ramp, 12 against -6. A neutral result may still differ
// by 2 levels; a cast that is kept must leave at least 15 of the 18.
TEST_P(Dominante, IsPulledToNeutralByTheBoundaryOrTheCentre)
{
    Calcul calcul;
    calcul.param.SetPoidsBoundary(GetParam().poidsBoundary);
    calcul.in.CentreNeutre[0] = GetParam().centre.r;
    calcul.in.CentreNeutre[1] = GetParam().centre.g;
    calcul.in.CentreNeutre[2] = GetParam().centre.b;
    auto image = fixtures::degrade(200, 120, 60, 160, Rgb{12, -6, -6});
    calcul.lance(*image);
    for (int x : {30, 100, 170})
    {
        const Rgb c = fixtures::pixel(*image, x, 60);
        if (GetParam().neutre)
        {
            EXPECT_LE(std::abs(c.r - c.g), 2) << x;
            EXPECT_LE(std::abs(c.b - c.g), 2) << x;
        }
        else
        {
            EXPECT_GE(c.r - c.g, 15) << x;
        }
    }
}

// Giving the cast itself, 12, -6, -6, as the neutral centre cancels it even with a boundary weight
// of 0. With neither help the cast has to remain.
INSTANTIATE_TEST_SUITE_P(Dominantes, Dominante,
                         ::testing::Values(CasDominante{"ParLaBoundary", 100, {0, 0, 0}, true},
                                           CasDominante{"ParLeCentre", 0, {12, -6, -6}, true},
                                           CasDominante{"Gardee", 0, {0, 0, 0}, false}),
                         [](const auto& info) { return std::string(info.param.nom); });

TEST(PhotoCore, ManualWeightsSkipClippingAndIslands)
{
    auto image = fixtures::uni(120, 80, Rgb{90, 90, 90});
    Calcul manuel;
    manuel.param.SetPoidsManuel(true);
    // Set beforehand as a mark: the manual run must leave it, while the automatic run below must
    // reset it.
    manuel.out.bGrandIlotCiel = true;
    manuel.lance(*image);
    EXPECT_TRUE(manuel.out.bGrandIlotCiel);
    // An empty histogram and a zero first slice show that the clipping analysis did not run.
    EXPECT_EQ(manuel.param.GetHist()[90], 0);
    EXPECT_EQ(manuel.param.GetTranches()[0], (STranche{0, 0}));

    auto autre = fixtures::uni(120, 80, Rgb{90, 90, 90});
    Calcul automatique;
    automatique.out.bGrandIlotCiel = true;
    automatique.lance(*autre);
    EXPECT_FALSE(automatique.out.bGrandIlotCiel);
    EXPECT_GT(automatique.param.GetHist()[90], 0);
    EXPECT_EQ(automatique.param.GetTranches()[0], (STranche{90, 90}));
}

// A sky along the top of a darker scene: bright rows 0..99 of 400.
std::unique_ptr<CDib> scene(bool skyAtBottom)
{
    // The ramp runs from left to right in both versions, so only the sky band moves and the means
    // can be compared.
    auto image = fixtures::degrade(600, 400, 40, 120);
    const int y0 = skyAtBottom ? 300 : 0;
    fixtures::peint(*image, 0, y0, 600, y0 + 100, Rgb{230, 230, 235});
    return image;
}

TEST(PhotoCore, ABrightSkyDoesNotPullTheExposure)
{
    auto image = scene(false);
    Calcul calcul;
    calcul.lance(*image);
    EXPECT_TRUE(calcul.out.bGrandIlotCiel);

    auto memeImage = scene(false);
    Calcul sansIlots;
    // Manual weights skip the island search, so this run still counts the sky and serves as the
    // brighter reference.
    sansIlots.param.SetPoidsManuel(true);
    sansIlots.lance(*memeImage);
    EXPECT_LT(calcul.param.GetMoyennePonderee(), sansIlots.param.GetMoyennePonderee());
}

TEST(PhotoCore, AnUpsideDownPhotoIsAnalysedTurned)
{
    auto droite = scene(false);
    Calcul normal;
    normal.lance(*droite);
    auto renversee = scene(true);
    Calcul tourne;
    // Tells the computation that the picture is upside down, so the sky in rows 300 to 399 has to
    // be found as if it lay along the top.
    tourne.in.bRotation = true;
    tourne.lance(*renversee);
    EXPECT_TRUE(tourne.out.bGrandIlotCiel);
    EXPECT_EQ(tourne.param.GetMoyennePonderee(), normal.param.GetMoyennePonderee());
    EXPECT_EQ(tourne.out.DensitePhoto, normal.out.DensitePhoto);
}

TEST(PhotoCore, ContrastCurveStretchesAboutThePivot)
{
    Calcul calcul;
    // Without colour analysis the channel shifts stay out of the curve, which leaves the contrast
    // part alone to be checked.
    calcul.param.SetbAnalyseCouleur(0);
    calcul.param.SetLimNulBl(0);
    calcul.param.SetLimMaxBl(10);
    calcul.param.SetLimNulN(0);
    calcul.param.SetLimMaxN(10);
    auto image = fixtures::degrade(200, 120, 20, 230);
    calcul.lance(*image);
    const CLUT10& courbe = calcul.out.LutExposition.m_LutVert;
    EXPECT_EQ(calcul.var.PivotContraste, 78);
    EXPECT_EQ(courbe.m_Lut[100], 0);
    // The pivot, level 78, is entry 4 * 78 = 312 and maps to itself. Tones on either side are
    // pushed away from it until they are held at 0 or 1023.
    EXPECT_EQ(courbe.m_Lut[312], 312);
    EXPECT_EQ(courbe.m_Lut[900], 1023);
    // The curve may be flat but must not fall, or two tones would change places.
    for (int i = 1; i < CLUT10::TAILLE; ++i)
        ASSERT_LE(courbe.m_Lut[i - 1], courbe.m_Lut[i]) << i;
}

TEST(PhotoCore, APivotOnTheBlackPointGivesNoContrastCurve)
{
    Calcul calcul;
    calcul.param.SetbAnalyseCouleur(0);
    // A uniform 78 puts the black point on the pivot. There is no span between them to stretch, so
    // the curve must stay the identity.
    auto image = fixtures::uni(120, 80, Rgb{78, 78, 78});
    calcul.lance(*image);
    EXPECT_EQ(calcul.var.PivotContraste, 78);
    EXPECT_TRUE(calcul.out.LutExposition.m_LutVert.IsLinear45());
    EXPECT_EQ(fixtures::pixel(*image, 5, 5), (Rgb{78, 78, 78}));
}

TEST(PhotoCore, ShiftsThenSourceCurveMakeTheExposure)
{
    Calcul calcul;
    calcul.param.SetbAnalyseContraste(0);
    std::uint16_t inverse[CLUT10::TAILLE];
    for (int i = 0; i < CLUT10::TAILLE; ++i)
        inverse[i] = static_cast<std::uint16_t>(1023 - i);
    // Entry 360 is shifted by 4 * 48 to 552, then inverted to 471, and 471 / 4 gives level 117.
    // Inverting first would give 663 + 192 = 855, or level 213, so the pixel shows the order used.
    calcul.param.SetLut10SourceScan(CLUT10(inverse));
    auto image = fixtures::uni(120, 80, Rgb{90, 90, 90});
    calcul.lance(*image);
    // Shift 78 - 30 = 48 levels, then the inverse: 255 - 138.
    EXPECT_EQ(calcul.out.LutExposition.m_LutRouge.m_Lut[360], 1023 - 552);
    EXPECT_EQ(fixtures::pixel(*image, 60, 40), (Rgb{117, 117, 117}));
}

TEST(PhotoCore, ZeroSliceWeightsCountAlike)
{
    Calcul calcul;
    // Weights that add up to 0 cannot divide a weighted sum. The slices then count equally, and
    // the mean is 90 / 3 = 30 as with the default weights.
    for (int t = 0; t < 3; ++t)
        calcul.param.SetPoidsTranches(t, 0);
    auto image = fixtures::uni(120, 80, Rgb{90, 90, 90});
    calcul.lance(*image);
    EXPECT_EQ(calcul.param.GetMoyennePonderee(), 30);
}

TEST(PhotoCore, AnImageThatIsNotTwentyFourBitsIsLeftAsItIs)
{
    Calcul calcul;
    CDib gris(120, 80, 8);
    calcul.lance(gris);
    CDib vide;
    calcul.lance(vide);
    // Reaching this line is the check: both calls have to return, for an 8-bit image and for an
    // empty one.
    SUCCEED();
}

} // namespace
