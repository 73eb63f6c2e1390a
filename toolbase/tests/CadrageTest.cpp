/*
 * Checks a crop frame held as left, top, right and bottom fractions of a picture, from 0 to 1.
 * Tests set a frame with Affecte, apply one operation and compare the four edges through
 * attendreCadre. Together they pin down what happens at the picture's border: some operations
 * shift the frame back inside, others refuse and leave it unchanged.
 */
#include "toolbase/Cadrage.h"

#include <gtest/gtest.h>

#include <array>

namespace
{

std::array<double, 4> cadre(const CCadrage& c)
{
    std::array<double, 4> v{};
    c.Donne(v[0], v[1], v[2], v[3]);
    return v;
}

// The tolerance absorbs rounding, since fractions such as 0.1 have no exact binary form.
void attendreCadre(const CCadrage& c, double l, double t, double r, double b)
{
    const auto v = cadre(c);
    EXPECT_NEAR(v[0], l, 1e-12);
    EXPECT_NEAR(v[1], t, 1e-12);
    EXPECT_NEAR(v[2], r, 1e-12);
    EXPECT_NEAR(v[3], b, 1e-12);
}

TEST(CadrageTest, StartsFullWithRatioOne)
{
    CCadrage c;
    EXPECT_TRUE(c.IsFull());
    EXPECT_EQ(c.Donne_Ratio(), 1.0);
    c.Affecte(0.1, 0.2, 0.5, 0.4);
    EXPECT_FALSE(c.IsFull());
    // Width over height: (0.5 - 0.1) / (0.4 - 0.2) = 2.
    EXPECT_NEAR(c.Donne_Ratio(), 2.0, 1e-12);
    c.Init();
    EXPECT_TRUE(c.IsFull());
}

TEST(CadrageTest, InflateShiftsBackInsideAndKeepsRatio)
{
    CCadrage c;
    c.Affecte(0.05, 0.2, 0.55, 0.7);
    // Growing by 0.1 on each side puts the left edge at -0.05, so the frame slides right by 0.05
    // and its right edge goes from 0.65 to 0.7.
    EXPECT_TRUE(c.Inflate(0.1));
    attendreCadre(c, 0.0, 0.1, 0.7, 0.8);
    EXPECT_NEAR(c.Donne_Ratio(), 1.0, 1e-12);
}

TEST(CadrageTest, InflateTooWideFailsAndKeepsFrame)
{
    CCadrage c;
    c.Affecte(0.1, 0.1, 0.9, 0.9);
    // The width would be 0.8 + 2 * 0.2 = 1.2, wider than the picture, so no shift could make it
    // fit.
    EXPECT_FALSE(c.Inflate(0.2));
    attendreCadre(c, 0.1, 0.1, 0.9, 0.9);
}

TEST(CadrageTest, NegativeInflateShrinks)
{
    CCadrage c;
    EXPECT_TRUE(c.Inflate(-0.1));
    attendreCadre(c, 0.1, 0.1, 0.9, 0.9);
}

TEST(CadrageTest, OffsetRefusesToLeaveThePicture)
{
    CCadrage c;
    c.Affecte(0.1, 0.1, 0.5, 0.5);
    EXPECT_TRUE(c.Offset(0.2, 0.5));
    attendreCadre(c, 0.3, 0.6, 0.7, 1.0);
    // The bottom edge already touches 1.0, so even 0.01 is refused and the frame is not clamped.
    EXPECT_FALSE(c.Offset(0.0, 0.01));
    attendreCadre(c, 0.3, 0.6, 0.7, 1.0);
}

TEST(CadrageTest, FourQuarterTurnsGiveBackTheFrame)
{
    CCadrage c;
    c.Affecte(0.1, 0.2, 0.6, 0.4);
    // A quarter turn maps the edges to (1 - bottom, left, 1 - top, right): (1 - 0.4, 0.1, 1 - 0.2,
    // 0.6).
    c.Rotation(e_Angle90);
    attendreCadre(c, 0.6, 0.1, 0.8, 0.6);
    EXPECT_NEAR(c.Donne_Ratio(), 0.4, 1e-12);
    c.Rotation(e_Angle90);
    c.Rotation(e_Angle90);
    c.Rotation(e_Angle90);
    attendreCadre(c, 0.1, 0.2, 0.6, 0.4);
    // An angle outside the enumeration must leave the frame alone.
    c.Rotation(static_cast<e_Angle>(45));
    attendreCadre(c, 0.1, 0.2, 0.6, 0.4);
}

TEST(CadrageTest, InverseAndMirrors)
{
    CCadrage c;
    c.Affecte(0.1, 0.2, 0.6, 0.4);
    // A half turn: each edge becomes 1 minus the opposite one, so left is 1 - 0.6 = 0.4.
    c.Inverse();
    attendreCadre(c, 0.4, 0.6, 0.9, 0.8);
    c.Affecte(0.1, 0.2, 0.6, 0.4);
    c.MiroirVertical();
    attendreCadre(c, 0.4, 0.2, 0.9, 0.4);
    // Applied on top of the vertical mirror, this gives the same frame as Inverse did.
    c.MiroirHorizontal();
    attendreCadre(c, 0.4, 0.6, 0.9, 0.8);
}

struct CasMaximum
{
    const char* nom;
    int w, h;
    // Width over height in pixels, unlike the expected edges, which are fractions of the picture.
    double ratio;
    double right, bottom;
};

class CadrageMaximumTest : public ::testing::TestWithParam<CasMaximum>
{
};

TEST_P(CadrageMaximumTest, LargestFrameAtTopLeft)
{
    CCadrage c;
    const auto& p = GetParam();
    c.CadrageMaximum(p.w, p.h, p.ratio);
    attendreCadre(c, 0.0, 0.0, p.right, p.bottom);
}

// For 3000 x 2000, ratio 1.2 keeps the full height and needs 2400 of 3000 pixels, or 0.8. Ratio
// 2.0 keeps the full width and needs 1500 of 2000, or 0.75.
INSTANTIATE_TEST_SUITE_P(Cas, CadrageMaximumTest,
                         ::testing::Values(CasMaximum{"PictureWider", 3000, 2000, 1.2, 0.8, 1.0},
                                           CasMaximum{"FrameWider", 3000, 2000, 2.0, 1.0, 0.75},
                                           CasMaximum{"SameAspect", 3000, 2000, 1.5, 1.0, 1.0}),
                         [](const auto& info) { return std::string(info.param.nom); });

TEST(CadrageTest, InflateMaxUsesTheRatio)
{
    CCadrage c;
    c.Affecte(0.1, 0.1, 0.5, 0.3);
    // The ratio is 0.4 / 0.2 = 2, so the width reaches 1 first and the height stops at 0.5.
    c.InflateMax();
    attendreCadre(c, 0.0, 0.0, 1.0, 0.5);
    c.Affecte(0.1, 0.1, 0.3, 0.5);
    c.InflateMax();
    attendreCadre(c, 0.0, 0.0, 0.5, 1.0);
}

TEST(CadrageTest, CentreKeepsSize)
{
    CCadrage c;
    c.Affecte(0.0, 0.0, 0.5, 0.25);
    // The free space is split evenly: (1 - 0.5) / 2 = 0.25 across and (1 - 0.25) / 2 = 0.375 down.
    c.Centre();
    attendreCadre(c, 0.25, 0.375, 0.75, 0.625);
}

TEST(CadrageTest, PixelRectangleAndOrientation)
{
    CCadrage c;
    c.Affecte(0.25, 0.5, 0.75, 1.0);
    // The rectangle is 400 x 200 and starts at (10, 20), so left is 10 + 0.25 * 400 = 110 and top
    // is 20 + 0.5 * 200 = 120.
    EXPECT_EQ(c.DonneRect(CRect(10, 20, 410, 220)), CRect(110, 120, 310, 220));
    // The frame covers half of each side: 200 x 200 pixels here, and a square counts as
    // horizontal. Below it is 50 x 200.
    EXPECT_TRUE(c.EstHorizontal(400, 400));
    EXPECT_FALSE(c.EstHorizontal(100, 400));
}

TEST(CadrageTest, CopyKeepsTheFrame)
{
    CCadrage a;
    a.Affecte(0.1, 0.2, 0.3, 0.4);
    CCadrage b(a);
    attendreCadre(b, 0.1, 0.2, 0.3, 0.4);
    CCadrage d;
    d = a;
    EXPECT_EQ(d.Donne_Ratio(), a.Donne_Ratio());
    CCadrage e;
    e.CopyCadrage(a);
    attendreCadre(e, 0.1, 0.2, 0.3, 0.4);
}

} // namespace
