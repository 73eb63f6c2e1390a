/*
 * Exercises an in-memory drawing surface by painting on small canvases and reading single pixels
 * back. Pictures come in as bitmap bytes, either stretched in at once or attached so that the
 * surface takes their rows as its own content; they go out again through whole or drawn-rows-only
 * readback. Shape, text and blit tests start from a white or one-coloured surface, so a pixel that
 * differs was drawn. Rectangles are given as left, top, right, bottom, with the right and bottom
 * edges left out.
 */
#include "platform/gdi_constants.h"
#include "platform/memory_surface.h"

#include <gtest/gtest.h>

#include <array>

namespace
{

using platform::DibImage;
using platform::MemorySurface;
using platform::Rect;

constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kGreen = RGB(0, 255, 0);
constexpr COLORREF kBlue = RGB(0, 0, 255);
constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kBlack = RGB(0, 0, 0);

// A 2x2 24-bit bottom-up picture: bottom row red, green; top row blue, white.
struct TwoByTwo
{
    // Pixels are stored blue, green, red. A row holds 2 x 3 = 6 bytes and is padded to 8, since
    // bitmap rows end on a 4-byte boundary, so two rows take 16 bytes.
    std::array<BYTE, 16> bits{0, 0, 255, 0, 255, 0, 0, 0, 255, 0, 0, 255, 255, 255, 0, 0};
    // The returned image only points into bits, so the TwoByTwo must live as long as the image is
    // used, and as long as a surface has it attached.
    DibImage image() const { return DibImage{2, 2, 24, nullptr, 0, bits.data(), bits.size()}; }
};

TEST(MemorySurfaceTest, StretchesBottomUpPictureTheRightWayUp)
{
    TwoByTwo picture;
    MemorySurface surface(4, 4);
    // Doubling the size turns each source pixel into a 2x2 block. Pixel (3, 1) falls in column 1
    // of the top row (white), (1, 3) in column 0 of the bottom row (red), and (2, 2) in column 1
    // of the bottom row (green).
    ASSERT_TRUE(surface.stretchDib({0, 0, 4, 4}, {0, 0, 2, 2}, picture.image()));
    EXPECT_EQ(surface.getPixel(0, 0), kBlue);
    EXPECT_EQ(surface.getPixel(3, 1), kWhite);
    EXPECT_EQ(surface.getPixel(1, 3), kRed);
    EXPECT_EQ(surface.getPixel(2, 2), kGreen);
    // The top byte is alpha, which must be opaque after a stretch. Green has the same value
    // whichever of red and blue comes first, so this line says nothing about their order.
    EXPECT_EQ(surface.bgra(2, 2), 0xFF00FF00u);
}

TEST(MemorySurfaceTest, SourceRectOfBottomUpPictureCountsFromBottom)
{
    TwoByTwo picture;
    MemorySurface surface(1, 1);
    // Takes the one pixel at column 1, row 0. Counted from the bottom, row 0 is red, green, hence
    // green; counted from the top it would have given white.
    ASSERT_TRUE(surface.stretchDib({0, 0, 1, 1}, {1, 0, 2, 1}, picture.image()));
    EXPECT_EQ(surface.getPixel(0, 0), kGreen);
}

TEST(MemorySurfaceTest, NegativeDestinationWidthMirrors)
{
    TwoByTwo picture;
    MemorySurface surface(2, 2);
    // With left 2 and right 0 the width is -2, so columns are swapped while rows stay. Pixel (0,
    // 0) shows source column 1 of the top row, and (1, 1) shows column 0 of the bottom row.
    ASSERT_TRUE(surface.stretchDib({2, 0, 0, 2}, {0, 0, 2, 2}, picture.image()));
    EXPECT_EQ(surface.getPixel(0, 0), kWhite);
    EXPECT_EQ(surface.getPixel(1, 1), kRed);
}

TEST(MemorySurfaceTest, PalettePictureUsesItsPaletteAndReadsBack)
{
    std::array<BYTE, 8> palette{0, 0, 0, 0, 255, 0, 0, 0};  // black, blue
    // At one bit a pixel the leftmost pixel is the highest bit, so 0x80 sets pixel 0 and 0x40 sets
    // pixel 1. Each row is padded to 4 bytes although 2 bits would do.
    std::array<BYTE, 8> bits{0x80, 0, 0, 0, 0x40, 0, 0, 0}; // bottom row: pixel 0 blue; top row: pixel 1 blue
    DibImage image{2, 2, 1, palette.data(), 2, bits.data(), bits.size()};
    MemorySurface surface(2, 2);
    ASSERT_TRUE(surface.stretchDib({0, 0, 2, 2}, {0, 0, 2, 2}, image));
    EXPECT_EQ(surface.getPixel(1, 0), kBlue);
    EXPECT_EQ(surface.getPixel(0, 1), kBlue);
    EXPECT_EQ(surface.getPixel(0, 0), kBlack);
    std::array<BYTE, 8> back{};
    // The image serves here as the description of the wanted format: size, depth and palette. The
    // round trip gives the same bytes because both colours are in the palette and the padding is
    // zero on both sides.
    ASSERT_TRUE(surface.readDib(image, back.data(), back.size()));
    EXPECT_EQ(back, bits);
}

struct InvalidImageCase
{
    const char* name;
    DibImage image;
};

// Has static storage because the parameter values keep raw pointers to it, and those are used only
// when the tests run.
std::array<BYTE, 16> g_bytes{};

class MemorySurfaceInvalidTest : public ::testing::TestWithParam<InvalidImageCase>
{
};

TEST_P(MemorySurfaceInvalidTest, RefusesWithoutReadingPastTheBits)
{
    MemorySurface surface(8, 8);
    EXPECT_FALSE(surface.stretchDib({0, 0, 8, 8}, {0, 0, 8, 8}, GetParam().image));
    // White is what a new surface starts with, so a refused picture must not have left even its
    // first pixel behind.
    EXPECT_EQ(surface.getPixel(0, 0), kWhite);
}

// TooFewBits claims 8 rows of 24 bytes, 192 in all, but brings 16. NoPalette and OddDepth need
// just 8 bytes for their own size, so it is the missing colours and the 16-bit depth that these
// cases are about. The name becomes the end of the test's name, so it may hold only letters and
// digits.
INSTANTIATE_TEST_SUITE_P(
    Cases, MemorySurfaceInvalidTest,
    ::testing::Values(
        InvalidImageCase{"TooFewBits", DibImage{8, 8, 24, nullptr, 0, g_bytes.data(), g_bytes.size()}},
        InvalidImageCase{"NoPalette", DibImage{2, 2, 8, nullptr, 0, g_bytes.data(), g_bytes.size()}},
        InvalidImageCase{"OddDepth", DibImage{2, 2, 16, nullptr, 0, g_bytes.data(), g_bytes.size()}},
        InvalidImageCase{"NoBits", DibImage{2, 2, 24, nullptr, 0, nullptr, 0}},
        InvalidImageCase{"ZeroHeight", DibImage{2, 0, 24, nullptr, 0, g_bytes.data(), g_bytes.size()}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(MemorySurfaceTest, ShapesStayInsideAndExcludeFarEdges)
{
    MemorySurface surface(10, 10);
    // Fills columns 2 to 4 and rows 2 to 3; column 5 and row 4 are the excluded far edges.
    surface.fillRect({2, 2, 5, 4}, kRed);
    EXPECT_EQ(surface.getPixel(4, 3), kRed);
    EXPECT_EQ(surface.getPixel(5, 3), kWhite);
    // The frame is one pixel thick and lies inside the rectangle: column 9 is painted, column 10
    // does not exist, and (1, 1) is already interior.
    surface.frameRect({0, 0, 10, 10}, kBlue);
    EXPECT_EQ(surface.getPixel(9, 5), kBlue);
    EXPECT_EQ(surface.getPixel(1, 1), kWhite);
    // Points on this diagonal satisfy x + y = 9, so it passes through (4, 5). The last point is
    // left out, which is why (9, 0) still shows the frame's blue.
    surface.line({0, 9}, {9, 0}, kGreen);
    EXPECT_EQ(surface.getPixel(4, 5), kGreen);
    EXPECT_EQ(surface.getPixel(9, 0), kBlue) << "end point not drawn";
    surface.fillRect({-5, -5, 100, 1}, kBlack); // clipped, no crash
    // Only row 0 remains of the clipped rectangle, since its bottom edge, 1, is excluded. It now
    // covers the corner the line had spared.
    EXPECT_EQ(surface.getPixel(9, 0), kBlack);
    // Coordinates outside the surface give CLR_INVALID for reading and writing alike. Column 10 is
    // the first one past the right edge.
    EXPECT_EQ(surface.getPixel(-1, 0), CLR_INVALID);
    EXPECT_EQ(surface.setPixel(10, 0, kRed), CLR_INVALID);
}

TEST(MemorySurfaceTest, EllipseOutlineAndFill)
{
    // An odd size gives the ellipse a true middle pixel at (5, 5), so its outline touches the box
    // exactly at (5, 0) and (0, 5), while the corner lies outside the curve and keeps the
    // background.
    MemorySurface surface(11, 11);
    surface.ellipse({0, 0, 11, 11}, kRed, kGreen);
    EXPECT_EQ(surface.getPixel(5, 5), kGreen);
    EXPECT_EQ(surface.getPixel(5, 0), kRed);
    EXPECT_EQ(surface.getPixel(0, 5), kRed);
    EXPECT_EQ(surface.getPixel(0, 0), kWhite);
}

TEST(MemorySurfaceTest, FarOffShapesDrawOnlyTheirVisiblePart)
{
    MemorySurface surface(8, 6);
    // The ends are 4,000,000,000 apart, more than a 32-bit int can hold, so the difference must be
    // worked out in a wider type. The line must also be cut to the surface first, as walking it
    // pixel by pixel would take billions of steps.
    surface.line({-2000000000, 2}, {2000000000, 2}, kRed);
    for (int x = 0; x < 8; ++x)
        EXPECT_EQ(surface.getPixel(x, 2), kRed) << x;
    EXPECT_EQ(surface.getPixel(3, 1), kWhite);
    // Starts on the surface and leaves it at the bottom, so only one end needs cutting. It also
    // crosses the red row at (4, 2) and must win there, being drawn later.
    surface.line({4, 0}, {4, 1000000000}, kBlue);
    for (int y = 0; y < 6; ++y)
        EXPECT_EQ(surface.getPixel(4, y), kBlue) << y;
    surface.line({-1000000000, -1000000000}, {-1000000000, 1000000000}, kBlack); // misses the surface
    EXPECT_EQ(surface.getPixel(0, 0), kWhite);
    // The box is centred on (0, 0) with radii of a billion. Their squares are 10^18, and a product
    // of two such squares no longer fits in 64 bits, so the usual integer test for a point inside
    // an ellipse would overflow.
    surface.ellipse({-1000000000, -1000000000, 1000000000, 1000000000}, kBlack, kGreen);
    EXPECT_EQ(surface.getPixel(0, 0), kGreen) << "the middle of a huge ellipse is its fill";
    EXPECT_EQ(surface.getPixel(7, 5), kGreen);
}

TEST(MemorySurfaceTest, PolylineJoinsPoints)
{
    MemorySurface surface(5, 5);
    // Two strokes that meet in the corner (4, 0). As with a single line, the very last point, (4,
    // 4), is not drawn.
    std::array<platform::Point, 3> points{{{0, 0}, {4, 0}, {4, 4}}};
    surface.polyline(points, kRed);
    EXPECT_EQ(surface.getPixel(2, 0), kRed);
    EXPECT_EQ(surface.getPixel(4, 2), kRed);
    EXPECT_EQ(surface.getPixel(4, 4), kWhite);
}

TEST(MemorySurfaceTest, TextIsRecordedAndCoversItsExtent)
{
    MemorySurface surface(100, 30);
    surface.selectFont({20, 400, "Arial"});
    auto extent = surface.textExtent("ab c");
    // Four characters, the space included, at 12 pixels each make 48; the height is the 20 asked
    // of the font.
    EXPECT_EQ(extent, (platform::Size{48, 20}));
    // Drawing does two things: it keeps the string in texts() and colours the place of each
    // character. The first one covers x 10 to 21 and y 5 to 24, so (15, 15) is inside it.
    surface.textOut(10, 5, "ab c", kBlue);
    ASSERT_EQ(surface.texts().size(), 1u);
    EXPECT_EQ(surface.texts()[0].text, "ab c");
    EXPECT_EQ(surface.getPixel(15, 15), kBlue);
    // The space is the third character: it begins 24 pixels after the start, and 6 more reach its
    // middle at x 40.
    EXPECT_EQ(surface.getPixel(10 + 24 + 6, 15), kWhite) << "space left blank";
}

// Source and destination are each a single colour, so the expected colour is the raster operation
// applied once to that pair.
struct BlitCase
{
    const char* name;
    DWORD rop;
    COLORREF source;
    COLORREF dest;
    COLORREF expected;
};

class MemorySurfaceBlitTest : public ::testing::TestWithParam<BlitCase>
{
};

TEST_P(MemorySurfaceBlitTest, CombinesWithRasterOperation)
{
    const auto& c = GetParam();
    MemorySurface from(2, 2, c.source);
    MemorySurface to(4, 4, c.dest);
    ASSERT_TRUE(to.stretchBlit({0, 0, 4, 4}, from, {0, 0, 2, 2}, c.rop));
    // The far corner of the 4x4 target shows that the operation reached the whole stretched area,
    // not just the 2x2 size of the source.
    EXPECT_EQ(to.getPixel(3, 3), c.expected);
}

// The operations work bit by bit on each channel. And: (255, 255, 0) with (0, 255, 255) leaves (0,
// 255, 0). Invert is exclusive or, so white over red gives (0, 255, 255). NotCopy flips the source
// and ignores the target, and Black ignores both.
INSTANTIATE_TEST_SUITE_P(Cases, MemorySurfaceBlitTest,
                         ::testing::Values(BlitCase{"Copy", SRCCOPY, kRed, kBlue, kRed},
                                           BlitCase{"Paint", SRCPAINT, kRed, kBlue, RGB(255, 0, 255)},
                                           BlitCase{"And", SRCAND, RGB(255, 255, 0), RGB(0, 255, 255),
                                                    kGreen},
                                           BlitCase{"Invert", SRCINVERT, kWhite, kRed, RGB(0, 255, 255)},
                                           BlitCase{"NotCopy", NOTSRCCOPY, kRed, kBlue, RGB(0, 255, 255)},
                                           BlitCase{"Black", BLACKNESS, kRed, kBlue, kBlack}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(MemorySurfaceBlitTest, RefusesUnknownOperation)
{
    MemorySurface from(1, 1), to(1, 1);
    EXPECT_FALSE(to.stretchBlit({0, 0, 1, 1}, from, {0, 0, 1, 1}, 0x12345678));
}

// An attached picture is the surface's content; drawing goes back to the rows it touched only, so the
// other rows keep their bytes even where the palette could not give them back (two entries alike).
TEST(MemorySurfaceTest, AnAttachedPictureGetsBackOnlyTheRowsDrawnOn)
{
    std::array<BYTE, 8> palette{0, 0, 0, 0, 0, 0, 0, 0}; // two black entries
    std::array<BYTE, 12> bits{1, 1, 1, 1, 1, 1,
                              1, 1, 1, 1, 1, 1}; // 3 bottom-up rows of 4, every pixel entry 1
    const DibImage image{4, 3, 8, palette.data(), 2, bits.data(), bits.size()};
    MemorySurface surface(4, 3);
    surface.attachDib(image);
    int first = -1, last = -1;
    EXPECT_FALSE(surface.drawnRows(first, last)) << "attaching draws nothing";
    EXPECT_EQ(surface.getPixel(2, 1), kBlack);
    // Ends at x = 4, one past the last column, because the end point is not drawn; ending at 3
    // would leave the last pixel of the row untouched.
    surface.line({0, 1}, {4, 1}, kWhite);
    ASSERT_TRUE(surface.drawnRows(first, last));
    // Both bounds are inclusive, so a single touched row is reported as first equal to last.
    EXPECT_EQ(std::make_pair(first, last), std::make_pair(1, 1));

    // Starts as a copy of the original bytes because readDrawnRows writes only the touched rows
    // and leaves the others as the caller had them.
    std::array<BYTE, 12> back = bits;
    ASSERT_TRUE(surface.readDrawnRows(image, back.data(), back.size()));
    // The white line is nearest to entry 0 (black): the middle row changed, the others kept entry 1.
    EXPECT_EQ(back, (std::array<BYTE, 12>{1, 1, 1, 1, 0, 0, 0, 0, 1, 1, 1, 1}));
    // A whole readback has nothing but colours to go by. Black matches both entries and the first
    // one is taken, so even untouched rows turn from 1 to 0, which is the loss that readDrawnRows
    // avoids.
    std::array<BYTE, 12> whole = bits;
    ASSERT_TRUE(surface.readDib(image, whole.data(), whole.size()));
    EXPECT_EQ(whole, (std::array<BYTE, 12>{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
}

// Once detached, the surface holds the whole picture and no longer reads the caller's memory.
TEST(MemorySurfaceTest, ADetachedSurfaceKeepsThePictureItHadRead)
{
    TwoByTwo picture;
    MemorySurface surface(2, 2);
    surface.attachDib(picture.image());
    EXPECT_EQ(surface.getPixel(0, 1), kRed) << "one row read";
    surface.detachDib();
    // Overwriting the caller's bytes tells copies from late reads. Pixel (1, 1) is in the row
    // already read before the detach, but (0, 0) is in the other one, so detachDib must have
    // fetched that row itself.
    picture.bits.fill(0x55);
    EXPECT_EQ(surface.getPixel(0, 0), kBlue);
    EXPECT_EQ(surface.getPixel(1, 1), kGreen);
}

// A picture of another size is stretched in as before: the rows it filled are not counted as drawn.
TEST(MemorySurfaceTest, APictureOfAnotherSizeIsCopiedInWhole)
{
    TwoByTwo picture;
    MemorySurface surface(4, 4);
    surface.attachDib(picture.image());
    // Zero bytes would read as black, so white and red below prove that the stretched copy was
    // taken during the attach.
    picture.bits.fill(0);
    EXPECT_EQ(surface.getPixel(3, 0), kWhite);
    EXPECT_EQ(surface.getPixel(0, 3), kRed);
    int first = -1, last = -1;
    EXPECT_FALSE(surface.drawnRows(first, last));
}

} // namespace
