/*
 * Tests a function of x with three channels, defined by points and evaluated by linear
 * interpolation, together with its inverse, its sum and its storage in an INI section. Numeric
 * tests build small point lists with AjoutePoint and compare values worked out by hand. File tests
 * go through a temporary INI file, written either by Sauvegarde_INI or by hand, to cover rounding,
 * point order and refused content.
 */
#include "testsupport/Files.h"
#include "testsupport/TempFolder.h"
#include "toolbase/FonctionRGB_Base.h"
#include "toolbase/Ini.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace
{

// The lines run from 0 to 50, 100 and 200 over x = 0 to 100, so a different slope on each channel
// reveals a mix-up between them.
CFonctionRGB_Base deuxPoints()
{
    CFonctionRGB_Base fn;
    fn.AjoutePoint(0, 0, 0, 0);
    fn.AjoutePoint(100, 50, 100, 200);
    return fn;
}

struct CasF
{
    const char* nom;
    int canal;
    double x;
    double attendu;
};

class FonctionRGBForwardTest : public ::testing::TestWithParam<CasF>
{
};

TEST_P(FonctionRGBForwardTest, Interpolates)
{
    EXPECT_DOUBLE_EQ(deuxPoints().f(GetParam().canal, GetParam().x), GetParam().attendu);
}

// On channel 1, x = 25 gives 100 * 25 / 100 = 25. Outside the points the nearest end value holds,
// with no extrapolation: x = 1000 on channel 0 gives 50. A channel that does not exist gives 0.
INSTANTIATE_TEST_SUITE_P(Cas, FonctionRGBForwardTest,
                         ::testing::Values(CasF{"Inside", 1, 25, 25}, CasF{"BelowFirst", 2, -10, 0},
                                           CasF{"AboveLast", 0, 1000, 50}, CasF{"AtLast", 2, 100, 200},
                                           CasF{"BadChannel", 5, 50, 0}),
                         [](const auto& info) { return std::string(info.param.nom); });

// One point does not make a constant function: x comes back unchanged, 7 and not 1, until there
// are two points.
TEST(FonctionRGBTest, FewerThanTwoPointsPassThrough)
{
    CFonctionRGB_Base fn;
    EXPECT_EQ(fn.f(0, 7), 7);
    fn.AjoutePoint(3, 1, 1, 1);
    EXPECT_EQ(fn.f(0, 7), 7);
}

TEST(FonctionRGBTest, BisectionFindsTheRightSegment)
{
    CFonctionRGB_Base fn;
    for (int i = 0; i <= 10; ++i)
        fn.AjoutePoint(i * 10, i * i, 0, 0);
    // 35 lies halfway between (30, 9) and (40, 16), hence 12.5; 95 lies between (90, 81) and (100,
    // 100), hence 90.5. An abscissa equal to a point gives that point's value.
    EXPECT_DOUBLE_EQ(fn.f(0, 35), 12.5);
    EXPECT_DOUBLE_EQ(fn.f(0, 95), 90.5);
    EXPECT_DOUBLE_EQ(fn.f(0, 10), 1);
}

TEST(FonctionRGBTest, InverseWalksSegments)
{
    CFonctionRGB_Base fn;
    fn.AjoutePoint(0, 0, 10, 0);
    fn.AjoutePoint(10, 100, 10, 0);
    fn.AjoutePoint(20, 50, 10, 0);
    fn.AjoutePoint(30, 50, 20, 0);
    EXPECT_DOUBLE_EQ(fn.f_1(0, 25), 2.5);
    // The ordinate 75 is reached twice, at 7.5 going up and at 15 going down. Segments are tried
    // from the left and the first match wins.
    EXPECT_DOUBLE_EQ(fn.f_1(0, 75), 7.5) << "rising segment first";
    EXPECT_DOUBLE_EQ(fn.f_1(1, 10), 0) << "left end of the first flat segment";
    EXPECT_DOUBLE_EQ(fn.f_1(1, 15), 25);
}

struct CasInverse
{
    const char* nom;
    double y;
    double attendu;
};

class FonctionRGBInverseTest : public ::testing::TestWithParam<CasInverse>
{
};

// An ordinate that no segment reaches goes to the end point whose own ordinate is nearer. The ends
// here are 10 and 30: -1 is closer to 10 and gives x = 0, although the lowest point is at x = 5;
// 40 is closer to 30 and gives x = 10.
TEST_P(FonctionRGBInverseTest, OutsideOrdinatesGoToNearerEnd)
{
    CFonctionRGB_Base fn;
    fn.AjoutePoint(0, 10, 0, 0);
    fn.AjoutePoint(5, 0, 0, 0);
    fn.AjoutePoint(10, 30, 0, 0);
    EXPECT_DOUBLE_EQ(fn.f_1(0, GetParam().y), GetParam().attendu);
}

INSTANTIATE_TEST_SUITE_P(Cas, FonctionRGBInverseTest,
                         ::testing::Values(CasInverse{"NearFirst", -1, 0}, CasInverse{"NearLast", 40, 10}),
                         [](const auto& info) { return std::string(info.param.nom); });

// Both ends have ordinate 10, so they are equally far from 20 and from 0; the last abscissa is
// returned in both cases.
TEST(FonctionRGBTest, InverseTieBeyondEveryOrdinatePicksLast)
{
    CFonctionRGB_Base fn;
    fn.AjoutePoint(0, 10, 0, 0);
    fn.AjoutePoint(10, 10, 0, 0);
    EXPECT_DOUBLE_EQ(fn.f_1(0, 20), 10);
    EXPECT_DOUBLE_EQ(fn.f_1(0, 0), 10);
}

// Points stay sorted by abscissa, and a new one goes behind those with the same x. The two points
// at 5 therefore keep their order of arrival, 1 then 9.
TEST(FonctionRGBTest, AddedPointGoesAfterEqualAbscissas)
{
    CFonctionRGB_Base fn;
    fn.AjoutePoint(0, 0, 0, 0);
    fn.AjoutePoint(5, 1, 0, 0);
    fn.AjoutePoint(10, 2, 0, 0);
    fn.AjoutePoint(5, 9, 0, 0);
    ASSERT_EQ(fn.Donne_NbPoints(), 4);
    EXPECT_EQ(fn.x(1), 5);
    EXPECT_EQ(fn.y(0, 1), 1);
    EXPECT_EQ(fn.x(2), 5);
    EXPECT_EQ(fn.y(0, 2), 9);
    EXPECT_EQ(fn.x(3), 10);
    fn.AjoutePoint(-1, 0, 0, 0);
    EXPECT_EQ(fn.x(0), -1);
}

// The abscissa is compared without tolerance, so callers must pass the stored value itself. On no
// match, or with no points, the result is false.
TEST(FonctionRGBTest, ModifiePointNeedsExactAbscissa)
{
    CFonctionRGB_Base fn = deuxPoints();
    EXPECT_TRUE(fn.ModifiePoint(100, 1, 2, 3));
    EXPECT_EQ(fn.y(2, 1), 3);
    EXPECT_FALSE(fn.ModifiePoint(100.0000001, 1, 2, 3));
    EXPECT_FALSE(CFonctionRGB_Base().ModifiePoint(0, 0, 0, 0));
}

TEST(FonctionRGBTest, MaxMinPerChannel)
{
    CFonctionRGB_Base fn = deuxPoints();
    EXPECT_EQ(fn.Max(2), 200);
    EXPECT_EQ(fn.Min(1), 0);
    EXPECT_EQ(fn.Max(3), 0);
    EXPECT_EQ(fn.Min(-1), 0);
    EXPECT_EQ(CFonctionRGB_Base().Max(0), 0);
}

TEST(FonctionRGBTest, SumAddsOtherAtWholeAbscissa)
{
    CFonctionRGB_Base fn;
    fn.AjoutePoint(10.7, 1, 1, 1);
    CFonctionRGB_Base autre = deuxPoints();
    // The other function is read at the abscissa cut to an integer: 10.7 becomes 10, giving 5, 10
    // and 20. Interpolating at 10.7 would add 5.35 on channel 0.
    fn += autre;
    EXPECT_DOUBLE_EQ(fn.y(0, 0), 1 + 5);
    EXPECT_DOUBLE_EQ(fn.y(1, 0), 1 + 10);
    EXPECT_DOUBLE_EQ(fn.y(2, 0), 1 + 20);
    CFonctionRGB_Base soi = deuxPoints();
    // Adding a function to itself reads the points while they are being changed; the last one must
    // still double from 200 to 400.
    soi += soi;
    EXPECT_DOUBLE_EQ(soi.y(2, 1), 400);
}

TEST(FonctionRGBTest, ConstructionAndCopies)
{
    CFonctionRGB_Base trois(3);
    EXPECT_EQ(trois.Donne_NbPoints(), 3);
    EXPECT_TRUE(trois.IsOK());
    EXPECT_FALSE(CFonctionRGB_Base().IsOK());
    CFonctionRGB_Base copie(deuxPoints());
    EXPECT_EQ(copie.Donne_NbPoints(), 2);
    CFonctionRGB_Base cible(5);
    cible = copie;
    EXPECT_EQ(cible.Donne_NbPoints(), 2);
    EXPECT_EQ(cible.y(2, 1), 200);
    cible.Reset();
    EXPECT_FALSE(cible.IsOK());
}

class FonctionRGBFichierTest : public ::testing::Test
{
  protected:
    void ecrire(const std::string& contenu) const { testsupport::write_file(m_file, contenu); }
    // Must stay ahead of m_file, whose initializer calls it: members are built in declaration
    // order.
    testsupport::TempFolder m_folder{"rgb"};
    std::string m_file = m_folder.file("courbe.cst");
};

TEST_F(FonctionRGBFichierTest, SavedFunctionReadsBackRounded)
{
    CFonctionRGB_Base fn;
    fn.AjoutePoint(0.123, 1.005, 2.996, -3.3333);
    fn.AjoutePoint(255, 250.5, 251.25, 252.126);
    ecrire("[Courbe]\nAncienne=1\n");
    EXPECT_TRUE(fn.Sauvegarde_INI(m_file.c_str(), "Courbe", "P"));
    std::string ancienne;
    // Saving clears the section first, so a key that was there before is gone. Otherwise points
    // left from a longer function could remain.
    EXPECT_FALSE(CIni::StaticDonne(ancienne, "Ancienne", "", "Courbe", m_file.c_str()));
    CFonctionRGB_Base lue(m_file.c_str(), "Courbe", "P");
    ASSERT_EQ(lue.Donne_NbPoints(), 2);
    // Values are stored with two decimals, so a reload is not exact: 0.123 comes back as 0.12 and
    // 252.126 as 252.13.
    EXPECT_DOUBLE_EQ(lue.x(0), 0.12);
    EXPECT_DOUBLE_EQ(lue.y(1, 0), 3.00);
    EXPECT_DOUBLE_EQ(lue.y(2, 0), -3.33);
    EXPECT_DOUBLE_EQ(lue.y(2, 1), 252.13);
    std::string ligne;
    CIni::StaticDonne(ligne, "P1", "", "Courbe", m_file.c_str());
    EXPECT_EQ(ligne, "255.00,250.50,251.25,252.13");
}

TEST_F(FonctionRGBFichierTest, FileOrderIsKept)
{
    ecrire("[C]\nNB=2\nP0=10,1,1,1\nP1=0,2,2,2\n");
    CFonctionRGB_Base fn;
    EXPECT_TRUE(fn.Lecture_INI(m_file.c_str(), "C", "P"));
    EXPECT_EQ(fn.x(0), 10);
    EXPECT_EQ(fn.x(1), 0);
    // Points from a file are not sorted. Here 5 is both below the first abscissa, 10, and above
    // the last, 0; the check against the first point wins and gives 1.
    EXPECT_EQ(fn.f(0, 5), 1) << "an unsorted function still evaluates without leaving its points";
}

struct CasMauvaisRGB
{
    const char* nom;
    const char* contenu;
    int nbApres;
};

class FonctionRGBMauvaisTest : public FonctionRGBFichierTest,
                               public ::testing::WithParamInterface<CasMauvaisRGB>
{
};

// fn starts with one point, so nbApres shows how far the reading got before it was refused.
// Lecture_INI may leave points behind on failure, whereas the constructor ends up empty.
TEST_P(FonctionRGBMauvaisTest, RefusesAndConstructorEmpties)
{
    ecrire(GetParam().contenu);
    CFonctionRGB_Base fn(1);
    EXPECT_FALSE(fn.Lecture_INI(m_file.c_str(), "C", "P"));
    EXPECT_EQ(fn.Donne_NbPoints(), GetParam().nbApres);
    CFonctionRGB_Base construite(m_file.c_str(), "C", "P");
    EXPECT_FALSE(construite.IsOK());
}

// A missing, zero or huge count is refused before resizing, so the single point remains. When NB=2
// is accepted and P1 then proves bad or absent, two points remain although the result is false.
INSTANTIATE_TEST_SUITE_P(
    Cas, FonctionRGBMauvaisTest,
    ::testing::Values(CasMauvaisRGB{"NoCount", "[C]\nP0=1,2,3,4\n", 1},
                      CasMauvaisRGB{"ZeroCount", "[C]\nNB=0\n", 1},
                      CasMauvaisRGB{"MissingComma", "[C]\nNB=2\nP0=1,2,3,4\nP1=1,2,3\n", 2},
                      CasMauvaisRGB{"EmptyLastField", "[C]\nNB=1\nP0=1,2,3,\n", 1},
                      CasMauvaisRGB{"MissingPoint", "[C]\nNB=2\nP0=1,2,3,4\nP2=1,2,3,4\n", 2},
                      CasMauvaisRGB{"HugeCount", "[C]\nNB=2000000000\nP0=1,2,3,4\n", 1}),
    [](const auto& info) { return std::string(info.param.nom); });

} // namespace
