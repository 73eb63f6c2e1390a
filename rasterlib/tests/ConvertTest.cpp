/*
 * Checks the colour operations of CDib: filling, colour replacement, plane swapping, greyscale,
 * palette expansion, plane extraction and inversion. The tests build a small bitmap, apply the
 * operation in place and read pixels back through lire24 or PixelPtr. Pixel bytes run blue, green,
 * red while RGB() takes red first, so expected values look reversed against the colour passed in.
 */
#include "TestImages.h"

#include "platform/gdi_constants.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace test_images;

TEST(DibRemplissage, Fill24BitsPaintsEveryPixelRed)
{
    DossierTemporaire dossier;
    CDib dib(5, 3, 24);
    dib.Fill24Bits(RGB(255, 0, 0));
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x)
            ASSERT_EQ(lire24(dib, x, y), (Bgr{0, 0, 255}));
}

TEST(DibRemplissage, ColourOperationsLeaveOtherDepthsUntouched)
{
    DossierTemporaire dossier;
    auto huit = codee8(3, 1);
    const CDib avant(*huit);
    huit->Fill24Bits(RGB(1, 2, 3));
    huit->ReplaceColor(RGB(0, 0, 0), RGB(9, 9, 9));
    huit->SwitchPlane(0, 2);
    huit->CouleurVersNoirBlanc();
    EXPECT_TRUE(memesPixels(*huit, avant));
}

TEST(DibRemplissage, ReplaceColorChangesOnlyMatchingPixels)
{
    DossierTemporaire dossier;
    CDib dib(2, 1, 24);
    unsigned char* p = dib.PixelPtr(0, 0);
    const unsigned char octets[] = {3, 2, 1, 3, 2, 0};
    std::memcpy(p, octets, 6);
    dib.ReplaceColor(RGB(1, 2, 3), RGB(4, 5, 6));
    EXPECT_EQ(lire24(dib, 0, 0), (Bgr{6, 5, 4}));
    EXPECT_EQ(lire24(dib, 1, 0), (Bgr{3, 2, 0}));
}

TEST(DibPlans, SwitchPlaneOutOfRangeDoesNothingAndTwiceRestores)
{
    DossierTemporaire dossier;
    auto dib = codee24(4, 3);
    const CDib avant(*dib);
    // Planes of a 24-bit pixel are numbered 0 to 2, so 3 is out of range and must leave the
    // picture alone.
    dib->SwitchPlane(0, 3);
    EXPECT_TRUE(memesPixels(*dib, avant));
    dib->SwitchPlane(0, 2);
    EXPECT_EQ(lire24(*dib, 3, 1).b, attendu24(3, 1).r);
    dib->SwitchPlane(0, 2);
    EXPECT_TRUE(memesPixels(*dib, avant));
}

TEST(DibPlans, MirrorAndSwitchFlipsAllRowsIncludingTheMiddle)
{
    DossierTemporaire dossier;
    auto dib = codee24(2, 3);
    dib->MirroirHorizSwitchPlane(0, 2);
    for (int y = 0; y < 3; ++y)
    {
        // Row 1 of three maps to itself, yet its blue and red must still be swapped; a loop that
        // only exchanges pairs of rows would miss it.
        const Bgr origine = attendu24(1, 2 - y);
        EXPECT_EQ(lire24(*dib, 1, y), (Bgr{origine.r, origine.g, origine.b})) << y;
    }
}

struct CasGris
{
    const char* nom;
    Bgr entree;
    int gris;
};

class DibNoirBlanc : public ::testing::TestWithParam<CasGris>
{
};

TEST_P(DibNoirBlanc, WeightsBlueGreenRed)
{
    DossierTemporaire dossier;
    CDib dib(1, 1, 24);
    unsigned char* p = dib.PixelPtr(0, 0);
    p[0] = static_cast<unsigned char>(GetParam().entree.b);
    p[1] = static_cast<unsigned char>(GetParam().entree.g);
    p[2] = static_cast<unsigned char>(GetParam().entree.r);
    dib.CouleurVersNoirBlanc();
    const int g = GetParam().gris;
    EXPECT_EQ(lire24(dib, 0, 0), (Bgr{g, g, g}));
}

// The single channels give 28 + 150 + 76 = 254 but white must give 255, so fractions may be
// dropped only after the three weighted values are added.
INSTANTIATE_TEST_SUITE_P(Cas, DibNoirBlanc,
                         ::testing::Values(CasGris{"Blue", {255, 0, 0}, 28},
                                           CasGris{"Green", {0, 255, 0}, 150},
                                           CasGris{"Red", {0, 0, 255}, 76},
                                           CasGris{"White", {255, 255, 255}, 255}),
                         [](const ::testing::TestParamInfo<CasGris>& info) { return info.param.nom; });

TEST(DibConversion, EightTo24UsesThePalette)
{
    DossierTemporaire dossier;
    auto dib = codee8(3, 2);
    // Pixel (1, 1) holds index 17 and pixel (2, 0) index 2, so one reads this changed entry and
    // the other the grey ramp.
    dib->GetInfo()->bmiColors[17] = {10, 20, 30, 0};
    EXPECT_EQ(dib->Couleur8Vers24(), 0);
    ASSERT_EQ(dib->BitCount(), 24);
    EXPECT_EQ(lire24(*dib, 1, 1), (Bgr{10, 20, 30}));
    EXPECT_EQ(lire24(*dib, 2, 0), (Bgr{2, 2, 2}));
}

TEST(DibConversion, EightTo24RefusesOtherDepthsAndEmptyPictures)
{
    DossierTemporaire dossier;
    auto dib = codee24(3, 2);
    // A depth other than 8 returns 0 like a success, with the pixels kept; the zero-width 8-bit
    // picture returns -1.
    EXPECT_EQ(dib->Couleur8Vers24(), 0);
    EXPECT_EQ(lire24(*dib, 2, 1), attendu24(2, 1));
    CDib vide(0, 4, 8);
    EXPECT_EQ(vide.Couleur8Vers24(), -1);
}

TEST(DibConversion, IndexesPastAShortPaletteReadAsBlack)
{
    DossierTemporaire dossier;
    // A 40-byte header, two palette entries of 4 bytes and one padded row of 4: entry 1 starts at
    // offset 44 and the pixels at 48.
    std::vector<unsigned char> bloc(40 + 4 * 2 + 4, 0);
    auto* info = reinterpret_cast<BITMAPINFOHEADER*>(bloc.data());
    *info = {40, 2, 1, 1, 8, BI_RGB, 4, 0, 0, 2, 0};
    bloc[40 + 4] = 50; // entry 1 blue
    bloc[48] = 1;
    // Index 200 lies far past the two entries the header declares.
    bloc[49] = 200;
    CDib dib(bloc.data(), bloc.size());
    ASSERT_TRUE(dib.IsOK());
    EXPECT_EQ(dib.Couleur8Vers24(), 0);
    EXPECT_EQ(lire24(dib, 0, 0), (Bgr{50, 0, 0}));
    EXPECT_EQ(lire24(dib, 1, 0), (Bgr{0, 0, 0}));
}

TEST(DibConversion, ComponentTakesOnePlaneIntoGreyEightBits)
{
    DossierTemporaire dossier;
    auto dib = codee24(5, 4);
    dib->CouleurVersComposante(2);
    ASSERT_EQ(dib->BitCount(), 8);
    EXPECT_EQ(*dib->PixelPtr(3, 2), attendu24(3, 2).r);
    EXPECT_EQ(dib->GetInfo()->bmiColors[100].rgbRed, 100);
}

TEST(DibConversion, NegativeInvertsPixelBytesOfBothDepths)
{
    DossierTemporaire dossier;
    auto dib = codee24(3, 2);
    dib->CouleurVersNegatif();
    EXPECT_EQ(lire24(*dib, 2, 1), (Bgr{253, 254, 255 - 4}));
    auto huit = codee8(3, 2);
    huit->CouleurVersNegatif();
    EXPECT_EQ(*huit->PixelPtr(1, 1), 255 - 17);
    // Only the index bytes are inverted; the palette keeps its order, or the two changes would
    // cancel out on screen.
    EXPECT_EQ(huit->GetInfo()->bmiColors[0].rgbRed, 0);
}
