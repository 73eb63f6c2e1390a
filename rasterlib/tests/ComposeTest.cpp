/*
 * Checks how CDib combines pictures: blending, pasting, inlaying with resampling or turning, and
 * comparing. Inputs are either uniform grey, which makes arithmetic easy to predict, or coded so
 * that a pixel's colour tells which source position it came from. Coordinates given to lire24 and
 * attendu24 are in memory order, where row 0 is the bottom of the picture, while Paste and
 * IncrustationTopLeft count rows from the top; expected positions therefore often need a row flip.
 * Several operations also change the bitmap passed as source, and the tests pin that down.
 */
#include "TestImages.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

using namespace test_images;

namespace
{

// Fills the row padding as well; the three channels of a pixel are equal, so checking one byte can
// stand for all.
std::unique_ptr<CDib> uni24(int w, int h, int valeur)
{
    auto dib = std::make_unique<CDib>(w, h, 24);
    std::memset(dib->GetBits(), valeur, dib->SizeImage());
    return dib;
}

} // namespace

TEST(DibPourcent, RoundedPercentagesOfEighths)
{
    // Five eighths is 62.5 percent, reported as 62. The values 9 and -1 lie outside the range of 0
    // to 8 eighths and give 0.
    EXPECT_EQ(CDib::DonnePourcent(CDib::Merge_62), 62);
    EXPECT_EQ(CDib::DonnePourcent(CDib::Merge_100), 100);
    EXPECT_EQ(CDib::DonnePourcent(static_cast<CDib::e_Pourcent_Merge>(9)), 0);
    EXPECT_EQ(CDib::DonnePourcent(static_cast<CDib::e_Pourcent_Merge>(-1)), 0);
}

struct CasMelange
{
    // part is the number of eighths taken from s, the second picture: 0 gives q unchanged and 8
    // gives s.
    int part, q, s, attendu;
};

class DibMelange : public ::testing::TestWithParam<CasMelange>
{
};

TEST_P(DibMelange, ByteBlendFollowsTheEighthsRule)
{
    DossierTemporaire dossier;
    const auto c = GetParam();
    auto premier = uni24(1, 1, c.q);
    auto second = uni24(1, 1, c.s);
    CDib sortie(1, 1, 24);
    sortie.Merge(premier.get(), second.get(), static_cast<CDib::e_Pourcent_Merge>(c.part), CPoint(0, 0));
    EXPECT_EQ(*sortie.PixelPtr(0, 0), c.attendu);
}

// The expected values are sums of separately truncated fractions, not a rounded mean. Half of 255
// and half of 1 give 127 + 0 = 127, where the true mean is 128. Three eighths of 20 over 100 give
// 100 + 5 + 2 - 25 - 12 = 70, from quarters and eighths of both values.
INSTANTIATE_TEST_SUITE_P(
    Cas, DibMelange,
    ::testing::Values(CasMelange{4, 255, 1, 127}, CasMelange{5, 0, 200, 125}, CasMelange{1, 7, 255, 38},
                      CasMelange{0, 9, 200, 9}, CasMelange{8, 9, 200, 200},
                      CasMelange{3, 100, 20, 100 + 5 + 2 - 25 - 12}, CasMelange{6, 100, 20, 25 + 20 - 5},
                      CasMelange{7, 100, 20, 12 + 20 - 2}, CasMelange{2, 100, 20, 100 + 5 - 25}),
    [](const ::testing::TestParamInfo<CasMelange>& info)
    {
        return "Eighths" + std::to_string(info.param.part) + "Q" + std::to_string(info.param.q) + "S" +
               std::to_string(info.param.s);
    });

TEST(DibMelange, TransparentWhiteShowsTheFirstPicture)
{
    DossierTemporaire dossier;
    auto premier = codee24(4, 3);
    auto second = uni24(4, 3, 255);
    // Transparency is decided per byte, not per pixel: only this blue byte differs from 255, so
    // blue comes from the second picture while green and red still show the first.
    second->PixelPtr(1, 1)[0] = 40;
    CDib sortie(4, 3, 24);
    sortie.MergeAvecTransparence(premier.get(), second.get(), CDib::Merge_100, CPoint(0, 0));
    EXPECT_EQ(lire24(sortie, 0, 0), attendu24(0, 0));
    EXPECT_EQ(lire24(sortie, 1, 1), (Bgr{40, attendu24(1, 1).g, attendu24(1, 1).r}));
}

TEST(DibMelange, EqualSizesBlendEveryRowIncludingTopAndBottom)
{
    DossierTemporaire dossier;
    auto premier = uni24(3, 4, 100);
    auto second = uni24(3, 4, 200);
    CDib sortie(3, 4, 24);
    // Clears the output so that a row the blend skipped would show as 0 instead of 150.
    std::memset(sortie.GetBits(), 0, sortie.SizeImage());
    sortie.Merge(premier.get(), second.get(), CDib::Merge_50, CPoint(0, 0));
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 3; ++x)
            ASSERT_EQ(lire24(sortie, x, y), (Bgr{150, 150, 150}));
}

TEST(DibMelange, OffsetSecondPictureIsClippedToEveryBitmap)
{
    DossierTemporaire dossier;
    auto premier = uni24(6, 6, 0);
    auto second = uni24(2, 2, 200);
    CDib sortie(6, 6, 24);
    std::memset(sortie.GetBits(), 7, sortie.SizeImage());
    sortie.Merge(premier.get(), second.get(), CDib::Merge_100, CPoint(-1, -1));
    // Second's (1, 1) lands on (0, 0); nothing is read past the small picture.
    EXPECT_EQ(lire24(sortie, 0, 0), (Bgr{200, 200, 200}));
    // The first picture is 0 here, so the 7 shows that outside the overlap the output is left
    // alone rather than filled from the first picture.
    EXPECT_EQ(lire24(sortie, 1, 0), (Bgr{7, 7, 7}));
}

TEST(DibMelange, PercentMergeWithOffsetAndEightBitOther)
{
    DossierTemporaire dossier;
    auto dib = uni24(4, 4, 100);
    CDib autre(4, 4, 8);
    std::memset(autre.GetBits(), 200, autre.SizeImage());
    // The call returns the bitmap it was made on, not a new one.
    EXPECT_EQ(dib->Merge(&autre, 50, CPoint(0, 0)), dib.get());
    // The other bitmap is converted in place, so the caller's 8-bit picture is a 24-bit one from
    // here on, including in the second merge below.
    EXPECT_EQ(autre.BitCount(), 24);
    // 50 percent becomes a weight of 64 out of 128, so 100 and 200 give 19200 >> 7 = 150.
    EXPECT_EQ(lire24(*dib, 3, 3).g, (64 * 100 + 64 * 200) >> 7);
    auto decale = uni24(4, 4, 100);
    decale->Merge(&autre, 100, CPoint(1, 0));
    // Columns 1 to 2 blend; column 0 and 3 stay.
    EXPECT_EQ(lire24(*decale, 0, 0).b, 100);
    EXPECT_EQ(lire24(*decale, 1, 0).b, 200);
    EXPECT_EQ(lire24(*decale, 3, 0).b, 100);
}

TEST(DibPaste, CopiesFromTheTopAndClipsToThisBitmap)
{
    DossierTemporaire dossier;
    auto source = codee24(4, 4);
    auto dib = uni24(5, 5, 0);
    // The point is where reading starts in the source, the rectangle where writing goes. Only 2 x
    // 2 of its 6 x 6 pixels lie inside this 5 x 5 bitmap.
    ASSERT_TRUE(dib->Paste(source.get(), CPoint(1, 0), CRect(3, 3, 9, 9)));
    // Top row 3 of this bitmap is memory row 1; the source starts at its top row (memory row 3).
    EXPECT_EQ(lire24(*dib, 3, 1), attendu24(1, 3));
    // One column right and one row down from the corner, the source is at column 2 and top row 1,
    // which is memory row 2.
    EXPECT_EQ(lire24(*dib, 4, 0), attendu24(2, 2));
    EXPECT_EQ(lire24(*dib, 2, 1), (Bgr{0, 0, 0}));
}

TEST(DibPaste, SourceReadStaysInsideTheSource)
{
    DossierTemporaire dossier;
    auto source = codee24(4, 4);
    auto dib = uni24(5, 5, 0);
    ASSERT_TRUE(dib->Paste(source.get(), CPoint(3, 3), CRect(0, 0, 5, 5)));
    // Source column 3 of top row 3, memory row 0, is the only pixel left to read; it lands in the
    // top left corner and the neighbours keep their 0.
    EXPECT_EQ(lire24(*dib, 0, 4), attendu24(3, 0));
    EXPECT_EQ(lire24(*dib, 1, 4), (Bgr{0, 0, 0}));
    EXPECT_EQ(lire24(*dib, 0, 3), (Bgr{0, 0, 0}));
    CDib huit(2, 2, 8);
    // An 8-bit source is refused, not converted as the percent merge does.
    EXPECT_FALSE(dib->Paste(&huit, CRect(0, 0, 2, 2)));
}

TEST(DibIncrustation, SameSizeCopiesRowsInMemoryOrder)
{
    DossierTemporaire dossier;
    auto source = codee24(4, 3);
    auto dib = uni24(6, 5, 0);
    // Exactly the source's 4 x 3, so no resampling interferes with the coded colours.
    CRect r(1, 1, 5, 4);
    ASSERT_TRUE(dib->Incrustation(source.get(), r));
    EXPECT_EQ(lire24(*dib, 1, 1), attendu24(0, 0));
    EXPECT_EQ(lire24(*dib, 4, 3), attendu24(3, 2));
    EXPECT_EQ(lire24(*dib, 0, 1), (Bgr{0, 0, 0}));
}

TEST(DibIncrustation, TopLeftCountsRowsFromTheTop)
{
    DossierTemporaire dossier;
    auto source = codee24(4, 3);
    auto dib = uni24(6, 5, 0);
    CRect r(0, 0, 4, 3);
    ASSERT_TRUE(dib->IncrustationTopLeft(source.get(), r));
    // The top of the 5-row bitmap is memory row 4 and receives the source's top, its memory row 2.
    EXPECT_EQ(lire24(*dib, 0, 4), attendu24(0, 2));
    EXPECT_EQ(lire24(*dib, 3, 2), attendu24(3, 0));
}

TEST(DibIncrustation, SourceIsResampledToTheRectangleAndClipped)
{
    DossierTemporaire dossier;
    auto source = uni24(10, 10, 50);
    auto dib = uni24(8, 8, 0);
    CRect r(4, 4, 10, 10);
    ASSERT_TRUE(dib->Incrustation(source.get(), r));
    // The resampling is done on the caller's source, which is now 6 wide. Its uniform colour keeps
    // the pixel checks independent of how samples are mixed.
    EXPECT_EQ(source->Width(), 6);
    EXPECT_EQ(lire24(*dib, 7, 7), (Bgr{50, 50, 50}));
    EXPECT_EQ(lire24(*dib, 3, 7), (Bgr{0, 0, 0}));
    auto petit = uni24(3, 3, 60);
    CRect tropPetit(0, 0, 4, 4); // below the resampler's limit: the source keeps its size
    ASSERT_TRUE(dib->Incrustation(petit.get(), tropPetit));
    EXPECT_EQ(lire24(*dib, 2, 2), (Bgr{60, 60, 60}));
    // Column 3 is inside the 4 x 4 rectangle but beyond the 3 x 3 source, so it stays black.
    EXPECT_EQ(lire24(*dib, 3, 0), (Bgr{0, 0, 0}));
}

TEST(DibIncrustationParTransfo, LandscapeToPortraitTurnsAndFlips)
{
    DossierTemporaire dossier;
    auto source = codee24(6, 4);
    // The reference is made from a copy with the basic operations, turned first and mirrored
    // second; the order matters because a quarter turn exchanges the axes.
    CDib attendu(*source);
    attendu.Rotation_Multiple_90(e_Angle270);
    attendu.Miroir_Horizontal();
    auto dib = uni24(4, 6, 0);
    CRect from(0, 0, 6, 4);
    CRect to(0, 0, 4, 6);
    ASSERT_TRUE(dib->IncrustationParTransfo(source.get(), from, to, true));
    EXPECT_TRUE(memesPixels(*dib, attendu));
}

struct CasTransfo
{
    const char* nom;
    CRect from;
    // A reversed rectangle asks for a mirror: left greater than right flips horizontally, top
    // greater than bottom vertically.
    CRect to;
    int angle;
    // Miroir_Vertical exchanges left and right, Miroir_Horizontal top and bottom.
    bool gaucheDroite;
    bool hautBas;
};

class DibTransfo : public ::testing::TestWithParam<CasTransfo>
{
};

TEST_P(DibTransfo, OrientationRulesPickRotationAndMirrors)
{
    DossierTemporaire dossier;
    const auto c = GetParam();
    auto source = codee24(std::abs(c.from.Width()), std::abs(c.from.Height()));
    CDib attendu(*source);
    if (c.angle)
        attendu.Rotation_Multiple_90(static_cast<e_Angle>(c.angle));
    if (c.gaucheDroite)
        attendu.Miroir_Vertical();
    if (c.hautBas)
        attendu.Miroir_Horizontal();
    // Sized after the turn, so a 6 x 4 source turned by 90 degrees gets a 4 x 6 target.
    auto dib = uni24(attendu.Width(), attendu.Height(), 0);
    CRect from = c.from;
    CRect to = c.to;
    ASSERT_TRUE(dib->IncrustationParTransfo(source.get(), from, to, false));
    EXPECT_TRUE(memesPixels(*dib, attendu));
}

// Some choices are not obvious. Both flips at the same orientation become one turn of 180 degrees,
// and a flipped square becomes a quarter turn with no mirror. A 6 x 4 source sent to a reversed 4
// x 6 rectangle is turned by 90 degrees and then mirrored top to bottom.
INSTANTIATE_TEST_SUITE_P(
    Cas, DibTransfo,
    ::testing::Values(CasTransfo{"SameOrientation", {0, 0, 6, 4}, {0, 0, 6, 4}, 0, false, false},
                      CasTransfo{"HorizontalFlipOnly", {0, 0, 6, 4}, {6, 0, 0, 4}, 0, true, false},
                      CasTransfo{"VerticalFlipOnly", {0, 0, 6, 4}, {0, 4, 6, 0}, 0, false, true},
                      CasTransfo{"BothFlips", {0, 0, 6, 4}, {6, 4, 0, 0}, 180, false, false},
                      CasTransfo{"SquareHorizontalFlip", {0, 0, 4, 4}, {4, 0, 0, 4}, 90, false, false},
                      CasTransfo{"TurnedWithBothFlips", {0, 0, 6, 4}, {4, 6, 0, 0}, 90, false, true}),
    [](const ::testing::TestParamInfo<CasTransfo>& info) { return info.param.nom; });

TEST(DibCompare, IdenticalPicturesGiveZerosAndDifferencesGive255)
{
    DossierTemporaire dossier;
    auto a = codee24(4, 3);
    auto b = codee24(5, 3);
    // The caller owns the returned bitmap. With widths of 4 and 5 the comparison covers the common
    // 4 columns.
    std::unique_ptr<CDib> resultat(a->Compare(*b));
    ASSERT_TRUE(resultat);
    EXPECT_EQ(resultat->Width(), 4);
    EXPECT_EQ(lire24(*resultat, 3, 2), (Bgr{0, 0, 0}));
    // Changes the lowest bit of the red byte: a difference of 1 must give 255 in that channel and
    // leave the other two at 0.
    b->PixelPtr(1, 1)[2] ^= 1;
    resultat.reset(a->Compare(*b));
    EXPECT_EQ(lire24(*resultat, 1, 1), (Bgr{0, 0, 255}));
}

TEST(DibCompare, EightBitOtherIsConvertedAndTheReverseIsRefused)
{
    DossierTemporaire dossier;
    auto huit = codee8(3, 3);
    // Converting a copy gives both depths the same colours, so any nonzero result would come from
    // the comparison itself.
    CDib vingtQuatre(*huit);
    vingtQuatre.Couleur8Vers24();
    std::unique_ptr<CDib> resultat(vingtQuatre.Compare(*huit));
    ASSERT_TRUE(resultat);
    EXPECT_EQ(lire24(*resultat, 2, 2), (Bgr{0, 0, 0}));
    EXPECT_EQ(huit->BitCount(), 8) << "the caller's bitmap is not converted";
    EXPECT_EQ(huit->Compare(vingtQuatre), nullptr);
}

struct CasHorsLimites
{
    const char* nom;
    void (*operation)(CDib& cible, CDib& source);
    // In several cases this pixel lies at the edge of the clipped area, where a shift by one row
    // or column would give another coded colour.
    int x, y;    // a pixel of the target (memory order) that the operation must write
    Bgr attendu; // its value afterwards
};

class DibHorsLimites : public ::testing::TestWithParam<CasHorsLimites>
{
};

TEST_P(DibHorsLimites, RectanglesReachingOutsideAreClippedAndTheInsideIsWritten)
{
    DossierTemporaire dossier;
    auto cible = uni24(6, 6, 0);
    auto source = codee24(5, 5);
    GetParam().operation(*cible, *source);
    EXPECT_EQ(lire24(*cible, GetParam().x, GetParam().y), GetParam().attendu);
    EXPECT_TRUE(cible->Check());
}

// The target is 6 x 6 and black, the source 5 x 5. In the paste case, reading starts at (-1, -1),
// so target column 1 of top row 1 gets source column 0 of top row 0: memory rows 4 and 4.
INSTANTIATE_TEST_SUITE_P(
    Cas, DibHorsLimites,
    ::testing::Values(CasHorsLimites{"IncrustationLeftBelow",
                                     [](CDib& c, CDib& s)
                                     {
                                         // Same size as the source, so the target's (0, 0) is 2
                                         // columns and 2 rows into it.
                                         CRect r(-2, -2, 3, 3);
                                         c.Incrustation(&s, r);
                                     },
                                     0, 0, attendu24(2, 2)},
                      CasHorsLimites{"IncrustationRightAbove",
                                     [](CDib& c, CDib& s)
                                     {
                                         CRect r(4, 4, 9, 9);
                                         c.Incrustation(&s, r);
                                     },
                                     5, 5, attendu24(1, 1)},
                      CasHorsLimites{"IncrustationTopLeftAbove",
                                     [](CDib& c, CDib& s)
                                     {
                                         // Three rows and one column are cut off: the target's top
                                         // row shows the source's top row 3, which is memory row
                                         // 1.
                                         CRect r(-1, -3, 4, 2);
                                         c.IncrustationTopLeft(&s, r);
                                     },
                                     0, 5, attendu24(1, 1)},
                      CasHorsLimites{"PasteFromNegativeSourcePosition",
                                     [](CDib& c, CDib& s) { c.Paste(&s, CPoint(-1, -1), CRect(0, 0, 6, 6)); },
                                     1, 4, attendu24(0, 4)},
                      CasHorsLimites{"MergeWithLargeOffset",
                                     [](CDib& c, CDib& s)
                                     {
                                         // The target is also the first picture, and neither
                                         // offset leaves any overlap with the second, so the pixel
                                         // must stay black.
                                         c.Merge(&c, &s, CDib::Merge_100, CPoint(10, 10));
                                         c.Merge(&c, &s, CDib::Merge_100, CPoint(-10, 4));
                                     },
                                     0, 0, (Bgr{0, 0, 0})},
                      CasHorsLimites{"PercentMergeWithSmallerOther",
                                     [](CDib& c, CDib& s) { c.Merge(&s, 100, CPoint(-2, 0)); }, 2, 0,
                                     attendu24(4, 0)}),
    [](const ::testing::TestParamInfo<CasHorsLimites>& info) { return info.param.nom; });
