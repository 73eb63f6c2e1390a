/*
 * Pins the text and bytes that the hexwriter functions produce, by comparing them with literal
 * records or with each other, so that a change in record layout, checksums, base addresses or
 * pattern bytes shows up. The tests share no state; those that need a layout other than the
 * default fill their own Options.
 */
#include "hexwriter/HexWriter.h"

#include "testsupport/Files.h"
#include "testsupport/TempFolder.h"

#include <gtest/gtest.h>

#include <stdexcept>

using namespace hexwriter;

TEST(HexWriterRecord, MatchesKnownLine)
{
    // The classic example record from the format's description.
    EXPECT_EQ(record_line(0x00, 0x0030, {0x02, 0x33, 0x7A}), ":0300300002337A1E");
    // The last byte brings the sum of the record's bytes to 0 modulo 256: 01 + FF here, and 02 +
    // 04 + 01 + F9 in the next record.
    EXPECT_EQ(record_line(0x01, 0, {}), ":00000001FF");
    EXPECT_EQ(record_line(0x04, 0, {0x00, 0x01}), ":020000040001F9");
}

TEST(HexWriterFile, SplitsIntoRecordsWithLinearBase)
{
    Segment s{0x1000, {1, 2, 3, 4, 5}};
    Options o;
    o.bytesPerRecord = 2;
    o.crlf = false;
    EXPECT_EQ(to_intel_hex({s}, o), ":020000040000FA\n"
                                    ":021000000102EB\n"
                                    ":021002000304E5\n"
                                    ":0110040005E6\n"
                                    ":00000001FF\n");
}

TEST(HexWriterFile, RecordNeverCrossesA64KiBWindow)
{
    // Two bytes fit below 0x10000, so the third needs a new base record (0001) and starts again at
    // offset 0000.
    Segment s{0xFFFE, {0xAA, 0xBB, 0xCC}};
    Options o;
    o.crlf = false;
    EXPECT_EQ(to_intel_hex({s}, o), ":020000040000FA\n"
                                    ":02FFFE00AABB9C\n"
                                    ":020000040001F9\n"
                                    ":01000000CC33\n"
                                    ":00000001FF\n");
}

TEST(HexWriterFile, SegmentAddressingAndCrLf)
{
    // 0x12340 splits into segment 0x1000, worth 0x10000 once multiplied by 16, and offset 0x2340.
    // Line ends are left at the default, CR LF.
    Segment s{0x12340, {0x55}};
    Options o;
    o.addressing = Addressing::Segment;
    o.endOfFile = false;
    EXPECT_EQ(to_intel_hex({s}, o), ":020000021000EC\r\n:012340005547\r\n");
}

TEST(HexWriterFile, RefusesBadRecordSize)
{
    Options o;
    // A record's count is a single byte, so 256 cannot be written; the size is refused even with
    // no segment to split.
    o.bytesPerRecord = 0;
    EXPECT_THROW(to_intel_hex({}, o), std::invalid_argument);
    o.bytesPerRecord = 256;
    EXPECT_THROW(to_intel_hex({}, o), std::invalid_argument);
}

TEST(HexWriterFile, WritesFileThatReadsBackTheSameText)
{
    const testsupport::TempFolder folder("hexwriter");
    const std::string path = folder.file("out.hex");
    const std::vector<Segment> segments{{0x0, pattern(100, 3)}};
    ASSERT_TRUE(write_file(path, segments));
    EXPECT_EQ(testsupport::read_file(path), to_intel_hex(segments));
}

TEST(HexWriterPattern, IsDeterministicPerSeed)
{
    EXPECT_EQ(pattern(64, 7), pattern(64, 7));
    EXPECT_NE(pattern(64, 7), pattern(64, 8));
    EXPECT_EQ(pattern(0, 1).size(), 0u);
}

// The firmware fixtures and the modules' images are these bytes: seed 0 draws too.
TEST(HexWriterPattern, TheBytesOfASeedStayAsTheyWere)
{
    EXPECT_EQ(pattern(6, 1), (std::vector<std::uint8_t>{0x00, 0x04, 0x9D, 0x12, 0x8E, 0x2C}));
    EXPECT_EQ(pattern(6, 0), (std::vector<std::uint8_t>{0x51, 0xE0, 0x7B, 0x01, 0xE6, 0xF9}));
}

TEST(HexWriterTest, AModuleImageCarriesItsVersionAtItsPlace)
{
    const auto image = module_image(4, 9, 41);
    // Stops the test on failure, because the next line indexes the last byte.
    ASSERT_EQ(image.size(), kModuleVersionAddress + 1);
    EXPECT_EQ(image[kModuleVersionAddress], 41);
    EXPECT_EQ(module_image(100, 9, 41)[3], pattern(100, 9)[3]);
}
