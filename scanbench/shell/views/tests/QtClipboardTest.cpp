/*
 * Checks that text and bitmaps put on the clipboard through QtClipboard come back unchanged and
 * that malformed bitmaps are refused. PetitDib builds a small bitmap by hand, and the tests read
 * the returned blob at the same header offsets. Setting a text replaces the image, which is why
 * the text test stores a bitmap first.
 */
#include "shell/QtClipboard.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{

// A 2 x 2 bottom-up 24-bit DIB: rows padded to 4 bytes, blue green red.
std::vector<std::uint8_t> PetitDib()
{
    // A header of 40 bytes, then two rows of 2 x 3 = 6 bytes padded to 8, which makes 56 bytes.
    std::vector<std::uint8_t> dib(40 + 2 * 8, 0);
    auto put32 = [&](std::size_t offset, std::uint32_t value) { std::memcpy(&dib[offset], &value, 4); };
    auto put16 = [&](std::size_t offset, std::uint16_t value) { std::memcpy(&dib[offset], &value, 2); };
    put32(0, 40);
    put32(4, 2);
    put32(8, 2);
    put16(12, 1);
    put16(14, 24);
    // The first row is the bottom one: blue then green. The row above holds red then white.
    const std::uint8_t pixels[2][6] = {{255, 0, 0, 0, 255, 0}, {0, 0, 255, 255, 255, 255}};
    std::memcpy(&dib[40], pixels[0], 6);
    std::memcpy(&dib[48], pixels[1], 6);
    return dib;
}

TEST(QtClipboardTest, TextRoundTripsAndEmptiesTheImage)
{
    QtClipboard clipboard;
    ASSERT_TRUE(clipboard.setDib(PetitDib()));
    ASSERT_TRUE(clipboard.setText("Lamp on\tMotor ok\n"));
    EXPECT_EQ(clipboard.text(), "Lamp on\tMotor ok\n");
    EXPECT_FALSE(clipboard.dib().has_value());
    clipboard.clear();
    EXPECT_FALSE(clipboard.text().has_value());
}

TEST(QtClipboardTest, BitmapComesBackWithItsPixels)
{
    QtClipboard clipboard;
    ASSERT_TRUE(clipboard.setDib(PetitDib()));
    const auto dib = clipboard.dib();
    ASSERT_TRUE(dib.has_value());
    ASSERT_GE(dib->size(), 40u + 16u);
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::uint16_t bits = 0;
    std::uint32_t header = 0;
    std::memcpy(&header, dib->data(), 4);
    std::memcpy(&width, dib->data() + 4, 4);
    std::memcpy(&height, dib->data() + 8, 4);
    std::memcpy(&bits, dib->data() + 14, 2);
    EXPECT_EQ(width, 2);
    EXPECT_EQ(height, 2);
    ASSERT_EQ(bits, 24);
    // Finds the pixels by the header size read back, because the returned header may be longer
    // than 40 bytes.
    const std::uint8_t* pixels = dib->data() + header;
    EXPECT_EQ(std::vector<std::uint8_t>(pixels, pixels + 6),
              (std::vector<std::uint8_t>{255, 0, 0, 0, 255, 0}));
    // Starts at 8 and not 6, past the two padding bytes of the first row, whose values are not
    // checked.
    EXPECT_EQ(std::vector<std::uint8_t>(pixels + 8, pixels + 14),
              (std::vector<std::uint8_t>{0, 0, 255, 255, 255, 255}));
}

TEST(QtClipboardTest, RefusesWhatIsNoBitmap)
{
    QtClipboard clipboard;
    // One byte short of the 40-byte header.
    EXPECT_FALSE(clipboard.setDib(std::vector<std::uint8_t>(39)));
    std::vector<std::uint8_t> truncated = PetitDib();
    truncated[14] = 8; // a palette the blob does not hold
    // Leaves 4 bytes after the header, room for a single palette entry and no pixels.
    truncated.resize(44);
    EXPECT_FALSE(clipboard.setDib(truncated));
}

} // namespace
