/*
 * Pins down the bit map routines by building small maps, calling one operation and comparing
 * bytes, pixel text or return codes. Maps come either from MapBlock or from mapCreate, and the
 * tests write them with mapPut, mapFill, mapFillRect or raw row bytes. Tables of cases feed the
 * parameterised tests for logical codes, clipping and scaling, while the remaining tests draw
 * their maps as rows of X and dot. No state is shared between tests.
 */
#include "BitMap.h"
#include "MapText.h"

#include <gtest/gtest.h>

#include <vector>

namespace dre::test
{
namespace
{

using Rows = std::vector<std::string>;

// An 8 x 1 map has a single row byte, so this one write sets the whole map and one byte comparison
// checks it.
MapBlock byteMap(std::uint8_t value)
{
    MapBlock map(8, 1);
    map.get()->rows[0] = value;
    return map;
}

TEST(BitMapLayout, NinePixelRowTakesTwoBytesAndPixelEightIsTheTopBitOfTheSecond)
{
    // Rows are padded to whole bytes: 9 pixels need 2 bytes, and 3 rows need 6. Pixel (8, 1) is
    // therefore in byte 1 x 2 + 8 / 8 = 3, and since bits run from the top down it is 0x80 there.
    MapBlock map(9, 3);
    EXPECT_EQ(map.get()->bytesPerRow, 2);
    EXPECT_EQ(map.get()->dataSize, 6);
    EXPECT_EQ(map.get()->flags & DRE_MAP_ROWS_INLINE, DRE_MAP_ROWS_INLINE);
    mapPut(map, 8, 1, 1);
    EXPECT_EQ(map.get()->rows[3], 0x80);
    mapPut(map, 0, 1, 1);
    EXPECT_EQ(map.get()->rows[2], 0x80);
}

TEST(BitMapLayout, InitRefusesEmptySizesAndCheckedAccessStaysInside)
{
    std::vector<unsigned char> block(64);
    DreBitMap* map = nullptr;
    EXPECT_EQ(mapInitInBlock(block.data(), 0, 3, &map), DRE_ERR_SIZE);
    EXPECT_EQ(mapInitInBlock(block.data(), 3, 0, &map), DRE_ERR_SIZE);
    ASSERT_EQ(mapInitInBlock(block.data(), 5, 4, &map), DRE_OK);
    int value = -1;
    // Columns run 0 to 4, so 5 is the first one outside. The checked calls answer an error code
    // and do not clip.
    EXPECT_EQ(mapGetChecked(map, 5, 0, &value), DRE_ERR_MEMORY);
    EXPECT_EQ(mapPutChecked(map, 0, -1, 1), DRE_ERR_MEMORY);
    EXPECT_EQ(mapGetChecked(nullptr, 0, 0, &value), DRE_ERR_NULL_MAP);
    // (4, 3) is the last pixel of the 5 x 4 map, the far end of the accepted range.
    EXPECT_EQ(mapPutChecked(map, 4, 3, 1), DRE_OK);
    EXPECT_EQ(mapGetChecked(map, 4, 3, &value), DRE_OK);
    EXPECT_EQ(value, 1);
}

TEST(BitMapLayout, ReshapeKeepsWithinTheDataAndHeapMapsFreeTheirRows)
{
    MapBlock map(16, 4); // 8 bytes of rows
    // Reshaping reuses the 8 data bytes: 8 x 8 needs 1 x 8 and fits exactly, while 9 x 8 needs 2 x
    // 8 = 16 and is refused.
    EXPECT_EQ(mapReshape(map, 8, 8), DRE_OK);
    EXPECT_EQ(map.get()->bytesPerRow, 1);
    EXPECT_EQ(mapReshape(map, 9, 8), DRE_ERR_SIZE);

    DreBitMap* heap = mapCreate(20, 10);
    ASSERT_NE(heap, nullptr);
    // The cleared flag tells that the rows of a mapCreate map do not follow its header, unlike the
    // inline rows of a MapBlock; such a map is given back with mapFree.
    EXPECT_EQ(heap->flags & DRE_MAP_ROWS_INLINE, 0);
    EXPECT_TRUE(mapAllClear(heap));
    mapPut(heap, 19, 9, 1);
    MapBlock copy(20, 10);
    EXPECT_EQ(mapCopy(copy, heap), DRE_OK);
    EXPECT_EQ(mapGet(copy, 19, 9), 1);
    // A copy wants equal sizes: this map is 8 x 8 since the reshape and the heap map is 20 x 10.
    EXPECT_EQ(mapCopy(map, heap), DRE_ERR_SIZE);
    mapFree(heap);
}

TEST(BitMapWhole, AllClearAndAllSetLookOnlyAtTheValidBitsOfARow)
{
    MapBlock map(10, 2);
    // A row of 10 pixels uses two bytes, of which the second holds pixels 8 and 9 in 0xC0 and six
    // padding bits in 0x3F. Garbage in the padding must not make the map look used.
    map.get()->rows[1] = 0x3F; // padding bits of row 0
    EXPECT_TRUE(mapAllClear(map));
    mapFillRect(map, 0, 0, 9, 1, 1);
    // The opposite case: clearing the padding of row 0 must not make a full map look incomplete.
    map.get()->rows[1] &= 0xC0;
    EXPECT_TRUE(mapAllSet(map));
    mapPut(map, 9, 1, 0);
    EXPECT_FALSE(mapAllSet(map));
}

struct LogicalCase
{
    // The code is a truth table of four bits: 1 stands for both set, 2 for A only, 4 for B only, 8
    // for neither. Code 6 = 2 + 4 is exclusive or: 0xCC with 0xAA gives 0x66. Codes 5 and 10
    // depart from this in the whole-map form, where they keep or invert the previous result: 0xF0
    // or 0x0F.
    int code;
    std::uint8_t expected;
};

// A = 11001100, B = 10101010, result before = 11110000.
const LogicalCase kLogicalCases[] = {
    {0, 0x00}, {1, 0x88}, {2, 0x44},  {3, 0xCC},  {4, 0x22},  {5, 0xF0},  {6, 0x66},  {7, 0xEE},
    {8, 0x11}, {9, 0x99}, {10, 0x0F}, {11, 0xDD}, {12, 0x33}, {13, 0xBB}, {14, 0x77}, {15, 0xFF},
};

class BitMapLogical : public ::testing::TestWithParam<LogicalCase>
{
};

TEST_P(BitMapLogical, WholeMapCombinesByteByByte)
{
    MapBlock a = byteMap(0xCC);
    MapBlock b = byteMap(0xAA);
    MapBlock result = byteMap(0xF0);
    ASSERT_EQ(mapLogical(result, a, b, GetParam().code), DRE_OK);
    EXPECT_EQ(result.get()->rows[0], GetParam().expected);
}

// The rectangle form takes the source as A and the destination as B.
TEST_P(BitMapLogical, RectangleCombinesBitByBit)
{
    MapBlock source = byteMap(0xCC);
    MapBlock destination = byteMap(0xAA);
    ASSERT_EQ(mapLogicalRect(destination, 0, 0, source, 0, 0, 7, 0, GetParam().code), DRE_OK);
    const int code = GetParam().code;
    // Here the destination is both B and the previous result, so keeping it gives 0xAA and
    // inverting it gives 0x55; the other fourteen codes match the table.
    const std::uint8_t expected = code == 5 ? 0xAA : code == 10 ? 0x55 : GetParam().expected;
    EXPECT_EQ(destination.get()->rows[0], expected);
}

// Both parameterised tests above run once for each table entry.
INSTANTIATE_TEST_SUITE_P(SixteenCodes, BitMapLogical, ::testing::ValuesIn(kLogicalCases));

TEST(BitMapWhole, LogicalRefusesUnknownCodesAndMixedSizes)
{
    MapBlock a(8, 1), b(8, 1), other(8, 2);
    // 16 and -1 are the nearest values outside the valid codes 0 to 15.
    EXPECT_EQ(mapLogical(a, a, b, 16), DRE_ERR_MAP_CODE);
    EXPECT_EQ(mapLogical(a, a, b, -1), DRE_ERR_MAP_CODE);
    EXPECT_EQ(mapLogical(a, other, b, 3), DRE_ERR_SIZE);
    EXPECT_EQ(mapLogical(nullptr, a, b, 3), DRE_ERR_NULL_MAP);
    // One map as both source and destination of the rectangle form is refused, with the same code
    // as a null map.
    EXPECT_EQ(mapLogicalRect(a, 0, 0, a, 0, 0, 7, 0, 3), DRE_ERR_NULL_MAP);
}

struct ClipCase
{
    const char* what;
    int dx, dy, sx0, sy0, sx1, sy1;
    // Inclusive box expected in the destination. Cutting one side moves the other map's corner
    // too: in the first case the source starts at -2, so two columns are dropped and the
    // destination column goes from 1 to 3; source columns 0 to 3 then land on 3 to 6.
    int left, top, right, bottom; // -1: nothing written (DRE_ERR_MEMORY)
};

const ClipCase kClipCases[] = {
    {"source corner left and above", 1, 1, -2, -1, 3, 3, 3, 2, 6, 5},
    {"destination origin left and above", -3, -1, 0, 0, 5, 5, 0, 0, 2, 4},
    {"source end beyond the source", 0, 0, 4, 4, 20, 20, 0, 0, 3, 3},
    {"destination end beyond the destination", 6, 5, 0, 0, 7, 7, 6, 5, 7, 7},
    {"origin past the right side", 8, 0, 0, 0, 7, 7, -1, -1, -1, -1},
    {"source wholly above", 0, 0, 0, -10, 7, -5, -1, -1, -1, -1},
};

class BitMapRectClip : public ::testing::TestWithParam<ClipCase>
{
};

TEST_P(BitMapRectClip, CopiesTheClippedRectangleOnly)
{
    const ClipCase& c = GetParam();
    MapBlock source(8, 8), destination(8, 8);
    // With each source pixel set, the bounding box of the initially clear destination shows how
    // far the copy reached. An empty destination gives -1 in all four values, which is what the
    // refused cases expect.
    mapFill(source, 1);
    const int code = mapLogicalRect(destination, c.dx, c.dy, source, c.sx0, c.sy0, c.sx1, c.sy1, MAP_COPY_A);
    int box[4];
    mapBoundingBox(destination, &box[0], &box[1], &box[2], &box[3]);
    EXPECT_EQ(code, c.left < 0 ? DRE_ERR_MEMORY : DRE_OK) << c.what;
    EXPECT_EQ(box[0], c.left) << c.what;
    EXPECT_EQ(box[1], c.top) << c.what;
    EXPECT_EQ(box[2], c.right) << c.what;
    EXPECT_EQ(box[3], c.bottom) << c.what;
}

INSTANTIATE_TEST_SUITE_P(EverySide, BitMapRectClip, ::testing::ValuesIn(kClipCases));

TEST(BitMapRect, ClippedCopyTakesTheMatchingSourcePixels)
{
    // The set pixel at (0, 0) would land at (4, -1), so it has to vanish with the clipped row.
    MapBlock source({"X.......", ".X......", "........"});
    MapBlock destination(8, 3);
    ASSERT_EQ(mapLogicalRect(destination, 3, -1, source, -1, 0, 4, 2, MAP_COPY_A), DRE_OK);
    // The source corner moves the origin right by one, the destination origin moves
    // the source down by one: source (1, 1) lands at (5, 0).
    EXPECT_EQ(destination.text(), (Rows{".....X..", "........", "........"}));
}

TEST(BitMapRect, FillInvertCountAndKeepStayInsideTheMap)
{
    MapBlock map(12, 4);
    EXPECT_EQ(mapFillRect(map, 3, 1, 10, 2, 1), DRE_OK);
    int count = 0;
    EXPECT_EQ(mapCountSet(map, 0, 0, 11, 3, &count), DRE_OK);
    // 8 columns by 2 rows are set, which leaves 48 - 16 = 32 clear.
    EXPECT_EQ(count, 16);
    EXPECT_EQ(mapCountClear(map, 0, 0, 11, 3, &count), DRE_OK);
    EXPECT_EQ(count, 32);
    EXPECT_EQ(mapInvertRect(map, 2, 1, 3, 1), DRE_OK);
    // Inverting columns 2 and 3 sets the clear pixel 2 and clears the set pixel 3.
    EXPECT_EQ(map.text()[1], "..X.XXXXXXX.");
    // Column 12 is one past the end: fill and count refuse such a rectangle, whereas
    // mapLogicalRect clips it.
    EXPECT_EQ(mapFillRect(map, 3, 1, 12, 2, 1), DRE_ERR_MEMORY);
    EXPECT_EQ(mapCountSet(map, -1, 0, 3, 3, &count), DRE_ERR_MEMORY);

    MapBlock kept(12, 4);
    // Pixels inside the rectangle come from the source and those outside take the last argument.
    // The second call brings in only pixel (2, 1), set by the inversion above.
    EXPECT_EQ(mapKeepRect(kept, map, 4, 1, 5, 2, 1), DRE_OK);
    EXPECT_EQ(kept.text(), (Rows{"XXXXXXXXXXXX", "XXXXXXXXXXXX", "XXXXXXXXXXXX", "XXXXXXXXXXXX"}));
    EXPECT_EQ(mapKeepRect(kept, map, 0, 0, 2, 1, 0), DRE_OK);
    EXPECT_EQ(kept.text(), (Rows{"............", "..X.........", "............", "............"}));
}

TEST(BitMapProfile, CountsFractionsMarksAndBridges)
{
    MapBlock map({"XX..", "X...", "X..X"});
    int columns[4], rows[3];
    mapColumnCounts(map, columns);
    mapRowCounts(map, rows);
    EXPECT_EQ(std::vector<int>(columns, columns + 4), (std::vector<int>{3, 1, 0, 1}));
    EXPECT_EQ(std::vector<int>(rows, rows + 3), (std::vector<int>{2, 1, 2}));
    double fractions[4];
    mapColumnFractions(map, fractions);
    EXPECT_DOUBLE_EQ(fractions[1], 1.0 / 3.0);

    // The second pixel sees the first as it was before the pass; later pixels
    // see their previous neighbour after its step.
    MapBlock line({".X...X.."});
    // A value of 1 lets a set neighbour spread into the pixel, 0 blocks it: pixel 4 stays clear
    // between two set pixels, and pixel 5 keeps its own bit.
    const double values[8] = {1, 1, 1, 1, 0, 0, 1, 1};
    EXPECT_EQ(mapBridgeProfile(line, values), DRE_OK);
    EXPECT_EQ(line.text()[0], "XXXX.XXX");

    MapBlock marks(1, 4);
    const double profile[4] = {0.5, 0.1, 0.7, 0.49};
    // The limit is inclusive: 0.5 is marked, 0.49 is not.
    mapMarkProfile(marks, profile, 0.5);
    EXPECT_EQ(marks.text(), (Rows{"X", ".", "X", "."}));
    MapBlock spread(3, 4);
    mapSpreadColumn(spread, marks, 0);
    EXPECT_EQ(spread.text(), (Rows{"XXX", "...", "XXX", "..."}));
}

struct ScaleCase
{
    const char* what;
    int fx, fy, width, height, code;
    // For an enlargement this is the top left pixel of the block that the source pixel becomes.
    int setX, setY; // the one pixel set in the result, -1: none
};

// Source: 10 x 10 with (9, 9) set.
const ScaleCase kScaleCases[] = {
    {"halved", -2, -2, 5, 5, DRE_OK, 4, 4},
    {"thirded drops the last column and row", -3, -3, 3, 3, DRE_OK, -1, -1},
    {"thirded into a map too large", -3, -3, 4, 4, DRE_ERR_SIZE, -1, -1},
    {"doubled", 2, 2, 20, 20, DRE_OK, 18, 18},
    {"mixed signs", 2, -5, 20, 2, DRE_OK, 18, 1},
    {"zero factor", 0, 1, 10, 10, DRE_ERR_NULL_MAP, -1, -1},
};

class BitMapScale : public ::testing::TestWithParam<ScaleCase>
{
};

TEST_P(BitMapScale, SetsWhatTheSourceBlockHolds)
{
    const ScaleCase& c = GetParam();
    MapBlock source(10, 10), result(c.width, c.height);
    mapPut(source, 9, 9, 1);
    ASSERT_EQ(mapScale(result, source, c.fx, c.fy), c.code) << c.what;
    if (c.code != DRE_OK)
        return;
    int count = 0;
    mapCountSet(result, 0, 0, c.width - 1, c.height - 1, &count);
    // Negative factors reduce, and one set pixel is enough to set its whole block's result, so
    // only positive factors multiply the count: factors 2 and -5 give 2 x 1 = 2 pixels.
    const int blockArea = (c.fx > 0 ? c.fx : 1) * (c.fy > 0 ? c.fy : 1);
    EXPECT_EQ(count, c.setX < 0 ? 0 : blockArea) << c.what;
    if (c.setX >= 0)
    {
        EXPECT_EQ(mapGet(result, c.setX, c.setY), 1) << c.what;
    }
}

INSTANTIATE_TEST_SUITE_P(Factors, BitMapScale, ::testing::ValuesIn(kScaleCases));

TEST(BitMapMorphology, DilationAtTheCornerIsClipped)
{
    MapBlock source(6, 6), result(6, 6);
    mapPut(source, 0, 0, 1);
    ASSERT_EQ(mapDilate(result, source, 1, 3, 3), DRE_OK);
    EXPECT_EQ(result.text(), (Rows{"XX....", "XX....", "......", "......", "......", "......"}));
}

TEST(BitMapMorphology, DilationOfClearPixelsAndEvenSidesStartAtHalfTheSideBefore)
{
    MapBlock source({"XXXXX", "XXXXX", "XX.XX", "XXXXX"});
    MapBlock result(5, 4);
    // The 2 x 2 window around the clear pixel (2, 2) starts one before it, so columns 1 to 2 of
    // rows 1 to 2 become clear.
    ASSERT_EQ(mapDilate(result, source, 0, 2, 2), DRE_OK);
    EXPECT_EQ(result.text(), (Rows{"XXXXX", "X..XX", "X..XX", "XXXXX"}));
}

TEST(BitMapMorphology, ErosionNeedsTheWholeWindowInside)
{
    MapBlock source({"XXXX.", "XXXX.", "XXXXX", "XXX.."});
    MapBlock result(5, 4);
    ASSERT_EQ(mapErode(result, source, 3, 3), DRE_OK);
    // Pixel (2, 2) drops out because its window reaches the clear pixel (3, 3); border pixels drop
    // out because their windows leave the map.
    EXPECT_EQ(result.text(), (Rows{".....", ".XX..", ".X...", "....."}));
    // Eroding in place is refused: later windows would read pixels already changed.
    EXPECT_EQ(mapErode(result, result, 3, 3), DRE_ERR_NULL_MAP);
}

TEST(BitMapMorphology, StampAndHitTestUseTheAnchor)
{
    MapBlock stamp({".X.", "XXX", ".X."});
    MapBlock source({".....", ".....", "..X..", ".....", "....."});
    MapBlock result(5, 5);
    ASSERT_EQ(mapStamp(result, source, 1, stamp, 1, 1), DRE_OK);
    EXPECT_EQ(result.text(), (Rows{".....", "..X..", ".XXX.", "..X..", "....."}));

    MapBlock hits(5, 5);
    ASSERT_EQ(mapHitTest(hits, result, stamp, 1, 1, 1), DRE_OK);
    // Only at the centre do all five set pixels of the stamp find set pixels below them.
    EXPECT_EQ(hits.text(), (Rows{".....", ".....", "..X..", ".....", "....."}));
}

} // namespace
} // namespace dre::test
