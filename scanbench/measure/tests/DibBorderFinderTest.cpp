/*
 * Checks the search for dark borders around a picture, the black level, and the fitting of a
 * rectangle inside the picture. Frames are painted with known border widths and grey levels, a
 * finder is built on a pointer to the picture, and its answers are compared with positions worked
 * out from those widths. Outputs are preset to values that cannot be mistaken for an answer, so
 * the tests can tell a side that was written from one that was left alone.
 */
#include "measure/DibBorderFinder.h"

#include "PaintedChart.h"
#include "rasterlib/Dib.h"
#include "testcharts/TestCharts.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

namespace
{

struct BorderCase
{
    const char* name;
    int left, right, top, bottom; // painted border widths
    // -1 stands for a side without a border. The result is true as soon as one side has one.
    std::array<int, 4> found;     // left, right, top, bottom as the finder reports them
    bool result;
};

class BorderFinderSidesTest : public ::testing::TestWithParam<BorderCase>
{
};

// 40 x 30 frames: the left side reports its first bright column, the others their last dark line.
TEST_P(BorderFinderSidesTest, ReportsEachSide)
{
    // Border level 10 and interior level 200 lie on either side of the threshold 100 passed to the
    // finder.
    const BorderCase& c = GetParam();
    testcharts::Chart chart = PaintChart("bordered-frame", {{"width", 40},
                                                            {"height", 30},
                                                            {"left", c.left},
                                                            {"right", c.right},
                                                            {"top", c.top},
                                                            {"bottom", c.bottom},
                                                            {"border", 10},
                                                            {"interior", 200}});
    const CDibBorderFinder finder(&chart.picture);
    // 7 is not an expected answer in any case, so a side the finder failed to write would be
    // noticed.
    std::array<int, 4> found = {7, 7, 7, 7};
    EXPECT_EQ(finder.FindBorders(100, &found[0], &found[1], &found[2], &found[3]), c.result);
    EXPECT_EQ(found, c.found);
}

// In AllSides the dark columns are 0 to 3 and 35 to 39, the dark rows 0 to 5 and 23 to 29, which
// gives 4, 35, 5 and 23. In AllDark no bright line ever ends the search, and the answers stop
// around the middle of the 40 x 30 frame: 20 and 20 across, 14 and 16 down.
INSTANTIATE_TEST_SUITE_P(Widths, BorderFinderSidesTest,
                         ::testing::Values(BorderCase{"None", 0, 0, 0, 0, {-1, -1, -1, -1}, false},
                                           BorderCase{"ThreeLeft", 3, 0, 0, 0, {3, -1, -1, -1}, true},
                                           BorderCase{"TwoRight", 0, 2, 0, 0, {-1, 38, -1, -1}, true},
                                           BorderCase{"ThreeLeftTwoRight", 3, 2, 0, 0, {3, 38, -1, -1}, true},
                                           BorderCase{"FiveTop", 0, 0, 5, 0, {-1, -1, 4, -1}, true},
                                           BorderCase{"ThreeBottom", 0, 0, 0, 3, {-1, -1, -1, 27}, true},
                                           BorderCase{"AllSides", 4, 5, 6, 7, {4, 35, 5, 23}, true},
                                           BorderCase{"AllDark", 40, 0, 0, 0, {20, 20, 14, 16}, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(BorderFinderTest, OnlyTheSidesAskedForAreExamined)
{
    testcharts::Chart chart =
        PaintChart("bordered-frame", {{"left", 5}, {"right", 0}, {"top", 0}, {"bottom", 0}});
    const CDibBorderFinder finder(&chart.picture);
    int right = 7;
    // The picture does have a left border, but a null pointer leaves that side out of the search
    // and out of the result, so the call returns false.
    EXPECT_FALSE(finder.FindBorders(100, nullptr, &right, nullptr, nullptr));
    EXPECT_EQ(right, -1);
    int left = 0;
    EXPECT_TRUE(finder.FindBorders(100, &left, nullptr, nullptr, nullptr));
    EXPECT_EQ(left, 5);
}

TEST(BorderFinderTest, NoValidPictureAnswersNothing)
{
    CDib grey(40, 30, 8);
    CDib empty;
    // The cast gives the three list elements one common type, which a braced list in a range-for
    // needs. An 8-bit picture is refused just like a null pointer or an empty picture.
    for (CDib* dib : {static_cast<CDib*>(nullptr), &grey, &empty})
    {
        const CDibBorderFinder finder(dib);
        int a = 7, b = 7, c = 7, d = 7;
        EXPECT_FALSE(finder.FindBorders(100, &a, &b, &c, &d));
        EXPECT_FALSE(finder.FindBordersByHistogram(50, a, b, c, d));
        // Four times the preset 7: a refused call leaves its outputs untouched, as it does the
        // centre below.
        EXPECT_EQ(a + b + c + d, 28);
        CPoint centre(-3, -3);
        EXPECT_FALSE(finder.FindDarkCross(CRect(0, 0, 40, 30), centre));
        EXPECT_FALSE(finder.FindBrightCross(CRect(0, 0, 40, 30), centre));
        EXPECT_EQ(centre, CPoint(-3, -3));
        EXPECT_EQ(finder.Donne_NiveauMin(true), 0);
    }
}

TEST(BorderFinderTest, HistogramBordersUsePercentOfTheMedianGrey)
{
    // Median grey 120: 50 percent gives the threshold 60, so a border at 59 is
    // dark and one at 61 bright.
    for (const auto& [border, left] : {std::pair{59.0, 3}, std::pair{61.0, -1}})
    {
        testcharts::Chart chart = PaintChart(
            "bordered-frame",
            {{"left", 3}, {"right", 0}, {"top", 0}, {"bottom", 0}, {"border", border}, {"interior", 120}});
        const CDibBorderFinder finder(&chart.picture);
        int l = 7, r = 7, t = 7, b = 7;
        // The left side is the only one painted with a border, so the overall result must agree
        // with whether a left border is expected.
        EXPECT_EQ(finder.FindBordersByHistogram(50, l, r, t, b), left > 0) << border;
        EXPECT_EQ(l, left) << border;
    }
}

TEST(BorderFinderTest, BlackLevelIsTheMinimumOrTheRunningMean)
{
    CDib dib(2, 2, 24);
    const int levels[] = {90, 30, 200, 120}; // row order from the top
    for (int i = 0; i < 4; ++i)
    {
        unsigned char* p = dib.PixelPtrTopLeft(i % 2, i / 2);
        p[0] = p[1] = static_cast<unsigned char>(levels[i]);
        // The third byte is 2 higher than the others, yet the expected levels do not move; a
        // truncated mean such as (30 + 30 + 32) / 3 = 30 absorbs it.
        p[2] = static_cast<unsigned char>(levels[i] + 2);
    }
    const CDibBorderFinder finder(&dib);
    EXPECT_EQ(finder.Donne_NiveauMin(false), 30);
    // 255 -> (255 + 90) / 2 = 172 -> 101 -> 150 -> 135.
    EXPECT_EQ(finder.Donne_NiveauMin(true), 135);
}

struct FitCase
{
    CRect in;
    bool fits;
    // The rectangle after the call, checked for refused cases too.
    CRect out;
};

class FitRectInsideTest : public ::testing::TestWithParam<FitCase>
{
};

TEST_P(FitRectInsideTest, MovesInsideAMarginOfFour)
{
    CDib dib(100, 100, 24);
    const CDibBorderFinder finder(&dib);
    CRect rect = GetParam().in;
    EXPECT_EQ(finder.FitRectInside(rect), GetParam().fits);
    EXPECT_EQ(rect, GetParam().out);
}

// In a 100 x 100 picture the margin leaves 4 to 96. The first rectangle keeps its 50 x 28 size and
// moves to (4, 4); the second is too tall at 100 and is cut at 96; {80, 80, 120, 99} moves left by
// 24 and up by 3. Swapped corners are put in order, even when the answer is false. The two refused
// rectangles have a side of 5 and of 8, while a width of 10 is accepted.
INSTANTIATE_TEST_SUITE_P(Rows, FitRectInsideTest,
                         ::testing::Values(FitCase{{-10, 2, 40, 30}, true, {4, 4, 54, 32}},
                                           FitCase{{0, 0, 10, 100}, true, {4, 4, 14, 96}},
                                           FitCase{{90, 90, 95, 100}, false, {90, 90, 95, 100}},
                                           FitCase{{40, 30, 10, 10}, true, {10, 10, 40, 30}},
                                           FitCase{{80, 80, 120, 99}, true, {56, 77, 96, 96}},
                                           FitCase{{95, 20, 60, 12}, false, {60, 12, 95, 20}}));

} // namespace
