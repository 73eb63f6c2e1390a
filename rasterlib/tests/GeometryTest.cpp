/*
 * Checks the operations that move or resample pixels, from quarter turns, cropping, flips and 2x2
 * averaging to bicubic and nearest-neighbour resizing, along with the rectangles that fit a given
 * aspect inside or around another. Coordinates come in two kinds: lire24, attendu24 and PixelPtr
 * count rows from the bottom as stored, while crop rectangles and the TopLeft accessors count from
 * the top. Most expected values come from patterns that encode a pixel's position, so a misplaced
 * pixel shows up as a wrong value. The bicubic results are compared with a slow, direct version of
 * the same formula.
 */
#include "TestImages.h"

#include "rasterlib/DibTournee.h"
#include "rasterlib/RectExterieur.h"
#include "rasterlib/RectInterieur.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

using namespace test_images;

TEST(DibRotation, QuarterTurnMovesCornersAsSeen)
{
    DossierTemporaire dossier;
    auto dib = codee24(3, 2);
    ASSERT_TRUE(dib->Rotation_Multiple_90(e_Angle90));
    ASSERT_EQ(dib->Width(), 2);
    ASSERT_EQ(dib->Height(), 3);
    // Row 2 is the top row of the result: the stored first pixel, bottom left as seen, moves to
    // the top left, which is a clockwise turn.
    EXPECT_EQ(lire24(*dib, 0, 2), attendu24(0, 0));
    EXPECT_EQ(lire24(*dib, 0, 0), attendu24(2, 0));
    EXPECT_EQ(lire24(*dib, 1, 0), attendu24(2, 1));
}

class DibRotationProfondeur : public ::testing::TestWithParam<int>
{
};

TEST_P(DibRotationProfondeur, FourQuarterTurnsAndTwoHalfTurnsGiveTheFirstPicture)
{
    DossierTemporaire dossier;
    const int bits = GetParam();
    // Neither 9 nor 5 is a multiple of 8, so at 1 and 4 bits the rows end inside a byte, and each
    // turn must handle that partly used byte.
    auto dib = motif(9, 5, bits);
    const CDib reference(*dib);
    for (int i = 0; i < 4; ++i)
        ASSERT_TRUE(dib->Rotation_Multiple_90(e_Angle90));
    EXPECT_TRUE(memesPixels(*dib, reference));
    // Three quarters followed by one quarter also make a full turn, which ties the two directions
    // together.
    ASSERT_TRUE(dib->Rotation_Multiple_90(e_Angle270));
    ASSERT_TRUE(dib->Rotation_Multiple_90(e_Angle90));
    EXPECT_TRUE(memesPixels(*dib, reference));
}

INSTANTIATE_TEST_SUITE_P(Profondeurs, DibRotationProfondeur, ::testing::Values(1, 4, 8, 24, 32),
                         [](const ::testing::TestParamInfo<int>& info)
                         { return std::to_string(info.param) + "Bits"; });

TEST(DibRotation, HalfAndThreeQuarterTurnsFollowTheirMaps)
{
    DossierTemporaire dossier;
    auto demi = codee24(4, 3);
    demi->Rotation_Multiple_90(e_Angle180);
    // A half turn reverses both axes: new (x, y) is old (3 - x, 2 - y) in this 4 by 3 picture.
    EXPECT_EQ(lire24(*demi, 0, 0), attendu24(3, 2));
    EXPECT_EQ(lire24(*demi, 1, 2), attendu24(2, 0));
    auto trois = codee24(4, 3);
    trois->Rotation_Multiple_90(e_Angle270);
    ASSERT_EQ(trois->Width(), 3);
    // new (x, y) = old (y, H - 1 - x)
    EXPECT_EQ(lire24(*trois, 0, 1), attendu24(1, 2));
    EXPECT_EQ(lire24(*trois, 2, 3), attendu24(3, 0));
}

TEST(DibRotation, OtherAnglesAreRefusedUnchanged)
{
    DossierTemporaire dossier;
    auto dib = codee24(3, 2);
    EXPECT_FALSE(dib->Rotation_Multiple_90(static_cast<e_Angle>(45)));
    EXPECT_EQ(dib->Width(), 3);
    // Angle 0 counts as a valid turn and succeeds without moving anything; 45 fails and leaves the
    // size alone.
    EXPECT_TRUE(dib->Rotation_Multiple_90(static_cast<e_Angle>(0)));
    EXPECT_EQ(lire24(*dib, 2, 1), attendu24(2, 1));
}

// A picture larger than the turn's working tiles, with padded rows: every pixel of the turned copy comes
// from where its angle's map says, the padding is cleared and the source stays as it was.
TEST(DibCopieTournee, EveryPixelOfALargePictureFollowsItsAnglesMap)
{
    DossierTemporaire dossier;
    const auto source = codee24(150, 71);
    const CDib avant(*source);
    const int W = source->Width();
    const int H = source->Height();
    struct Cas
    {
        e_Angle angle;
        int largeur;
        // Old position (memory order) of the new pixel (x, y).
        int (*ancienX)(int x, int y, int W, int H);
        int (*ancienY)(int x, int y, int W, int H);
    };
    // Pairs each angle with the width of its result and the map back to the source. The lambdas
    // capture nothing, so they convert to plain function pointers and take the dimensions as
    // arguments.
    const Cas cas[] = {
        {static_cast<e_Angle>(0), W, [](int x, int, int, int) { return x; },
         [](int, int y, int, int) { return y; }},
        {e_Angle90, H, [](int, int y, int W, int) { return W - 1 - y; },
         [](int x, int, int, int) { return x; }},
        {e_Angle180, W, [](int x, int, int W, int) { return W - 1 - x; },
         [](int, int y, int, int H) { return H - 1 - y; }},
        {e_Angle270, H, [](int, int y, int, int) { return y; },
         [](int x, int, int, int H) { return H - 1 - x; }},
    };
    for (const Cas& c : cas)
    {
        SCOPED_TRACE(static_cast<int>(c.angle));
        const std::unique_ptr<CDib> copie = CopieTournee(*source, c.angle);
        ASSERT_NE(copie, nullptr);
        ASSERT_EQ(copie->Width(), c.largeur);
        // A turn keeps the pixel count, so the height follows from the width: 150 * 71 / 71 = 150
        // for a quarter turn.
        ASSERT_EQ(copie->Height(), W * H / c.largeur);
        // Wrong pixels are counted and checked once, so a faulty map gives one failure per angle
        // instead of thousands.
        int fausses = 0;
        for (int y = 0; y < copie->Height(); ++y)
            for (int x = 0; x < copie->Width(); ++x)
                fausses +=
                    lire24(*copie, x, y) == attendu24(c.ancienX(x, y, W, H), c.ancienY(x, y, W, H)) ? 0 : 1;
        EXPECT_EQ(fausses, 0);
        // The clearing of padding is checked only for real turns, not for the plain copy at angle
        // 0.
        if (c.angle == static_cast<e_Angle>(0))
            continue;
        int rembourrage = 0;
        // A turned row of 71 pixels uses 213 bytes of a 216-byte pitch, leaving 3 to look at; the
        // half turn leaves 2 of 452. Adding the bytes up gives zero only if all are zero.
        for (int y = 0; y < copie->Height(); ++y)
            for (long octet = copie->Width() * 3L; octet < copie->Pitch(); ++octet)
                rembourrage += copie->PixelPtr(0, y)[octet];
        EXPECT_EQ(rembourrage, 0);
    }
    EXPECT_TRUE(memesPixels(*source, avant));
    EXPECT_EQ(CopieTournee(*source, static_cast<e_Angle>(45)), nullptr);
    // An empty picture still gives a copy, itself empty, whereas a refused angle gives a null
    // pointer.
    EXPECT_EQ(CopieTournee(CDib(), e_Angle90)->Width(), 0);
}

TEST(DibCrop, ReversedRectangleIsNormalisedAndCountsFromTheTop)
{
    DossierTemporaire dossier;
    auto dib = codee24(20, 30);
    // Both corners are swapped, so it has to be normalised to (0, 0, 10, 10) before use.
    CRect r(10, 10, 0, 0);
    dib->Crop(&r);
    ASSERT_EQ(dib->Width(), 10);
    ASSERT_EQ(dib->Height(), 10);
    // Top-left pixel of the result is the top-left pixel of the source (memory row 29).
    EXPECT_EQ(lire24(*dib, 0, 9), attendu24(0, 29));
    // The crop keeps the ten top rows, stored as 20 to 29, so row 0 of the result is old row 20.
    EXPECT_EQ(lire24(*dib, 9, 0), attendu24(9, 20));
}

TEST(DibCrop, RectangleOutsideOrEmptyChangesNothingAndOverhangIsClipped)
{
    DossierTemporaire dossier;
    auto dib = codee24(20, 30);
    // In turn: right of the picture, zero width, wholly negative, and ending exactly at the
    // corner. Right and bottom are exclusive, so the last one holds no pixel either.
    for (CRect r : {CRect(25, 0, 40, 10), CRect(0, 0, 0, 10), CRect(-10, -10, -1, -1), CRect(-5, -5, 0, 0)})
    {
        dib->Crop(&r);
        ASSERT_EQ(dib->Width(), 20);
        ASSERT_EQ(dib->Height(), 30);
    }
    // Reaches past the right and bottom edges and is cut to (15, 25, 20, 30), a 5 by 5 piece whose
    // bottom row is stored row 0.
    CRect r(15, 25, 40, 50);
    dib->Crop(&r);
    EXPECT_EQ(dib->Width(), 5);
    EXPECT_EQ(dib->Height(), 5);
    EXPECT_EQ(lire24(*dib, 0, 0), attendu24(15, 0));
}

namespace
{

// The palette index or pixel bytes of (x, y) counted from the top, as one number.
unsigned valeurTopLeft(const CDib& dib, int x, int y)
{
    const int bits = dib.BitCount();
    const unsigned char* ligne = dib.PixelPtrTopLeft(0, y);
    if (bits < 8)
    {
        const int bit = x * bits;
        // The leftmost pixel sits in the highest bits. At 4 bits, x = 3 starts at bit 12: byte 1,
        // shift 8 - 4 - 4 = 0, so the low half of the byte is taken.
        return (ligne[bit / 8] >> (8 - bits - bit % 8)) & ((1u << bits) - 1);
    }
    unsigned v = 0;
    for (int k = 0; k < bits / 8; ++k)
        v = v << 8 | ligne[x * bits / 8 + k];
    return v;
}

} // namespace

class DibCropProfondeur : public ::testing::TestWithParam<int>
{
};

TEST_P(DibCropProfondeur, UnalignedRectangleKeepsEveryPixel)
{
    DossierTemporaire dossier;
    auto dib = motif(21, 9, GetParam());
    const CDib source(*dib);
    // The left edge of 3 falls at bit 3 for 1-bit pixels and at bit 12 for 4-bit ones, so the crop
    // has to shift bits and cannot copy whole bytes.
    CRect r(3, 2, 14, 7);
    dib->Crop(&r);
    ASSERT_EQ(dib->Width(), 11);
    ASSERT_EQ(dib->Height(), 5);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 11; ++x)
            ASSERT_EQ(valeurTopLeft(*dib, x, y), valeurTopLeft(source, 3 + x, 2 + y)) << x << "," << y;
}

INSTANTIATE_TEST_SUITE_P(Profondeurs, DibCropProfondeur, ::testing::Values(1, 4, 8, 24, 32),
                         [](const ::testing::TestParamInfo<int>& info)
                         { return std::to_string(info.param) + "Bits"; });

TEST(DibMiroir, FlipsExchangeRowsAndColumns)
{
    DossierTemporaire dossier;
    auto dib = codee24(5, 3);
    // The horizontal flip exchanges rows and the vertical one exchanges columns; the middle row or
    // column of an odd size stays in place.
    dib->Miroir_Horizontal();
    EXPECT_EQ(lire24(*dib, 1, 0), attendu24(1, 2));
    EXPECT_EQ(lire24(*dib, 1, 1), attendu24(1, 1));
    dib->Miroir_Vertical();
    EXPECT_EQ(lire24(*dib, 0, 0), attendu24(4, 2));
    EXPECT_EQ(lire24(*dib, 2, 0), attendu24(2, 2));
    auto huit = codee8(5, 2);
    huit->Miroir_Vertical();
    // In the 8-bit pattern a pixel holds x + 16 * y, so column 0 of row 1 now shows old column 4.
    EXPECT_EQ(*huit->PixelPtr(0, 1), 4 + 16);
}

TEST(DibMiroir, ZeroWidthPictureFlipsWithoutTouchingMemory)
{
    DossierTemporaire dossier;
    // Three rows of zero bytes: the flips still run over rows, but must neither write nor damage
    // the guard zone that Check() looks at.
    CDib dib(0, 3, 24);
    dib.Miroir_Horizontal();
    dib.MirroirHorizSwitchPlane(0, 2);
    EXPECT_TRUE(dib.IsOK());
    EXPECT_EQ(dib.Height(), 3);
    EXPECT_TRUE(dib.Check());
}

TEST(DibMoyennage, FiveByFiveEightBitGivesTwoByTwoAverages)
{
    DossierTemporaire dossier;
    CDib dib(5, 5, 8);
    std::memset(dib.GetBits(), 0, dib.SizeImage());
    // Top-left block: top rows 0 and 1 are memory rows 4 and 3.
    *dib.PixelPtrTopLeft(0, 0) = 1;
    *dib.PixelPtrTopLeft(1, 0) = 2;
    *dib.PixelPtrTopLeft(0, 1) = 3;
    *dib.PixelPtrTopLeft(1, 1) = 5;
    // The fifth row and column have no partner and are dropped, which gives 2 by 2.
    ASSERT_TRUE(dib.Moyennage2x2());
    EXPECT_EQ(dib.Width(), 2);
    EXPECT_EQ(dib.Height(), 2);
    // The sum is 1 + 2 + 3 + 5 = 11, and 11 / 4 is cut down to 2.
    EXPECT_EQ(*dib.PixelPtrTopLeft(0, 0), 2);
    EXPECT_EQ(*dib.PixelPtrTopLeft(1, 1), 0);
}

TEST(DibMoyennage, TwentyFourBitAveragesEachChannelAndOtherDepthsRefuse)
{
    DossierTemporaire dossier;
    auto dib = codee24(4, 5);
    ASSERT_TRUE(dib->Moyennage2x2());
    // Result top row 0 comes from top rows 0 and 1 = memory rows 4 and 3; columns 0 and 1.
    const Bgr c = lire24(*dib, 0, 1);
    // The pattern stores x in blue and y in green, so blue is 2 >> 2 = 0 and green 14 >> 2 = 3.
    // With five rows, stored row 0 at the bottom is the one dropped.
    EXPECT_EQ(c.b, (0 + 1 + 0 + 1) >> 2);
    EXPECT_EQ(c.g, (4 + 4 + 3 + 3) >> 2);
    auto trenteDeux = motif(4, 4, 32);
    EXPECT_FALSE(trenteDeux->Moyennage2x2());
    EXPECT_EQ(trenteDeux->Width(), 4);
}

TEST(DibReechantillonne, TooSmallOrSameSizeDoesNothing)
{
    DossierTemporaire dossier;
    auto dib = codee24(20, 20);
    // A width of 4 is too small for the bicubic resize even though the height is ample, so the
    // whole call is ignored; 5 is accepted in a later case.
    dib->Reechantillonne(4, 100);
    EXPECT_EQ(dib->Width(), 20);
    dib->Reechantillonne(20, 20);
    EXPECT_EQ(lire24(*dib, 3, 4), attendu24(3, 4));
}

TEST(DibReechantillonne, LargeReductionHalvesFirst)
{
    DossierTemporaire dossier;
    auto direct = codee24(1000, 1000);
    // Halves a copy by hand to 500 by 500, then asks for the same final size. Equal pixels show
    // that the direct call from 1000 to 300 also goes through the averaged picture first.
    CDib halved(*direct);
    ASSERT_TRUE(halved.Moyennage2x2());
    direct->Reechantillonne(300, 300);
    halved.Reechantillonne(300, 300);
    ASSERT_EQ(direct->Width(), 300);
    EXPECT_TRUE(memesPixels(*direct, halved));
}

TEST(DibReechantillonne, ConstantPictureStaysConstant)
{
    DossierTemporaire dossier;
    CDib dib(7, 6, 24);
    // The weights of a phase add up to 8, so the two passes scale by 64 and dividing by 64 must
    // bring back exactly 77, at the borders too.
    std::memset(dib.GetBits(), 77, dib.SizeImage());
    dib.Reechantillonne(23, 17);
    for (int y = 0; y < 17; ++y)
        for (int x = 0; x < 23; ++x)
            ASSERT_EQ(lire24(dib, x, y), (Bgr{77, 77, 77})) << x << "," << y;
}

TEST(DibReechantillonne, StepEdgeOvershootIsClipped)
{
    DossierTemporaire dossier;
    CDib dib(10, 5, 8);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 10; ++x)
            *dib.PixelPtr(x, y) = x < 5 ? 0 : 255;
    // Only the width changes, by a factor of 4, so result column i lies at 2 * i eighths of a
    // source pixel.
    dib.Reechantillonne(40, 5);
    int mini = 255;
    int maxi = 0;
    for (int x = 0; x < 40; ++x)
    {
        mini = std::min<int>(mini, *dib.PixelPtr(x, 2));
        maxi = std::max<int>(maxi, *dib.PixelPtr(x, 2));
    }
    // The negative weights swing past the step on both sides. Column 14 adds up to -255 and must
    // be cut to 0; column 22 gives 9 * 255 * 8 / 64 = 286 and must be cut to 255.
    EXPECT_EQ(mini, 0);
    EXPECT_EQ(maxi, 255);
    // Phase 4 between the last dark and first light column: (-1*0 + 5*0 + 5*255 - 255) * 8 / 64.
    EXPECT_EQ(*dib.PixelPtr(18, 2), (5 * 255 - 255) * 8 / 64);
}

namespace
{

// The cubic convolution written straight from its definition, one pixel at a time.
int poids(int phase, int k)
{
    static const int table[8][4] = {{0, 8, 0, 0},   {0, 7, 1, 0},  {-1, 7, 2, 0}, {-1, 6, 3, 0},
                                    {-1, 5, 5, -1}, {0, 3, 6, -1}, {0, 2, 7, -1}, {0, 1, 7, 0}};
    return table[phase][k];
}

int reference(const CDib& s, int nW, int nH, int i, int j, int canal, int octets)
{
    // Position in eighths of a source pixel, rounded down. Going from 17 to 29 columns, i = 5
    // gives 680 / 29 = 23, so source column 2 at phase 7. The wide type keeps the product from
    // overflowing.
    const long long qx = 8ll * i * s.Width() / nW;
    const long long qy = 8ll * j * s.Height() / nH;
    const int x = static_cast<int>(qx / 8);
    const int y = static_cast<int>(qy / 8);
    long somme = 0;
    for (int k = 0; k < 4; ++k)
    {
        // The window runs from one pixel before to two after; outside the picture the border pixel
        // is repeated.
        const int yy = std::clamp(y + k - 1, 0, static_cast<int>(s.Height()) - 1);
        long ligne = 0;
        for (int m = 0; m < 4; ++m)
        {
            const int xx = std::clamp(x + m - 1, 0, static_cast<int>(s.Width()) - 1);
            ligne += poids(static_cast<int>(qx % 8), m) * s.PixelPtr(xx, yy)[canal + 0 * octets];
        }
        somme += poids(static_cast<int>(qy % 8), k) * ligne;
    }
    // The sum is 64 times the pixel value, so 16384 stands for 256 and anything from there on
    // becomes 255. The cut must precede the conversion to a byte, which would otherwise wrap.
    return somme < 0 ? 0 : somme >= 16384 ? 255 : static_cast<int>(somme / 64);
}

} // namespace

struct CasBicubique
{
    int w, h, nW, nH, bits;
};

class DibBicubique : public ::testing::TestWithParam<CasBicubique>
{
};

TEST_P(DibBicubique, EveryPixelMatchesTheDirectFormula)
{
    DossierTemporaire dossier;
    const auto cas = GetParam();
    auto source = motif(cas.w, cas.h, cas.bits);
    // Resizing happens in place, so the copy is changed and the source stays available to the
    // direct formula.
    CDib dib(*source);
    dib.Reechantillonne(cas.nW, cas.nH);
    ASSERT_EQ(dib.Width(), cas.nW);
    ASSERT_EQ(dib.Height(), cas.nH);
    const int octets = cas.bits / 8;
    for (int j = 0; j < cas.nH; ++j)
        for (int i = 0; i < cas.nW; ++i)
            for (int c = 0; c < octets; ++c)
                ASSERT_EQ(dib.PixelPtr(i, j)[c], reference(*source, cas.nW, cas.nH, i, j, c, octets))
                    << i << "," << j << " channel " << c;
}

// Covers growing, shrinking and one of each per axis, at three depths. No target is below half its
// source, so the averaging step plays no part and the plain formula applies.
INSTANTIATE_TEST_SUITE_P(Tailles, DibBicubique,
                         ::testing::Values(CasBicubique{17, 13, 29, 31, 24}, CasBicubique{30, 20, 20, 15, 24},
                                           CasBicubique{12, 9, 40, 7, 8}, CasBicubique{8, 8, 11, 5, 32},
                                           CasBicubique{6, 6, 5, 5, 24}),
                         [](const ::testing::TestParamInfo<CasBicubique>& info)
                         {
                             // Test names may hold only letters, digits and underscores, hence
                             // words like To and At between the numbers.
                             const auto& c = info.param;
                             return std::to_string(c.w) + "x" + std::to_string(c.h) + "To" +
                                    std::to_string(c.nW) + "x" + std::to_string(c.nH) + "At" +
                                    std::to_string(c.bits);
                         });

TEST(DibReechantillonneNN, FourToTwoColumnsTakesZeroAndTwo)
{
    DossierTemporaire dossier;
    auto dib = codee24(4, 3);
    dib->ReechantillonneNN(2, 3);
    ASSERT_EQ(dib->Width(), 2);
    EXPECT_EQ(lire24(*dib, 0, 1), attendu24(0, 1));
    // Column i comes from i * 4 / 2, so columns 0 and 1 take source columns 0 and 2; rows keep
    // their number.
    EXPECT_EQ(lire24(*dib, 1, 2), attendu24(2, 2));
    auto huit = codee8(4, 4);
    huit->ReechantillonneNN(8, 2);
    // From 4 by 4 to 8 by 2: column 3 * 4 / 8 = 1 and row 1 * 4 / 2 = 2, so the value is 1 + 16 *
    // 2 = 33.
    EXPECT_EQ(*huit->PixelPtr(3, 1), 1 + 16 * 2);
}

TEST(DibReechantillonneNN, NegativeSizeChangesNothing)
{
    DossierTemporaire dossier;
    auto dib = codee24(4, 3);
    dib->ReechantillonneNN(-2, 3);
    EXPECT_EQ(dib->Width(), 4);
    EXPECT_TRUE(dib->IsOK());
}

// Ties the copying version to the in-place one: the copy is made first, the source is shown to be
// untouched, and only then is the source itself resized and compared. In the other order the copy
// would be taken from an already resized picture.
TEST(DibReechantillonneNN, CopyHoldsWhatTheBitmapWouldBecomeAndLeavesItAsItIs)
{
    DossierTemporaire dossier;
    struct Cas
    {
        int largeur;
        int hauteur;
        bool huitBits;
    };
    for (const Cas cas :
         {Cas{2, 3, false}, Cas{7, 5, false}, Cas{1, 1, false}, Cas{8, 2, true}, Cas{3, 7, true}})
    {
        auto source = cas.huitBits ? codee8(4, 4) : codee24(4, 3);
        const CDib avant(*source);
        const std::unique_ptr<CDib> copie = source->CopieReechantillonneeNN(cas.largeur, cas.hauteur);
        ASSERT_TRUE(copie && copie->IsOK()) << cas.largeur << "x" << cas.hauteur;
        ASSERT_EQ(source->Width(), avant.Width());
        EXPECT_EQ(0, std::memcmp(source->GetBits(), avant.GetBits(), avant.SizeImage()));
        source->ReechantillonneNN(cas.largeur, cas.hauteur);
        ASSERT_EQ(copie->Width(), source->Width());
        ASSERT_EQ(copie->Height(), source->Height());
        ASSERT_EQ(copie->BitCount(), source->BitCount());
        // Only the pixels of each row are compared; the padding behind them is not part of the
        // promise.
        const std::size_t octetsLigne = static_cast<std::size_t>(cas.largeur) * (cas.huitBits ? 1 : 3);
        for (int y = 0; y < cas.hauteur; ++y)
            EXPECT_EQ(0, std::memcmp(copie->PixelPtr(0, y), source->PixelPtr(0, y), octetsLigne))
                << cas.largeur << "x" << cas.hauteur << " row " << y;
    }
    // Where the bitmap would stay as it is, there is no copy.
    auto dib = codee24(4, 3);
    EXPECT_EQ(dib->CopieReechantillonneeNN(-2, 3), nullptr);
    EXPECT_EQ(dib->Width(), 4);
}

TEST(DibReechantillonneDansRectangle, KeepsTheAspectInsideTheRectangle)
{
    DossierTemporaire dossier;
    auto dib = codee24(40, 20);
    dib->ReechantilloneDansRectangle(CRect(0, 0, 30, 30));
    // The width limits first: 40 shrinks to 30 and 20 follows to 15.
    EXPECT_EQ(dib->Width(), 30);
    EXPECT_EQ(dib->Height(), 15);
    // Starts from the 30 by 15 result. Only the size of the rectangle counts, 6 by 20, so the
    // width gives 6 and the height 15 * 6 / 30 = 3.
    dib->ReechantilloneDansRectangleNN(CRect(5, 5, 11, 25));
    EXPECT_EQ(dib->Width(), 6);
    EXPECT_EQ(dib->Height(), 3);
}

struct CasInterieur
{
    const char* nom;
    int place;
    CRect attendu;
};

class RectInterieurPlace : public ::testing::TestWithParam<CasInterieur>
{
};

TEST_P(RectInterieurPlace, SquareInLandscapeIsPlacedByFlags)
{
    DossierTemporaire dossier;
    const CRectInterieur r(CRect(0, 0, 400, 300), 100, 100, static_cast<e_Place>(GetParam().place));
    EXPECT_EQ(r.m_Rect, GetParam().attendu);
}

// The largest square is 300 by 300, which leaves 100 spare columns and no spare row. Left
// therefore starts at 0, centred at 50 and right at 100, while top and bottom change nothing.
INSTANTIATE_TEST_SUITE_P(Cas, RectInterieurPlace,
                         ::testing::Values(CasInterieur{"Centred", 0, CRect(50, 0, 350, 300)},
                                           CasInterieur{"Left", 0x1, CRect(0, 0, 300, 300)},
                                           CasInterieur{"RightBottom", 0x2 | 0x20, CRect(100, 0, 400, 300)},
                                           CasInterieur{"Top", 0x10, CRect(50, 0, 350, 300)}),
                         [](const ::testing::TestParamInfo<CasInterieur>& info) { return info.param.nom; });

TEST(RectInterieur, PortraitAspectSpansTheWidthOfATallRectangle)
{
    DossierTemporaire dossier;
    CRect outer(10, 10, 110, 410);
    const CRectInterieur r(outer, CSize(2, 1), e_Place_Bas);
    // An aspect of 2 to 1 over a width of 100 gives a height of 50; placed at the bottom it runs
    // from 410 - 50 = 360 to 410.
    EXPECT_EQ(r.m_Rect, CRect(10, 360, 110, 410));
}

TEST(RectInterieur, NonPositiveSizeLeavesTheRectangleEmpty)
{
    DossierTemporaire dossier;
    EXPECT_TRUE(CRectInterieur(CRect(0, 0, 400, 300), 0, 100, e_Place_Centre).m_Rect.IsRectEmpty());
    // A rectangle with negative width is not normalised here; it counts as having no room.
    EXPECT_TRUE(CRectInterieur(CRect(0, 0, -4, 300), 1, 1, e_Place_Centre).m_Rect.IsRectEmpty());
    CRectInterieur copie(CRectInterieur(CRect(0, 0, 400, 300), 1, 1, e_Place_Centre));
    // Width and height act only as proportions: 1 by 1 gives the same 300-wide square as 100 by
    // 100.
    EXPECT_EQ(copie.m_Rect, CRect(50, 0, 350, 300));
}

TEST(RectExterieur, SquareAroundLandscapeAndLandscapeAroundPortrait)
{
    DossierTemporaire dossier;
    CRect paysage(0, 0, 400, 300);
    // Covering 400 by 300 with a square takes 400 by 400, and the 100 extra rows are split evenly
    // above and below.
    EXPECT_EQ(CRectExterieur(paysage, CSize(1, 1)).m_Rect, CRect(0, -50, 400, 350));
    CRect portrait(0, 0, 100, 200);
    // At 2 to 1 the height of 200 asks for a width of 400, centred on column 50, hence -150 to
    // 250. The result may reach into negative coordinates.
    EXPECT_EQ(CRectExterieur(portrait, CSize(2, 1)).m_Rect, CRect(-150, 0, 250, 200));
}
