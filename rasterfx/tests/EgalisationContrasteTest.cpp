/*
 * Checks contrast stretching in its two modes, one using a lookup table on the channels and one
 * working on luminance, along with the YCC helpers. Most pictures are grey, so the expected output
 * follows directly from the black and white points. Process changes the bitmap in place and
 * returns 0, or -1 when it refuses. The table it leaves in the object belongs to the last run, so
 * Donne_pLUT is read after Process.
 */
#include "rasterfx/EgalisationContraste.h"

#include "FxTestSupport.h"
#include "Ycc601.h"

#include "rasterlib/LUT.h"

#include <gtest/gtest.h>

#include <climits>

using fxtest::Bgr;

namespace
{

// Levels 40 to 200 in equal shares: every level holds more than 1 % of the samples.
CDib rampe40a200()
{
    return fxtest::bitmap24(161, 4, [](int x, int) { return Bgr{40 + x, 40 + x, 40 + x}; });
}

TEST(EgalisationContraste, ZeroPercentagesGiveIdentity)
{
    CEgalisationContraste e(CEgalisationContraste::eTypeLut, 0, 0);
    CDib image = rampe40a200();
    const CDib avant(image);
    EXPECT_EQ(e.Process(&image), 0);
    // A table is kept even when it changes nothing.
    ASSERT_NE(e.Donne_pLUT(), nullptr);
    EXPECT_TRUE(e.Donne_pLUT()->IsLinear45());
    EXPECT_TRUE(fxtest::memesPixels(image, avant));
}

// At 100 percent the measured ends 40 and 200 go to 0 and 255. Level 120 gives (120 - 40) * 255 /
// 160 = 127.5, cut to 127, and levels below the black point stay at 0. Column 80 of the ramp holds
// that level 120.
TEST(EgalisationContraste, FullPercentagesStretchToMeasuredPoints)
{
    CEgalisationContraste e(CEgalisationContraste::eTypeLut, 100, 100);
    CDib image = rampe40a200();
    EXPECT_EQ(e.Process(&image), 0);
    const unsigned char* lut = e.Donne_pLUT()->m_Lut;
    EXPECT_EQ(lut[40], 0);
    EXPECT_EQ(lut[120], 127);
    EXPECT_EQ(lut[200], 255);
    EXPECT_EQ(lut[30], 0);
    EXPECT_EQ(fxtest::pixel(image, 80, 1), (Bgr{127, 127, 127}));
}

// Black and white points are both 100, so there is no range to divide by. The table becomes a
// step: 100 and below give 0, 101 and above give 255, and the uniform picture turns black.
TEST(EgalisationContraste, UniformPictureBecomesStep)
{
    CEgalisationContraste e(CEgalisationContraste::eTypeLut, 100, 100);
    CDib image = fxtest::uni24(10, 10, {100, 100, 100});
    EXPECT_EQ(e.Process(&image), 0);
    const unsigned char* lut = e.Donne_pLUT()->m_Lut;
    EXPECT_EQ(lut[99], 0);
    EXPECT_EQ(lut[100], 0);
    EXPECT_EQ(lut[101], 255);
    EXPECT_EQ(fxtest::pixel(image, 3, 3), (Bgr{0, 0, 0}));
}

TEST(EgalisationContraste, LuminanceStretchKeepsGreyGrey)
{
    CEgalisationContraste e(CEgalisationContraste::eTypeLuminance, 100, 100);
    CDib image = rampe40a200();
    EXPECT_EQ(e.Process(&image), 0);
    // The luminance mode leaves no table to read, so callers must expect null here.
    EXPECT_EQ(e.Donne_pLUT(), nullptr);
    for (int x = 0; x < 161; x += 7)
    {
        const Bgr p = fxtest::pixel(image, x, 2);
        EXPECT_EQ(p.b, p.g) << x;
        EXPECT_EQ(p.g, p.r) << x;
    }
    // The stretch spreads the ramp: its darkest end gets darker, its brightest brighter.
    EXPECT_LT(fxtest::pixel(image, 0, 0).g, 40);
    EXPECT_GT(fxtest::pixel(image, 160, 0).g, 200);
}

TEST(EgalisationContraste, LuminanceStretchWithZeroPercentagesKeepsPicture)
{
    // b = 16 and w = 235: the table maps the studio range onto itself.
    CEgalisationContraste e(CEgalisationContraste::eTypeLuminance, 0, 0);
    CDib image = fxtest::uni24(4, 4, {90, 90, 90});
    EXPECT_EQ(e.Process(&image), 0);
    const Bgr p = fxtest::pixel(image, 1, 1);
    // The trip through YCC may cost one level. At 8 bits, for instance, 90 gives Y = 77 + 16 = 93,
    // and 1.164 * 77 = 89.6 is cut to 89.
    EXPECT_NEAR(p.g, 90, 1);
    EXPECT_EQ(p.b, p.r);
}

// The table of the earlier run must not outlive a run in the other mode, or a caller would read a
// curve that was not applied.
TEST(EgalisationContraste, TableGoneAfterLuminanceRun)
{
    CEgalisationContraste e(CEgalisationContraste::eTypeLut, 100, 100);
    CDib image = rampe40a200();
    EXPECT_EQ(e.Process(&image), 0);
    EXPECT_NE(e.Donne_pLUT(), nullptr);
    e.AffecteTypeEgalisation(CEgalisationContraste::eTypeLuminance);
    EXPECT_EQ(e.Process(&image), 0);
    EXPECT_EQ(e.Donne_pLUT(), nullptr);
}

// An unknown type, an 8-bit bitmap and a null pointer each give -1. The unknown type also leaves
// the pixels alone and creates no table.
TEST(EgalisationContraste, OtherTypeAndOtherDepthsChangeNothing)
{
    CEgalisationContraste e(static_cast<CEgalisationContraste::eType>(3), 100, 100);
    CDib image = rampe40a200();
    const CDib avant(image);
    EXPECT_EQ(e.Process(&image), -1);
    EXPECT_TRUE(fxtest::memesPixels(image, avant));
    EXPECT_EQ(e.Donne_pLUT(), nullptr);

    CEgalisationContraste lut(CEgalisationContraste::eTypeLut, 100, 100);
    CDib huitBits(8, 8, 8);
    EXPECT_EQ(lut.Process(&huitBits), -1);
    EXPECT_EQ(lut.Process(nullptr), -1);
}

TEST(EgalisationContraste, CopyOwnsItsTable)
{
    auto original = std::make_unique<CEgalisationContraste>(CEgalisationContraste::eTypeLut, 100, 100);
    CDib image = rampe40a200();
    original->Process(&image);
    const CEgalisationContraste copie(*original);
    ASSERT_NE(copie.Donne_pLUT(), nullptr);
    EXPECT_NE(copie.Donne_pLUT(), original->Donne_pLUT());
    // The original goes first, so the read below works only if the copy has a table of its own.
    original.reset();
    EXPECT_EQ(copie.Donne_pLUT()->m_Lut[200], 255);
}

TEST(EgalisationContraste, PercentagesWritableThroughReference)
{
    CEgalisationContraste e(CEgalisationContraste::eTypeLut, 10, 20);
    e.Donne_PCNoir() = 55;
    e.Donne_PCBlanc() = 66;
    EXPECT_EQ(e.Donne_PCNoir(), 55);
    EXPECT_EQ(e.Donne_PCBlanc(), 66);
    EXPECT_EQ(e.Donne_TypeEgalisation(), CEgalisationContraste::eTypeLut);
}

// Equal channels cancel in the chroma sums and leave the offset 128. Luma runs from 16 for black
// to 219 + 16 = 235 for white.
TEST(Ycc601, GreyHasNeutralChroma)
{
    for (int v : {0, 17, 128, 255})
    {
        const ycc601::Ycc c = ycc601::versYcc(v, v, v, ycc601::PRECISION_8);
        EXPECT_EQ(c.Cr, 128);
        EXPECT_EQ(c.Cb, 128);
    }
    EXPECT_EQ(ycc601::luminance(0, 0, 0, ycc601::PRECISION_8), 16);
    EXPECT_EQ(ycc601::luminance(255, 255, 255, ycc601::PRECISION_8), 235);
}

// 1607 has bit 3 clear and stays at 100, 1608 has it set and goes up to 101. 4095 would round to
// 256 and is held at 255.
TEST(Ycc601, TwelveBitsBackToBytesRoundsOnBitThree)
{
    EXPECT_EQ(ycc601::octetDepuis12(16 * 100 + 7), 100);
    EXPECT_EQ(ycc601::octetDepuis12(16 * 100 + 8), 101);
    EXPECT_EQ(ycc601::octetDepuis12(4095), 255);
}

} // namespace

namespace
{

// Percentages at both ends of the int range must still let each mode finish and return 0; the
// pixels are not checked.
TEST(EgalisationContraste, AbsurdPercentagesStayDefined)
{
    for (const auto type : {CEgalisationContraste::eTypeLut, CEgalisationContraste::eTypeLuminance})
    {
        CEgalisationContraste e(type, INT_MAX, INT_MIN);
        CDib image = rampe40a200();
        EXPECT_EQ(e.Process(&image), 0);
    }
}

} // namespace
