// The grey deviation summed by bands of rows, or bounded from the colour sums' grey sums, is the float
// that the sum in pixel order gives, or nothing; nothing only seldom.
#include "ImageStatistics.h"

#include "platform/seeded_random.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace xspktest
{
namespace
{

struct DeviationFrame
{
    int width;
    int height;
    int level;  // the samples' middle
    int spread; // how far they stray from it
};

const DeviationFrame kDeviationFrames[] = {
    {1, 1, 3000, 0},         {7, 3, 40000, 2000},      {64, 64, 0, 0},
    {64, 64, 65535, 0},      {333, 257, 20000, 300},   {333, 257, 30000, 30000},
    {1000, 700, 9000, 9000}, {1000, 700, 60000, 5000}, {2000, 1500, 32000, 32000},
    {517, 1, 100, 100},      {1, 900, 50000, 15000},
};

TEST(GreyDeviationTest, ByBandsGivesTheFloatOfTheSumInPixelOrder)
{
    int undecided = 0;
    int frames = 0;
    int undecidedFromSums = 0;
    int sumFrames = 0;
    for (const DeviationFrame& f : kDeviationFrames)
        for (uint32_t seed = 1; seed <= 4; ++seed)
        {
            SCOPED_TRACE(std::to_string(f.width) + "x" + std::to_string(f.height) + " seed " +
                         std::to_string(seed));
            platform::SeededRandom random(seed, 0);
            const int lowest = std::max(f.level - f.spread, 0);
            const int highest = std::min(f.level + f.spread, 65535);
            std::vector<uint16_t> planes(size_t(f.width) * size_t(f.height) * 3);
            for (uint16_t& v : planes)
                v = uint16_t(random.between(lowest, highest));
            ALGImage image{};
            image.nWidth = uint32_t(f.width);
            image.nHeight = uint32_t(f.height);
            image.pPixels = planes.data();
            const xspk::ColourPlanes rgb(image);
            double greyMean = 0;
            xspk::GreySums sums;
            xspk::colourSums(rgb, spk::Threads::Machine, greyMean, &sums);
            const float inOrder = xspk::greyDeviation(rgb, greyMean);
            for (const spk::Threads threads : {spk::Threads::One, spk::Threads::Machine})
            {
                ++frames;
                const std::optional<float> byBands = xspk::greyDeviationByBands(rgb, greyMean, threads);
                if (byBands)
                {
                    EXPECT_EQ(*byBands, inOrder);
                }
                else
                {
                    ++undecided;
                }
            }
            // From the grey sums alone: the bounds widen as the deviation shrinks against the grey, so
            // only frames that stray from their level are sure to be decided.
            ++sumFrames;
            const std::optional<float> fromSums =
                xspk::greyDeviationFromSums(sums, size_t(f.width) * size_t(f.height), greyMean);
            if (fromSums)
            {
                EXPECT_EQ(*fromSums, inOrder);
            }
            else
            {
                ++undecidedFromSums;
            }
            const bool strays = f.spread >= f.level / 4 && f.spread > 0;
            EXPECT_TRUE(fromSums.has_value() || !strays);
        }
    EXPECT_LE(undecided, frames / 10);
    EXPECT_LE(undecidedFromSums, sumFrames / 4);
}

} // namespace
} // namespace xspktest
