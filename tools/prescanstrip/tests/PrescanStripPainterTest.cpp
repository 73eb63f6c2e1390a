/*
 * Checks the strip painter and the roll layout by reading painted samples back as densities and by
 * comparing frame positions with hand-worked numbers. The painter tests build small strips with
 * explicit frames; the roll tests change a few fields of a default layout and rely on its other
 * defaults, such as a leader of 300, frames of 504 and gaps of 21. Changing those defaults means
 * reworking the expected numbers here.
 */
#include "prescanstrip/RollLayout.h"

#include <gtest/gtest.h>

#include <cmath>

namespace prescanstrip
{
namespace
{

// Reads one channel, which is enough for the grey densities painted here. Samples are whole steps,
// so comparisons through it need a tolerance.
double greenDensity(const PrescanStrip& strip, int row, int column)
{
    return densityOfSample(alg::packedGreen(strip.word(row, column)));
}

struct SampleCase
{
    // Becomes part of the test's name, so it must be unique and hold only letters, digits or
    // underscores.
    const char* name;
    double density;
    uint32_t sample;
};

class SampleForDensityTest : public testing::TestWithParam<SampleCase>
{
};

TEST_P(SampleForDensityTest, MapsDensityOntoTenBits)
{
    // The cases fit 300 samples per unit of density: 3.41 x 300 = 1023, the ten-bit top. Densities
    // beyond either end are held there.
    EXPECT_EQ(sampleForDensity(GetParam().density), GetParam().sample);
}

INSTANTIATE_TEST_SUITE_P(Densities, SampleForDensityTest,
                         testing::Values(SampleCase{"Clear", 0.0, 0}, SampleCase{"One", 1.0, 300},
                                         SampleCase{"Top", 3.41, 1023}, SampleCase{"BelowZero", -0.5, 0},
                                         SampleCase{"AboveTop", 4.0, 1023}),
                         [](const testing::TestParamInfo<SampleCase>& info) { return info.param.name; });

TEST(PrescanStripPainterTest, FramePaintsItsBandOverTheBase)
{
    PrescanStrip strip(100, 200);
    PrescanStripPainter painter(strip);
    painter.paintFilmBase(Density::grey(0.3));
    painter.paintFrame(Frame{50.0, 100.0, Density::grey(1.2), 0.0}, ImageBand{10, 80});
    // Rows 49 and 150 lie just outside a frame covering rows 50 to 149, so an error of one row at
    // either end shows up.
    EXPECT_NEAR(greenDensity(strip, 49, 50), 0.3, 0.01);
    EXPECT_NEAR(greenDensity(strip, 50, 50), 1.2, 0.01);
    EXPECT_NEAR(greenDensity(strip, 149, 50), 1.2, 0.01);
    EXPECT_NEAR(greenDensity(strip, 150, 50), 0.3, 0.01);
    // The band runs from column 10 to 89, so columns 5 and 95 keep the base although row 100 is
    // inside the frame.
    EXPECT_NEAR(greenDensity(strip, 100, 5), 0.3, 0.01);
    EXPECT_NEAR(greenDensity(strip, 100, 95), 0.3, 0.01);
}

TEST(PrescanStripPainterTest, FractionalEdgesBlendByCoverage)
{
    PrescanStrip strip(4, 20);
    PrescanStripPainter painter(strip);
    painter.paintFilmBase(Density::grey(0.0));
    // The frame spans 5.5 to 10.5, so rows 5 and 10 are half covered and take half of density 2.0.
    painter.paintFrame(Frame{5.5, 5.0, Density::grey(2.0), 0.0}, ImageBand{0, 4});
    EXPECT_NEAR(greenDensity(strip, 5, 0), 1.0, 0.01);
    EXPECT_NEAR(greenDensity(strip, 6, 0), 2.0, 0.01);
    EXPECT_NEAR(greenDensity(strip, 10, 0), 1.0, 0.01);
}

TEST(PrescanStripPainterTest, FramesPartlyOffTheStripAreClipped)
{
    PrescanStrip strip(4, 20);
    PrescanStripPainter painter(strip);
    // No base is painted here; the untouched middle row must still read as clear. The frames run
    // off the top and the bottom, and the second band also overhangs both sides.
    painter.paintFrame(Frame{-5.0, 10.0, Density::grey(1.0), 0.0}, ImageBand{0, 4});
    painter.paintFrame(Frame{15.0, 10.0, Density::grey(1.0), 0.0}, ImageBand{-2, 10});
    EXPECT_NEAR(greenDensity(strip, 0, 0), 1.0, 0.01);
    EXPECT_NEAR(greenDensity(strip, 19, 3), 1.0, 0.01);
    EXPECT_NEAR(greenDensity(strip, 10, 0), 0.0, 0.01);
}

TEST(PrescanStripPainterTest, SoftEdgesRampAcrossTheFrameLine)
{
    PrescanStrip strip(4, 40);
    PrescanStripPainter painter(strip);
    painter.paintFilmBase(Density::grey(0.0));
    Frame frame{10.0, 20.0, Density::grey(2.0), 0.0};
    frame.softness = 4.0;
    painter.paintFrame(frame, ImageBand{0, 4});
    // Rows 8 to 11 climb a quarter at a time; the far edge falls the same way.
    const double rising[] = {0.0, 0.25, 0.75, 1.25, 1.75, 2.0};
    for (int k = 0; k < 6; ++k)
        EXPECT_NEAR(greenDensity(strip, 7 + k, 0), rising[k], 0.01) << 7 + k;
    // Counts back from row 32, the first row past the far ramp, so the same table serves both
    // edges.
    for (int k = 0; k < 6; ++k)
        EXPECT_NEAR(greenDensity(strip, 32 - k, 0), rising[k], 0.01) << 32 - k;
}

TEST(RollTest, LaysOutRegularFramesAfterTheLeader)
{
    RollLayout layout;
    layout.frameCount = 24;
    const Roll roll(layout);
    ASSERT_EQ(roll.frames().size(), 24u);
    for (size_t i = 0; i < roll.frames().size(); ++i)
    {
        EXPECT_DOUBLE_EQ(roll.frames()[i].begin, 300.0 + 525.0 * double(i));
        EXPECT_DOUBLE_EQ(roll.frames()[i].length, 504.0);
    }
    // The last frame has no gap after it, hence the 21 taken off before the trailer.
    EXPECT_EQ(roll.height(), int(300 + 24 * 525 - 21 + 300));
}

TEST(RollTest, MissingFramesAreLeftAsFilmBaseAndFaintOnesNearIt)
{
    RollLayout layout;
    layout.frameCount = 5;
    layout.missingFrames = {1};
    layout.faintFrames = {3};
    const Roll roll(layout);
    ASSERT_EQ(roll.frames().size(), 4u);
    // The list holds only places 0, 2, 3 and 4, so entry 1 is the frame of place 2 and entry 2 is
    // the faint one of place 3.
    EXPECT_DOUBLE_EQ(roll.frames()[1].begin, 300.0 + 2 * 525.0);
    EXPECT_DOUBLE_EQ(roll.frames()[2].density.green, layout.base.green + layout.faintDensity);

    const PrescanStrip strip = roll.paint();
    // 252 is half a frame length, which puts the row in the middle of the place where frame 1
    // would be.
    const int missingMiddle = 300 + 525 + 252;
    EXPECT_NEAR(greenDensity(strip, missingMiddle, 120), layout.base.green, 0.01);
    const int faintMiddle = 300 + 3 * 525 + 252;
    EXPECT_NEAR(greenDensity(strip, faintMiddle, 120), layout.base.green + layout.faintDensity, 0.01);
}

// A camera never spaces its frames exactly: each sits a little off its place,
// repeatably from the seed, and never closer to its neighbour than the edge ramp.
TEST(RollTest, JitteredFramesStayApartAndInOrder)
{
    RollLayout layout;
    layout.frameCount = 36;
    layout.edgeSoftness = 3.0;
    layout.pitchJitter = 50.0; // more than the gap allows: kept to 8.5 rows
    const Roll roll(layout);
    ASSERT_EQ(roll.frames().size(), 36u);
    bool moved = false;
    for (size_t i = 0; i < roll.frames().size(); ++i)
    {
        const double offset = roll.frames()[i].begin - (300.0 + 525.0 * double(i));
        EXPECT_LE(std::fabs(offset), 8.5) << i;
        // Guards against a layout that ignores the jitter, which would pass the limit check above
        // with offsets of zero.
        moved = moved || std::fabs(offset) > 1.0;
        if (i > 0)
        {
            // Compares the reaches, not the bare edges, because a row shared by two ramps could
            // show only one of the frames.
            EXPECT_GE(frameReachBegin(roll.frames()[i]), frameReachEnd(roll.frames()[i - 1])) << i;
        }
    }
    EXPECT_TRUE(moved);
    // A second roll from the same layout must match exactly, so no tolerance is used.
    EXPECT_EQ(roll.frames()[5].begin, Roll(layout).frames()[5].begin);

    // Every row of a frame's reach reads that frame, ramps included.
    const Frame& frame = roll.frames()[7];
    const int rampRow = int(std::floor(frameReachBegin(frame)));
    // The middle of this row lies 0.5 to 1.5 rows into a ramp of 3, a coverage between about 0.17
    // and 0.5, so the density must fall strictly between base and picture.
    EXPECT_GT(roll.densityAt(rampRow + 1, 120).green, layout.base.green);
    EXPECT_LT(roll.densityAt(rampRow + 1, 120).green, frame.density.green);
}

TEST(RollTest, HalfFramesPutTwoPicturesInEachFramePlace)
{
    RollLayout layout;
    layout.frameCount = 3;
    layout.halfFrames = true;
    const Roll roll(layout);
    ASSERT_EQ(roll.frames().size(), 6u);
    EXPECT_DOUBLE_EQ(roll.frames()[0].length, (504.0 - 21.0) / 2.0);
    // 300 + 241.5 + 21 = 562.5: the second picture starts inside the first full frame's place.
    EXPECT_DOUBLE_EQ(roll.frames()[1].begin, 300.0 + (504.0 - 21.0) / 2.0 + 21.0);
}

TEST(RollTest, OpenGateFollowsTheFilmEnd)
{
    RollLayout layout;
    layout.frameCount = 2;
    layout.openGateRows = 50;
    const Roll roll(layout);
    const PrescanStrip strip = roll.paint();
    EXPECT_EQ(strip.height(), roll.filmEnd() + 50);
    // The last film row belongs to the trailer and shows the base; the next row is the first of
    // the open gate and must be an empty word.
    EXPECT_NEAR(greenDensity(strip, roll.filmEnd() - 1, 120), layout.base.green, 0.01);
    EXPECT_EQ(strip.word(roll.filmEnd(), 120), 0u);
}

TEST(RollTest, DensityAtIsWhatThePaintedStripHolds)
{
    RollLayout layout;
    layout.frameCount = 3;
    // A fractional length puts frame edges inside rows, so partly covered rows are compared too.
    layout.frameLength = 200.5;
    layout.texture = 0.2;
    layout.openGateRows = 20;
    const Roll roll(layout);
    const PrescanStrip strip = roll.paint();
    for (int row = 0; row < strip.height(); row += 7)
    {
        for (int column = 0; column < strip.width(); column += 13)
        {
            const Density density = roll.densityAt(row, column);
            const uint32_t word = strip.word(row, column);
            ASSERT_EQ(alg::packedRed(word), sampleForDensity(density.red)) << row << "," << column;
            ASSERT_EQ(alg::packedGreen(word), sampleForDensity(density.green)) << row << "," << column;
            ASSERT_EQ(alg::packedBlue(word), sampleForDensity(density.blue)) << row << "," << column;
        }
    }
    // The wide tolerance leaves room for the texture of 0.2 and the frame's own density variation.
    EXPECT_NEAR(roll.densityAt(300 + 100, 120).green, layout.base.green + layout.pictureDensity, 0.5);
    // Column 0 lies in the margin beside the picture, where the base comes back unblended and can
    // be compared exactly.
    EXPECT_DOUBLE_EQ(roll.densityAt(300 + 100, 0).green, layout.base.green);
    EXPECT_DOUBLE_EQ(roll.densityAt(roll.filmEnd(), 120).green, 0.0);
}

TEST(RollTest, NoiseIsRepeatableFromItsSeed)
{
    RollLayout layout;
    layout.frameCount = 2;
    layout.noiseSigma = 3.0;
    const PrescanStrip first = Roll(layout).paint();
    const PrescanStrip again = Roll(layout).paint();
    // The seed also drives the density variation between frames, so the two strips can differ by
    // more than their noise.
    layout.seed = 2;
    const PrescanStrip other = Roll(layout).paint();
    EXPECT_EQ(first.pixels(), again.pixels());
    EXPECT_NE(first.pixels(), other.pixels());
}

TEST(PrescanStripTest, DescriptorIsTheCutterStrip)
{
    PrescanStrip strip(30, 40);
    const ALGImage image = strip.descriptor();
    EXPECT_EQ(image.dwFlags, 0xCFu);
    EXPECT_EQ(image.dwFormat, ALG_FORMAT_PACKED30);
    EXPECT_EQ(image.nWidth, 30u);
    EXPECT_EQ(image.nHeight, 40u);
    // Four bytes a pixel with no padding between rows.
    EXPECT_EQ(image.nByteSize, 30u * 40u * 4u);
    EXPECT_EQ(image.nChannels, 1u);
    // The descriptor points at the strip's own pixels instead of a copy, so the strip has to
    // outlive its use.
    EXPECT_EQ(image.pPixels, strip.pixels().data());
}

} // namespace
} // namespace prescanstrip
