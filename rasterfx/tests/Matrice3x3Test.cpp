/*
 * Checks the 3x3 colour matrix on its coefficients, its effect on pixels and its ini form. The row
 * selects the output channel and the column the input, both in red, green, blue order, whereas the
 * Bgr pixels list blue first. Tests set coefficients, run Process in place and compare with sums
 * worked out by hand.
 */
#include "rasterfx/Matrice3x3.h"

#include "FxTestSupport.h"

#include "platform/profile.h"
#include "testsupport/TempFolder.h"

#include <gtest/gtest.h>

#include <string>

using fxtest::Bgr;

namespace
{

TEST(Matrice3x3, NewMatrixIsIdentityAndLeavesAnyPictureAlone)
{
    const CMatrice3x3 m;
    EXPECT_TRUE(m.EstIdentite());
    CDib image = fxtest::bruit24(7, 3, 4);
    const CDib avant(image);
    EXPECT_TRUE(m.Process(&image));
    EXPECT_TRUE(fxtest::memesPixels(image, avant));
    CDib huitBits(5, 5, 8);
    // The identity has nothing to compute, so it accepts even an 8-bit bitmap, which other
    // matrices refuse.
    EXPECT_TRUE(m.Process(&huitBits));
}

TEST(Matrice3x3, EmptySectionReadsAsIdentityAndWritesDefaultsBack)
{
    testsupport::TempFolder d;
    const std::string f = d.write("m.ini", "[MATRIX_3x3]\n");
    // A null section name stands for MATRIX_3x3.
    const CMatrice3x3 m(f.c_str(), nullptr);
    EXPECT_TRUE(m.EstIdentite());
    // Loading also writes the missing keys to the file. The fallback "0" makes an absent key fail
    // the comparison instead of making stod throw.
    EXPECT_EQ(std::stod(platform::profile_read(f, "MATRIX_3x3", "R0").value_or("0")), 1.0);
    EXPECT_TRUE(platform::profile_read(f, "MATRIX_3x3", "B2").has_value());
}

TEST(Matrice3x3, RedFromBlue)
{
    CMatrice3x3 m;
    m.AffecteCoefficient(0.0f, 0, 0);
    // Row 0 is the red output and column 2 the blue input, so red becomes a copy of blue.
    m.AffecteCoefficient(1.0f, 0, 2);
    CDib image = fxtest::bruit24(6, 4, 5);
    const CDib avant(image);
    EXPECT_TRUE(m.Process(&image));
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 6; ++x)
        {
            const Bgr a = fxtest::pixel(avant, x, y);
            EXPECT_EQ(fxtest::pixel(image, x, y), (Bgr{a.b, a.g, a.b}));
        }
}

// The halves 1.5, 2.5 and 3.5 become 2, 2 and 4; rounding halves up would give 3 for the green.
TEST(Matrice3x3, HalvesRoundToEven)
{
    CMatrice3x3 m;
    for (int i = 0; i < 3; ++i)
        m.AffecteCoefficient(0.5f, i, i);
    CDib image = fxtest::uni24(1, 1, {3, 5, 7});
    EXPECT_TRUE(m.Process(&image));
    EXPECT_EQ(fxtest::pixel(image, 0, 0), (Bgr{2, 2, 4}));
}

// Red is 2 * 200 = 400, held at 255, and blue is 10 - 200 = -190, held at 0.
TEST(Matrice3x3, SumsAreClamped)
{
    CMatrice3x3 m;
    m.AffecteCoefficient(2.0f, 0, 0);
    m.AffecteCoefficient(-1.0f, 2, 0);
    CDib image = fxtest::uni24(1, 1, {10, 20, 200});
    EXPECT_TRUE(m.Process(&image));
    EXPECT_EQ(fxtest::pixel(image, 0, 0), (Bgr{0, 20, 255}));
}

// A refusal must leave the bitmap untouched, as the first byte shows.
TEST(Matrice3x3, NonIdentityRefusesOtherDepths)
{
    CMatrice3x3 m;
    m.AffecteCoefficient(0.9f, 1, 1);
    CDib huitBits(5, 5, 8);
    huitBits.GetBits()[0] = 77;
    EXPECT_FALSE(m.Process(&huitBits));
    EXPECT_EQ(huitBits.GetBits()[0], 77);
    EXPECT_FALSE(m.Process(nullptr));
}

TEST(Matrice3x3, CoefficientsRoundTripThroughIni)
{
    testsupport::TempFolder d;
    const std::string f = d.file("m.ini");
    CMatrice3x3 m;
    // Steps of 0.25 from -0.75 to 1.25 are exact in binary, so the values read back can be
    // compared for equality.
    float v = -0.75f;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c, v += 0.25f)
            m.AffecteCoefficient(v, r, c);
    m.Sauvegarde_INI(f.c_str(), "CROSSTALK");
    // "G0" is the green input's weight in the output red.
    EXPECT_EQ(std::stod(platform::profile_read(f, "CROSSTALK", "G0").value_or("0")), -0.5);
    const CMatrice3x3 lu(f.c_str(), "CROSSTALK");
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            EXPECT_EQ(lu.DonneCoefficient(r, c), m.DonneCoefficient(r, c));
    // Row 3 does not exist, and reading it gives 0.
    EXPECT_EQ(lu.DonneCoefficient(3, 0), 0.0f);
}

// The copy must process with the changed coefficient: green 100 * 0.5 = 50, while blue and red
// pass unchanged.
TEST(Matrice3x3, CopyKeepsTables)
{
    CMatrice3x3 m;
    m.AffecteCoefficient(0.5f, 1, 1);
    const CMatrice3x3 copie(m);
    CDib a = fxtest::uni24(1, 1, {9, 100, 9});
    EXPECT_TRUE(copie.Process(&a));
    EXPECT_EQ(fxtest::pixel(a, 0, 0), (Bgr{9, 50, 9}));
}

} // namespace
