/*
 * Checks the ordering, replacement and bounds of a point collection, the copying of a curve's
 * display properties, and the text an axis format writes. Table-driven cases run a list of points
 * through Add, then compare both the returned positions and the final contents, so a wrong index
 * is caught even if the end state is right. The plain tests build a small collection and change it
 * step by step, each check relying on the edits before it. Values are small whole numbers or short
 * decimals, so exact comparison is enough.
 */
#include "graph/GraphAxisFormat.h"
#include "graph/GraphProps.h"
#include "graph/PointsCollection.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace
{

using Points = std::vector<std::pair<double, double>>;

// Copies the points out in index order as x, y pairs, so one comparison covers count, order and
// values.
Points Contents(const CPointsCollection& c)
{
    Points points;
    for (int i = 0; i < c.GetCount(); ++i)
        points.emplace_back(c.PointAt(i).x, c.PointAt(i).y);
    return points;
}

// One run of Add calls on a fresh collection. The positions list must hold one entry for each
// added point, while expected may be shorter because a replacement adds nothing to the count.
struct AddCase
{
    // Becomes part of the test's name, so googletest needs it to be unique, not empty, and made of
    // letters, digits and underscores.
    const char* name;
    BOOL sorted;
    BOOL sameX;
    Points added;
    // The index returned by each Add at the moment of the call. A later insertion may shift that
    // point: in the first case (3, 30) is reported at 1 and then pushed to 2 by (2, 20).
    std::vector<int> positions;
    Points expected;
};

class PointsCollectionAddTest : public testing::TestWithParam<AddCase>
{
};

// Adds in the given order and collects each returned index before looking at the contents.
TEST_P(PointsCollectionAddTest, KeepsOrderAndReplacesByTheRules)
{
    const AddCase& c = GetParam();
    CPointsCollection points(c.sorted, c.sameX);
    std::vector<int> positions;
    for (auto [x, y] : c.added)
        positions.push_back(points.Add(x, y, TRUE));
    EXPECT_EQ(positions, c.positions);
    EXPECT_EQ(Contents(points), c.expected);
}

// The first two cases add the same four points and differ in the same-x flag. Without it, (3, 31)
// overwrites (3, 30) at index 2 and three points remain. With it, (3, 31) goes in at 2 ahead of
// the older point and four remain. Both return the same positions, so only the contents tell them
// apart.
INSTANTIATE_TEST_SUITE_P(Rules, PointsCollectionAddTest,
                         testing::Values(AddCase{"SortedReplacesEqualX",
                                                 TRUE,
                                                 FALSE,
                                                 {{1, 10}, {3, 30}, {2, 20}, {3, 31}},
                                                 {0, 1, 1, 2},
                                                 {{1, 10}, {2, 20}, {3, 31}}},
                                         AddCase{"SameXKeepsBothLaterFirst",
                                                 TRUE,
                                                 TRUE,
                                                 {{1, 10}, {3, 30}, {2, 20}, {3, 31}},
                                                 {0, 1, 1, 2},
                                                 {{1, 10}, {2, 20}, {3, 31}, {3, 30}}},
                                         AddCase{"UnsortedKeepsArrivalOrder",
                                                 FALSE,
                                                 FALSE,
                                                 {{3, 30}, {1, 10}, {3, 31}},
                                                 {0, 1, 2},
                                                 {{3, 30}, {1, 10}, {3, 31}}},
                                         AddCase{"SortedInsertsBeforeFirst",
                                                 TRUE,
                                                 FALSE,
                                                 {{5, 1}, {4, 2}, {-1, 3}},
                                                 {0, 0, 0},
                                                 {{-1, 3}, {4, 2}, {5, 1}}},
                                         AddCase{"SortedReplacesTheFirstPoint",
                                                 TRUE,
                                                 FALSE,
                                                 {{1, 1}, {2, 2}, {1, 5}},
                                                 {0, 1, 0},
                                                 {{1, 5}, {2, 2}}}),
                         [](const testing::TestParamInfo<AddCase>& info) { return info.param.name; });

// Each edit takes away the point that held a bound, so a collection that only ever widened its
// bounds would fail here.
TEST(PointsCollectionTest, BoundsStayExactAfterReplaceAndRemove)
{
    CPointsCollection points(TRUE, FALSE);
    points.Add(1, 5, TRUE);
    points.Add(2, 9, TRUE);
    points.Add(3, -2, TRUE);
    EXPECT_EQ(points.GetYMax(), 9);

    // The point (2, 9) becomes (2, 4) and keeps its index. The y values are now 5, 4 and -2, so
    // the maximum falls from 9 to 5.
    EXPECT_EQ(points.Set(1, 2, 4, TRUE), 1);
    EXPECT_EQ(points.GetYMax(), 5);

    // A same-x replacement by Add drops the bound the old point held.
    points.Add(1, 0, TRUE);
    EXPECT_EQ(points.GetYMax(), 4);

    // Removes (3, -2), which held both the lowest y and the highest x. What is left is (1, 0) and
    // (2, 4).
    points.Remove(2, TRUE);
    EXPECT_EQ(points.GetYMin(), 0);
    EXPECT_EQ(points.GetXMax(), 2);

    // Index 0 twice, since the second point moves down once the first has gone. An empty
    // collection reports 0 for all four bounds.
    points.Remove(0, TRUE);
    points.Remove(0, TRUE);
    EXPECT_EQ(points.GetCount(), 0);
    EXPECT_EQ(points.GetXMin(), 0);
    EXPECT_EQ(points.GetXMax(), 0);
    EXPECT_EQ(points.GetYMin(), 0);
    EXPECT_EQ(points.GetYMax(), 0);
}

TEST(PointsCollectionTest, SetMovesAPointOfASortedCurveToItsPlace)
{
    CPointsCollection points(TRUE, FALSE);
    for (double x : {1.0, 2.0, 3.0})
        points.Add(x, x, TRUE);
    // Returns the index after the move: x goes from 1 to 5, past 2 and 3, so the point ends at 2
    // and not at the index passed in.
    EXPECT_EQ(points.Set(0, 5, 7, TRUE), 2);
    EXPECT_EQ(Contents(points), (Points{{2, 2}, {3, 3}, {5, 7}}));
    // Index 3 equals the count. Set needs an existing point, so it refuses this with -1, unlike
    // Insert, which accepts the count as a position.
    EXPECT_EQ(points.Set(3, 1, 1, TRUE), -1);
    EXPECT_EQ(points.Set(-1, 1, 1, TRUE), -1);

    CPointsCollection free(FALSE, FALSE);
    for (double x : {1.0, 2.0, 3.0})
        free.Add(x, x, TRUE);
    // Without sorting the point stays at index 0 although its x is now the largest. The lowest x
    // becomes 2 because the old 1 was overwritten.
    EXPECT_EQ(free.Set(0, 5, 7, TRUE), 0);
    EXPECT_EQ(Contents(free), (Points{{5, 7}, {2, 2}, {3, 3}}));
    EXPECT_EQ(free.GetXMin(), 2);
}

TEST(PointsCollectionTest, InsertAtCountAddsAndBeyondIsRefused)
{
    CPointsCollection points(FALSE, FALSE);
    points.Add(1, 1, TRUE);
    points.Add(2, 2, TRUE);
    EXPECT_EQ(points.Insert(2, 9, 9, TRUE), 2);
    // Three points are held by now, so 3 would be the last accepted position and 4 is one too far.
    EXPECT_EQ(points.Insert(4, 8, 8, TRUE), -1);
    EXPECT_EQ(points.Insert(-1, 8, 8, TRUE), -1);
    EXPECT_EQ(points.Insert(0, -5, 20, TRUE), 0);
    EXPECT_EQ(Contents(points), (Points{{-5, 20}, {1, 1}, {2, 2}, {9, 9}}));
    EXPECT_EQ(points.GetXMin(), -5);
    EXPECT_EQ(points.GetYMax(), 20);

    // A sorted collection ignores the position asked for.
    CPointsCollection sorted(TRUE, FALSE);
    sorted.Add(1, 1, TRUE);
    sorted.Add(2, 2, TRUE);
    // x 5 belongs after 1 and 2, so the returned index is 2 although 0 was requested.
    EXPECT_EQ(sorted.Insert(0, 5, 5, TRUE), 2);
}

TEST(PointsCollectionTest, RemoveByValueAndClear)
{
    CPointsCollection points(FALSE, TRUE);
    points.Add(1, 4, TRUE);
    points.Add(2, 4, TRUE);
    points.Add(1, 6, TRUE);
    // Takes out both points with x 1, not just the first match. The y maximum falls from 6 to 4
    // with them.
    points.RemoveByX(1, TRUE);
    EXPECT_EQ(Contents(points), (Points{{2, 4}}));
    EXPECT_EQ(points.GetYMax(), 4);
    points.RemoveByY(4, TRUE);
    EXPECT_EQ(points.GetCount(), 0);

    points.Add(3, 3, TRUE);
    // Clear drops points and bounds but leaves the sorted and same-x settings given at
    // construction.
    points.Clear();
    EXPECT_EQ(points.GetCount(), 0);
    EXPECT_EQ(points.GetXMax(), 0);
    EXPECT_FALSE(points.IsSorted());
    EXPECT_TRUE(points.IsSameX());

    double x = 7;
    // A refused read returns -1 and must leave the caller's variable as it was, hence the 7 set
    // beforehand. The y output is passed as null here.
    EXPECT_EQ(points.GetPoint(0, &x, nullptr), -1);
    EXPECT_EQ(x, 7);
}

// The copy starts with no points but carries over colour, title, flags and also the index, which
// was set after construction.
TEST(GraphPropsTest, EditingCopyTakesDisplayPropertiesButNoPoints)
{
    CGraphProps curve(0x0000FF, "Motor", FALSE, TRUE, -1, FALSE, TRUE);
    curve.Add(1, 2, TRUE);
    curve.SetIndex(4);
    auto copy = CGraphProps::CopyForEditing(curve);
    EXPECT_EQ(copy->GetCount(), 0);
    EXPECT_TRUE(copy->IsSorted());
    EXPECT_FALSE(copy->IsSameX());
    EXPECT_EQ(copy->GetColor(), 0x0000FFu);
    EXPECT_EQ(copy->GetTitle(), "Motor");
    EXPECT_FALSE(copy->IsVisible());
    EXPECT_TRUE(copy->KeepsGdi());
    EXPECT_EQ(copy->GetIndex(), 4);
}

// One value written with one set of axis settings. The name here is the axis name, which may be
// empty or hold a percent sign, so it cannot serve as a test name and the cases go by number.
struct FormatCase
{
    const char* name;
    const char* unit;
    int decimals;
    double value;
    // 0 writes the number alone, 1 adds the unit, and 2 puts the axis name in front as well. Other
    // values, such as 3 and -1, give an empty text.
    int format;
    const char* expected;
};

class AxisFormatTest : public testing::TestWithParam<FormatCase>
{
};

TEST_P(AxisFormatTest, WritesTheValue)
{
    const FormatCase& c = GetParam();
    CGraphAxisFormat format;
    format.SetName(c.name);
    format.SetUnit(c.unit);
    format.SetDecimals(c.decimals);
    // Filled beforehand so that the cases expecting an empty text prove the output is cleared and
    // not merely left alone.
    std::string out = "stale";
    format.FormatValue(c.value, c.format, &out);
    EXPECT_EQ(out, c.expected);
}

// Percent signs in the name or unit must come out as typed, so "%d%s" is never read as a
// conversion. The values 2.25 and 2.5 are exact in binary and lie halfway between two results; the
// expected texts "2.2" and "2" round to the even digit.
INSTANTIATE_TEST_SUITE_P(Formats, AxisFormatTest,
                         testing::Values(FormatCase{"Pos", "mm", 3, 1.23456, 0, "1.235"},
                                         FormatCase{"Pos", "mm", 3, 1.23456, 1, "1.235 mm"},
                                         FormatCase{"Pos", "mm", 3, 1.23456, 2, "Pos: 1.235 mm"},
                                         FormatCase{"Pos", "mm", 3, 1.23456, 3, ""},
                                         FormatCase{"Pos", "mm", 3, 1.23456, -1, ""},
                                         FormatCase{"", "%", 3, 12, 1, "12.000 %"},
                                         FormatCase{"100%", "%d%s", 1, 2.25, 2, "100%: 2.2 %d%s"},
                                         FormatCase{"", "V", 0, 2.5, 1, "2 V"},
                                         FormatCase{"", "", 10, 0.5, 0, "0.5000000000"}));

TEST(AxisFormatTest, StartsEmptyWithThreeDecimalsAndBuildsTheLabel)
{
    CGraphAxisFormat format;
    EXPECT_EQ(format.GetDecimals(), 3);
    // The space before the unit stays even when the unit is empty.
    EXPECT_EQ(format.GetFormatString(1), "%0.3f ");
    format.SetName("Speed");
    format.SetUnit("mm/s");
    EXPECT_EQ(format.LabelText(), "Speed, mm/s");
    EXPECT_EQ(format.GetFormatString(2), "Speed: %0.3f mm/s");
}

} // namespace
