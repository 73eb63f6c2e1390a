/*
 * Exercises the engine's frame: argument checks, the order of stages, parameter lists, region
 * mapping, buffer planning and buffer ownership. A context starts in the detection stage with
 * DRE_init, takes a region and parameters, and moves to the correction stage with DRE_init_target,
 * after which region changes and detection are refused. Most tests walk this path and stop at the
 * point of interest, reading the context's fields directly. The last ones run full corrections to
 * compare buffer modes and range modes.
 */
#include "EngineImage.h"
#include "MedianWindow.h"
#include "RedEyeBlob.h"

#include "dre/DreEngine.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace dre::test
{
namespace
{

// Map buffers hold the header and the rows in one block, so planned map sizes are row bytes plus
// this.
constexpr std::size_t kMapHeader = sizeof(DreBitMap);

struct InitCase
{
    const char* what;
    // In the order of the DRE_init arguments, so a table row reads like a call.
    int width, height, bytes, depth, red, green, blue, step, padding, variant, bufferMode, rangeMode;
    int expected;
};

// Each refused row differs from the plain row in a single value, which pins the refusal on that
// value. Variant 2 accepts range mode 99, while variant 0 refuses 7.
const InitCase kInitCases[] = {
    {"plain", 10, 10, 2, 12, 0, 100, 200, 1, 0, 0, 1, 0, DRE_OK},
    {"hooks behave as plain", 10, 10, 2, 12, 0, 100, 200, 1, 0, 2, 0, 99, DRE_OK},
    {"luma and chroma at depth 8", 10, 10, 1, 8, 0, 1, 2, 3, 0, 4, 1, 1, DRE_OK},
    {"zero width", 0, 10, 2, 12, 0, 100, 200, 1, 0, 0, 1, 0, DRE_ERR_ARGUMENT},
    {"zero height", 10, 0, 2, 12, 0, 100, 200, 1, 0, 0, 1, 0, DRE_ERR_ARGUMENT},
    {"zero bytes per sample", 10, 10, 0, 12, 0, 100, 200, 1, 0, 0, 1, 0, DRE_ERR_ARGUMENT},
    {"depth 0", 10, 10, 2, 0, 0, 100, 200, 1, 0, 0, 1, 0, DRE_ERR_ARGUMENT},
    {"depth 16 does not fit signed work samples", 10, 10, 2, 16, 0, 100, 200, 1, 0, 0, 1, 0,
     DRE_ERR_ARGUMENT},
    {"negative offset", 10, 10, 2, 12, 0, -1, 200, 1, 0, 0, 1, 0, DRE_ERR_ARGUMENT},
    {"zero step", 10, 10, 2, 12, 0, 100, 200, 0, 0, 0, 1, 0, DRE_ERR_ARGUMENT},
    {"negative padding", 10, 10, 2, 12, 0, 100, 200, 1, -1, 0, 1, 0, DRE_ERR_ARGUMENT},
    {"variant 5", 10, 10, 2, 12, 0, 100, 200, 1, 0, 5, 1, 0, DRE_ERR_ARGUMENT},
    {"variant -1", 10, 10, 2, 12, 0, 100, 200, 1, 0, -1, 1, 0, DRE_ERR_ARGUMENT},
    {"buffer mode 2", 10, 10, 2, 12, 0, 100, 200, 1, 0, 0, 2, 0, DRE_ERR_ARGUMENT},
    {"luma and chroma at depth 12", 10, 10, 2, 12, 0, 100, 200, 1, 0, 0, 1, 1, DRE_ERR_ARGUMENT},
    {"range mode 7", 10, 10, 2, 12, 0, 100, 200, 1, 0, 0, 1, 7, DRE_ERR_ARGUMENT},
};

class FrameInit : public ::testing::TestWithParam<InitCase>
{
};

TEST_P(FrameInit, ChecksTheLayoutVariantAndModes)
{
    const InitCase& c = GetParam();
    DreContext context;
    EXPECT_EQ(DRE_init(&context, c.width, c.height, c.bytes, c.depth, c.red, c.green, c.blue, c.step,
                       c.padding, c.variant, c.bufferMode, c.rangeMode),
              c.expected)
        << c.what;
}

// The target layout is checked the same way.
TEST_P(FrameInit, ChecksTheTargetLikeTheSource)
{
    const InitCase& c = GetParam();
    DreContext context;
    // Variants -1 and 5 would already stop the source, so dust takes their place there and the bad
    // value reaches only the target call. Valid variants are used for both, because a target of
    // another variant is refused.
    const int variant = c.variant >= 0 && c.variant <= 4 ? c.variant : DRE_DUST;
    ASSERT_EQ(DRE_init(&context, 10, 10, 2, 12, 0, 100, 200, 1, 0, variant, 1, 0), DRE_OK);
    // The target call needs a region to map, so one is set first.
    ASSERT_EQ(DRE_set_region(&context, 1, 1, 3, 3), DRE_OK);
    EXPECT_EQ(DRE_init_target(&context, c.width, c.height, c.bytes, c.depth, c.red, c.green, c.blue, c.step,
                              c.padding, c.variant, c.bufferMode, c.rangeMode),
              c.expected)
        << c.what;
    DRE_release(&context);
}

INSTANTIATE_TEST_SUITE_P(Arguments, FrameInit, ::testing::ValuesIn(kInitCases));

TEST(FrameInit, LumaChromaModeSetsWideClipLimits)
{
    DreContext context;
    ASSERT_EQ(DRE_init(&context, 4, 4, 1, 8, 0, 1, 2, 3, 0, DRE_DUST, 1, DRE_RANGE_LUMA_CHROMA), DRE_OK);
    // The clip limits of the converted channels go past the 0 to 255 of the stored samples on both
    // sides.
    EXPECT_EQ(context.source.clip[1].low, -345);
    EXPECT_EQ(context.source.clip[2].high, 566);
    // A fresh context marks the missing region with -1.
    EXPECT_EQ(context.region.x0, -1);
    EXPECT_EQ(context.stage, DRE_STAGE_DETECTION);
}

struct StageCase
{
    const char* what;
    // Gets a context that has a region and is still in the detection stage, and answers the code
    // to compare, or a sum of codes when several calls are made.
    std::function<int(DreContext&, PlanarImage&)> call;
    int expected;
};

// Each call runs on a dust context of a 40 x 30 image with region (5, 5)-(14, 12).
const StageCase kStageCases[] = {
    {"null context everywhere",
     [](DreContext&, PlanarImage& i)
     {
         // The six codes are added up so that one comparison covers all calls that take a context.
         return DRE_set_region(nullptr, 0, 0, 1, 1) + DRE_detect(nullptr, i.data()) +
                DRE_correct(nullptr, i.data()) + DRE_release(nullptr) + DRE_set_params(nullptr, {}) +
                DRE_init(nullptr, 1, 1, 2, 12, 0, 0, 0, 1, 0, 0, 1, 0);
     },
     6 * DRE_ERR_ARGUMENT},
    {"region outside the image",
     [](DreContext& c, PlanarImage&) { return DRE_set_region(&c, 30, 5, 40, 10); }, DRE_ERR_ARGUMENT},
    {"region inverted", [](DreContext& c, PlanarImage&) { return DRE_set_region(&c, 10, 5, 9, 10); },
     DRE_ERR_ARGUMENT},
    {"null image", [](DreContext& c, PlanarImage&) { return DRE_detect(&c, nullptr); }, DRE_ERR_ARGUMENT},
    {"correct before the target", [](DreContext& c, PlanarImage& i) { return DRE_correct(&c, i.data()); },
     DRE_ERR_STATE},
    {"region after the target",
     [](DreContext& c, PlanarImage& i)
     {
         // Setting up the target needs no detection beforehand, only the region, and it is what
         // moves the context into the correction stage.
         i.initTarget(&c, DRE_DUST);
         return DRE_set_region(&c, 1, 1, 5, 5);
     },
     DRE_ERR_STATE},
    {"detect after the target",
     [](DreContext& c, PlanarImage& i)
     {
         i.initTarget(&c, DRE_DUST);
         return DRE_detect(&c, i.data());
     },
     DRE_ERR_STATE},
    {"target of another variant", [](DreContext& c, PlanarImage& i) { return i.initTarget(&c, DRE_SCRATCH); },
     DRE_ERR_ARGUMENT},
    {"release of a broken stage",
     [](DreContext& c, PlanarImage&)
     {
         // No stage has the number 7, so release answers an error instead of acting on it.
         c.stage = 7;
         return DRE_release(&c);
     },
     DRE_ERR_STATE},
    {"buffers asked with a null output",
     [](DreContext& c, PlanarImage&)
     {
         int count;
         std::size_t sizes[16];
         void* buffers[16];
         // The null pointer is reported before the buffer mode, which would give DRE_ERR_SIZE as
         // in the next case.
         return DRE_get_buffers(&c, &count, sizes, buffers, nullptr);
     },
     DRE_ERR_ARGUMENT},
    {"buffers asked in engine mode",
     [](DreContext& c, PlanarImage&)
     {
         int count, release[16];
         std::size_t sizes[16];
         void* buffers[16];
         // In engine mode the buffers are not the caller's to ask for or to supply; both
         // directions answer DRE_ERR_SIZE.
         return DRE_get_buffers(&c, &count, sizes, buffers, release);
     },
     DRE_ERR_SIZE},
    {"buffers given in engine mode",
     [](DreContext& c, PlanarImage&)
     {
         std::size_t size = 8;
         std::vector<char> block(8);
         void* buffers[1] = {block.data()};
         return DRE_set_buffers(&c, 1, &size, buffers);
     },
     DRE_ERR_SIZE},
    {"no buffers given",
     [](DreContext& c, PlanarImage&)
     {
         std::size_t size = 8;
         void* buffers[1] = {&size};
         // A count of 0 is likewise an argument error, found before the mode is considered.
         return DRE_set_buffers(&c, 0, &size, buffers);
     },
     DRE_ERR_ARGUMENT},
    {"a zeroed context offers nothing",
     [](DreContext&, PlanarImage& i)
     {
         // Zeroing is not the same as DRE_init: a blank context is in no usable stage, so each
         // call answers DRE_ERR_STATE.
         DreContext blank{};
         return DRE_set_region(&blank, 0, 0, 1, 1) + DRE_detect(&blank, i.data()) +
                DRE_set_params(&blank, {});
     },
     3 * DRE_ERR_STATE},
};

class FrameStages : public ::testing::TestWithParam<StageCase>
{
};

TEST_P(FrameStages, RefusesCallsOutOfTurn)
{
    PlanarImage image(40, 30);
    image.fill(1000, 1000, 1000);
    DreContext context;
    // Each case gets a context of its own, so a call that changes the stage cannot affect the next
    // case.
    ASSERT_EQ(image.init(&context, DRE_DUST), DRE_OK);
    ASSERT_EQ(DRE_set_region(&context, 5, 5, 14, 12), DRE_OK);
    EXPECT_EQ(GetParam().call(context, image), GetParam().expected) << GetParam().what;
    DRE_release(&context);
}

INSTANTIATE_TEST_SUITE_P(Calls, FrameStages, ::testing::ValuesIn(kStageCases));

TEST(FrameStages, DetectionNeedsARegion)
{
    PlanarImage image(40, 30);
    DreContext context;
    image.init(&context, DRE_DUST);
    EXPECT_EQ(DRE_detect(&context, image.data()), DRE_ERR_STATE);
}

TEST(FrameParams, ListsApplyInOrderAndValidateForTheStage)
{
    PlanarImage image(40, 30);
    DreContext context;
    image.init(&context, DRE_DUST);
    EXPECT_EQ(DRE_set_params(&context, {}), DRE_OK); // defaults are valid
    // Ids the engine does not know are passed over without an error, for whole numbers and
    // fractions alike.
    EXPECT_EQ(DRE_set_params(&context, {{DreIntParam{0x1999}, 5}, {DreFloatParam{0x1299}, 2.0}}), DRE_OK);

    // A bad preset kind stops the list: the pair after it is not applied.
    EXPECT_EQ(DRE_set_params(&context, {{DRE_DUST_PRESET, 4}, {DRE_DUST_DILATION_FACTOR, 7}}),
              DRE_ERR_ARGUMENT);
    // Still the default, so the 7 after the bad preset never arrived.
    EXPECT_EQ(context.dust.dilationFactor, 3);

    // An invalid value stays applied but fails validation, and detection refuses it.
    EXPECT_EQ(DRE_set_params(&context, {{DRE_DUST_FILTER_SIZE, 12}}), DRE_ERR_STATE);
    EXPECT_EQ(context.dust.filterSize, 12);
    DRE_set_region(&context, 5, 5, 30, 20);
    EXPECT_EQ(DRE_detect(&context, image.data()), DRE_ERR_STATE);

    // A list ended early by id 0.
    const DreParam list[] = {{DRE_DUST_FILTER_SIZE, 21}, {DreFloatParam{0}, 0.0}, {DRE_DUST_FILTER_SIZE, 13}};
    // The pair after the id 0 would set 13; the size stays 21 although the count says 3.
    EXPECT_EQ(DRE_set_params(&context, list, 3), DRE_OK);
    EXPECT_EQ(context.dust.filterSize, 21);
    EXPECT_EQ(context.dust.avgCount, 176); // 21 x (21 x 0.4) + 0.5
    // Setting the filter size also recomputes the work area: the region is 26 wide, plus a margin
    // of 21 / 2 = 10 on each side. The sum, 46, exceeds the 40 pixels of the image, so this width
    // is not cut at the edges.
    EXPECT_EQ(context.detection.workWidth, 26 + 20);

    // In the correction stage the correction set is validated and the region mapped again.
    ASSERT_EQ(image.initTarget(&context, DRE_DUST), DRE_OK);
    // Here 16 is refused, yet the width of 3 from the same list stays applied, so the next list
    // needs only to lower the pixel count.
    EXPECT_EQ(DRE_set_params(&context, {{DRE_EROSION_WINDOW_WIDTH, 3}, {DRE_EROSION_PIXELS, 16}}),
              DRE_ERR_STATE);
    EXPECT_EQ(DRE_set_params(&context, {{DRE_EROSION_PIXELS, 15}}), DRE_OK);
    DRE_release(&context);
}

TEST(FrameParams, DefaultDustFilterSizeFollowsTheSourceWidth)
{
    // Widths on both sides of the steps: up to 768 gives 11, up to 1536 gives 23, up to 2304 gives
    // 33, and anything wider 45.
    const int cases[][2] = {{768, 11}, {769, 23}, {1536, 23}, {2304, 33}, {2305, 45}};
    for (const auto& c : cases)
    {
        DreContext context;
        ASSERT_EQ(DRE_init(&context, c[0], 4, 2, 12, 0, 0, 0, 1, 0, DRE_DUST, 1, 0), DRE_OK);
        EXPECT_EQ(context.dust.filterSize, c[1]) << "width " << c[0];
        // The averaging count does not follow the width: 48 is what filter 11 gives (11 x 4.4 +
        // 0.5, cut), and it stays so for each default size. Only setting the size as a parameter
        // derives it anew.
        EXPECT_EQ(context.dust.avgCount, 48);
    }
}

TEST(FrameParams, PresetsFillTheDustRecord)
{
    DreDustParams p{};
    // The first argument is the polarity, 0 to 2, and the second the kind, 1 to 3; the refusals
    // below try 3 and 0 just outside.
    ASSERT_EQ(DRE_get_preset(2, 1, &p), DRE_OK);
    EXPECT_EQ(p.polarity, 2);
    EXPECT_EQ(p.darkThreshold, 200);
    EXPECT_EQ(p.lightThreshold, 100);
    EXPECT_EQ(p.filterSize, 11);
    EXPECT_EQ(p.avgCount, 48);
    EXPECT_EQ(p.fillPixels, 6);
    ASSERT_EQ(DRE_get_preset(0, 2, &p), DRE_OK);
    EXPECT_EQ(p.filterSize, 45);
    // Derived from the filter size as for a parameter: 45 x (45 x 0.4) = 810.
    EXPECT_EQ(p.avgCount, 810);
    ASSERT_EQ(DRE_get_preset(1, 3, &p), DRE_OK);
    EXPECT_FLOAT_EQ(p.darkStdDev, 2.0f);
    EXPECT_FLOAT_EQ(p.lightStdDev, 2.0f);
    EXPECT_EQ(DRE_get_preset(3, 1, &p), DRE_ERR_ARGUMENT);
    EXPECT_EQ(DRE_get_preset(0, 0, &p), DRE_ERR_ARGUMENT);
    EXPECT_EQ(DRE_get_preset(0, 1, nullptr), DRE_ERR_ARGUMENT);

    // A preset through the parameters replaces the whole record for the current polarity.
    DreContext context;
    PlanarImage image(40, 30);
    image.init(&context, DRE_DUST);
    DRE_set_region(&context, 5, 5, 14, 12);
    // Order matters: the preset comes last, so it overwrites the 900 with its own 200, while
    // polarity 0, set before it, selects the record.
    EXPECT_EQ(DRE_set_params(&context,
                             {{DRE_DUST_POLARITY, 0}, {DRE_DUST_DARK_THRESHOLD, 900}, {DRE_DUST_PRESET, 2}}),
              DRE_OK);
    EXPECT_EQ(context.dust.polarity, 0);
    EXPECT_EQ(context.dust.darkThreshold, 200);
    // Filter 45 adds 22 pixels on each side of the 10 wide region.
    EXPECT_EQ(context.detection.workWidth, 10 + 44);
}

struct MapCase
{
    const char* what;
    int targetWidth, targetHeight;
    int code;
    // Expected inclusive region. Enlarging by 2 takes 10 to 20 and 19 to 39, the end of the
    // doubled pixel; halving takes them to 5 and 9. Each axis has its own factor, and a factor
    // such as 1.5 is refused.
    DreRegion target;
};

// Source 100 x 80, region (10, 20)-(19, 29).
const MapCase kMapCases[] = {
    {"same size", 100, 80, DRE_OK, {10, 20, 19, 29}},
    {"twice", 200, 160, DRE_OK, {20, 40, 39, 59}},
    {"half", 50, 40, DRE_OK, {5, 10, 9, 14}},
    {"one and a half", 150, 120, DRE_ERR_ARGUMENT, {}},
    {"twice across only", 200, 80, DRE_OK, {20, 20, 39, 29}},
};

class FrameRegionMapping : public ::testing::TestWithParam<MapCase>
{
};

TEST_P(FrameRegionMapping, ScalesTheRegionByWholeFactors)
{
    const MapCase& c = GetParam();
    DreContext context;
    PlanarImage source(100, 80), target(c.targetWidth, c.targetHeight);
    source.init(&context, DRE_DUST);
    DRE_set_region(&context, 10, 20, 19, 29);
    ASSERT_EQ(target.initTarget(&context, DRE_DUST), c.code) << c.what;
    // A refused target has no mapped region to compare.
    if (c.code != DRE_OK)
        return;
    EXPECT_EQ(context.targetRegion.x0, c.target.x0) << c.what;
    EXPECT_EQ(context.targetRegion.y0, c.target.y0) << c.what;
    EXPECT_EQ(context.targetRegion.x1, c.target.x1) << c.what;
    EXPECT_EQ(context.targetRegion.y1, c.target.y1) << c.what;
    // The correction works on the bare region; the margins of the detection are not added.
    EXPECT_EQ(context.correction.workWidth, c.target.x1 - c.target.x0 + 1);
}

INSTANTIATE_TEST_SUITE_P(Scales, FrameRegionMapping, ::testing::ValuesIn(kMapCases));

TEST(FrameRegionMapping, ARegionTooSmallForTheReductionHasNoTarget)
{
    DreContext context;
    PlanarImage source(100, 80), target(25, 20);
    source.init(&context, DRE_DUST);
    // The target is a quarter of the source, and a region of 3 x 3 pixels is smaller than the 4 x
    // 4 block behind one target pixel.
    DRE_set_region(&context, 10, 20, 12, 22);
    EXPECT_EQ(target.initTarget(&context, DRE_DUST), DRE_ERR_ARGUMENT);
}

struct PlanCase
{
    const char* what;
    int variant;
    DreRegion region;
    std::vector<DreParam> params;
    // Byte sizes in the order in which the buffers are planned, first for detection, then for
    // correction on a target of the same size.
    std::vector<std::size_t> detection;
    std::vector<std::size_t> correction;
};

// Written out as sums so that each size can be traced to a work area and a sample type; a change
// to a buffer's layout or order has to be followed here.
std::vector<PlanCase> planCases()
{
    // 20 pixels fill 3 bytes a row, times 10 rows.
    const std::size_t map20x10 = 10 * 3 + kMapHeader;
    // 4096 is the number of levels of the 12-bit test images.
    const std::size_t histograms = 12 * 4096;
    // 6 bytes a pixel: three channels of 16 bits.
    const std::size_t planes20x10 = 6 * 20 * 10;
    const std::size_t list = 25 * sizeof(DreBlob);
    // A red-eye point works on a 61 x 61 window, and 61 pixels take 8 bytes a row.
    const std::size_t map61 = 61 * 8 + kMapHeader;
    // The dust case shows the margin at work: filter 11 adds 5 pixels on each side, so 20 x 10
    // becomes 30 x 20, or 3600 bytes of planes and maps of 4 bytes x 20 rows. Its correction goes
    // back to 20 x 10. Scratch type 1 adds 8 on each side and reaches 36 x 26. Type 4 at 90
    // degrees plans two further arrays with one entry for each of the 20 columns.
    return {
        {"dust, margins of filter 11",
         DRE_DUST,
         {10, 10, 29, 19},
         {},
         {3600, 3600, 20 * 4 + kMapHeader, 20 * 4 + kMapHeader, histograms},
         {planes20x10, planes20x10, map20x10, map20x10}},
        {"red-eye point",
         DRE_RED_EYE,
         {50, 40, 50, 40},
         {},
         {6 * 61 * 61, map61, map61, map61, map61, list},
         {6 * 61 * 61, 6 * 61 * 61, map61, map61, map61, map61, map61, map61}},
        {"red-eye region",
         DRE_RED_EYE,
         {10, 10, 29, 19},
         {},
         {planes20x10, map20x10, map20x10, map20x10, map20x10, list},
         {planes20x10, planes20x10, map20x10, map20x10, map20x10, map20x10, map20x10, map20x10}},
        {"scratch type 3",
         DRE_SCRATCH,
         {10, 10, 29, 19},
         {},
         {planes20x10, planes20x10, map20x10, map20x10, 12 * 21 + sizeof(DreMedianWindow)},
         {planes20x10, planes20x10, map20x10}},
        {"scratch type 4 across columns",
         DRE_SCRATCH,
         {10, 10, 29, 19},
         {{DRE_SCRATCH_TYPE, 4}, {DRE_SCRATCH_ANGLE, 90.0}},
         {planes20x10, planes20x10, map20x10, map20x10, 12 * 21 + sizeof(DreMedianWindow), 4 * 20, 8 * 20},
         {planes20x10, planes20x10, map20x10}},
        {"scratch type 1 with fill",
         DRE_SCRATCH,
         {10, 10, 29, 19},
         {{DRE_SCRATCH_TYPE, 1}},
         {6 * 36 * 26, 6 * 36 * 26, 26 * 5 + kMapHeader, 26 * 5 + kMapHeader, histograms},
         {planes20x10, planes20x10, map20x10, map20x10}},
        {"hue range",
         DRE_HUE_RANGE,
         {10, 10, 29, 19},
         {},
         {planes20x10, planes20x10, map20x10, map20x10, map20x10, 400, 400},
         {planes20x10, planes20x10, map20x10, map20x10, map20x10, map20x10}},
        {"band",
         DRE_BAND,
         {10, 10, 29, 19},
         {},
         {planes20x10, planes20x10, 400, 160, map20x10, map20x10},
         {planes20x10, planes20x10, map20x10, map20x10, map20x10}},
    };
}

class FramePlans : public ::testing::TestWithParam<PlanCase>
{
};

std::vector<std::size_t> plan(DreContext& context)
{
    int count = 0;
    std::size_t sizes[DRE_MAX_BUFFERS];
    // Calls the planner of the context's variant and current stage, so the same helper gives the
    // detection or the correction plan. It has to be EXPECT, because a fatal assertion cannot be
    // used in a function that returns a value.
    EXPECT_EQ(context.ops.planBuffers(&context, &count, sizes), DRE_OK);
    return std::vector<std::size_t>(sizes, sizes + count);
}

TEST_P(FramePlans, SizeBuffersFromTheWorkArea)
{
    const PlanCase& c = GetParam();
    PlanarImage image(100, 80);
    DreContext context;
    ASSERT_EQ(image.init(&context, c.variant), DRE_OK);
    ASSERT_EQ(DRE_set_region(&context, c.region.x0, c.region.y0, c.region.x1, c.region.y1), DRE_OK);
    // Parameters come before planning, since type, angle and filter size change the number and
    // size of the buffers.
    ASSERT_EQ(DRE_set_params(&context, c.params.data(), static_cast<int>(c.params.size())), DRE_OK) << c.what;
    EXPECT_EQ(plan(context), c.detection) << c.what;
    ASSERT_EQ(image.initTarget(&context, c.variant), DRE_OK) << c.what;
    EXPECT_EQ(plan(context), c.correction) << c.what;
}

INSTANTIATE_TEST_SUITE_P(FiveVariants, FramePlans, ::testing::ValuesIn(planCases()));

TEST(FramePlans, RedEyeReducedTargetPlansOnlyPlanes)
{
    PlanarImage image(100, 80), half(50, 40);
    DreContext context;
    image.init(&context, DRE_RED_EYE);
    DRE_set_region(&context, 50, 40, 50, 40);
    ASSERT_EQ(half.initTarget(&context, DRE_RED_EYE), DRE_OK);
    EXPECT_EQ(context.targetRegion.x0, 25);
    // The window must stay odd to have a centre pixel, hence 2 x 15 + 1 = 31.
    EXPECT_EQ(context.eye.targetHalfSize, 15); // 0.5 x 61 = 30, raised to 31
    // One set of planes only, where a target of full size plans eight buffers.
    EXPECT_EQ(plan(context), (std::vector<std::size_t>{6 * 31 * 31}));
}

TEST(FrameRedEye, PointsAndRegionsButNoLines)
{
    PlanarImage image(100, 80);
    DreContext context;
    image.init(&context, DRE_RED_EYE);
    // A region one pixel wide or high but not both is refused with a code of its own; a single
    // pixel counts as a point and yields one blob at once.
    EXPECT_EQ(DRE_set_region(&context, 10, 10, 10, 20), DRE_ERR_DEGENERATE);
    EXPECT_EQ(DRE_set_region(&context, 10, 10, 20, 10), DRE_ERR_DEGENERATE);
    EXPECT_EQ(DRE_set_region(&context, 10, 10, 10, 10), DRE_OK);
    EXPECT_EQ(context.eye.blobCount, 1);
    EXPECT_EQ(DRE_set_params(&context, {{DRE_EYE_WINDOW, 20}}), DRE_OK); // raised to 61
    // Half of 61 without the centre. Too small a window is raised silently, and the even 80
    // becomes 81 = 2 x 40 + 1.
    EXPECT_EQ(context.eye.halfSize, 30);
    EXPECT_EQ(DRE_set_params(&context, {{DRE_EYE_WINDOW, 80}}), DRE_OK); // made odd
    EXPECT_EQ(context.eye.halfSize, 40);
    EXPECT_EQ(context.detection.workWidth, 81);
    EXPECT_EQ(DRE_set_params(&context, {{DRE_EYE_RESERVED, 0}}), DRE_ERR_ARGUMENT);
    // The value 4 fails validation, whereas -1 is accepted.
    EXPECT_EQ(DRE_set_params(&context, {{DRE_EYE_PERCENTILE, 4}}), DRE_ERR_STATE);
    EXPECT_EQ(DRE_set_params(&context, {{DRE_EYE_PERCENTILE, -1}}), DRE_OK);
}

TEST(FrameScratch, TypesSetFixModesAndTheAngleSnaps)
{
    PlanarImage image(100, 80);
    DreContext context;
    image.init(&context, DRE_SCRATCH);
    // Type 4 does not accept a slanted angle. The next list shows type 3 taking 100 degrees and
    // snapping it to 90.
    EXPECT_EQ(DRE_set_params(&context, {{DRE_SCRATCH_TYPE, 4}, {DRE_SCRATCH_ANGLE, 45.0}}), DRE_ERR_STATE);
    EXPECT_EQ(DRE_set_params(&context, {{DRE_SCRATCH_TYPE, 3}, {DRE_SCRATCH_ANGLE, 100.0}}), DRE_OK);
    EXPECT_FLOAT_EQ(context.scratch.angle, 90.0f);
    EXPECT_EQ(context.scratch.fixMode, 2);
    // Pairs of thickness and the filter size that follows from it; setting the thickness
    // overwrites the size.
    const int thickness[][2] = {{2, 11}, {5, 21}, {13, 51}};
    for (const auto& t : thickness)
    {
        DRE_set_params(&context, {{DRE_SCRATCH_THICKNESS, t[0]}});
        EXPECT_EQ(context.scratch.filterSize, t[1]);
    }
    EXPECT_EQ(DRE_set_params(&context, {{DRE_SCRATCH_TYPE, 1}}), DRE_OK);
    EXPECT_EQ(context.scratch.fixMode, 1);
    // Written straight into the record, a bad filter size is refused before it sizes a buffer.
    context.scratch.filterSize = -7;
    // An empty list changes nothing but still validates the record, so values written past the
    // parameter calls are caught too.
    EXPECT_EQ(DRE_set_params(&context, {}), DRE_ERR_STATE);
}

class CallerBuffers : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        image.paintTexture(1500, 3);
        image.paint(20, 12, 22, 14, 3500, 3600, 3700);
        // The two contexts differ only in who supplies the buffers, so their results can be
        // compared sample by sample.
        for (DreContext* c : {&engine, &caller})
        {
            image.init(c, DRE_DUST, c == &engine ? DRE_BUFFERS_ENGINE : DRE_BUFFERS_CALLER);
            DRE_set_region(c, 10, 5, 33, 22);
        }
    }

    // Caller blocks of the planned sizes, less shrink bytes for the last one.
    void giveBuffers(int count, std::size_t shrink = 0)
    {
        // The plan decides the sizes, while count tells the engine how many to take, so a test can
        // hand over fewer than needed. Assigning the blocks anew frees those of an earlier call,
        // whose pointers are replaced below.
        const std::vector<std::size_t> sizes = plan(caller);
        blocks.assign(sizes.size(), {});
        std::vector<void*> pointers;
        std::vector<std::size_t> given;
        for (std::size_t i = 0; i < sizes.size(); ++i)
        {
            // Each block is 64 bytes longer than the size told to the engine, so a size given one
            // byte short still has real memory behind it.
            blocks[i].resize(sizes[i] + 64);
            pointers.push_back(blocks[i].data());
            given.push_back(i + 1 == sizes.size() ? sizes[i] - shrink : sizes[i]);
        }
        // Handing over too few or too short buffers succeeds; it is detection that compares them
        // with the plan and refuses.
        ASSERT_EQ(DRE_set_buffers(&caller, count, given.data(), pointers.data()), DRE_OK);
    }

    PlanarImage image{48, 32};
    DreContext engine;
    DreContext caller;
    std::vector<std::vector<unsigned char>> blocks;
    // Kept apart from the detection blocks, because the defect map in one of those is still needed
    // while correcting.
    std::vector<std::vector<unsigned char>> correctionBlocks;
};

TEST_F(CallerBuffers, TooFewOrTooSmallAreRefused)
{
    // Dust detection plans five buffers, so four lack the last one; the second attempt gives all
    // five but cuts one byte from it.
    giveBuffers(4);
    EXPECT_EQ(DRE_detect(&caller, image.data()), DRE_ERR_MEMORY);
    giveBuffers(5, 1);
    EXPECT_EQ(DRE_detect(&caller, image.data()), DRE_ERR_MEMORY);
    DRE_release(&engine);
}

TEST_F(CallerBuffers, RepairAsTheEngineDoesAndAreReportedBack)
{
    giveBuffers(5);
    ASSERT_EQ(DRE_detect(&caller, image.data()), DRE_OK);
    int count = 0, release[16];
    std::size_t sizes[16];
    void* buffers[16];
    ASSERT_EQ(DRE_get_buffers(&caller, &count, sizes, buffers, release), DRE_OK);
    EXPECT_EQ(count, 5);
    EXPECT_EQ(buffers[2], blocks[2].data());
    // A 1 marks what the caller may take back after detection: the planes and the histograms. The
    // two maps stay in use, and buffer 2 is the defect map itself.
    EXPECT_EQ(std::vector<int>(release, release + 5), (std::vector<int>{1, 1, 0, 0, 1}));
    EXPECT_EQ(static_cast<void*>(caller.defectMap), blocks[2].data());

    ASSERT_EQ(image.initTarget(&caller, DRE_DUST, DRE_BUFFERS_CALLER), DRE_OK);
    ASSERT_EQ(DRE_get_buffers(&caller, &count, sizes, buffers, release), DRE_OK);
    // The context now reports 16 entries instead of 5, which is the length of the arrays declared
    // above.
    EXPECT_EQ(count, 16);
    const std::vector<std::size_t> planned = plan(caller);
    correctionBlocks.assign(planned.size(), {});
    std::vector<void*> pointers;
    for (std::size_t i = 0; i < planned.size(); ++i)
    {
        correctionBlocks[i].resize(planned[i]);
        pointers.push_back(correctionBlocks[i].data());
    }
    ASSERT_EQ(DRE_set_buffers(&caller, 4, planned.data(), pointers.data()), DRE_OK);
    // Both corrections work on copies, so the engine context still detects on the spotted
    // original.
    PlanarImage byCaller = image;
    ASSERT_EQ(DRE_correct(&caller, byCaller.data()), DRE_OK);

    PlanarImage byEngine = image;
    ASSERT_EQ(DRE_detect(&engine, image.data()), DRE_OK);
    ASSERT_EQ(image.initTarget(&engine, DRE_DUST), DRE_OK);
    ASSERT_EQ(DRE_correct(&engine, byEngine.data()), DRE_OK);
    EXPECT_EQ(byCaller.samples(), byEngine.samples());
    // Guards against a hollow match in which neither context repaired anything.
    EXPECT_NE(byEngine.samples(), image.samples());

    EXPECT_EQ(DRE_release(&caller), DRE_ERR_SIZE); // nothing of the caller's is freed
    EXPECT_EQ(DRE_release(&engine), DRE_OK);
    EXPECT_EQ(DRE_release(&engine), DRE_OK); // and nothing twice
    // Release clears the pointer along with the buffer, which is what lets the second call
    // succeed.
    EXPECT_EQ(engine.defectMap, nullptr);
}

TEST(FrameExport, HandsOutACopyOfTheDefectMap)
{
    PlanarImage image(48, 32);
    image.paintTexture(1500, 4);
    image.paint(20, 12, 22, 14, 3500, 3600, 3700);
    DreContext context;
    image.init(&context, DRE_DUST);
    DRE_set_region(&context, 10, 5, 33, 22);
    DreBitMap* map = nullptr;
    // Before detection there is no map to copy.
    EXPECT_EQ(context.ops.exportMap(&context, &map), DRE_ERR_STATE);
    ASSERT_EQ(DRE_detect(&context, image.data()), DRE_OK);
    ASSERT_EQ(context.ops.exportMap(&context, &map), DRE_OK);
    EXPECT_NE(map, context.defectMap);
    // Columns 10 to 33 make 24: the exported map covers the region without the detection margin.
    ASSERT_EQ(map->width, 24);
    // The rows are compared as raw bytes, padding included, over the full data size.
    EXPECT_EQ(std::vector<std::uint8_t>(map->rows, map->rows + map->dataSize),
              std::vector<std::uint8_t>(context.defectMap->rows, context.defectMap->rows + map->dataSize));
    DRE_release(&context);
}

TEST(FrameRangeMode, LumaChromaSamplesSurviveACorrectionWithinOneStep)
{
    // Interleaved 8-bit Y, C1, C2 of moderate colours, a bright spot in the middle.
    const int w = 32, h = 24;
    std::vector<std::uint8_t> image(3 * w * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
        {
            // Samples are interleaved, so the pixel step is 3 and the offsets are 0, 1 and 2. Luma
            // runs from 90 to 105, which sets the 250 of the spot well apart; its two chroma
            // samples are left alone.
            std::uint8_t* p = &image[3 * (y * w + x)];
            p[0] = static_cast<std::uint8_t>(90 + x / 2);
            p[1] = static_cast<std::uint8_t>(150 + y % 5);
            p[2] = static_cast<std::uint8_t>(140 - x % 4);
        }
    for (int y = 11; y <= 12; ++y)
        for (int x = 15; x <= 16; ++x)
            image[3 * (y * w + x)] = 250;
    const std::vector<std::uint8_t> before = image;
    DreContext context;
    ASSERT_EQ(DRE_init(&context, w, h, 1, 8, 0, 1, 2, 3, 0, DRE_DUST, 1, DRE_RANGE_LUMA_CHROMA), DRE_OK);
    ASSERT_EQ(DRE_set_region(&context, 4, 4, 27, 19), DRE_OK);
    ASSERT_EQ(DRE_set_params(&context, {{DRE_DUST_LIGHT_THRESHOLD, 0}}), DRE_OK);
    ASSERT_EQ(DRE_detect(&context, image.data()), DRE_OK);
    ASSERT_EQ(DRE_init_target(&context, w, h, 1, 8, 0, 1, 2, 3, 0, DRE_DUST, 1, DRE_RANGE_LUMA_CHROMA),
              DRE_OK);
    ASSERT_EQ(DRE_correct(&context, image.data()), DRE_OK);
    DRE_release(&context);
    // The luma around the spot is near 97, so any value under 150 means the 250 was replaced.
    EXPECT_LT(image[3 * (11 * w + 15)], 150); // the spot is gone
    int largest = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
        {
            // Two pixels around the spot are left out, since dilation makes the fill change them
            // as well.
            if (y >= 9 && y <= 14 && x >= 13 && x <= 18)
                continue; // the spot and its dilated surroundings
            for (int c = 0; c < 3; ++c)
                largest =
                    std::max(largest, std::abs(image[3 * (y * w + x) + c] - before[3 * (y * w + x) + c]));
        }
    // The region passes through a conversion and back, so rounding may move an untouched sample by
    // one step, but not more.
    EXPECT_LE(largest, 1);
}

} // namespace
} // namespace dre::test
