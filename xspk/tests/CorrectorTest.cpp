// The prefill and the smoothing sweeps on small hand-made patches.
#include "Corrector.h"

#include <gtest/gtest.h>

#include <array>

namespace xspktest
{
namespace
{

using xspk::Colour;
using xspk::ColourPlanes;
using xspk::Corrector;
using xspk::MaskPlane;

// A 3 x 3 patch whose centre is masked (mask value 40).
struct Patch
{
    std::array<uint16_t, 27> samples{};
    MaskPlane mask{3, 3, 4};

    Patch() { mask.at(1, 1) = 40; }
    // Grey everywhere, another grey at the centre.
    Patch(uint16_t around, uint16_t middle) : Patch()
    {
        samples.fill(around);
        set(1, 1, middle);
    }
    // Nine greys row by row.
    explicit Patch(const std::array<uint16_t, 9>& greys) : Patch()
    {
        for (int i = 0; i < 9; ++i)
            set(i % 3, i / 3, greys[size_t(i)]);
    }
    ALGImage descriptor()
    {
        ALGImage image{};
        image.dwFlags = 0x8F;
        image.dwFormat = ALG_FORMAT_PLANAR16;
        image.nWidth = image.nHeight = 3;
        image.pPixels = samples.data();
        image.nChannels = 3;
        return image;
    }
    void set(int x, int y, uint16_t grey)
    {
        for (int p = 0; p < 3; ++p)
            samples[size_t(p * 9 + y * 3 + x)] = grey;
    }
    Colour centre() { return ColourPlanes(descriptor()).colour(1, 1); }
};

TEST(CorrectorTest, PixelWhoseCandidateIsNotDarkerKeepsItsColour)
{
    Patch patch(3000, 500);
    Corrector corrector(2000, 100);
    corrector.VerifyIrandPrefill(ColourPlanes(patch.descriptor()), patch.mask);
    EXPECT_EQ(patch.centre().green, 500);
    EXPECT_EQ(patch.mask.at(1, 1), 255);
    EXPECT_EQ(corrector.pixelsToSettle(), 0);
}

// The closest neighbour is far from the pixel, so the most alike opposite pair
// (left and right) gives the colour rather than the mean of all neighbours.
TEST(CorrectorTest, FarPixelTakesTheMostAlikeOppositePair)
{
    Patch patch(std::array<uint16_t, 9>{900, 500, 800, 1000, 4000, 1010, 700, 1500, 1900});
    Corrector corrector(2000, 100);
    corrector.VerifyIrandPrefill(ColourPlanes(patch.descriptor()), patch.mask);
    EXPECT_EQ(patch.centre().red, 1005);
    EXPECT_EQ(patch.mask.at(1, 1), 253);
}

TEST(CorrectorTest, CloseNeighboursGiveTheirMean)
{
    Patch patch(std::array<uint16_t, 9>{900, 500, 800, 1000, 1100, 1010, 700, 1500, 1900});
    Corrector corrector(2000, 100);
    corrector.VerifyIrandPrefill(ColourPlanes(patch.descriptor()), patch.mask);
    EXPECT_EQ(patch.centre().red, (900 + 500 + 800 + 1000 + 1010 + 700 + 1500 + 1900) / 8);
}

// Eight samples near the top of 16 bits are summed without wrapping.
TEST(CorrectorTest, NeighbourSumsDoNotWrap)
{
    Patch patch(60000, 65000);
    Corrector corrector(1000, 100);
    corrector.Correct(ColourPlanes(patch.descriptor()), patch.mask);
    EXPECT_EQ(patch.centre().blue, 60000);
    EXPECT_EQ(patch.mask.at(1, 1), 255);
    EXPECT_EQ(corrector.sweeps(), 1);
}

// With no grey deviation nothing ever settles; the sweeps still end.
TEST(CorrectorTest, FlatFrameStopsAfterTheSweepLimit)
{
    Patch patch(2000, 2500);
    Corrector corrector(2000, 0.5f);
    corrector.Correct(ColourPlanes(patch.descriptor()), patch.mask);
    EXPECT_EQ(corrector.sweeps(), xspk::kMaxInpaintingSweeps);
    EXPECT_EQ(patch.centre().green, 2000);
}

} // namespace
} // namespace xspktest
