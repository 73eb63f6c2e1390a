/*
 * Tests the last stage of decoding, which turns raw code bits into the public record, without
 * painting a barcode. A test fills a CBDecodes by hand with bits, row positions, kind and
 * direction, then passes it to takeResults and checks the fields and log lines. In a kind 1 code
 * the tests write the product class at bits 1 to 7, the film specifier at 9 to 12, the frame at 13
 * to 18 and the half-frame flag at 19. The pixels stay blank, as they serve only to construct the
 * decoders.
 */
#include "DecodeurDx.h"
#include "LogCapture.h"
#include "filmcode/DxInterface.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace dx;

namespace
{

constexpr int RESULTS_WIDTH = 200;
constexpr int RESULTS_HEIGHT = 1000;

class ReadingResultsTest : public ::testing::Test
{
  protected:
    // Must be declared before the decoders, whose initialisers read its size and address.
    std::vector<uint32_t> pixels = std::vector<uint32_t>(size_t(RESULTS_WIDTH) * RESULTS_HEIGHT, 0);
    CDecodeurDx decoder{uint32_t(pixels.size() * 4), RESULTS_WIDTH, RESULTS_HEIGHT, pixels.data(), 60, false};
    CDecodeurDx debugDecoder{
        uint32_t(pixels.size() * 4), RESULTS_WIDTH, RESULTS_HEIGHT, pixels.data(), 60, true};

    // Writes the most significant bit first: 19 in seven bits from bit 1 stores 0, 0, 1, 0, 0, 1,
    // 1. Bits of the value above bitCount are dropped.
    static void setField(CBDecodes& codes, int code, int firstBit, int bitCount, unsigned value)
    {
        for (int k = 0; k < bitCount; ++k)
            codes.datas[code][firstBit + k] = uint8_t((value >> (bitCount - 1 - k)) & 1u);
    }
    // Places the codes 264 rows apart, the spacing of half frames on 135 film: 100, 364, 628 and
    // so on.
    static CBDecodes kind1(int nb, int direction = 1)
    {
        CBDecodes codes;
        codes.kind = 1;
        codes.nb = nb;
        codes.direction = direction;
        for (int c = 0; c < nb; ++c)
            codes.position[c] = 100.0f + 264.0f * float(c);
        return codes;
    }
    SDxCode take(const CBDecodes& codes, int column = 30, int filmType = DX_FILM_135) const
    {
        SDxCode result{};
        decoder.takeResults(codes, column, filmType, result);
        return result;
    }
};

// Two votes out of five lose and two out of three win. With two codes a single vote is enough, so
// a tie counts as set and 0xB survives from one code alone.
TEST_F(ReadingResultsTest, BitsAreSettledByMajority)
{
    // Product class bit 3 is the third field bit (value 16).
    CBDecodes five = kind1(5);
    setField(five, 0, 3, 1, 1);
    setField(five, 1, 3, 1, 1);
    EXPECT_EQ(take(five).nProductClass, 0);

    CBDecodes three = kind1(3);
    setField(three, 0, 3, 1, 1);
    setField(three, 2, 3, 1, 1);
    EXPECT_EQ(take(three).nProductClass, 16);

    CBDecodes two = kind1(2);
    setField(two, 1, 9, 4, 0xB);
    EXPECT_EQ(take(two).nFilmSpecifier, 0xB);
}

TEST_F(ReadingResultsTest, ProductClassLogShowsLeastSignificantBitFirst)
{
    dxtest::LogCapture log;
    CBDecodes codes = kind1(1);
    setField(codes, 0, 1, 7, 19);
    take(codes);
    // 19 is 1 + 2 + 16, so the first, second and fifth marks are set when read from the low end.
    EXPECT_TRUE(log.contains("ProductClass = ##__#__ = 0130", 0));
    EXPECT_TRUE(log.contains("FSA = ____ = 0000", 0));
}

struct FrameBitsCase
{
    unsigned bits;
    int frame;
};

class FrameBitsTest : public ReadingResultsTest, public ::testing::WithParamInterface<FrameBitsCase>
{
};

// The six bits hold 0 to 63, and from 56 upwards 64 is subtracted: 56 becomes -8 and 62 becomes
// -2, while 55 stays as it is.
TEST_P(FrameBitsTest, ValuesAbove55AreNegative)
{
    CBDecodes codes = kind1(1);
    setField(codes, 0, 13, 6, GetParam().bits);
    const SDxCode r = take(codes);
    EXPECT_EQ(r.nFrameNumber, GetParam().frame);
    EXPECT_EQ(r.dwFlags, 0x31Fu);
}

INSTANTIATE_TEST_SUITE_P(Frames, FrameBitsTest,
                         ::testing::Values(FrameBitsCase{62, -2}, FrameBitsCase{63, -1},
                                           FrameBitsCase{55, 55}, FrameBitsCase{56, -8}, FrameBitsCase{0, 0}),
                         [](const ::testing::TestParamInfo<FrameBitsCase>& info)
                         { return "Bits" + std::to_string(info.param.bits); });

TEST_F(ReadingResultsTest, PairAgreesOnlyInItsDirection)
{
    for (int direction : {1, -1})
    {
        dxtest::LogCapture log;
        CBDecodes codes = kind1(2, direction);
        // 528 rows are two half frames, and frames 12 and 13 also differ by two, so distance and
        // numbers match. With direction -1 the numbers run the wrong way and the pair is rejected.
        codes.position[1] = codes.position[0] + 528.0f;
        setField(codes, 0, 13, 6, 12);
        setField(codes, 1, 13, 6, 13);
        const SDxCode r = take(codes);
        EXPECT_EQ(log.containsPrefix("On ajoute un couple : 1 0 (d = 2 dr = 2)"), direction == 1);
        // Without agreement the first code is reported all the same.
        EXPECT_EQ(r.nFrameNumber, 12);
        EXPECT_EQ(r.DxPosition.nBegin, 100 + 837);
        EXPECT_EQ(r.bBeginLeft, direction == 1 ? 1 : 0);
    }
}

// Frame 30 fits neither of the others. Codes 1 and 2 are 264 rows and one half frame apart, so
// they agree, and the earlier of the two supplies number and position: 364 + 837 = 1201.
TEST_F(ReadingResultsTest, FirstAgreeingPairGivesTheCode)
{
    CBDecodes codes = kind1(3);
    setField(codes, 0, 13, 6, 30); // misread
    setField(codes, 1, 13, 6, 8);
    setField(codes, 2, 13, 6, 8);
    setField(codes, 2, 19, 1, 1);
    const SDxCode r = take(codes);
    EXPECT_EQ(r.nFrameNumber, 8);
    EXPECT_EQ(r.bSemiFrame, 0);
    EXPECT_EQ(r.DxPosition.nBegin, 364 + 837);
    EXPECT_EQ(r.DxPosition.nEnd, 364 + 837 + 200);
}

TEST_F(ReadingResultsTest, DebugNamesFramesXAnd00)
{
    dxtest::LogCapture log;
    CBDecodes codes = kind1(1);
    setField(codes, 0, 13, 6, 62);
    SDxCode result{};
    debugDecoder.takeResults(codes, 30, DX_FILM_135, result);
    // Bits 62 mean frame -2, which the log writes as X. The rows are 100 + 837 and 200 more.
    EXPECT_TRUE(log.contains("real frame number = X at pos 937/1137", 0));
}

// The strip is 200 columns wide, so the side changes exactly at its middle: 99 is still top and
// 100 no longer is.
TEST_F(ReadingResultsTest, InterfaceColumnGivesTheSide)
{
    CBDecodes codes = kind1(1);
    EXPECT_EQ(take(codes, 99).bBeginTop, 1);
    EXPECT_EQ(take(codes, 100).bBeginTop, 0);
}

TEST_F(ReadingResultsTest, ApsFramesStepEvery450Rows)
{
    CBDecodes codes = kind1(2);
    codes.position[1] = codes.position[0] + 450.0f;
    setField(codes, 0, 13, 6, 4);
    setField(codes, 1, 13, 6, 5);
    // If this flag were counted as on 135 film, the numbers would no longer match the one-frame
    // distance and the pair would be lost.
    setField(codes, 1, 19, 1, 1); // no half-frame term on APS film
    dxtest::LogCapture log;
    const SDxCode r = take(codes, 30, DX_FILM_APS);
    EXPECT_TRUE(log.containsPrefix("On ajoute un couple : 1 0 (d = 1 dr = 1)"));
    EXPECT_EQ(r.nFrameNumber, 4);
}

// groups holds the expected identification split into three-digit parts, and countBits is the raw
// three-bit field from which the frame count is derived.
struct FidCase
{
    uint32_t number;
    unsigned countBits;
    int count;
    int groups[3];
};

class FidTest : public ReadingResultsTest, public ::testing::WithParamInterface<FidCase>
{
};

TEST_P(FidTest, FirstCodeGivesIdentificationAndFrameCount)
{
    const FidCase& c = GetParam();
    CBDecodes codes;
    codes.kind = 3;
    codes.nb = 2;
    codes.direction = 1;
    // The fraction is cut off, not rounded: 250.6 must give 250.
    codes.position[0] = 250.6f;
    setField(codes, 0, 1, 30, c.number);
    setField(codes, 0, 31, 3, c.countBits);
    setField(codes, 1, 1, 30, 999); // later codes are not used
    const SDxCode r = take(codes, 30, DX_FILM_APS);
    EXPECT_EQ(r.dwFlags, 0x3E0u);
    EXPECT_EQ(r.nApsFrameCount, c.count);
    EXPECT_EQ(r.nApsFilmID[0], c.groups[0]);
    EXPECT_EQ(r.nApsFilmID[1], c.groups[1]);
    EXPECT_EQ(r.nApsFilmID[2], c.groups[2]);
    EXPECT_EQ(r.FidPosition.nBegin, 250 + 837);
    EXPECT_EQ(r.FidPosition.nEnd, 0);
}

// Covers leading zeros, where 7 gives 0, 0, 7, and a ten-digit number, where 1000000000 keeps only
// its last nine digits. Count bits 5 give a count of 0.
INSTANTIATE_TEST_SUITE_P(
    Codes, FidTest,
    ::testing::Values(FidCase{123456789, 2, 25, {123, 456, 789}}, FidCase{7, 1, 40, {0, 0, 7}},
                      FidCase{1000000000, 4, 15, {0, 0, 0}}, FidCase{5, 5, 0, {0, 0, 5}}),
    [](const ::testing::TestParamInfo<FidCase>& info)
    { return "Id" + std::to_string(info.param.number) + "Count" + std::to_string(info.param.countBits); });

// No frame or product bits are reported for kind 2, even though the record is otherwise built like
// a kind 1.
TEST_F(ReadingResultsTest, Kind2GivesOnlyTheSides)
{
    CBDecodes codes = kind1(2);
    codes.kind = 2;
    EXPECT_EQ(take(codes).dwFlags, 0x300u);
}

} // namespace
