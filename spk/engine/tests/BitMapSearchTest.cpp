/*
 * Checks the searching side of the bit maps: region growing, nearest pixel, scans, bounding box
 * and circle. Most maps are written as rows of text, where X is a set pixel, and compared in the
 * same form. The growth tests pass a callback that records each question, so they pin down the
 * order of the visits as well as the final shape. Callers may depend on that order, since the
 * callback can refuse a pixel or stop the growth.
 */
#include "BitMap.h"
#include "MapText.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace dre::test
{
namespace
{

using Rows = std::vector<std::string>;
using Step = std::array<int, 4>; // from x, from y, to x, to y
using Point2 = std::array<int, 2>;

// The defaults of -1 match no pixel inside a map and no call count, so a plain Recorder accepts
// everything. Calls are counted from 1 for abortAt.
struct Recorder
{
    std::vector<Step> calls;
    int refuseX = -1;
    int refuseY = -1;
    int abortAt = -1;
};

int recordingAccept(void* user, int fromX, int fromY, int toX, int toY)
{
    auto* recorder = static_cast<Recorder*>(user);
    // Recorded before the answer is chosen, so refused and aborting calls are in the list too.
    recorder->calls.push_back({fromX, fromY, toX, toY});
    if (static_cast<int>(recorder->calls.size()) == recorder->abortAt)
        return -7;
    return toX == recorder->refuseX && toY == recorder->refuseY ? 0 : 1;
}

// The pixel at (4, 3) touches the rest only by a corner, which is what separates eight-connected
// from four-connected growth.
MapBlock growShape()
{
    return MapBlock({".XX..", "XX.X.", ".XXX.", "....X"});
}

TEST(BitMapGrow, EightConnectedGrowthAsksInTheFixedOrder)
{
    MapBlock source = growShape();
    MapBlock waiting(5, 4), result(5, 4);
    Recorder recorder;
    ASSERT_EQ(mapGrowRegion(result, 1, source, 1, waiting, 1, 1, recordingAccept, &recorder, true), DRE_OK);
    // The seed is asked first, with (-1, -1) as its origin. Its neighbours follow row by row, and
    // a pixel that has joined is not asked again: (3, 2) comes from (3, 1), so (2, 2) no longer
    // asks for it.
    const std::vector<Step> expected = {{-1, -1, 1, 1}, {1, 1, 1, 0}, {1, 1, 2, 0},
                                        {1, 1, 0, 1},   {1, 1, 1, 2}, {1, 1, 2, 2},
                                        {2, 0, 3, 1},   {3, 1, 3, 2}, {3, 2, 4, 3}};
    EXPECT_EQ(recorder.calls, expected);
    EXPECT_EQ(result.text(), (Rows{".XX..", "XX.X.", ".XXX.", "....X"}));
    EXPECT_TRUE(mapAllClear(source)); // every joined pixel was flipped
    EXPECT_TRUE(mapAllClear(waiting));
}

TEST(BitMapGrow, FourConnectedGrowthFollowsTheNeighbourAboveOrBeside)
{
    MapBlock source = growShape();
    MapBlock waiting(5, 4), result(5, 4);
    Recorder recorder;
    ASSERT_EQ(mapGrowRegion(result, 1, source, 1, waiting, 1, 1, recordingAccept, &recorder, false), DRE_OK);
    // Without diagonals (3, 1) cannot be reached from (2, 0); the growth goes round by (2, 2) and
    // (3, 2) and enters it from below.
    const std::vector<Step> expected = {{-1, -1, 1, 1}, {1, 1, 1, 0}, {1, 1, 0, 1}, {1, 1, 1, 2},
                                        {1, 0, 2, 0},   {1, 2, 2, 2}, {2, 2, 3, 2}, {3, 2, 3, 1}};
    EXPECT_EQ(recorder.calls, expected);
    EXPECT_EQ(result.text(), (Rows{".XX..", "XX.X.", ".XXX.", "....."}));
    // The corner pixel was never reached, so it is the only one left in the source.
    EXPECT_EQ(source.text(), (Rows{".....", ".....", ".....", "....X"}));
}

TEST(BitMapGrow, RefusedPixelsStayAndANegativeAnswerAborts)
{
    MapBlock source = growShape();
    MapBlock waiting(5, 4), result(5, 4);
    Recorder refusing;
    refusing.refuseX = 2;
    refusing.refuseY = 2;
    ASSERT_EQ(mapGrowRegion(result, 1, source, 1, waiting, 1, 1, recordingAccept, &refusing, true), DRE_OK);
    // (2, 2) is asked again from every pixel next to it and never joins.
    EXPECT_EQ(mapGet(result, 2, 2), 0);
    // The far corner still joins, by way of (2, 0), (3, 1) and (3, 2), which go round the refused
    // pixel.
    EXPECT_EQ(mapGet(result, 4, 3), 1);

    // The first growth cleared the pixels it joined, so the second needs a fresh shape.
    MapBlock again = growShape();
    Recorder aborting;
    aborting.abortAt = 3;
    // The callback's negative answer comes back unchanged as the result. The result map may be
    // null when only the visits matter.
    EXPECT_EQ(mapGrowRegion(nullptr, 1, again, 1, waiting, 1, 1, recordingAccept, &aborting, true), -7);
}

TEST(BitMapGrow, SeedRulesAndMapChecks)
{
    MapBlock source = growShape();
    MapBlock waiting(5, 4), small(4, 4);
    Recorder recorder;
    // Column 5 is just outside a map 5 pixels wide.
    EXPECT_EQ(mapGrowRegion(nullptr, 1, source, 1, waiting, 5, 0, recordingAccept, &recorder),
              DRE_ERR_MEMORY);
    EXPECT_EQ(mapGrowRegion(nullptr, 1, source, 1, small, 1, 1, recordingAccept, &recorder), DRE_ERR_SIZE);
    // The waiting map must be a map of its own, not the source.
    EXPECT_EQ(mapGrowRegion(nullptr, 1, source, 1, source, 1, 1, recordingAccept, &recorder),
              DRE_ERR_NULL_MAP);
    // A seed without the value grows nothing and asks nothing.
    EXPECT_EQ(mapGrowRegion(nullptr, 1, source, 1, waiting, 0, 0, recordingAccept, &recorder), DRE_OK);
    // The recorder is shared by all the calls above, so this also shows that the refused ones
    // asked nothing.
    EXPECT_TRUE(recorder.calls.empty());
    // Growing the clear pixels without a callback; (0, 0) is cut off by set pixels.
    MapBlock result(5, 4);
    EXPECT_EQ(mapGrowRegion(result, 1, source, 0, waiting, 4, 0, nullptr, nullptr), DRE_OK);
    // Exactly the clear pixels of the shape except (0, 0). The one at (2, 1) has set pixels on all
    // four sides and is reached by a corner, so growth is eight-connected when the last argument
    // is left out.
    EXPECT_EQ(result.text(), (Rows{"...XX", "..X.X", "X...X", "XXXX."}));
}

struct NearestCase
{
    const char* what;
    std::vector<std::array<int, 2>> set;
    // The largest ring to search. Ring n holds the pixels whose larger distance in x or y is n, so
    // (0, 0) is on ring 3 from (3, 3) and a limit of 2 misses it.
    int limit;
    int x, y;
};

// Point (3, 3) of a 7 x 7 map.
const NearestCase kNearestCases[] = {
    {"ring 1 before ring 2", {{3, 1}, {4, 4}}, 3, 4, 4},
    {"top row of a ring first", {{1, 2}, {5, 1}}, 3, 5, 1},
    {"rows top to bottom", {{1, 3}, {5, 2}}, 3, 5, 2},
    {"left end before right end", {{5, 4}, {1, 4}}, 3, 1, 4},
    {"bottom row left to right", {{4, 5}, {2, 5}}, 3, 2, 5},
    {"beyond the limit", {{0, 0}}, 2, -1, -1},
    {"the point itself is no hit", {{3, 3}}, 3, -1, -1},
};

class BitMapNearest : public ::testing::TestWithParam<NearestCase>
{
};

TEST_P(BitMapNearest, SearchesRingsInScanOrder)
{
    MapBlock map(7, 7);
    for (const auto& p : GetParam().set)
        mapPut(map, p[0], p[1], 1);
    // Starting from 0 shows that a search without a hit really writes -1 to both.
    int x = 0, y = 0;
    ASSERT_EQ(mapNearestSet(map, 3, 3, GetParam().limit, &x, &y), DRE_OK);
    EXPECT_EQ(x, GetParam().x) << GetParam().what;
    EXPECT_EQ(y, GetParam().y) << GetParam().what;
}

INSTANTIATE_TEST_SUITE_P(Rings, BitMapNearest, ::testing::ValuesIn(kNearestCases));

TEST(BitMapNearest, RingsLeavingTheMapAreSearchedInside)
{
    MapBlock map(4, 4);
    mapPut(map, 2, 0, 1);
    int x = 0, y = 0;
    // From the corner (0, 0) most of each ring lies outside the map; the part inside still has to
    // be searched.
    mapNearestSet(map, 0, 0, 2, &x, &y);
    EXPECT_EQ(x, 2);
    EXPECT_EQ(y, 0);
}

int collect(void* user, int x, int y)
{
    auto* points = static_cast<std::vector<std::array<int, 2>>*>(user);
    points->push_back({x, y});
    // Any answer other than 0 stops the walk and becomes its result. The third point answers 42,
    // so the fourth set pixel is never visited.
    return points->size() == 3 ? 42 : 0;
}

TEST(BitMapSearch, WalkVisitsInScanOrderAndStopsOnAnAnswer)
{
    MapBlock map(20, 3);
    mapPut(map, 17, 0, 1);
    mapPut(map, 2, 1, 1);
    mapPut(map, 9, 1, 1);
    mapPut(map, 0, 2, 1);
    std::vector<std::array<int, 2>> points;
    EXPECT_EQ(mapWalk(map, 1, collect, &points), 42);
    EXPECT_EQ(points, (std::vector<std::array<int, 2>>{{17, 0}, {2, 1}, {9, 1}}));
    EXPECT_EQ(mapWalk(map, 1, nullptr, nullptr), DRE_ERR_NULL_MAP);
}

TEST(BitMapSearch, NextFirstScanAndBoundingBox)
{
    MapBlock map({"..........", "...X......", "........X.", ".X........"});
    int x = 0, y = 0;
    // The search starts at row 2, so the set pixel in row 1 is passed over.
    mapFirstSet(map, 2, &x, &y);
    EXPECT_EQ((Point2{x, y}), (Point2{8, 2}));
    // Starts one pixel after (3, 1) and runs on into the next row.
    mapNextPixel(map, 1, 4, 1, &x, &y);
    EXPECT_EQ((Point2{x, y}), (Point2{8, 2}));
    // Column 2 of the last row is already past the last set pixel, so there is no hit.
    mapNextPixel(map, 1, 2, 3, &x, &y);
    EXPECT_EQ((Point2{x, y}), (Point2{-1, -1}));
    // The starting pixel itself counts as a hit.
    mapNextPixel(map, 0, 0, 0, &x, &y);
    EXPECT_EQ((Point2{x, y}), (Point2{0, 0}));

    // From the left or right the primary value is the column; from the top or bottom it is the
    // row. The pixel at column 1, row 3 therefore reads (1, 3) from the left and (3, 1) from the
    // bottom.
    int primary = 0, secondary = 0;
    mapScanFromSide(map, 0, 0, 9, 3, MAP_FROM_LEFT, 1, 1, &primary, &secondary);
    EXPECT_EQ((Point2{primary, secondary}), (Point2{1, 3}));
    mapScanFromSide(map, 0, 0, 9, 3, MAP_FROM_RIGHT, -1, 1, &primary, &secondary);
    EXPECT_EQ((Point2{primary, secondary}), (Point2{8, 2}));
    mapScanFromSide(map, 0, 0, 9, 3, MAP_FROM_BOTTOM, -1, 1, &primary, &secondary);
    EXPECT_EQ((Point2{primary, secondary}), (Point2{3, 1}));
    mapScanFromSide(map, 0, 0, 9, 3, MAP_FROM_TOP, 1, 1, &primary, &secondary);
    EXPECT_EQ((Point2{primary, secondary}), (Point2{1, 3}));

    int box[4];
    mapBoundingBox(map, &box[0], &box[1], &box[2], &box[3]);
    // Left, top, right and bottom, all inclusive; an empty map gives -1 for all four.
    EXPECT_EQ(std::vector<int>(box, box + 4), (std::vector<int>{1, 1, 8, 3}));
    MapBlock empty(3, 3);
    mapBoundingBox(empty, &box[0], &box[1], &box[2], &box[3]);
    EXPECT_EQ(std::vector<int>(box, box + 4), (std::vector<int>{-1, -1, -1, -1}));
}

TEST(BitMapSearch, CircleDrawsSpansAndRefusesToLeaveTheMap)
{
    MapBlock map(7, 7);
    // The 5 is a diameter: around column 3 the widest rows cover columns 1 to 5.
    ASSERT_EQ(mapCircle(map, 3, 3, 5, 1), DRE_OK);
    EXPECT_EQ(map.text(),
              (Rows{".......", "..XXX..", ".XXXXX.", ".XXXXX.", ".XXXXX.", "..XXX..", "......."}));
    MapBlock other(7, 7);
    // Around column 1 the circle would need column -1. It is refused before anything is drawn, so
    // the map stays clear.
    EXPECT_EQ(mapCircle(other, 1, 3, 5, 1), DRE_ERR_MEMORY);
    EXPECT_TRUE(mapAllClear(other));
}

} // namespace
} // namespace dre::test
