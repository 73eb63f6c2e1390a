/*
 * Checks a curve of limits around a circle, where the angles that were set hold their value and
 * those between are interpolated in a straight line. Limits arrive from a file section through
 * Lecture_INI, or one at a time through Affecte followed by Calcul, and are read with Donne. Other
 * tests cover the conversions between colour components, plane coordinates and whole-degree
 * angles. The last test follows the spot step sizes, which are static state shared by successive
 * calls.
 */
#include "ExpositionFixtures.h"

#include "lumcalc/AESpot.h"
#include "lumcalc/Boundary.h"

#include <gtest/gtest.h>

namespace
{

using fixtures::Dossier;

// Only angle 90 is given; angle 0 keeps the default 40 and also closes the curve at 360. Angle 45
// is halfway up, (40 + 80) / 2 = 60, and 225 is halfway down the 270 degrees that remain, again
// 60.
TEST(Boundary, ALimitAtNinetyClosesAroundTheCircleToAngleZero)
{
    Dossier dossier;
    const std::string fichier =
        dossier.write("Boundary.cst", "[BOUNDARY_PHOTO1]\nLIMIT90=80\nPCMIN=0.1\nPCMAX=0.9\n");
    CBoundary boundary;
    EXPECT_TRUE(boundary.Lecture_INI(fichier.c_str(), "BOUNDARY_PHOTO", 1));
    EXPECT_FLOAT_EQ(boundary.Donne(0), 40.0f);
    EXPECT_FLOAT_EQ(boundary.Donne(45), 60.0f);
    EXPECT_FLOAT_EQ(boundary.Donne(90), 80.0f);
    EXPECT_FLOAT_EQ(boundary.Donne(225), 60.0f);
    // One degree before closing, 1/270 of the drop from 80 to 40 is still left.
    EXPECT_NEAR(boundary.Donne(359), 40.0f + 40.0f / 270.0f, 1e-4);
    EXPECT_TRUE(boundary.EstVrai(0));
    EXPECT_TRUE(boundary.EstVrai(90));
    EXPECT_FALSE(boundary.EstVrai(91));
    // Angles below zero read their place on the circle.
    EXPECT_FLOAT_EQ(boundary.Donne(-270), 80.0f);
    EXPECT_FLOAT_EQ(boundary.Donne_PCmin(), 0.1f);
    EXPECT_FLOAT_EQ(boundary.Donne_PCmax(), 0.9f);
}

// The file exists but holds no film section. Reading still returns true, so the result does not
// tell a caller that the defaults were used.
TEST(Boundary, AMissingSectionGivesFortyEverywhere)
{
    Dossier dossier;
    const std::string fichier = dossier.write("Boundary.cst", "[BOUNDARY_PHOTO0]\nLIMIT90=80\n");
    CBoundary boundary;
    EXPECT_TRUE(boundary.Lecture_INI(fichier.c_str(), "BOUNDARY_FILM", 0));
    for (int angle : {0, 1, 90, 180, 359})
        EXPECT_FLOAT_EQ(boundary.Donne(angle), 40.0f) << angle;
    EXPECT_FLOAT_EQ(boundary.Donne_PCmin(), 0.0f);
    EXPECT_FLOAT_EQ(boundary.Donne_PCmax(), 1.0f);
}

TEST(Boundary, LimitsAreHeldBetweenZeroAndOneHundredFifty)
{
    Dossier dossier;
    const std::string fichier = dossier.write("Boundary.cst", "[B2]\nLIMIT10=200\nLIMIT20=-5\n");
    CBoundary boundary;
    // The section name is the prefix followed by the number, here B2.
    boundary.Lecture_INI(fichier.c_str(), "B", 2);
    EXPECT_FLOAT_EQ(boundary.Donne(10), 150.0f);
    EXPECT_FLOAT_EQ(boundary.Donne(20), 0.0f);
    // Interpolation uses the held limits: (150 + 0) / 2 = 75, where the raw 200 and -5 would give
    // 97.5.
    EXPECT_FLOAT_EQ(boundary.Donne(15), 75.0f);

    CBoundaryValue valeur;
    // Affecte returns the value it replaces, 0 for a fresh object and 12 on the next call. Angles
    // are brought onto the circle: -30 becomes 330 and 400 becomes 40.
    EXPECT_FLOAT_EQ(valeur.Affecte(true, -30, 12.0f), 0.0f);
    EXPECT_EQ(valeur.Donne_Angle(), 330);
    EXPECT_FLOAT_EQ(valeur.Affecte(true, 400, 13.0f), 12.0f);
    EXPECT_EQ(valeur.Donne_Angle(), 40);
}

// A second reading adds its limits to those already set. Angle 135 lies midway between 80 at 90
// and 100 at 180, hence 90.
TEST(Boundary, LimitsReadEarlierStaySet)
{
    Dossier dossier;
    const std::string fichier = dossier.write("Boundary.cst", "[B0]\nLIMIT180=100\n[B1]\nLIMIT90=80\n");
    CBoundary boundary;
    boundary.Lecture_INI(fichier.c_str(), "B", 0);
    boundary.Lecture_INI(fichier.c_str(), "B", 1);
    EXPECT_FLOAT_EQ(boundary.Donne(180), 100.0f);
    EXPECT_FLOAT_EQ(boundary.Donne(135), 90.0f);
}

TEST(Boundary, WrittenSectionReadsBackAndReplacesTheOldOne)
{
    Dossier dossier;
    const std::string fichier = dossier.write("Boundary.cst", "[BOUNDARY_FILM0]\nLIMIT45=10\n");
    CBoundary ecrite;
    ecrite.Affecte_PCmin(0.25f);
    ecrite.Affecte_PCmax(0.75f);
    ecrite.Affecte(true, 120, 90.0f);
    // Affecte is followed by Calcul before the curve is used; after Lecture_INI the tests read it
    // directly.
    ecrite.Calcul();
    ecrite.Sauvegarde_INI(fichier.c_str(), "BOUNDARY_FILM", 0);

    CBoundary relue;
    relue.Lecture_INI(fichier.c_str(), "BOUNDARY_FILM", 0);
    for (int angle = 0; angle < 360; ++angle)
        ASSERT_NEAR(relue.Donne(angle), ecrite.Donne(angle), 1e-4) << angle;
    EXPECT_FLOAT_EQ(relue.Donne_PCmin(), 0.25f);
    // The old key must be gone, not merged: a surviving LIMIT45 would read back 10, where the
    // written curve has 40 + 50 x 45 / 120 = 58.75.
    EXPECT_EQ(testsupport::read_file(fichier).find("LIMIT45"), std::string::npos);
}

struct CasAngle
{
    int x;
    int y;
    int angle;
};

class CalculAngle : public ::testing::TestWithParam<CasAngle>
{
};

TEST_P(CalculAngle, GivesTheWholeDegree)
{
    EXPECT_EQ(CBoundary::CalculAngle(GetParam().x, GetParam().y), GetParam().angle);
}

// The origin has no direction and gives 270, like a point straight below it. The last case shows
// that degrees are cut, not rounded: atan(1 / 10) is 5.71 and gives 5.
INSTANTIATE_TEST_SUITE_P(Plan, CalculAngle,
                         ::testing::Values(CasAngle{0, 0, 270}, CasAngle{1, 0, 0}, CasAngle{-1, 0, 180},
                                           CasAngle{0, 5, 90}, CasAngle{0, -5, 270}, CasAngle{1, 1, 45},
                                           CasAngle{-1, 1, 135}, CasAngle{-1, -1, 225}, CasAngle{1, -1, 315},
                                           CasAngle{10, 1, 5}));

TEST(Boundary, ChromaToThePlaneAndBack)
{
    double x = 0.0;
    double y = 0.0;
    // The values fit x = r - (g + b) / 2 and y = (g - b) x sqrt(3) / 2: here 20 + 10 = 30 and 0,
    // and below 0 and 20 x 0.866 = 17.32.
    CBoundary::CompToXY(20, -10, -10, x, y);
    EXPECT_DOUBLE_EQ(x, 30.0);
    EXPECT_DOUBLE_EQ(y, 0.0);
    int angle = 0;
    double rayon = 0.0;
    CBoundary::CompToPol(0, 10, -10, angle, rayon);
    EXPECT_EQ(angle, 90);
    EXPECT_NEAR(rayon, 17.3205, 1e-3);
    int r = 0, g = 0, b = 0;
    // Two coordinates can give back three components because these sum to zero.
    CBoundary::XYToComp(30.0, 0.0, r, g, b);
    EXPECT_EQ(r, 20);
    EXPECT_EQ(g, -10);
    EXPECT_EQ(b, -10);
}

TEST(Boundary, CopiesAreIndependent)
{
    CBoundary a;
    a.Affecte(true, 90, 80.0f);
    a.Calcul();
    CBoundary b(a);
    b.Affecte(true, 90, 10.0f);
    b.Calcul();
    EXPECT_FLOAT_EQ(a.Donne(90), 80.0f);
    EXPECT_FLOAT_EQ(b.Donne(90), 10.0f);
}

// The order of the calls matters, since each one starts from the static values left by the one
// before. The first two checks rely on the initial state.
TEST(AESpot, StepsFollowTheStepCounts)
{
    Dossier dossier;
    EXPECT_EQ(CAESpot::Donne_PasDeltaSpotDensite(), 6u);
    EXPECT_EQ(CAESpot::Donne_PasDeltaSpotPourCent(), 5u);

    CAESpot::Lecture_INI(dossier.write("spot.ini", "[Spot]\nStepsNbForDeltaDensity=300\n").c_str(), "Spot");
    // 255 / 300 would give 0, so the step is held to at least 1, while the count itself stays 300.
    // The percentage step has no key in this file and keeps its 5.
    EXPECT_EQ(CAESpot::Donne_PasDeltaSpotDensite(), 1u);
    EXPECT_EQ(CAESpot::Donne_NbStepsDeltaSpotDensite(), 300);
    EXPECT_EQ(CAESpot::Donne_PasDeltaSpotPourCent(), 5u);

    // No step count gives no division by zero: one step.
    CAESpot::Lecture_INI(dossier
                             .write("zero.ini", "[Spot]\nStepsNbForDeltaDensity=0\n"
                                                "StepsNbForColorSpotEffect=3\n")
                             .c_str(),
                         "Spot");
    EXPECT_EQ(CAESpot::Donne_PasDeltaSpotDensite(), 255u);
    EXPECT_EQ(CAESpot::Donne_PasDeltaSpotPourCent(), 33u);

    CAESpot::Affecte_AmplitudeValeursDensite(100);
    // Changing the amplitude alone leaves the step as it was; the reading below recomputes it.
    EXPECT_EQ(CAESpot::Donne_PasDeltaSpotDensite(), 255u);
    // An absent file brings back the default step count, so the step becomes 2 for an amplitude of
    // 100.
    CAESpot::Lecture_INI(dossier.file("absent.ini").c_str(), "Spot");
    EXPECT_EQ(CAESpot::Donne_PasDeltaSpotDensite(), 2u);
    // Puts the shared density amplitude back; the scale call after it recomputes the step, which
    // returns to 6.
    CAESpot::Affecte_AmplitudeValeursDensite(CAESpot::AMPLITUDE_INITIALE);
    CAESpot::Affecte_EchelleDeltaDensite(1.0);
    EXPECT_EQ(CAESpot::Donne_PasDeltaSpotDensite(), 6u);
}

} // namespace
