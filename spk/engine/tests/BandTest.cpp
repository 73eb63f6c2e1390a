/*
 * Runs band detection and correction through the public engine calls on small painted images, and
 * checks the directional fill and its offset table directly. Two helpers own the context from init
 * to release: one returns the defect map as text, the other runs the full cycle into a target
 * image. The repair tests compare the result with the same picture painted without a band, so they
 * need no stored reference images.
 */
#include "BitMap.h"
#include "DirectionalFill.h"
#include "EngineImage.h"

#include "dre/DreEngine.h"

#include <gtest/gtest.h>

#include <vector>

namespace dre::test
{
namespace
{

struct Detected
{
    // A value the tests never expect, so a result that was not filled in cannot pass for success.
    int code = -99;
    std::vector<std::string> rows; // the defect map as text
    int count = 0;
};

Detected detectBand(PlanarImage& image, std::initializer_list<DreParam> params)
{
    Detected d;
    DreContext context;
    image.init(&context, DRE_BAND);
    // The corners are inclusive, hence width and height less one for the whole image.
    DRE_set_region(&context, 0, 0, image.width() - 1, image.height() - 1);
    EXPECT_EQ(DRE_set_params(&context, params), DRE_OK);
    d.code = DRE_detect(&context, image.data());
    if (d.code == DRE_OK)
    {
        // The map is reached through the context, so it is turned into text before the release
        // below.
        const DreBitMap* map = context.defectMap;
        for (int y = 0; y < map->height; ++y)
        {
            std::string row;
            for (int x = 0; x < map->width; ++x)
            {
                row += mapGet(map, x, y) ? 'X' : '.';
                d.count += mapGet(map, x, y);
            }
            d.rows.push_back(row);
        }
    }
    DRE_release(&context);
    return d;
}

// Source and target may be the same image, which gives a repair in place. The first failing step
// ends the cycle, and its code is returned after the context is released.
int bandCycle(PlanarImage& source, PlanarImage& target, std::initializer_list<DreParam> params)
{
    DreContext context;
    source.init(&context, DRE_BAND);
    DRE_set_region(&context, 0, 0, source.width() - 1, source.height() - 1);
    int code = DRE_set_params(&context, params);
    if (code == DRE_OK)
        code = DRE_detect(&context, source.data());
    if (code == DRE_OK)
        code = target.initTarget(&context, DRE_BAND);
    if (code == DRE_OK)
        code = DRE_correct(&context, target.data());
    DRE_release(&context);
    return code;
}

// Grey with a little texture and a reddish band of rows.
PlanarImage bandOfRows(int thickness)
{
    PlanarImage image(80, 60, 8);
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 80; ++x)
        {
            // The texture keeps the grey between 120 and 124.
            const int v = 120 + (x * 7 + y * 3) % 5;
            image.paint(x, y, x, y, v, v, v);
        }
    // Thickness 0 asks for rows 28 to 27, an empty span; the tests use this to get the clean
    // picture.
    image.paint(0, 28, 79, 28 + thickness - 1, 250, 120, 120);
    return image;
}

TEST(BandDetection, NoLevelFindsAnythingInAFlatRegion)
{
    PlanarImage image(40, 30, 8);
    // The cycle writes into its own source, so the comparison needs a copy taken beforehand.
    const PlanarImage before = image;
    const Detected d = detectBand(image, {});
    ASSERT_EQ(d.code, DRE_OK);
    EXPECT_EQ(d.count, 0);
    ASSERT_EQ(bandCycle(image, image, {}), DRE_OK);
    EXPECT_EQ(image.samples(), before.samples());
}

TEST(BandDetection, DirectionMinusOneSeeksColumnsInATallRegion)
{
    PlanarImage image(100, 300, 8);
    image.fill(120, 120, 120);
    // Four full columns, 48 to 51, in a region taller than it is wide. The direction is left at
    // its default, so the search has to choose columns by itself.
    image.paint(48, 0, 51, 299, 250, 120, 120);
    const Detected d = detectBand(image, {{DRE_BAND_MODE, 2}, {DRE_BAND_DILATION, 1}});
    ASSERT_EQ(d.code, DRE_OK);
    // The exact count holds because dilation 1 does not widen the marks.
    EXPECT_EQ(d.count, 4 * 300);
    for (const std::string& row : d.rows)
        ASSERT_EQ(row.find('X'), 48u);
}

TEST(BandDetection, SensitivityFiftyKeepsTheMarksOfTheRunsCheck)
{
    // The band's left half stretches to 255, its right half to 221: level 240
    // marks the left half only.
    PlanarImage image(80, 60, 8);
    image.fill(100, 100, 100);
    image.paint(0, 28, 39, 31, 250, 100, 100);
    image.paint(40, 28, 79, 31, 230, 100, 100);
    const Detected neutral = detectBand(image, {{DRE_BAND_MODE, 2}, {DRE_BAND_DILATION, 1}});
    ASSERT_EQ(neutral.code, DRE_OK);
    EXPECT_EQ(neutral.count, 4 * 40);
    EXPECT_EQ(neutral.rows[28], std::string(40, 'X') + std::string(40, '.'));
    // At 70 the level drops far enough to take in the right half at 221 as well, so all 80 columns
    // are marked.
    const Detected lowered =
        detectBand(image, {{DRE_BAND_MODE, 2}, {DRE_BAND_DILATION, 1}, {DRE_BAND_SENSITIVITY, 70}});
    EXPECT_EQ(lowered.count, 4 * 80);
    // At 30 the level rises, but the left half sits at 255 and stays marked.
    const Detected raised =
        detectBand(image, {{DRE_BAND_MODE, 2}, {DRE_BAND_DILATION, 1}, {DRE_BAND_SENSITIVITY, 30}});
    EXPECT_EQ(raised.count, 4 * 40);
}

struct RepairCase
{
    // Printed with a failure to tell which case it was.
    const char* what;
    int mode;
    int fixMode;
    int thickness;
    int dilation;
};

class BandRepair : public ::testing::TestWithParam<RepairCase>
{
};

TEST_P(BandRepair, BringsTheBandBackToItsSurroundings)
{
    const RepairCase& c = GetParam();
    PlanarImage image = bandOfRows(c.thickness);
    const PlanarImage clean = bandOfRows(0);
    ASSERT_EQ(
        bandCycle(image, image,
                  {{DRE_BAND_MODE, c.mode}, {DRE_BAND_FIX_MODE, c.fixMode}, {DRE_BAND_DILATION, c.dilation}}),
        DRE_OK)
        << c.what;
    // The texture alone varies by 4 levels, so the filled rows can only be close to the clean
    // ones, not equal.
    EXPECT_LE(largestDifference(image, clean, 0, 28, 79, 28 + c.thickness - 1), 6) << c.what;
    // Rows 0 to 20 lie well clear of the band and its dilation and must come back unchanged.
    EXPECT_EQ(largestDifference(image, clean, 0, 0, 79, 20), 0) << c.what;
}

INSTANTIATE_TEST_SUITE_P(FixModes, BandRepair,
                         ::testing::Values(RepairCase{"neighbour fill", 2, 1, 4, 5},
                                           RepairCase{"directional fill", 2, 2, 4, 5},
                                           RepairCase{"blue-relieved mix", 1, 2, 4, 5},
                                           RepairCase{"one pixel deep", 2, 2, 1, 1}));

TEST(BandRepair, DirectionalFillOfAOnePixelDeepDefectUsesOnePixelEachSide)
{
    // Search length 2: a complete direction still needs a pixel on each side.
    const int w = 5, h = 5;
    std::vector<Sample> source(3 * w * h, 0), output(3 * w * h, 0);
    for (int c = 0; c < 3; ++c)
        for (int x = 0; x < w; ++x)
        {
            // Samples are stored plane by plane: channel, then row, then column. Only rows 1 and 3
            // get values, and the rest stay 0.
            source[c * w * h + 1 * w + x] = 100;
            source[c * w * h + 3 * w + x] = 140;
        }
    std::vector<unsigned char> block(dreMapBufferBytes(w, h));
    DreBitMap* defects = nullptr;
    mapInitInBlock(block.data(), w, h, &defects);
    // The whole of row 2 is defective, so the horizontal direction offers no valid pixel.
    mapFillRect(defects, 0, 2, 4, 2, 1);
    ASSERT_EQ(directionalFillPixel(source.data(), output.data(), w, h, defects, 2, 2, 2), DRE_OK);
    // The mean of 100 above and 140 below. Taking in the zeros of rows 0 and 4 would pull the
    // result under 120.
    EXPECT_EQ(output[2 * w + 2], 120);
    // Without a valid pixel anywhere the reach grows to its end and fails.
    mapFillRect(defects, 0, 0, 4, 4, 1);
    EXPECT_EQ(directionalFillPixel(source.data(), output.data(), w, h, defects, 2, 2, 2), DRE_ERR_ARGUMENT);
}

// Directions are numbered in steps of 22.5 degrees, so 0 runs along a row and 4 along a column.
TEST(BandDirections, OffsetTablesFollowTheirAngles)
{
    EXPECT_EQ(directionOffset(0, 5).dx, 5);
    EXPECT_EQ(directionOffset(0, 5).dy, 0);
    EXPECT_EQ(directionOffset(4, 5).dx, 0);
    EXPECT_EQ(directionOffset(4, 5).dy, 5);
    // 22.5 degrees: tan = 0.414; 2 x 0.414 = 0.83 rounds up.
    EXPECT_EQ(directionOffset(1, 2).dy, 1);
    // One step at 0.414 rounds down, so the nearest pixel of this direction lies on the row
    // itself.
    EXPECT_EQ(directionOffset(1, 1).dy, 0);
    // 157.5 degrees: t k = -0.414 rounds down to -1, then both negate.
    EXPECT_EQ(directionOffset(7, 1).dx, -1);
    EXPECT_EQ(directionOffset(7, 1).dy, 1);
    // 67.5 degrees: (k / t, k), 3 / 2.414 = 1.24 rounds down.
    EXPECT_EQ(directionOffset(3, 3).dx, 1);
    EXPECT_EQ(directionOffset(3, 3).dy, 3);
}

TEST(BandScale, TargetsTwiceAndHalfTheSizeAreRepaired)
{
    PlanarImage source = bandOfRows(4);
    const PlanarImage clean = bandOfRows(0);
    PlanarImage twice = source.enlarged(2);
    const PlanarImage cleanTwice = clean.enlarged(2);
    ASSERT_EQ(bandCycle(source, twice, {{DRE_BAND_MODE, 2}}), DRE_OK);
    // Rows 28 to 31 of the source become rows 56 to 63 at twice the size.
    EXPECT_LE(largestDifference(twice, cleanTwice, 0, 56, 159, 63), 6);

    PlanarImage half(40, 30, 8);
    for (int c = 0; c < 3; ++c)
        for (int y = 0; y < 30; ++y)
            for (int x = 0; x < 40; ++x)
                half.at(c, x, y) = static_cast<std::uint16_t>(source.at(c, 2 * x, 2 * y));
    ASSERT_EQ(bandCycle(source, half, {{DRE_BAND_MODE, 2}}), DRE_OK);
    // Red was 250 inside the band and at most 124 around it; a value up to 130 shows that the
    // pixel was refilled.
    EXPECT_LE(half.at(0, 20, 14), 130);
    EXPECT_LE(half.at(0, 20, 15), 130);
}

} // namespace
} // namespace dre::test
