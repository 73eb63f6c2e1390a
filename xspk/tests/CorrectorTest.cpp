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
    Patch patch;
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 3; ++x)
            patch.set(x, y, 3000);
    patch.set(1, 1, 500);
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
    Patch patch;
    const uint16_t greys[9] = {900, 500, 800, 1000, 4000, 1010, 700, 1500, 1900};
    for (int i = 0; i < 9; ++i)
        patch.set(i % 3, i / 3, greys[i]);
    Corrector corrector(2000, 100);
    corrector.VerifyIrandPrefill(ColourPlanes(patch.descriptor()), patch.mask);
    EXPECT_EQ(patch.centre().red, 1005);
    EXPECT_EQ(patch.mask.at(1, 1), 253);
}

TEST(CorrectorTest, CloseNeighboursGiveTheirMean)
{
    Patch patch;
    const uint16_t greys[9] = {900, 500, 800, 1000, 1100, 1010, 700, 1500, 1900};
    for (int i = 0; i < 9; ++i)
        patch.set(i % 3, i / 3, greys[i]);
    Corrector corrector(2000, 100);
    corrector.VerifyIrandPrefill(ColourPlanes(patch.descriptor()), patch.mask);
    EXPECT_EQ(patch.centre().red, (900 + 500 + 800 + 1000 + 1010 + 700 + 1500 + 1900) / 8);
}

// Eight samples near the top of 16 bits are summed without wrapping.
TEST(CorrectorTest, NeighbourSumsDoNotWrap)
{
    Patch patch;
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 3; ++x)
            patch.set(x, y, 60000);
    patch.set(1, 1, 65000);
    Corrector corrector(1000, 100);
    corrector.Correct(ColourPlanes(patch.descriptor()), patch.mask);
    EXPECT_EQ(patch.centre().blue, 60000);
    EXPECT_EQ(patch.mask.at(1, 1), 255);
    EXPECT_EQ(corrector.sweeps(), 1);
}

// With no grey deviation nothing ever settles; the sweeps still end.
TEST(CorrectorTest, FlatFrameStopsAfterTheSweepLimit)
{
    Patch patch;
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 3; ++x)
            patch.set(x, y, 2000);
    patch.set(1, 1, 2500);
    Corrector corrector(2000, 0.5f);
    corrector.Correct(ColourPlanes(patch.descriptor()), patch.mask);
    EXPECT_EQ(corrector.sweeps(), xspk::kMaxInpaintingSweeps);
    EXPECT_EQ(patch.centre().green, 2000);
}

} // namespace
} // namespace xspktest
