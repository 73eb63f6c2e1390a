/*
 * Tests the small numeric building blocks one by one: curve and ratio helpers, nearest-value
 * averaging, colour conversion, histogram searches, plane statistics, channel marking and plane
 * arithmetic. Inputs are short literal arrays, so each expected number can be traced by hand. Many
 * cases sit on a boundary, such as an empty span, a plateau, a range end or a division by zero,
 * and pin down which side wins. The tests share no state and can run in any order.
 */
#include "BitMap.h"
#include "ChannelTests.h"
#include "ColourConversion.h"
#include "Histogram.h"
#include "MapText.h"
#include "NearestValues.h"
#include "PlaneArithmetic.h"
#include "PlaneStats.h"
#include "ToneTable.h"
#include "Trapezoid.h"

#include "platform/seeded_random.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

namespace dre::test
{
namespace
{

TEST(Trapezoid, RisesHoldsAndFalls)
{
    EXPECT_DOUBLE_EQ(trapezoid(5, 0, 10, 20, 30), 0.5);
    EXPECT_DOUBLE_EQ(trapezoid(15, 0, 10, 20, 30), 1.0);
    EXPECT_DOUBLE_EQ(trapezoid(25, 0, 10, 20, 30), 0.5);
    EXPECT_DOUBLE_EQ(trapezoid(30, 0, 10, 20, 30), 0.0);
    EXPECT_DOUBLE_EQ(trapezoid(0, 0, 10, 20, 30), 0.0);
    // The falling side has no width here, so computing it would divide by d - c = 0; at x = 4 the
    // plateau wins.
    EXPECT_DOUBLE_EQ(trapezoid(4, 1, 1.5, 4, 4), 1.0); // a shoulder with c = d
}

TEST(RedRatio, BinsAndLevel)
{
    // A bin is 100 times red over the larger of green and blue: 300 / 100 gives 300. Ratios above
    // 5 are capped at bin 500.
    EXPECT_EQ(redRatioBin(300, 100, 50), 300);
    EXPECT_EQ(redRatioBin(600, 100, 0), 500);
    // Without green and blue nothing can be divided: black goes to bin 0, and any red at all to
    // the top bin.
    EXPECT_EQ(redRatioBin(0, 0, 0), 0);
    EXPECT_EQ(redRatioBin(1, 0, 0), 500);
    EXPECT_EQ(redRatioBin(499, 0, 100), 499);

    std::vector<int> bins(kRedRatioBins, 0);
    bins[500] = 2;
    bins[180] = 5;
    // Bins are added from the top until the sum exceeds the limit, and the level is that bin /
    // 100.
    EXPECT_DOUBLE_EQ(redRatioLevel(bins.data(), 4), 1.8); // 2 + 5 > 4 at bin 180
    EXPECT_DOUBLE_EQ(redRatioLevel(bins.data(), 1), 5.0);
    // The total of 7 does not exceed 7, so the search runs past bin 0 and ends at -1, which gives
    // -0.01.
    EXPECT_DOUBLE_EQ(redRatioLevel(bins.data(), 7), -0.01);
}

TEST(NearestValues, TakesBinPairsOutwardFromTheCentre)
{
    // Values 10..14 at histogram 0..4.
    const int pairCase[5] = {0, 2, 1, 0, 0}; // h[12] = 1, h[11] = 2, h[13] = 0
    // The centre bin holds one value of the three needed, so the pair 11 and 13 is added. The + 1
    // is half the count, for rounding: 35 / 3 = 11.
    EXPECT_EQ(nearestValuesMean(pairCase, 10, 14, 3, 12), (12 + 2 * 11 + 1) / 3);
    const int enough[5] = {0, 0, 4, 9, 0};
    // The centre bin alone meets the count, so the larger bin at 13 is never looked at.
    EXPECT_EQ(nearestValuesMean(enough, 10, 14, 4, 12), 12);
    // One side runs out at the low end: then only the upper side is taken.
    const int oneSide[5] = {1, 0, 0, 0, 6};
    // Bins are taken whole: five values are wanted, but all six at 14 go in, giving 97 / 7 = 13.
    EXPECT_EQ(nearestValuesMean(oneSide, 10, 14, 5, 10), (10 + 6 * 14 + 3) / 7);
}

TEST(NearestValues, FilterReplacesCandidatesAndKeepsTheBorder)
{
    const int w = 5, h = 5;
    std::vector<Sample> planes(3 * w * h, 100);
    planes[2 * w + 2] = 400; // red spike at the centre
    std::vector<Sample> output(3 * w * h, 0);
    // The output serves as the candidate map too, so a pixel's flag has to be read before its
    // result replaces it.
    output[2 * w + 2] = 1; // candidate flag in the output's first plane
    output[1 * w + 1] = 1; // a second candidate next to the corner
    std::vector<int> histograms(3 * 512);
    ASSERT_EQ(
        nearestValuesFilter(planes.data(), w, h, output.data(), 3, 4, 512, histograms.data(), output.data()),
        DRE_OK);
    // Nothing lies above the spike, so its eight lower neighbours are taken.
    EXPECT_EQ(output[2 * w + 2], (400 + 8 * 100 + 4) / 9);
    // The spike is in this window as well, but eight values of 100 already meet the count, so it
    // does not enter the mean.
    EXPECT_EQ(output[1 * w + 1], 100);
    EXPECT_EQ(output[1 * w + 2], 100); // inside, not a candidate: copied
    EXPECT_EQ(output[0], 0);           // border left alone
    // With 100 bins per channel the highest usable value is 99, so even the ground of 100 does not
    // fit.
    std::vector<int> small(3 * 100);
    EXPECT_EQ(nearestValuesFilter(planes.data(), w, h, output.data(), 3, 4, 100, small.data(), output.data()),
              DRE_ERR_HISTOGRAM);
}

struct HlsCase
{
    int r, g, b;
    // The rotated form is the plain hue plus 120 degrees, modulo 360: blue at 240 comes out as 0.
    int rotatedHue;
    int plainHue;
};

TEST(ColourConversion, PrimariesLandWhereTheHueFormsPutThem)
{
    const HlsCase cases[] = {
        {255, 0, 0, 120, 0}, {0, 255, 0, 240, 120}, {0, 0, 255, 0, 240}, {255, 255, 0, 180, 60}};
    for (const HlsCase& c : cases)
    {
        int hls[3];
        // An output range of 0 to 360 lets the hue be read in degrees; saturation is scaled to the
        // same range.
        rgbToRotatedHls(c.r, c.g, c.b, {0, 255}, {0, 360}, hls);
        EXPECT_EQ(hls[0], c.rotatedHue);
        rgbToHlsMax(c.r, c.g, c.b, {0, 255}, {0, 360}, hls);
        EXPECT_EQ(hls[0], c.plainHue);
        EXPECT_EQ(hls[2], 360); // saturation delta / max of a pure colour
    }
    int grey[3];
    rgbToRotatedHls(90, 90, 90, {0, 255}, {0, 65535}, grey);
    // Equal channels have no hue, and the conversion settles on 0 instead of dividing by a zero
    // spread.
    EXPECT_EQ(grey[0], 0);
    EXPECT_EQ(grey[2], 0);
}

TEST(ColourConversion, RoundTripsComeBackWithinOneStep)
{
    // A fixed seed gives the same colours on each run, so a failure can be repeated.
    platform::SeededRandom random(5, 0);
    for (int i = 0; i < 3000; ++i)
    {
        const int rgb[3] = {random.between(0, 4095), random.between(0, 4095), random.between(0, 4095)};
        int hls[3], back[3], hlsMax[3], backMax[3];
        // The HLS range is about 16 times finer than the 12-bit samples, which keeps rounding on
        // the way there and back within one step.
        rgbToRotatedHls(rgb[0], rgb[1], rgb[2], {0, 4095}, {0, 65535}, hls);
        rotatedHlsToRgb(hls[0], hls[1], hls[2], {0, 65535}, {0, 4095}, back);
        rgbToHlsMax(rgb[0], rgb[1], rgb[2], {0, 4095}, {0, 65535}, hlsMax);
        hlsMaxToRgb(hlsMax[0], hlsMax[1], hlsMax[2], {0, 65535}, {0, 4095}, backMax);
        for (int c = 0; c < 3; ++c)
        {
            ASSERT_LE(std::abs(back[c] - rgb[c]), 1) << rgb[0] << " " << rgb[1] << " " << rgb[2];
            ASSERT_LE(std::abs(backMax[c] - rgb[c]), 1) << rgb[0] << " " << rgb[1] << " " << rgb[2];
        }
    }
}

TEST(ToneTable, HoldsTheListedRowsAndNeverFalls)
{
    const auto& table = toneTable();
    // Pairs of table index and expected value.
    const int rows[][2] = {{0, 0},     {459, 0},    {460, 1},    {514, 50},   {635, 100}, {736, 128},
                           {838, 150}, {1179, 200}, {1754, 250}, {1829, 255}, {1836, 255}};
    for (const auto& row : rows)
        EXPECT_EQ(table[static_cast<unsigned>(row[0])], row[1]) << "entry " << row[0];
    // At these indexes a listed value appears for the first time, so the entry before must be
    // lower: entry 513 is still below 50.
    const int firsts[] = {514, 635, 736, 838, 1179, 1754, 1829};
    for (int first : firsts)
        EXPECT_LT(table[static_cast<unsigned>(first - 1)], table[static_cast<unsigned>(first)]);
    for (int i = 1; i < kToneEntries; ++i)
        ASSERT_GE(table[static_cast<unsigned>(i)], table[static_cast<unsigned>(i - 1)]);
}

TEST(ColourConversion, DisplayColoursGoThroughTheToneTable)
{
    int rgb[3];
    lumaChromaToDisplay(0, 156, 137, rgb); // black: every index below the table's first step
    EXPECT_EQ(rgb[0], 0);
    EXPECT_EQ(rgb[1], 0);
    lumaChromaToDisplay(255, 156, 137, rgb); // indexes clipped to the last entry
    EXPECT_EQ(rgb[0], 255);
    EXPECT_EQ(rgb[2], 255);
    int grey[3];
    // A mid grey must stay neutral and land strictly between the ends of the display range.
    rgbToDisplay(128, 128, 128, grey);
    EXPECT_EQ(grey[0], grey[1]);
    EXPECT_GT(grey[0], 0);
    EXPECT_LT(grey[0], 255);
}

TEST(HistogramSearch, ExtremesValleysAndRanges)
{
    //                 0  1  2  3  4  5  6  7  8  9
    const int bins[] = {1, 3, 3, 2, 0, 0, 4, 4, 1, 1};
    EXPECT_EQ(nextLocalMax(bins, 10, 0), 1); // plateau 1-2 belongs to bin 1
    // Starting on bin 2 does not find the plateau 1-2 again, because a forward search credits it
    // to its first bin.
    EXPECT_EQ(nextLocalMax(bins, 10, 2), 6);
    EXPECT_EQ(nextLocalMin(bins, 10, 0), 0); // an end bin below its neighbour counts
    EXPECT_EQ(nextLocalMin(bins, 10, 1), 4);
    EXPECT_EQ(nextLocalMin(bins, 10, 7), -1); // the last plateau runs off the end
    // Backward searches credit a plateau to its last bin instead: 7 for the plateau 6-7, and 5 for
    // the valley 4-5.
    EXPECT_EQ(previousLocalMax(bins, 10, 9), 7);
    EXPECT_EQ(previousLocalMin(bins, 10, 9), 9);
    EXPECT_EQ(previousLocalMin(bins, 10, 7), 5);
    EXPECT_EQ(previousLocalMin(bins, 10, 6), 5);
    EXPECT_EQ(nextValley(bins, 10, 0), 4);
    EXPECT_EQ(firstAbove(bins, 10, 3, 3), 6);
    EXPECT_EQ(firstBelow(bins, 10, 6, 2), 8);
    // The second argument is the number of bins looked at, here 0 to 6, and the search comes down
    // from the last one.
    EXPECT_EQ(lastNotAbove(bins, 7, 1), 5);
    EXPECT_EQ(lastNotBelow(bins, 5, 3), 2);
    int position = 0, sum = 0;
    // -1 for both ends means the whole histogram. Bins 6 and 7 tie at 4 and the lower one is
    // returned.
    EXPECT_EQ(histogramArgMax(bins, 10, -1, -1, &position), DRE_OK);
    EXPECT_EQ(position, 6);
    EXPECT_EQ(histogramArgMax(bins, 10, 5, 3, &position), DRE_ERR_HISTOGRAM);
    // Both ends are included: 3 + 3 + 2 + 0 = 8. An end of 10 is one past the last bin and is
    // refused.
    EXPECT_EQ(histogramSum(bins, 10, 1, 4, &sum), DRE_OK);
    EXPECT_EQ(sum, 8);
    EXPECT_EQ(histogramSum(bins, 10, 1, 10, &sum), DRE_ERR_HISTOGRAM);
    // Running sums are 1, 4, 7, so bin 2 is the first to reach 7.
    EXPECT_EQ(cumulativePosition(bins, 10, 7), 2);
    EXPECT_EQ(percentilePosition(bins, 10, 50), 6); // (50 * 19 + 50) / 100 = 10
}

TEST(PlaneStats, DeviationOverARectangleAndMinMax)
{
    const int w = 3, h = 2;
    std::vector<Sample> planes = {1, 3, 100, 1, 3, 100, /**/ 5, 5, 5, 5, 5, 5, /**/ -2, 9, 0, 0, 0, 0};
    const DreRegion left{0, 0, 1, 1};
    double deviation[3];
    ASSERT_EQ(planeStdDev(planes.data(), w, h, &left, deviation), DRE_OK);
    // The rectangle leaves out the column of 100s. Its red samples 1, 3, 1, 3 have mean 2 and
    // deviation 1, dividing by the count and not by the count less one.
    EXPECT_DOUBLE_EQ(deviation[0], 1.0);
    EXPECT_DOUBLE_EQ(deviation[1], 0.0);
    // Column 3 is one past the last column of a plane 3 wide.
    const DreRegion outside{1, 0, 3, 1};
    EXPECT_EQ(planeStdDev(planes.data(), w, h, &outside, deviation), DRE_ERR_ARGUMENT);
    int minimum[3], maximum[3];
    planeMinMax(planes.data(), w, h, minimum, maximum);
    EXPECT_EQ(minimum[2], -2);
    EXPECT_EQ(maximum[2], 9);
}

TEST(ChannelTests, DarkAndLightMarkingInsideARectangle)
{
    const int w = 3, h = 1;
    // Pixels: (10, 10, 10), (10, 4, 10), (20, 20, 20) against lows 10 and highs 5.
    std::vector<Sample> planes = {10, 10, 20, 10, 4, 20, 10, 10, 20};
    const int low[3] = {10, 10, 10};
    const int high[3] = {5, 5, 5};
    // A map is as large as the rectangle being marked, not as the planes: light is two wide for
    // columns 1 to 2.
    MapBlock dark(3, 1), light(2, 1);
    ASSERT_EQ(markDark(planes.data(), w, h, low, high, dark), DRE_OK);
    // Green 4 is the only sample below 5, and that one channel is enough to mark the pixel; pixel
    // 0, with 10 in each channel, stays unmarked.
    EXPECT_EQ(dark.text()[0], ".X.");
    const int lightHigh[3] = {15, 15, 15};
    const DreRegion right{1, 0, 2, 0};
    ASSERT_EQ(markLight(planes.data(), w, h, low, lightHigh, light, &right), DRE_OK);
    EXPECT_EQ(light.text()[0], ".X");
    EXPECT_EQ(markLight(planes.data(), w, h, low, lightHigh, dark, &right), DRE_ERR_SIZE);
}

TEST(PlaneArithmetic, StretchShiftAndFallbacks)
{
    std::vector<Sample> in = {7, 7, 7}, out(3);
    planeRemap(in.data(), out.data(), 3, 7, 7, 0, 255); // an empty span gives the low end
    EXPECT_EQ(out, (std::vector<Sample>{0, 0, 0}));
    std::vector<Sample> ramp = {10, 20, 30};
    planeRemap(ramp.data(), out.data(), 3, 10, 30, 0, 255);
    // The middle value is 10 * 255 / 20 = 127.5, rounded up.
    EXPECT_EQ(out, (std::vector<Sample>{0, 128, 255}));
    planeModuloShift(ramp.data(), out.data(), 3, 240, 0, 255);
    // The shift wraps by the span of 255, not by 256: 20 + 240 = 260 becomes 5.
    EXPECT_EQ(out, (std::vector<Sample>{250, 5, 15}));
    // A null second plane leaves a plain scaling of the first; 30 * 2 is then clipped to 50.
    planeLinear(ramp.data(), 2.0, nullptr, 1.0, out.data(), 3, {0, 50});
    EXPECT_EQ(out, (std::vector<Sample>{20, 40, 50}));
    std::vector<Sample> other = {15, 15, 15};
    planeAbsDifference(ramp.data(), other.data(), out.data(), 3, 100, {0, 110});
    // 100 is added to each absolute difference before clipping: 15 + 100 = 115 is held at 110.
    EXPECT_EQ(out, (std::vector<Sample>{105, 105, 110}));
    planeCombine(ramp.data(), other.data(), out.data(), 3, PlaneOp::Quotient, 1.0, 0);
    // Quotients are rounded, not truncated: 10 / 15 gives 1.
    EXPECT_EQ(out, (std::vector<Sample>{1, 1, 2}));
}

} // namespace
} // namespace dre::test
