/*
 * Exercises scratch detection and repair on small images with lines painted at known places. Two
 * helpers drive the engine over one fixed region: detect stops after detection and copies the
 * defect map out, while cycle goes on to correct the image in place. Both run their calls in the
 * engine's order, stop at the first error code and release the context on either path. The
 * parameterised tests go through the detector types and the thickness settings, and the others
 * look at the median length, the fix modes and parameter validation.
 */
#include "EngineImage.h"

#include "BitMap.h"
#include "dre/DreEngine.h"

#include <gtest/gtest.h>

#include <vector>

namespace dre::test
{
namespace
{

// 64 x 44 pixels with inclusive corners, leaving a border of 8 pixels on each side of the 80 x 60
// test images.
constexpr DreRegion kRegion{8, 8, 71, 51};

// Detection alone; the defect map as rows of 0/1 in image coordinates of the region.
struct DetectedScratch
{
    // map stays empty unless code is DRE_OK, so check code before calling at().
    int code = DRE_OK;
    std::vector<std::vector<int>> map;
    // Takes image coordinates inside kRegion; there is no bounds check. Image pixel (8, 8) is map
    // cell (0, 0).
    bool at(int x, int y) const { return map[size_t(y - kRegion.y0)][size_t(x - kRegion.x0)] != 0; }
};

DetectedScratch detect(PlanarImage& image, std::initializer_list<DreParam> params)
{
    DreContext context;
    DetectedScratch d;
    d.code = image.init(&context, DRE_SCRATCH);
    if (d.code == DRE_OK)
        d.code = DRE_set_region(&context, kRegion.x0, kRegion.y0, kRegion.x1, kRegion.y1);
    if (d.code == DRE_OK)
        d.code = DRE_set_params(&context, params);
    if (d.code == DRE_OK)
        d.code = DRE_detect(&context, image.data());
    if (d.code == DRE_OK)
    {
        // The map is reached through the context, so its bits are copied out before DRE_release.
        const DreBitMap* map = context.defectMap;
        for (int y = 0; y < map->height; ++y)
        {
            d.map.emplace_back();
            for (int x = 0; x < map->width; ++x)
                d.map.back().push_back(mapGet(map, x, y));
        }
    }
    DRE_release(&context);
    return d;
}

// Detects and corrects on the same image, so the caller's pixels change. The result is the first
// code that is not DRE_OK, and the later steps are then skipped.
int cycle(PlanarImage& image, std::initializer_list<DreParam> params)
{
    DreContext context;
    int code = image.init(&context, DRE_SCRATCH);
    if (code == DRE_OK)
        code = DRE_set_region(&context, kRegion.x0, kRegion.y0, kRegion.x1, kRegion.y1);
    if (code == DRE_OK)
        code = DRE_set_params(&context, params);
    if (code == DRE_OK)
        code = DRE_detect(&context, image.data());
    // The target has to be set up between detection and correction, even when it is the image just
    // analysed.
    if (code == DRE_OK)
        code = image.initTarget(&context, DRE_SCRATCH);
    if (code == DRE_OK)
        code = DRE_correct(&context, image.data());
    DRE_release(&context);
    return code;
}

struct TypeCase
{
    // Becomes the suffix of the test's name, so it must be unique and free of spaces and
    // punctuation.
    const char* name;
    int type;
    bool horizontal;
};

class ScratchTypeTest : public testing::TestWithParam<TypeCase>
{
};

// A light line two pixels thick across the region on a textured ground.
TEST_P(ScratchTypeTest, FindsAPaintedLine)
{
    const TypeCase& c = GetParam();
    PlanarImage image(80, 60);
    image.paintTexture(1000, 3);
    // The line runs from border to border and thus crosses the whole region, leaving no line ends
    // inside it.
    if (c.horizontal)
        image.paint(0, 30, 79, 31, 3000, 3000, 3000);
    else
        image.paint(40, 0, 41, 59, 3000, 3000, 3000);
    // The angle follows the painted line: 0 for rows, 90 for columns.
    const DetectedScratch d = detect(image, {{DRE_SCRATCH_TYPE, c.type},
                                             {DRE_SCRATCH_ANGLE, c.horizontal ? 0.0 : 90.0},
                                             {DRE_SCRATCH_DILATION_FACTOR, 1},
                                             {DRE_SCRATCH_STDDEV_HI, 3.0}});
    ASSERT_EQ(d.code, DRE_OK);
    int missed = 0, stray = 0;
    for (int y = kRegion.y0; y <= kRegion.y1; ++y)
        for (int x = kRegion.x0; x <= kRegion.x1; ++x)
        {
            const bool onLine = c.horizontal ? (y == 30 || y == 31) : (x == 40 || x == 41);
            // The three rows or columns on either side of the line are not judged: with the line
            // on rows 30 and 31, rows 27 to 29 and 32 to 34 may be marked or not.
            const bool far = c.horizontal ? (y < 27 || y > 34) : (x < 37 || x > 44);
            // The bool adds 0 or 1, so both sums count pixels and a failure shows how many are
            // wrong.
            missed += onLine && !d.at(x, y);
            stray += far && d.at(x, y);
        }
    EXPECT_EQ(missed, 0);
    EXPECT_EQ(stray, 0);
}

INSTANTIATE_TEST_SUITE_P(Types, ScratchTypeTest,
                         testing::Values(TypeCase{"LightFilter", 1, true}, TypeCase{"BothFilter", 2, false},
                                         TypeCase{"Median", 3, true}, TypeCase{"MedianVertical", 3, false},
                                         TypeCase{"Lines", 4, true}, TypeCase{"LinesVertical", 4, false}),
                         [](const auto& info) { return info.param.name; });

TEST(ScratchValidationTest, TypeFourTakesOnlyRowsAndColumns)
{
    PlanarImage image(80, 60);
    DreContext context;
    ASSERT_EQ(image.init(&context, DRE_SCRATCH), DRE_OK);
    ASSERT_EQ(DRE_set_region(&context, kRegion.x0, kRegion.y0, kRegion.x1, kRegion.y1), DRE_OK);
    // Type and angle are each acceptable alone; it is the combination that is refused.
    EXPECT_EQ(DRE_set_params(&context, {{DRE_SCRATCH_TYPE, 4}, {DRE_SCRATCH_ANGLE, 45.0}}), DRE_ERR_STATE);
    // The same context accepts a valid set after the refusal. An angle above 90 is no error but is
    // stored as 90.
    EXPECT_EQ(DRE_set_params(&context, {{DRE_SCRATCH_TYPE, 3}, {DRE_SCRATCH_ANGLE, 100.0}}), DRE_OK);
    EXPECT_EQ(context.scratch.angle, 90.0f);
    DRE_release(&context);
}

struct ThicknessCase
{
    int thickness;
    int filterSize;
};

// The size is read straight after DRE_set_params, so it has to be worked out there and not at
// detection.
class ScratchThicknessTest : public testing::TestWithParam<ThicknessCase>
{
};

TEST_P(ScratchThicknessTest, SetsTheFilterSize)
{
    PlanarImage image(80, 60);
    DreContext context;
    ASSERT_EQ(image.init(&context, DRE_SCRATCH), DRE_OK);
    DRE_set_params(&context, {{DRE_SCRATCH_THICKNESS, GetParam().thickness}});
    EXPECT_EQ(context.scratch.filterSize, GetParam().filterSize);
    DRE_release(&context);
}

INSTANTIATE_TEST_SUITE_P(Thicknesses, ScratchThicknessTest,
                         testing::Values(ThicknessCase{2, 11}, ThicknessCase{5, 21}, ThicknessCase{13, 51}));

// A lone bright pixel is no line: the median along the line removes it, unless
// a length of 1 leaves that median out.
TEST(ScratchMedianTest, LengthOneSkipsTheMedianAlongTheLine)
{
    PlanarImage image(80, 60);
    image.fill(1000, 1000, 1000);
    image.paint(30, 30, 30, 30, 3000, 3000, 3000);
    image.paint(50, 40, 50, 40, 1010, 1010, 1010);
    // Both runs can share the image, since detect never corrects it. Only the length differs
    // between them.
    const DetectedScratch shortWindow =
        detect(image, {{DRE_SCRATCH_TYPE, 3}, {DRE_SCRATCH_LENGTH, 1}, {DRE_SCRATCH_DILATION_FACTOR, 1}});
    const DetectedScratch longWindow =
        detect(image, {{DRE_SCRATCH_TYPE, 3}, {DRE_SCRATCH_LENGTH, 2}, {DRE_SCRATCH_DILATION_FACTOR, 1}});
    ASSERT_EQ(shortWindow.code, DRE_OK);
    ASSERT_EQ(longWindow.code, DRE_OK);
    EXPECT_TRUE(shortWindow.at(30, 30));
    EXPECT_FALSE(longWindow.at(30, 30));
}

// On a horizontal line the pair along the row is never used: the line's own
// row ends differ from the rows above and below, which give the repair.
TEST(ScratchFixModeTest, HorizontalLineIsRepairedAcrossIt)
{
    PlanarImage image(80, 60);
    image.fill(1000, 1000, 1000);
    // Leaves 12 pixels of 2000 at each end of the brighter stretch. A repair along the row would
    // draw on those ends, while the rows above and below offer 1000, so the exact value tells
    // which pair was used.
    image.paint(8, 30, 71, 30, 2000, 2000, 2000);
    image.paint(20, 30, 59, 30, 3600, 3600, 3600);
    ASSERT_EQ(cycle(image, {{DRE_SCRATCH_TYPE, 3},
                            {DRE_SCRATCH_ANGLE, 0.0},
                            {DRE_SCRATCH_DILATION_FACTOR, 1},
                            {DRE_SCRATCH_FIX_MODE, 2}}),
              DRE_OK);
    // Only the brighter stretch is checked, not the ends at 2000.
    for (int x = 20; x <= 59; ++x)
        ASSERT_EQ(image.at(1, x, 30), 1000) << x;
}

TEST(ScratchFixModeTest, FillModeRepairsTheLineFromItsNeighbours)
{
    PlanarImage image(80, 60);
    image.paintTexture(1000, 5);
    // Taken before the line is painted, as the reference for the repair.
    PlanarImage clean = image;
    image.paint(0, 30, 79, 31, 3500, 3500, 3500);
    ASSERT_EQ(cycle(image, {{DRE_SCRATCH_TYPE, 3},
                            {DRE_SCRATCH_ANGLE, 0.0},
                            {DRE_SCRATCH_FIX_MODE, 1},
                            {DRE_EROSION_WINDOW_WIDTH, 5},
                            {DRE_EROSION_WINDOW_HEIGHT, 5},
                            {DRE_EROSION_PIXELS, 6}}),
              DRE_OK);
    // The texture under the line cannot be restored exactly, hence a tolerance, which is small
    // beside the 3500 of the line. The columns are limited to the region because the line also
    // runs through the border outside it.
    EXPECT_LT(largestDifference(image, clean, kRegion.x0, 30, kRegion.x1, 31), 200);
}

} // namespace
} // namespace dre::test
