/*
 * Checks how two measuring spots are placed, averaged and carried to a photo: a relative position
 * becomes a pixel rectangle, the mean over it becomes the result, and the results then set the
 * photo's density and colour corrections. Spot 0 gives a density, the mean of the three channels,
 * and spot 1 a packed colour. Images are mostly flat, so the expected means can be worked out by
 * hand. The last tests take the same path through the adapter, which holds one photo.
 */
#include "autobalance/AeAdapterDigital.h"
#include "autobalance/AppliqueSpots.h"

#include "spotmeasure/MesureSpots.h"

#include "lumcalc/PhotoAE.h"

#include "rasterlib/Dib.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace
{

constexpr std::uint32_t AUCUN = SSpotChouchou::SANS_RESULTAT;

// Zero positions and values leave both spots inactive, so a test activates only those it fills in.
// The no-result marker shows afterwards whether a measurement wrote anything.
SSettingsSpotChouchou spots()
{
    SSettingsSpotChouchou s{};
    s.spots[0].result = AUCUN;
    s.spots[1].result = AUCUN;
    return s;
}

// A 24-bit bitmap of one colour with a rectangle of another, rows from the top.
std::unique_ptr<CDib> bitmap(int largeur, int hauteur, int r, int g, int b)
{
    auto image = std::make_unique<CDib>(largeur, hauteur, 24);
    for (int y = 0; y < hauteur; ++y)
    {
        for (int x = 0; x < largeur; ++x)
        {
            unsigned char* p = image->PixelPtrTopLeft(x, y);
            // Pixels are stored blue first, while the arguments come in red, green, blue order.
            p[0] = static_cast<unsigned char>(b);
            p[1] = static_cast<unsigned char>(g);
            p[2] = static_cast<unsigned char>(r);
        }
    }
    return image;
}

// Right and bottom are exclusive, so CRect(94, 94, 100, 100) fills 6 x 6 pixels. Nothing is
// clipped: the rectangle has to lie inside the bitmap.
void peint(CDib& image, const CRect& rect, int r, int g, int b)
{
    for (int y = rect.top; y < rect.bottom; ++y)
    {
        for (int x = rect.left; x < rect.right; ++x)
        {
            unsigned char* p = image.PixelPtrTopLeft(x, y);
            p[0] = static_cast<unsigned char>(b);
            p[1] = static_cast<unsigned char>(g);
            p[2] = static_cast<unsigned char>(r);
        }
    }
}

// Three planes whose samples read back as the given 8-bit levels: (s >> 2) / 3.
std::vector<std::uint16_t> plans(int largeur, int hauteur, int r, int g, int b)
{
    const std::size_t n = static_cast<std::size_t>(largeur) * hauteur;
    std::vector<std::uint16_t> v(3 * n);
    // Level 30 is stored as 360, and (360 >> 2) / 3 gives 30 back without rounding loss. The
    // planes follow one another as red, green, blue.
    std::fill(v.begin(), v.begin() + n, static_cast<std::uint16_t>(12 * r));
    std::fill(v.begin() + n, v.begin() + 2 * n, static_cast<std::uint16_t>(12 * g));
    std::fill(v.begin() + 2 * n, v.end(), static_cast<std::uint16_t>(12 * b));
    return v;
}

struct CasRectangle
{
    int largeur;
    int hauteur;
    double x;
    double y;
    bool forme;
    CRect rect;
};

class Rectangle : public ::testing::TestWithParam<CasRectangle>
{
};

TEST_P(Rectangle, IsTenPixelsAroundTheSpotClipped)
{
    SSpotChouchou spot{GetParam().x, GetParam().y, 0.0, AUCUN, {}};
    // Starting from -1 proves that a successful call writes the rectangle, even where the expected
    // one is all zeros.
    CRect rect(-1, -1, -1, -1);
    EXPECT_EQ(RectangleSpot(GetParam().largeur, GetParam().hauteur, spot, rect), GetParam().forme);
    if (GetParam().forme)
    {
        EXPECT_EQ(rect, GetParam().rect);
    }
}

// The centre is position times size, truncated, with five pixels before it and five after: 0.999 x
// 100 gives 99, hence 94 to 104, cut to 100. A spot at 5.0 lies outside the image yet succeeds
// with an empty rectangle. The refused cases are a spot with both coordinates at zero and an image
// without size; one zero coordinate is still a place.
INSTANTIATE_TEST_SUITE_P(Spots, Rectangle,
                         ::testing::Values(CasRectangle{100, 50, 0.5, 0.5, true, CRect(45, 20, 55, 30)},
                                           CasRectangle{100, 100, 0.999, 0.999, true,
                                                        CRect(94, 94, 100, 100)},
                                           CasRectangle{100, 100, 0.01, 0.0, true, CRect(0, 0, 6, 5)},
                                           CasRectangle{100, 100, 5.0, 5.0, true, CRect(0, 0, 0, 0)},
                                           CasRectangle{100, 100, 0.0, 0.0, false, CRect()},
                                           CasRectangle{0, 0, 0.5, 0.5, false, CRect()}));

TEST(Spots, MeansOfAUniformArea)
{
    auto image = bitmap(100, 50, 30, 60, 91);
    const CRect rect(45, 20, 55, 30);
    // The density is (30 + 60 + 91) / 3 = 60.33, cut to 60. The colour keeps the three means
    // apart, with red in the low byte.
    EXPECT_EQ(MoyenneZone(image.get(), rect, false), 60u);
    EXPECT_EQ(MoyenneZone(image.get(), rect, true), 30u | 60u << 8 | 91u << 16);
    const auto p = plans(100, 50, 30, 60, 91);
    EXPECT_EQ(MoyenneZonePlans(p.data(), 100, 50, rect, false), 60u);
    EXPECT_EQ(MoyenneZonePlans(p.data(), 100, 50, rect, true), 30u | 60u << 8 | 91u << 16);
    // An empty area has no density, but its colour comes out as 0, the same as black.
    EXPECT_EQ(MoyenneZone(image.get(), CRect(0, 0, 0, 0), false), AUCUN);
    EXPECT_EQ(MoyenneZone(image.get(), CRect(0, 0, 0, 0), true), 0u);
    EXPECT_EQ(MoyenneZone(nullptr, rect, false), AUCUN);
}

TEST(Spots, TheClippedCornerMeasuresItsThirtySixPixels)
{
    auto image = bitmap(100, 100, 0, 0, 0);
    peint(*image, CRect(94, 94, 100, 100), 100, 100, 100);
    SSettingsSpotChouchou s = spots();
    s.spots[0].x = 0.999;
    s.spots[0].y = 0.999;
    EXPECT_TRUE(MesureSpots(image.get(), &s));
    EXPECT_EQ(s.spots[0].result, 100u);
}

TEST(Spots, LinesCountFromTheTopOnBitmapsAndPlanes)
{
    auto image = bitmap(40, 40, 10, 10, 10);
    peint(*image, CRect(0, 0, 40, 10), 200, 200, 200);
    auto p = plans(40, 40, 10, 10, 10);
    // Each plane holds 40 x 40 = 1600 samples; its first 400 are the ten top rows, raised to 12 x
    // 200 = 2400.
    for (int plan = 0; plan < 3; ++plan)
        std::fill(p.begin() + plan * 1600, p.begin() + plan * 1600 + 400, static_cast<std::uint16_t>(2400));
    SSettingsSpotChouchou s = spots();
    s.spots[0].x = 0.5;
    // 0.25 x 40 centres the spot on row 10, the edge of the bright band. With the rows counted
    // from the bottom the result would be 10 instead of 105.
    s.spots[0].y = 0.25;
    SSettingsSpotChouchou sp = s;
    ASSERT_TRUE(MesureSpots(image.get(), &s));
    ASSERT_TRUE(MesureSpotsPlans(p.data(), 40, 40, &sp));
    // Rows 5 to 14: five bright, five dark.
    EXPECT_EQ(s.spots[0].result, 105u);
    EXPECT_EQ(sp.spots[0].result, s.spots[0].result);
}

TEST(Spots, OnlyActiveSpotsAreMeasured)
{
    auto image = bitmap(100, 100, 50, 50, 50);
    SSettingsSpotChouchou s = spots();
    EXPECT_TRUE(MesureSpots(image.get(), &s));
    EXPECT_EQ(s.spots[0].result, AUCUN);
    EXPECT_EQ(s.spots[1].result, AUCUN);
    // A value alone makes a spot active, but without a place there is nothing to measure.
    s.spots[1].value = 50.0;
    EXPECT_TRUE(MesureSpots(image.get(), &s));
    EXPECT_EQ(s.spots[1].result, AUCUN);
    EXPECT_TRUE(MesureSpots(nullptr, &s));
}

TEST(Spots, AColourSpotOnBlackFailsAndKeepsItsResult)
{
    auto image = bitmap(100, 100, 40, 40, 40);
    peint(*image, CRect(0, 0, 20, 20), 0, 0, 0);
    SSettingsSpotChouchou s = spots();
    s.spots[0].x = 0.5;
    s.spots[0].y = 0.5;
    // The area from 5 to 15 lies wholly in the black square, and a packed colour of 0 counts as a
    // failure. The density spot of the same call still gets its 40.
    s.spots[1].x = 0.1;
    s.spots[1].y = 0.1;
    s.spots[1].result = 1234;
    EXPECT_FALSE(MesureSpots(image.get(), &s));
    EXPECT_EQ(s.spots[0].result, 40u);
    EXPECT_EQ(s.spots[1].result, 1234u);
}

TEST(Spots, AnEmptyDensityAreaFails)
{
    auto image = bitmap(100, 100, 40, 40, 40);
    SSettingsSpotChouchou s = spots();
    s.spots[0].x = 3.0;
    s.spots[0].y = 3.0;
    EXPECT_FALSE(MesureSpots(image.get(), &s));
    EXPECT_EQ(s.spots[0].result, AUCUN);
}

TEST(Spots, ResultsReachThePhoto)
{
    CPhotoAE photo;
    SSettingsSpotChouchou s = spots();
    s.spots[0].result = 77;
    // Values are cut toward zero: -4.7 becomes -4, not -5, and 55.9 becomes 55.
    s.spots[0].value = -4.7;
    s.spots[1].result = 10u | 20u << 8 | 30u << 16;
    s.spots[1].value = 55.9;
    EXPECT_TRUE(AppliqueSpots(&photo, &s));
    EXPECT_EQ(photo.Donne_SpotDensite(), 77);
    EXPECT_EQ(photo.Donne_DeltaSpotDensite(), -4);
    EXPECT_EQ(photo.Donne_DSpotC(0), 10);
    EXPECT_EQ(photo.Donne_DSpotC(2), 30);
    EXPECT_EQ(photo.Donne_PourCent(), 55);

    // Spots without results reset what the first call left on the photo instead of leaving it in
    // place.
    const SSettingsSpotChouchou vides = spots();
    EXPECT_TRUE(AppliqueSpots(&photo, &vides));
    EXPECT_EQ(photo.Donne_SpotDensite(), -999);
    EXPECT_EQ(photo.Donne_DeltaSpotDensite(), 0);
    EXPECT_FALSE(photo.Est_NonNul_DSpotC());
    EXPECT_EQ(photo.Donne_PourCent(), 100);
}

TEST(AeAdapterDigital, RendersOnePhotoAtATime)
{
    CAeAdapterDigital adaptateur;
    EXPECT_EQ(adaptateur.RenduImage(), nullptr);
    auto image = bitmap(120, 80, 90, 100, 110);
    adaptateur.InitPhoto(image.get());
    ASSERT_NE(adaptateur.Donne_pPhoto(), nullptr);
    EXPECT_TRUE(adaptateur.Donne_pPhoto()->Donne_bAE());
    auto rendue = adaptateur.RenduImage();
    ASSERT_NE(rendue, nullptr);
    EXPECT_EQ(rendue->Width(), 120);
    // The first bitmap is still alive, so a different address proves that the second rendering has
    // a bitmap of its own.
    EXPECT_NE(adaptateur.RenduImage().get(), rendue.get());

    // Neither an empty bitmap nor a null one replaces the photo already held.
    CPhotoAE* avant = adaptateur.Donne_pPhoto();
    CDib vide;
    adaptateur.InitPhoto(&vide);
    adaptateur.InitPhoto(nullptr);
    EXPECT_EQ(adaptateur.Donne_pPhoto(), avant);

    adaptateur.FreePhoto();
    adaptateur.FreePhoto();
    EXPECT_EQ(adaptateur.Donne_pPhoto(), nullptr);
    EXPECT_EQ(adaptateur.RenduImage(), nullptr);
}

TEST(AeAdapterDigital, AColourSpotOnBlackLeavesThePhotoAlone)
{
    CAeAdapterDigital adaptateur;
    auto image = bitmap(100, 100, 90, 100, 110);
    peint(*image, CRect(0, 0, 30, 30), 0, 0, 0);
    adaptateur.InitPhoto(image.get());
    SSettingsSpotChouchou s = spots();
    // Pixels 5 to 15 are black, so the measurement fails and neither the colour nor the value of
    // 50 reaches the photo.
    s.spots[1].x = 0.1;
    s.spots[1].y = 0.1;
    s.spots[1].value = 50;
    adaptateur.AutoBalance(&s);
    EXPECT_FALSE(adaptateur.Donne_pPhoto()->Est_NonNul_DSpotC());
    EXPECT_EQ(adaptateur.Donne_pPhoto()->Donne_PourCent(), 100);

    s.spots[1].x = 0.8;
    s.spots[1].y = 0.8;
    adaptateur.AutoBalance(&s);
    EXPECT_TRUE(adaptateur.Donne_pPhoto()->Est_NonNul_DSpotC());
    EXPECT_EQ(adaptateur.Donne_pPhoto()->Donne_PourCent(), 50);
}

} // namespace
