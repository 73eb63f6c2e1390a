/*
 * Checks the hue-range repair from one pixel's colour test up to whole images. stainedSkin paints
 * the usual picture, and hueCycle takes it through init, region, parameters, detect, initTarget,
 * correct and release in that order, returning plain numbers for the assertions. The blend test
 * makes its calls by hand, because it changes the class, defect map and strength that detection
 * leaves in the context before correction uses them.
 */
#include "HueRange.h"
#include "BitMap.h"
#include "EngineImage.h"
#include "Planes.h"

#include "dre/DreEngine.h"

#include <gtest/gtest.h>

namespace dre::test
{
namespace
{

constexpr int kSkin[3] = {200, 150, 130};  // display hue 21, lightness 73 %, saturation 18 %: in the box
constexpr int kStain[3] = {230, 110, 100}; // in the box too, with a larger red - green
constexpr int kLeaf[3] = {120, 170, 110};  // display hue 110: outside

// Adding half the divisor rounds non-negative values to the nearest step: 50 percent gives (12750
// + 50) / 100 = 128, and 10 degrees gives (2550 + 180) / 360 = 7.
int onScale(int value, int full)
{
    return (value * 255 + full / 2) / full;
}

struct BoxCase
{
    const char* what;
    int hueLow, hueHigh;
    int hue, lightness, saturation; // degrees and percents
    bool inside;
};

// A low limit above the high one makes the box run through 0: with 300 to 60, hues 350 and 10 are
// inside and 200 is outside.
const BoxCase kBoxCases[] = {
    {"default box, reddish", 300, 60, 10, 50, 30, true},
    {"default box, 90 degrees", 300, 60, 90, 50, 30, false},
    {"default box, too saturated", 300, 60, 10, 50, 45, false},
    {"default box, too dark", 300, 60, 10, 20, 30, false},
    {"wrapping box past 300", 300, 60, 350, 50, 30, true},
    {"wrapping box, blue", 300, 60, 200, 50, 30, false},
    {"plain box inside", 100, 200, 150, 50, 30, true},
    {"plain box below", 100, 200, 90, 50, 30, false},
};

class HueRangeBox : public ::testing::TestWithParam<BoxCase>
{
};

TEST_P(HueRangeBox, ClassifiesHueLightnessAndSaturation)
{
    const BoxCase& c = GetParam();
    DreContext context;
    PlanarImage image(8, 8, 8);
    image.init(&context, DRE_HUE_RANGE);
    DreHueParams p = context.hue;
    p.hueLow = c.hueLow;
    p.hueHigh = c.hueHigh;
    const HueBox box = hueBox(p);
    EXPECT_EQ(box.contains(onScale(c.hue, 360), onScale(c.lightness, 100), onScale(c.saturation, 100)),
              c.inside)
        << c.what;
}

INSTANTIATE_TEST_SUITE_P(Boxes, HueRangeBox, ::testing::ValuesIn(kBoxCases));

// Red minus green is 50 on the skin, 120 on the stain and -50 on the leaf. One column of skin, x =
// 24, parts stain and leaf.
PlanarImage stainedSkin()
{
    PlanarImage image(40, 30, 8);
    image.fill(kSkin[0], kSkin[1], kSkin[2]);
    image.paint(25, 0, 39, 29, kLeaf[0], kLeaf[1], kLeaf[2]);
    image.paint(20, 12, 23, 15, kStain[0], kStain[1], kStain[2]); // touches the leaf's fill window
    return image;
}

struct Cycle
{
    int detect = -99;
    // Keeps -99 when detection fails and correction is skipped, so tests that assert only on this
    // field still stop there.
    int correct = -99;
    int low = 0;
    int high = 0;
    int defects = -1;
};

// Passing one image as both source and target repairs it in place; a separate target may have
// another size.
Cycle hueCycle(PlanarImage& source, PlanarImage& target, std::initializer_list<DreParam> params = {})
{
    Cycle cycle;
    DreContext context;
    source.init(&context, DRE_HUE_RANGE);
    DRE_set_region(&context, 0, 0, source.width() - 1, source.height() - 1);
    EXPECT_EQ(DRE_set_params(&context, params), DRE_OK);
    cycle.detect = DRE_detect(&context, source.data());
    if (cycle.detect == DRE_OK)
    {
        cycle.low = context.hue.lowThreshold;
        cycle.high = context.hue.highThreshold;
        const DreBitMap* map = context.defectMap;
        // Counted before the release below, because the map is reached through the context.
        mapCountSet(map, 0, 0, map->width - 1, map->height - 1, &cycle.defects);
        EXPECT_EQ(target.initTarget(&context, DRE_HUE_RANGE), DRE_OK);
        cycle.correct = DRE_correct(&context, target.data());
    }
    EXPECT_EQ(DRE_release(&context), DRE_OK);
    return cycle;
}

TEST(HueRangeRepair, AReddishStainIsFilledFromItsOwnColourClass)
{
    PlanarImage image = stainedSkin();
    const PlanarImage before = image;
    const Cycle cycle = hueCycle(image, image);
    ASSERT_EQ(cycle.correct, DRE_OK);
    EXPECT_EQ(cycle.defects, 16);
    // With the stain's 120 stretched to 255, the skin's 50 lands at 50 * 255 / 120 = 106. The ramp
    // ends 64 higher, well below the stain.
    EXPECT_EQ(cycle.low, 106); // the skin's stretched red - green
    EXPECT_EQ(cycle.high, 170);
    // The leaf next to the stain never enters the fill.
    for (int y = 12; y <= 15; ++y)
        for (int x = 20; x <= 23; ++x)
            for (int c = 0; c < 3; ++c)
                ASSERT_EQ(image.at(c, x, y), kSkin[c]) << x << "," << y;
    EXPECT_EQ(largestDifference(image, before, 0, 0, 19, 29), 0);
    EXPECT_EQ(largestDifference(image, before, 24, 0, 39, 29), 0);
}

TEST(HueRangeRepair, ARampOfNoWidthGivesFullStrengthAboveTheLowThreshold)
{
    PlanarImage image = stainedSkin();
    // Width 0 makes both thresholds coincide. The skin lies on the low threshold itself, so a
    // count of 16 also shows that a value equal to the threshold is no defect.
    const Cycle cycle = hueCycle(image, image, {{DRE_HUE_RAMP_WIDTH, 0}});
    ASSERT_EQ(cycle.correct, DRE_OK);
    EXPECT_EQ(cycle.low, cycle.high);
    EXPECT_EQ(cycle.defects, 16);
    for (int c = 0; c < 3; ++c)
        EXPECT_EQ(image.at(c, 21, 13), kSkin[c]);
}

TEST(HueRangeRepair, OneRedMinusGreenValueEverywhereGivesNoStrength)
{
    PlanarImage image(30, 20, 8);
    image.fill(kSkin[0], kSkin[1], kSkin[2]);
    const PlanarImage before = image;
    // One value leaves no spread to stretch. Detection must still succeed, and correction must
    // accept the empty map and change no sample.
    const Cycle cycle = hueCycle(image, image);
    ASSERT_EQ(cycle.correct, DRE_OK);
    EXPECT_EQ(cycle.defects, 0);
    EXPECT_EQ(image.samples(), before.samples());
}

TEST(HueRangeRepair, AStrengthOf128Blends128Of255OfTheFill)
{
    PlanarImage image(20, 20, 8);
    image.fill(100, 100, 100);
    image.paint(10, 10, 10, 10, 200, 200, 200);
    DreContext context;
    image.init(&context, DRE_HUE_RANGE);
    DRE_set_region(&context, 0, 0, 19, 19);
    ASSERT_EQ(DRE_detect(&context, image.data()), DRE_OK);
    // Grey lies outside the default box; make every pixel a class member, the
    // one bright pixel the defect, at strength 128.
    auto* klass = static_cast<DreBitMap*>(context.detection.buffers[kHueClass]);
    mapFill(klass, 1);
    mapFill(context.defectMap, 0);
    mapPut(context.defectMap, 10, 10, 1);
    // Strengths lie row by row, 20 to a row, so this is x = 10, y = 10.
    static_cast<Sample*>(context.detection.buffers[kHueStrength])[10 * 20 + 10] = 128;
    ASSERT_EQ(image.initTarget(&context, DRE_HUE_RANGE), DRE_OK);
    ASSERT_EQ(DRE_correct(&context, image.data()), DRE_OK);
    DRE_release(&context);
    // The other class members are all 100, so the fill is 100: 200 - 100 * 128 / 255 = 149.8, and
    // adding 0.5 before truncation gives 150.
    const int expected = static_cast<int>((1.0 - 128.0 / 255.0) * 200 + 128.0 / 255.0 * 100 + 0.5);
    EXPECT_EQ(image.at(0, 10, 10), expected);
    EXPECT_EQ(image.at(2, 10, 10), expected);
    EXPECT_EQ(image.at(0, 9, 10), 100);
}

TEST(HueRangeRepair, TwelveBitSamplesAreRemappedForTheClassAndRepairedAtTheirDepth)
{
    PlanarImage image(40, 30, 12);
    const PlanarImage eight = stainedSkin();
    for (int c = 0; c < 3; ++c)
        for (int y = 0; y < 30; ++y)
            for (int x = 0; x < 40; ++x)
                image.at(c, x, y) = static_cast<std::uint16_t>(eight.at(c, x, y) * 4095 / 255);
    const Cycle cycle = hueCycle(image, image);
    ASSERT_EQ(cycle.correct, DRE_OK);
    EXPECT_EQ(cycle.defects, 16);
    EXPECT_EQ(image.at(0, 21, 13), kSkin[0] * 4095 / 255);
}

TEST(HueRangeScale, TargetsTwiceAndHalfTheSizeAreRepaired)
{
    PlanarImage source = stainedSkin();
    PlanarImage twice = source.enlarged(2);
    ASSERT_EQ(hueCycle(source, twice).correct, DRE_OK);
    for (int c = 0; c < 3; ++c)
    {
        // The stain's columns 20 to 23 and rows 12 to 15 double to 40 to 47 and 24 to 31; these
        // are two opposite corners.
        EXPECT_EQ(twice.at(c, 40, 24), kSkin[c]);
        EXPECT_EQ(twice.at(c, 47, 31), kSkin[c]);
    }
    EXPECT_EQ(twice.at(0, 60, 20), kLeaf[0]);

    PlanarImage half(20, 15, 8);
    // Taking every second pixel keeps the stain as columns 10 and 11, rows 6 and 7. The source can
    // be reused because only the enlarged copy went to correction.
    for (int c = 0; c < 3; ++c)
        for (int y = 0; y < 15; ++y)
            for (int x = 0; x < 20; ++x)
                half.at(c, x, y) = static_cast<std::uint16_t>(source.at(c, 2 * x, 2 * y));
    ASSERT_EQ(hueCycle(source, half).correct, DRE_OK);
    for (int c = 0; c < 3; ++c)
        EXPECT_EQ(half.at(c, 10, 6), kSkin[c]);
}

} // namespace
} // namespace dre::test
