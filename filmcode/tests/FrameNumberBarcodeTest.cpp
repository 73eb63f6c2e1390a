/*
 * Checks how frame numbers are read from the separate barcode printed beside short DX codes. The
 * tests turn frame numbers into bar patterns, paint them next to a column of DX codes, decode the
 * strip through the flat interface and compare the record and the log. Result flags tell the
 * outcomes apart: 0x31F when a frame number was found and 0x318, without the low three bits, when
 * it was not. The log capture must exist before the decode, since many refusals can be told apart
 * only by their message. The code table and the crossing search are also tested directly.
 */
#include "FrameNumberBarcode.h"
#include "FrameCodeTable.h"
#include "LogCapture.h"
#include "StripFixture.h"

#include "edgestrip/EdgeCodes.h"

#include <gtest/gtest.h>

#include <bitset>
#include <optional>
#include <set>
#include <vector>

using namespace edgestrip;

namespace
{

constexpr int BARCODE_WIDTH = 200;
constexpr int BARCODE_HEIGHT = 2000;
// Used only to work out the length of a painted DX code, from which the frame barcode is placed.
constexpr double PERIOD = 5.0;
using Elements = std::array<uint8_t, 13>;

Elements elementsOf(unsigned value)
{
    return frameCodeElements(value);
}

// Five short DX codes on the left, one frame-number barcode (or none) beside each.
SDxCode decodeShortCodes(const std::vector<std::optional<Elements>>& frameCodes,
                         FrameCodeGeometry band = {.firstColumn = BARCODE_WIDTH - 30 - 3})
{
    EdgeStrip strip(BARCODE_WIDTH, BARCODE_HEIGHT);
    EdgeStripPainter painter(strip);
    const TrackGeometry track = dxtest::trackAt(Side::Left, BARCODE_WIDTH);
    painter.paintTracks(track);
    const double length = EdgeStripPainter::codeLength(15, PERIOD);
    for (size_t k = 0; k < frameCodes.size(); ++k)
    {
        // Codes start 264 rows apart, at 120, 384, 648, 912 and 1176. The position checks below
        // rely on these rows.
        const double row = 120.0 + 264.0 * double(k);
        // The DX bits are the same for every code, so only the frame barcodes can make a
        // difference.
        painter.paintCode(track, row, shortDxBits(19, 5));
        if (frameCodes[k])
            painter.paintFrameCode(band, row + length / 2, *frameCodes[k]);
    }
    const dxtest::Decoded decoded = dxtest::decodeStrip(strip, DX_FILM_135);
    // EXPECT and not ASSERT, because the fatal form returns without a value and cannot be used in
    // a function that returns one.
    EXPECT_EQ(decoded.code, 0);
    return decoded.barcode;
}

// Looks a frame up in the table in the opposite direction to the decoder. A frame missing from the
// table fails the test but does not stop it.
unsigned valueOf(int frame, bool half)
{
    unsigned value = 0;
    EXPECT_TRUE(frameCodeValue(frame, half, value));
    return value;
}

// Nine bits allow 84 patterns with three bars, so a table of 82 leaves some three-bar patterns
// unassigned; a later test depends on that. The two lookups cover a negative frame number and a
// half frame.
TEST(FrameCodeTableTest, EightyTwoDistinctCodesOfThreeBars)
{
    EXPECT_EQ(dx::FRAME_CODE_COUNT, 82);
    std::set<unsigned> values;
    for (int i = 0; i < dx::FRAME_CODE_COUNT; ++i)
    {
        EXPECT_EQ(std::bitset<9>(dx::FRAME_CODES[i].value).count(), 3u);
        values.insert(dx::FRAME_CODES[i].value);
    }
    EXPECT_EQ(values.size(), 82u);
    int frame = 0, half = 0;
    ASSERT_TRUE(dx::lookUpFrameCode(0x02A, frame, half));
    EXPECT_EQ(frame, -1);
    EXPECT_EQ(half, 0);
    ASSERT_TRUE(dx::lookUpFrameCode(0x043, frame, half));
    EXPECT_EQ(frame, 12);
    EXPECT_EQ(half, 1);
}

TEST(FrameNumberBarcodeTest, ReadsTheFrameOfTheFirstConfirmedCode)
{
    dxtest::LogCapture log;
    // Paints 7, 7 and a half, 8, 8 and a half, 9: consecutive codes are one half frame apart, so
    // they confirm each other. The first one gives both the number and the position.
    std::vector<std::optional<Elements>> codes;
    for (int k = 0; k < 5; ++k)
        codes.push_back(elementsOf(valueOf(7 + k / 2, k % 2 == 1)));
    const SDxCode r = decodeShortCodes(codes);
    EXPECT_EQ(r.dwFlags, 0x31Fu);
    EXPECT_EQ(r.nFrameNumber, 7);
    EXPECT_EQ(r.bSemiFrame, 0);
    EXPECT_NEAR(r.DxPosition.nBegin, 120 + 837, 2);
    EXPECT_TRUE(log.contains("    SDX / using frame number 7", 1));
    EXPECT_TRUE(log.containsPrefix("    SDX / found 5 frame number at position "));
    EXPECT_FALSE(log.contains("    SDX / barcode uses only one informations (not sure of the result)", 1));
}

TEST(FrameNumberBarcodeTest, EqualCountsKeepTheSmallestOffset)
{
    // Bars across every band the search tries: all fourteen offsets read five codes.
    dxtest::LogCapture log;
    std::vector<std::optional<Elements>> codes;
    for (int k = 0; k < 5; ++k)
        codes.push_back(elementsOf(valueOf(7 + k / 2, k % 2 == 1)));
    // The band covers columns 131 to 194, wide enough for offsets 14 to 66 from the right border.
    // All offsets then score alike, and the tie must go to 14.
    const SDxCode r =
        decodeShortCodes(codes, {.firstColumn = BARCODE_WIDTH - 66 - 3, .columns = 66 - 14 + 12});
    EXPECT_EQ(r.nFrameNumber, 7);
    EXPECT_TRUE(log.contains("    SDX / found 5 frame number at position 14", 1));
}

TEST(FrameNumberBarcodeTest, FourBarsAreRefusedEvenWhenTheValueIsKnown)
{
    dxtest::LogCapture log;
    // 0x00F has four bits set, so the bar count alone rules it out.
    const Elements four = elementsOf(0x00F);
    const SDxCode r = decodeShortCodes({four, four, four, four, four});
    EXPECT_EQ(r.dwFlags, 0x318u);
    EXPECT_TRUE(log.contains("    SDX / Erreur CERTAINE de décodage (bitcount != 3)", 1));
    EXPECT_TRUE(log.contains("    SDX / no frame numbers, using default position (30)", 1));
    EXPECT_TRUE(log.contains("    SDX / cannot find any frame number", 2));
}

TEST(FrameNumberBarcodeTest, WrongMarkersAreRefused)
{
    dxtest::LogCapture log;
    Elements bad = elementsOf(valueOf(3, false));
    // Alters the last but one of the 13 elements. The value itself is that of a real frame, so the
    // refusal comes from the marker check.
    bad[11] = 1;
    const SDxCode r = decodeShortCodes({bad, bad, bad, bad, bad});
    EXPECT_EQ(r.dwFlags, 0x318u);
    EXPECT_TRUE(log.contains("    SDX / Erreur probable de décodage (marqueurs début/fin)", 1));
}

// Only the fourth code can be read. Its number is used although nothing confirms it, and the
// position is its own: 120 + 3 * 264 + 837 = 1749, not that of the first DX code.
TEST(FrameNumberBarcodeTest, SingleCodeIsUsedButNotSure)
{
    dxtest::LogCapture log;
    const Elements four = elementsOf(0x00F);
    const SDxCode r = decodeShortCodes({four, four, four, elementsOf(valueOf(21, true)), four});
    EXPECT_EQ(r.dwFlags, 0x31Fu);
    EXPECT_EQ(r.nFrameNumber, 21);
    EXPECT_EQ(r.bSemiFrame, 1);
    EXPECT_NEAR(r.DxPosition.nBegin, 120 + 3 * 264 + 837, 2);
    EXPECT_TRUE(log.contains("    SDX / barcode uses only one informations (not sure of the result)", 1));
}

TEST(FrameNumberBarcodeTest, UnknownValueIsSkippedSilently)
{
    unsigned unknown = 0;
    // Finds a three-bar pattern that the table does not hold. Zero can stand for "none found yet"
    // because it has no bars and could never qualify.
    for (unsigned v = 0; v < 512 && !unknown; ++v)
    {
        int frame = 0, half = 0;
        if (std::bitset<9>(v).count() == 3 && !dx::lookUpFrameCode(v, frame, half))
            unknown = v;
    }
    ASSERT_NE(unknown, 0u);
    dxtest::LogCapture log;
    const Elements e = elementsOf(unknown);
    const SDxCode r = decodeShortCodes({e, e, e, e, e});
    EXPECT_EQ(r.dwFlags, 0x318u);
    EXPECT_FALSE(log.containsPrefix("    SDX / added hxcode"));
}

// Unlike an unreadable barcode, which is passed over, a missing one stops the reading: the four
// good codes after the gap are never used.
TEST(FrameNumberBarcodeTest, BlankStretchEndsTheWholeReading)
{
    dxtest::LogCapture log;
    std::vector<std::optional<Elements>> codes = {std::nullopt};
    for (int k = 1; k < 5; ++k)
        codes.push_back(elementsOf(valueOf(9, k % 2 == 1)));
    const SDxCode r = decodeShortCodes(codes);
    EXPECT_EQ(r.dwFlags, 0x318u);
    EXPECT_TRUE(log.contains("    SDX / cannot find any frame number", 2));
}

// The three samples contain a clear peak, so the empty answer comes from the length and not from a
// flat profile.
TEST(FrameNumberBarcodeTest, TooShortProfileHasNoCrossings)
{
    EXPECT_TRUE(dx::frameCodeCrossings({1.0, 5.0, 1.0}).empty());
    EXPECT_TRUE(dx::frameCodeCrossings({}).empty());
}

} // namespace
