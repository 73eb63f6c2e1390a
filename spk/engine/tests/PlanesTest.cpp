/*
 * Checks the plane helpers on images of a few pixels whose samples encode their own position, so
 * an expected value can be worked out by hand. The layouts come in two kinds: planar 16-bit ones
 * from planarLayout and an interleaved 8-bit one with row padding. Image samples travel into three
 * consecutive planes through cutOut or readImageRect, and back through writeBack. The last test
 * works on the planes alone and looks at how rectangles reaching outside them are refused.
 */
#include "Planes.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace dre::test
{
namespace
{

// A planar 16-bit layout of width x height, red then green then blue planes.
DreGeometry planarLayout(int width, int height, int depth = 12)
{
    // Value-initialisation leaves rowPadding and the other unset fields at zero, so rows follow
    // each other without a gap.
    DreGeometry layout{};
    layout.width = width;
    layout.height = height;
    layout.singleBuffer = 1;
    layout.bytesPerSample = 2;
    layout.bitDepth = depth;
    for (int c = 0; c < 3; ++c)
    {
        layout.clip[c] = {0, (1 << depth) - 1};
        // Offsets count samples, not bytes: for 6 x 4 the planes start at 0, 24 and 48 of the
        // 16-bit array.
        layout.offsets[c] = c * width * height;
    }
    layout.pixelStep = 1;
    return layout;
}

TEST(PlanesCutOut, MirrorsTheOutsideColumnsFromTheEdgeInward)
{
    const int width = 6, height = 4;
    std::vector<std::uint16_t> image(3 * width * height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            for (int c = 0; c < 3; ++c)
                image[c * width * height + y * width + x] = static_cast<std::uint16_t>(100 * c + 10 * y + x);
    const DreGeometry layout = planarLayout(width, height);
    // Region (0, 1)-(2, 2) with margin 2: columns -2..4, rows -1..4.
    const DreRegion region{0, 1, 2, 2};
    // Region size plus the margin on both sides: 3 + 2 * 2 columns and 2 + 2 * 2 rows.
    const int w = 7, h = 6;
    // No pixel here is negative, so a cell left unwritten would still show -1.
    std::vector<Sample> planes(3 * w * h, -1);
    cutOut(layout, image.data(), region, 2, planes.data());
    // Takes image coordinates; the strip begins at column -2 and row -1, hence the + 2 and + 1.
    auto at = [&](int c, int x, int y) { return planes[c * w * h + (y + 1) * w + (x + 2)]; };
    EXPECT_EQ(at(0, -2, 1), 11); // column -2 repeats column 1
    EXPECT_EQ(at(0, -1, 1), 10); // column -1 repeats column 0
    EXPECT_EQ(at(0, 0, 1), 10);
    EXPECT_EQ(at(2, 4, 3), 234);
    EXPECT_EQ(at(1, 4, 4), 134); // row 4 lies outside and repeats row 3
    EXPECT_EQ(at(1, -2, 4), 131);
    EXPECT_EQ(at(0, -1, -1), 0);
}

TEST(PlanesCutOut, StripsWiderThanTheImageMirrorAgain)
{
    const int width = 2, height = 1;
    std::vector<std::uint16_t> image = {5, 7, 0, 0, 0, 0};
    const DreGeometry layout = planarLayout(width, height);
    const DreRegion region{0, 0, 1, 0};
    const int w = 8, h = 7;
    std::vector<Sample> planes(3 * w * h, -1);
    cutOut(layout, image.data(), region, 3, planes.data());
    // With a margin of 3, strip row 3 is the image's single row; the three rows above it are
    // mirrored ones.
    std::vector<Sample> row(planes.begin() + 3 * w, planes.begin() + 4 * w);
    // Columns -3 to 4: -1 gives column 0 and -2 gives column 1, but -3 mirrors to 2, which is
    // outside again and mirrors back to 1.
    EXPECT_EQ(row, (std::vector<Sample>{7, 7, 5, 5, 7, 7, 5, 5}));
}

TEST(PlanesTransfer, InterleavedBytesWithPaddingReadClippedAndWriteLowBytes)
{
    // Three 8-bit channels per pixel, blue first, two bytes of padding per row.
    DreGeometry layout{};
    layout.width = 3;
    layout.height = 2;
    layout.singleBuffer = 1;
    layout.bytesPerSample = 1;
    layout.bitDepth = 8;
    layout.offsets[0] = 2;
    layout.offsets[1] = 1;
    layout.offsets[2] = 0;
    layout.pixelStep = 3;
    layout.rowPadding = 2;
    for (auto& clip : layout.clip)
        clip = {0, 255};
    layout.clip[0] = {10, 200};
    // A row takes 3 * 3 + 2 = 11 bytes; the 0xEE filler makes any write into the padding visible.
    std::vector<std::uint8_t> image(2 * 11, 0xEE);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
        {
            image[y * 11 + x * 3 + 0] = static_cast<std::uint8_t>(20 + x);  // blue
            image[y * 11 + x * 3 + 1] = static_cast<std::uint8_t>(40 + y);  // green
            image[y * 11 + x * 3 + 2] = static_cast<std::uint8_t>(x * 120); // red
        }
    std::vector<Sample> planes(3 * 2 * 2);
    // Reads the 2 x 2 block starting at column 1, so planes[0] is the red of x = 1 and planes[1]
    // that of x = 2.
    readImageRect(layout, image.data(), 1, 0, 2, 2, planes.data(), 2, 2, 0, 0);
    EXPECT_EQ(planes[0], 120);
    EXPECT_EQ(planes[1], 200); // red 240 clipped to its limit
    EXPECT_EQ(planes[4 + 2], 41);
    EXPECT_EQ(planes[8 + 1], 22);

    planes[0] = 0x1FF; // only the low byte is stored
    // The block goes back one column further left than it was read. Red's limit of 200 is not
    // applied on this way: 0x1FF ends up as 0xFF.
    writeBack(layout, image.data(), planes.data(), 0, 0, 2, 2);
    EXPECT_EQ(image[2], 0xFF);
    EXPECT_EQ(image[5], 200);
    EXPECT_EQ(image[9], 0xEE); // padding untouched
    EXPECT_EQ(image[11 + 4], 41);
}

TEST(PlanesUtilities, RectanglesMustLieInside)
{
    const int w = 4, h = 3;
    std::vector<Sample> planes(3 * w * h, 0);
    const int colour[3] = {1, 2, 3};
    EXPECT_EQ(fillPlanesRect(planes.data(), w, h, 1, 1, 3, 2, colour), DRE_OK);
    EXPECT_EQ(planes[w * h + 1 * w + 3], 2);
    EXPECT_EQ(planes[0], 0);
    EXPECT_EQ(fillPlanesRect(planes.data(), w, h, 1, 1, 4, 2, colour), DRE_ERR_ARGUMENT);
    // Moving a rectangle down within one plane set copies it whole.
    EXPECT_EQ(copyPlanesRect(planes.data(), planes.data(), w, h, 1, 1, 3, 1, 1, 2), DRE_OK);
    EXPECT_EQ(planes[2 * w * h + 2 * w + 1], 3);
    // The corners are inclusive: columns 0 to 1 moved to column 3 would need column 4 of a plane 4
    // wide.
    EXPECT_EQ(copyPlanesRect(planes.data(), planes.data(), w, h, 0, 0, 1, 1, 3, 0), DRE_ERR_ARGUMENT);
}

} // namespace
} // namespace dre::test
