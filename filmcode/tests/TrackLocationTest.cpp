/*
 * Tests the search for the column where the clock track begins, on strips painted with a plain bar
 * pattern. The layer is chosen first, then lines are tested from the border inwards, and the
 * results for the strip's halves are combined into columns and a note. Several tests check that a
 * usable column is returned even when the note is 0, so the two must be read separately.
 */
#include "TrackLocation.h"
#include "LogCapture.h"

#include "edgestrip/EdgeStripPainter.h"

#include <gtest/gtest.h>

using namespace dx;

namespace
{

// A strip with one clock-like column band painted on green over the given rows.
struct PaintedStrip
{
    edgestrip::EdgeStrip strip;
    // Holds a raw pointer into strip, so it is taken again after painting; the strip must outlive
    // any use of it.
    StripView view;

    PaintedStrip(int width, int height) : strip(width, height) { refresh(); }
    void refresh() { view = {strip.pixels().data(), strip.width(), strip.height()}; }

    void clockColumns(int x0, int x1, int fromRow, int toRow,
                      edgestrip::Layer layer = edgestrip::Layer::Green)
    {
        for (int y = fromRow; y < toRow; ++y)
        {
            // The pattern repeats every 264 rows. Its first 120 rows alternate five rows of bar
            // with five of background, and the rest is background.
            const int phase = (y - fromRow) % 264;
            const bool bar = phase < 24 * 5 && (phase / 5) % 2 == 0;
            for (int x = x0; x < x1; ++x)
                strip.setValue(x, y, layer, bar ? 850 : 150);
        }
        refresh();
    }
};

// On a uniform strip neither layer deviates more, and the tie goes to green. Red wins only for the
// column range that holds the red band; the opposite side stays green.
TEST(TrackLocationTest, LayerWithTheLargerDeviationIsRead)
{
    PaintedStrip equal(200, 400);
    const TrackLocation flat(equal.view, 60);
    EXPECT_EQ(flat.chooseLayer(0, 60), Layer::Green);

    PaintedStrip red(200, 400);
    red.clockColumns(20, 40, 0, 400, edgestrip::Layer::Red);
    EXPECT_EQ(TrackLocation(red.view, 60).chooseLayer(0, 60), Layer::Red);
    EXPECT_EQ(TrackLocation(red.view, 60).chooseLayer(139, 199), Layer::Green);
}

// The first column met inside a band is reported, so it is the edge nearest the border: 40 for the
// left band and 159 for the right one, whose end column 160 is exclusive. Without a match the
// column is -1.
TEST(TrackLocationTest, LineTestsRunFromTheBorderInwards)
{
    PaintedStrip painted(200, 1000);
    painted.clockColumns(40, 52, 0, 1000);
    painted.clockColumns(150, 160, 0, 1000);
    const TrackLocation location(painted.view, 60);
    // Thirty tests over columns 6..54 on the left, 193..145 on the right.
    const LineTest left = location.testLines(0, 60, 0, 1000, Layer::Green, 1, 0);
    EXPECT_EQ(left.note, 1000);
    EXPECT_EQ(left.column, 40);
    const LineTest right = location.testLines(139, 199, 0, 1000, Layer::Green, 1, 0);
    EXPECT_EQ(right.note, 1000);
    EXPECT_EQ(right.column, 159);
    const LineTest none = location.testLines(0, 60, 0, 1000, Layer::Red, 1, 0);
    EXPECT_EQ(none.note, 0);
    EXPECT_EQ(none.column, -1);
}

TEST(TrackLocationTest, EmptyRowRangeFallsBackToTheFirstRow)
{
    PaintedStrip painted(200, 1000);
    painted.clockColumns(40, 52, 0, 600);
    const TrackLocation location(painted.view, 60);
    // The range lies wholly below the 1000-row strip. Row 0 is inside the painted part, so column
    // 40 is still found.
    EXPECT_EQ(location.testLines(0, 60, 2000, 3000, Layer::Green, 1, 0).column, 40);
}

// The half without a track takes over the column of the other, but the note stays 0. A side with
// nothing in either half falls back to 30 columns from its border, here 170.
TEST(TrackLocationTest, OnlyBottomHalfFoundGivesItsColumnAndNoNote)
{
    PaintedStrip painted(200, 2000);
    painted.clockColumns(40, 52, 1000, 2000);
    const TrackLocation location(painted.view, 60);
    SideInterface a, b;
    location.locate135(Layer::Green, Layer::Green, a, b);
    EXPECT_EQ(a.note, 0);
    EXPECT_EQ(a.top, 40);
    EXPECT_EQ(a.bottom, 40);
    EXPECT_EQ(b.note, 0);
    EXPECT_EQ(b.top, 200 - 30);
    EXPECT_EQ(b.bottom, 200 - 30);
}

TEST(TrackLocationTest, BothHalvesGiveTheFullNote)
{
    PaintedStrip painted(200, 2000);
    painted.clockColumns(40, 52, 0, 2000);
    SideInterface a, b;
    TrackLocation(painted.view, 60).locate135(Layer::Green, Layer::Green, a, b);
    // A full 1000 from both halves gives 1000 * 1000.
    EXPECT_EQ(a.note, 1000000);
}

// At 1300 rows the note is 0 with or without a track, so only the columns show the difference: 30
// is the fallback and 40 a real find.
TEST(TrackLocationTest, ShortApsStripHasNoNote)
{
    PaintedStrip painted(200, 1300);
    const TrackLocation blank(painted.view, 60);
    const SideInterface none = blank.locateAps(Layer::Green);
    EXPECT_EQ(none.note, 0);
    EXPECT_EQ(none.top, 30);
    EXPECT_EQ(none.bottom, 30);

    painted.clockColumns(40, 52, 0, 1300);
    const SideInterface found = TrackLocation(painted.view, 60).locateAps(Layer::Green);
    EXPECT_EQ(found.note, 0);
    EXPECT_EQ(found.top, 40);
    EXPECT_EQ(found.bottom, 40);
}

} // namespace
