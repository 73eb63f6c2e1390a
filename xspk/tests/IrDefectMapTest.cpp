// The mask builder's registration and its cache, on painted frames.
#include "IrDefectMap.h"
#include "XspkFixture.h"

#include <gtest/gtest.h>

namespace xspktest
{
namespace
{

using defectpainter::PaintedFrame;
using xspk::CIrDefectMap;
using xspk::MaskPlane;
using xspk::RegistrationCache;
using xspk::Shift;

// What one builder run leaves behind, copied out because the builder and its mask end with
// build(). When ok is false, blocks stays empty and a loop over it would check nothing, so ok has
// to be asserted before the blocks are compared.
struct Built
{
    bool ok;
    Shift global;
    bool searched;
    std::vector<Shift> blocks;
};

// Runs the builder once on a fresh mask. The cache belongs to the caller, so two calls with the
// same cache act like two photos in a row, while a new cache makes the run independent.
Built build(PaintedFrame& frame, int filmCarrierType, RegistrationCache& cache)
{
    const ALGImage rgb = frame.colourDescriptor();
    const ALGImage ir = frame.infraredDescriptor();
    MaskPlane mask(frame.width(), frame.height(), frame.infraredBytesPerRow());
    xspk::XspkParams params{0, filmCarrierType, 1, 1, 0, 0, 0, 0};
    CIrDefectMap builder(filmCarrierType, 1, cache);
    // The braced list is evaluated from left to right, so Build has finished before the shift and
    // the search flag are read from the builder. Assigning these members in another order would
    // read them too early.
    Built built{
        builder.Build(rgb, ir, mask, params, nullptr), builder.globalShift(), builder.searchedGlobally(), {}};
    // Blocks are gathered row by row: the shift of (column, row) lands at index row * columns +
    // column. A failed build skips the loop.
    for (int row = 0; built.ok && row < xspk::BlockGrid::kRows; ++row)
        for (int column = 0; column < builder.grid().columns; ++column)
            built.blocks.push_back(builder.blockShift(column, row));
    return built;
}

// Small specks on a frame whose block windows (8 pixels each way) hold a speck
// and its displaced copy together.
class PaintedShiftTest : public testing::TestWithParam<Shift>
{
};

TEST_P(PaintedShiftTest, GlobalAndBlockShiftsEqualThePaintedShift)
{
    const Shift painted = GetParam();
    PaintedFrame frame = paintFrame({.width = 900,
                                     .height = 600,
                                     .shiftX = painted.x,
                                     .shiftY = painted.y,
                                     .dust = 120,
                                     .scratches = 0,
                                     .largestDustRadius = 2});
    RegistrationCache cache;
    const Built built = build(frame, 4, cache);
    ASSERT_TRUE(built.ok);
    EXPECT_TRUE(built.searched);
    EXPECT_EQ(built.global, painted);
    for (const Shift& block : built.blocks)
        EXPECT_EQ(block, painted);
    // A successful build also writes its shift back to the cache, where the next photo finds it.
    EXPECT_EQ(cache.read().shift, painted);
}

INSTANTIATE_TEST_SUITE_P(Shifts, PaintedShiftTest,
                         testing::Values(Shift{0, 0}, Shift{3, -2}, Shift{-4, 5}, Shift{5, 3}));

// Two carrier types for two photos in a row, and whether the second photo is expected to search
// the whole frame again.
struct CacheCase
{
    const char* name;
    int firstType;
    int secondType;
    bool secondSearched;
};

class RegistrationCacheTest : public testing::TestWithParam<CacheCase>
{
};

// The second photo is painted 6 pixels away from the first: only a new global
// search reaches it, a block search around the cached shift does not.
TEST_P(RegistrationCacheTest, SecondPhotoStartsFromTheCachedShiftOnTheSameCarrier)
{
    const CacheCase& c = GetParam();
    RegistrationCache cache;
    PaintedFrame first = paintFrame({.width = 900,
                                     .height = 600,
                                     .shiftX = 2,
                                     .shiftY = 1,
                                     .dust = 120,
                                     .scratches = 0,
                                     .largestDustRadius = 2,
                                     .seed = 3});
    // This build fills the cache. If it failed, the second one would have no stored shift to start
    // from, so the test stops here.
    ASSERT_TRUE(build(first, c.firstType, cache).ok);
    EXPECT_EQ(cache.read().filmCarrierType, c.firstType);

    // From (2, 1) to (-4, 1) is 6 pixels along x and none along y. The other seed gives the second
    // photo its own specks.
    PaintedFrame second = paintFrame({.width = 900,
                                      .height = 600,
                                      .shiftX = -4,
                                      .shiftY = 1,
                                      .dust = 120,
                                      .scratches = 0,
                                      .largestDustRadius = 2,
                                      .seed = 4});
    const Built built = build(second, c.secondType, cache);
    EXPECT_EQ(built.searched, c.secondSearched);
    // Checked in both directions. With carriers 1 and 2 a search is expected and the shift has to
    // be (-4, 1); with 1 and 1 no search is expected, and the shift has to differ from (-4, 1),
    // which shows that the cached start was really used.
    EXPECT_EQ(built.global == Shift({-4, 1}), c.secondSearched);
}

// An equal carrier type alone does not decide it: 1 after 1 reuses the cached shift, but 4 after 4
// searches again, as 2 after 1 does.
INSTANTIATE_TEST_SUITE_P(Carriers, RegistrationCacheTest,
                         testing::Values(CacheCase{"SameCarrier", 1, 1, false},
                                         CacheCase{"CarrierFourSearchesAgain", 4, 4, true},
                                         CacheCase{"OtherCarrier", 1, 2, true}),
                         [](const auto& info) { return info.param.name; });

// Eight rows are one short of the nine block rows. The painted speck gives the builder something
// it could mark, so an unmarked mask comes from the refusal and not from an empty frame.
TEST(IrDefectMapTest, PlaneTooSmallForTheBlockGridChangesNothing)
{
    PaintedFrame frame(300, 8);
    frame.paintRect(defectpainter::DefectKind::Dust, 100, 2, 4, 4);
    // Copied before the build, because the infrared descriptor gives the builder the frame's own
    // rows.
    const std::vector<uint8_t> infrared = frame.infraredRows();
    RegistrationCache cache;
    const ALGImage rgb = frame.colourDescriptor();
    const ALGImage ir = frame.infraredDescriptor();
    MaskPlane mask(frame.width(), frame.height(), frame.infraredBytesPerRow());
    xspk::XspkParams params{};
    CIrDefectMap builder(1, 1, cache);
    EXPECT_FALSE(builder.Build(rgb, ir, mask, params, nullptr));
    EXPECT_EQ(frame.infraredRows(), infrared);
    // A refused build leaves the cache without a carrier type, so a later photo cannot start from
    // a shift that was never found.
    EXPECT_EQ(cache.read().filmCarrierType, -1);
    for (int y = 0; y < frame.height(); ++y)
        for (int x = 0; x < frame.width(); ++x)
            EXPECT_EQ(mask.at(x, y), 255);
}

} // namespace
} // namespace xspktest
