/*
 * Checks the strip's packing, the bit layouts, the painter and the film layouts by reading single
 * pixels and returned rows. Many expected values rest on defaults: an unpainted strip reads 512, a
 * default track paints 850 for clear and 150 for exposed, and columns 25 and 35 fall in its data
 * and clock tracks. Changing such a default means reworking the numbers here.
 */
#include "edgestrip/EdgeStripPainter.h"
#include "edgestrip/EdgeCodes.h"
#include "edgestrip/EdgeStrip.h"
#include "edgestrip/FilmEdge.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace edgestrip;

namespace
{

TEST(EdgeStripTest, LayersAreIndependentTenBitFields)
{
    EdgeStrip strip(4, 8, 100);
    // Out of range on both sides, so the test covers clamping as well as packing.
    strip.setValue(1, 2, Layer::Red, 1500);
    strip.setValue(1, 2, Layer::Green, -5);
    EXPECT_EQ(strip.value(1, 2, Layer::Red), 1023u);
    EXPECT_EQ(strip.value(1, 2, Layer::Green), 0u);
    EXPECT_EQ(strip.value(1, 2, Layer::Blue), 100u);
    // Row 2, column 1 of a strip 4 wide. Comparing the whole word also shows that the unused bits
    // stay 0.
    EXPECT_EQ(strip.pixels()[2 * 4 + 1], (1023u << 22) | 100u);
    strip.setValue(9, 9, Layer::Red, 5); // outside: ignored
    EXPECT_EQ(strip.value(9, 9, Layer::Red), 0u);
}

TEST(EdgeStripTest, DescriptorAsTheDriverBuildsIt)
{
    EdgeStrip strip(10, 30);
    const ALGImage image = strip.descriptor();
    // A literal, not the flag names, so a changed flag value would fail here.
    EXPECT_EQ(image.dwFlags, 0x4Fu);
    EXPECT_EQ(image.dwFormat, ALG_FORMAT_PACKED30);
    EXPECT_EQ(image.nWidth, 10u);
    EXPECT_EQ(image.nHeight, 30u);
    // 10 * 30 pixels of 4 bytes.
    EXPECT_EQ(image.nByteSize, 1200u);
    // The same address, so the descriptor must not copy the pixels.
    EXPECT_EQ(image.pPixels, strip.pixels().data());
}

TEST(EdgeCodesTest, FieldsSitWhereTheDecoderReadsThem)
{
    // Class and specifier have only their outer bits set, so a field shifted by one position
    // fails. The patterns are symmetric and say nothing about bit order; the frame and FID checks
    // do that.
    const std::vector<uint8_t> bits = longDxBits(0b1000001, 0b1001, -2, true);
    ASSERT_EQ(bits.size(), 23u);
    EXPECT_EQ(bits[1], 1);
    EXPECT_EQ(bits[7], 1);
    EXPECT_EQ(bits[9], 1);
    EXPECT_EQ(bits[12], 1);
    // -2 as six bits: 111110.
    const std::vector<uint8_t> frame(bits.begin() + 13, bits.begin() + 19);
    EXPECT_EQ(frame, (std::vector<uint8_t>{1, 1, 1, 1, 1, 0}));
    EXPECT_EQ(bits[19], 1);
    EXPECT_EQ(shortDxBits(1, 1).size(), 15u);
    const std::vector<uint8_t> fid = apsFidBits(1, 4);
    ASSERT_EQ(fid.size(), 39u);
    // Film id 1 sets only the last of its 30 bits, and count code 4 is 100, so bit 31 is set and
    // 33 clear.
    EXPECT_EQ(fid[30], 1);
    EXPECT_EQ(fid[31], 1);
    EXPECT_EQ(fid[33], 0);
}

TEST(EdgeCodesTest, FrameCodeElements)
{
    unsigned value = 0;
    ASSERT_TRUE(frameCodeValue(-1, false, value));
    EXPECT_EQ(value, 0x02Au);
    // 37 is one past the last frame in the table.
    EXPECT_FALSE(frameCodeValue(37, false, value));
    const std::array<uint8_t, 13> e = frameCodeElements(0x02A);
    EXPECT_EQ(e, (std::array<uint8_t, 13>{1, 0, 0, 0, 0, 1, 0, 1, 0, 1, 0, 0, 0}));
}

// The parameter is the reading direction: each test runs once forward and once reversed.
class PaintCodeTest : public ::testing::TestWithParam<bool>
{
};

TEST_P(PaintCodeTest, ClockBarsAndDataCellsInReadingOrder)
{
    const bool reversed = GetParam();
    EdgeStrip strip(100, 400);
    EdgeStripPainter painter(strip);
    TrackGeometry track;
    track.reversed = reversed;
    painter.paintTracks(track);
    std::vector<uint8_t> bits(15, 0);
    bits[0] = 1;
    painter.paintCode(track, 100.0, bits);
    const double length = EdgeStripPainter::codeLength(15, 5.0);
    EXPECT_DOUBLE_EQ(length, 115.0);
    // Row of the middle of reading cell u.
    auto rowOf = [&](double cell)
    {
        const double u = (cell + 0.5) * 5.0;
        return int(reversed ? 100.0 + length - u : 100.0 + u);
    };
    EXPECT_EQ(strip.value(35, rowOf(5), Layer::Green), 850u); // first clear clock cell
    EXPECT_EQ(strip.value(35, rowOf(6), Layer::Green), 150u);
    EXPECT_EQ(strip.value(35, rowOf(19), Layer::Green), 850u); // last clear clock cell
    EXPECT_EQ(strip.value(35, rowOf(23), Layer::Green), 850u); // film base after the code
    EXPECT_EQ(strip.value(25, rowOf(5), Layer::Green), 150u);  // data bit 0
    EXPECT_EQ(strip.value(25, rowOf(6), Layer::Green), 850u);
    EXPECT_EQ(strip.value(5, rowOf(5), Layer::Green), 512u); // outside the tracks
}

// Both tracks carry exposed marks on the same film base: the clock's lead-in
// and tail are marks, and nothing but base lies outside a code.
TEST_P(PaintCodeTest, ClockMarksAreExposedLikeDataMarks)
{
    const bool reversed = GetParam();
    EdgeStrip strip(100, 400);
    EdgeStripPainter painter(strip);
    TrackGeometry track;
    track.reversed = reversed;
    painter.paintTracks(track);
    painter.paintCode(track, 100.0, std::vector<uint8_t>(15, 0));
    auto rowOf = [&](double cell)
    {
        const double u = (cell + 0.5) * 5.0;
        return int(reversed ? 100.0 + 115.0 - u : 100.0 + u);
    };
    // The code covers rows 100 to 214, so 99 and 216 lie close to its ends and 10 and 390 far out.
    for (int row : {10, 99, 216, 390})
    {
        EXPECT_EQ(strip.value(35, row, Layer::Green), 850u) << "clock base, row " << row;
        EXPECT_EQ(strip.value(25, row, Layer::Green), 850u) << "data base, row " << row;
    }
    // First and last cell of the lead-in; the tail below is cells 20 to 22, after 15 bits in cells
    // 5 to 19.
    for (int cell : {0, 4})
        EXPECT_EQ(strip.value(35, rowOf(cell), Layer::Green), 150u) << "lead-in cell " << cell;
    for (int cell : {20, 22})
        EXPECT_EQ(strip.value(35, rowOf(cell), Layer::Green), 150u) << "tail cell " << cell;
}

INSTANTIATE_TEST_SUITE_P(Directions, PaintCodeTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info)
                         { return info.param ? "Reversed" : "Forward"; });

TEST(EdgeStripPainterTest, FrameCodeHasSevenBarsOfTwoWidths)
{
    EdgeStrip strip(50, 200);
    EdgeStripPainter painter(strip);
    FrameCodeGeometry band;
    band.firstColumn = 10;
    band.narrow = 4.0;
    band.wide = 9.0;
    // Four wide and nine narrow elements make 72 rows, 64 to 135. All edges fall on whole rows, so
    // the bar rows can be counted exactly.
    painter.paintFrameCode(band, 100.0, frameCodeElements(0x02A));
    int bars = 0;
    int barRows = 0;
    bool inBar = false;
    for (int y = 0; y < 200; ++y)
    {
        const bool bar = strip.value(15, y, Layer::Green) < 512;
        // Counts a bar at its first row only; barRows counts all of its rows.
        bars += bar && !inBar;
        barRows += bar;
        inBar = bar;
    }
    EXPECT_EQ(bars, 7);
    EXPECT_EQ(barRows, 9 + 6 * 4); // element 0 is the only wide bar
    // Column 9 is just left of the barcode, and row 100 lies in a bar, so a bar reaching too far
    // left would show.
    EXPECT_EQ(strip.value(9, 100, Layer::Green), 512u);
}

TEST(EdgeStripPainterTest, NoiseRepeatsFromItsSeed)
{
    EdgeStrip a(20, 40), b(20, 40), c(20, 40);
    EdgeStripPainter(a).addNoise(10.0, 5);
    EdgeStripPainter(b).addNoise(10.0, 5);
    EdgeStripPainter(c).addNoise(10.0, 6);
    EXPECT_EQ(a.pixels(), b.pixels());
    EXPECT_NE(a.pixels(), c.pixels());
}

// The decoder's tests ask for a spread in levels: the noise has it, on every layer, around the level.
TEST(EdgeStripPainterTest, NoiseHasTheSpreadItWasAskedFor)
{
    // 512 is about fifty spreads away from both ends of the range, so clamping can't distort the
    // statistics.
    EdgeStrip strip(100, 100, 512);
    EdgeStripPainter(strip).addNoise(10.0, 5);
    for (Layer layer : {Layer::Red, Layer::Green, Layer::Blue})
    {
        double sum = 0.0, squares = 0.0;
        for (int y = 0; y < strip.height(); ++y)
            for (int x = 0; x < strip.width(); ++x)
            {
                const double v = double(strip.value(x, y, layer)) - 512.0;
                sum += v;
                squares += v * v;
            }
        const double n = double(strip.width() * strip.height());
        const double mean = sum / n;
        // With 10000 samples the mean has a standard error of 0.1 and the spread about 0.07, so
        // 0.5 leaves wide room for chance.
        EXPECT_NEAR(mean, 0.0, 0.5);
        EXPECT_NEAR(std::sqrt(squares / n - mean * mean), 10.0, 0.5);
    }
}

TEST(EdgeStripPainterTest, BlurKeepsFlatAreasAndSoftensSteps)
{
    EdgeStrip strip(20, 40, 100);
    for (int y = 20; y < 40; ++y)
        for (int x = 0; x < 20; ++x)
            strip.setValue(x, y, Layer::Red, 900);
    EdgeStripPainter(strip).blur(2);
    // Rows 5 and 35 are more than the radius away from the step at row 20, so their windows are
    // flat.
    EXPECT_EQ(strip.value(10, 5, Layer::Red), 100u);
    EXPECT_EQ(strip.value(10, 35, Layer::Red), 900u);
    // The window is rows 18 to 22, two at 100 and three at 900, which averages 580.
    const uint32_t step = strip.value(10, 20, Layer::Red);
    EXPECT_GT(step, 100u);
    EXPECT_LT(step, 900u);
}

TEST(EdgeStripPainterTest, ClipClampsEveryLayer)
{
    EdgeStrip strip(4, 4, 100);
    strip.setValue(0, 0, Layer::Green, 1000);
    EdgeStripPainter(strip).clip(200, 800);
    EXPECT_EQ(strip.value(1, 1, Layer::Red), 200u);
    EXPECT_EQ(strip.value(0, 0, Layer::Green), 800u);
}

TEST(FilmEdgeTest, CodesComeInReadingOrder)
{
    EdgeStrip strip(200, 2000);
    EdgeStripPainter painter(strip);
    Film135 film;
    const std::vector<double> forward = paintFilm135(painter, 200, 2000, film);
    // Starts are 264 rows apart, 120 to 1704; an eighth at 1968 would run past the end.
    ASSERT_EQ(forward.size(), 7u);
    EXPECT_DOUBLE_EQ(forward[0], 120.0);
    EXPECT_DOUBLE_EQ(forward[1], 384.0);
    film.track.reversed = true;
    // The second call may reuse the strip, as paintTracks clears the tracks first; only the
    // returned rows are compared.
    const std::vector<double> reversed = paintFilm135(painter, 200, 2000, film);
    EXPECT_DOUBLE_EQ(reversed.front(), forward.back());

    FilmAps aps;
    // The rows follow the height passed in, here 2500, while paintRows clips the painting to the
    // strip's 2000 rows.
    const std::vector<double> apsRows = paintFilmAps(painter, 2500, aps);
    ASSERT_EQ(apsRows.size(), 4u);
    EXPECT_DOUBLE_EQ(apsRows[0], 200.0);
    EXPECT_DOUBLE_EQ(apsRows[1], 1400.0);
}

} // namespace
