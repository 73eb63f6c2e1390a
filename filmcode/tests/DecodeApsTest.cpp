/*
 * Decodes painted APS strips, which carry a film identification code in their first rows and DX
 * codes after it. The parameterised cases expect both to be read, and the single tests take away
 * one or both. dwFlags tells the outcomes apart: 0x3E0 for the identification alone, 0x31F for the
 * DX codes alone, 0x3FF for both and 0 for neither.
 */
#include "LogCapture.h"
#include "StripFixture.h"

#include <gtest/gtest.h>

#include <string>

using namespace edgestrip;
using dxtest::decodeStrip;

namespace
{

constexpr int WIDTH_APS = 200;

// The identification number is expected back in groups of three decimal digits: 123456789 gives
// 123, 456 and 789, and 7 gives 0, 0 and 7. Entries use designated initialisers, so the fields
// must keep their order.
struct CaseAps
{
    std::string name;
    uint32_t filmId = 123456789;
    int frameCountCode = 2;
    int expectedCount = 25;
    int expectedId[3] = {123, 456, 789};
    bool reversed = false;
    Layer layer = Layer::Green;
};

class DecodeApsCases : public ::testing::TestWithParam<CaseAps>
{
};

TEST_P(DecodeApsCases, ReadsFilmIdentificationAndDxCodes)
{
    const CaseAps& c = GetParam();
    EdgeStrip strip(WIDTH_APS, 4000);
    EdgeStripPainter painter(strip);
    FilmAps film;
    film.track = dxtest::trackAt(Side::Left, WIDTH_APS);
    film.track.reversed = c.reversed;
    film.track.layer = c.layer;
    film.filmId = c.filmId;
    film.frameCountCode = c.frameCountCode;
    film.firstFrame = 4;
    const std::vector<double> order = paintFilmAps(painter, strip.height(), film);

    const dxtest::Decoded decoded = decodeStrip(strip, DX_FILM_APS);
    ASSERT_EQ(decoded.code, 0);
    const SDxCode& r = decoded.barcode;
    // This is 0x31F | 0x3E0; the two parts share the bits 0x300.
    EXPECT_EQ(r.dwFlags, 0x3FFu);
    EXPECT_EQ(r.nApsFrameCount, c.expectedCount);
    EXPECT_EQ(r.nApsFilmID[0], c.expectedId[0]);
    EXPECT_EQ(r.nApsFilmID[1], c.expectedId[1]);
    EXPECT_EQ(r.nApsFilmID[2], c.expectedId[2]);
    EXPECT_NEAR(r.FidPosition.nBegin, film.fidRow + 837, 2.0);
    // Just the beginning of the identification is reported, so nEnd stays 0, unlike that of
    // DxPosition.
    EXPECT_EQ(r.FidPosition.nEnd, 0);
    EXPECT_EQ(r.bBeginTop, 1);
    EXPECT_EQ(r.bBeginLeft, c.reversed ? 0 : 1);
    EXPECT_EQ(r.nProductClass, film.productClass);
    EXPECT_EQ(r.nFilmSpecifier, film.specifier);
    // DX-type codes of APS film step one frame every 450 rows, lowest row first.
    const size_t dxCodes = order.size() - 1;
    const int lowest = c.reversed ? int(dxCodes) - 1 : 0;
    EXPECT_EQ(r.nFrameNumber, film.firstFrame + lowest);
    EXPECT_EQ(r.bSemiFrame, 0);
}

std::vector<CaseAps> casesAps()
{
    return {
        {.name = "FortyFrames", .frameCountCode = 1, .expectedCount = 40},
        {.name = "TwentyFiveFrames"},
        {.name = "FifteenFrames",
         .filmId = 7,
         .frameCountCode = 4,
         .expectedCount = 15,
         .expectedId = {0, 0, 7}},
        {.name = "UnknownFrameCountIsZero", .frameCountCode = 5, .expectedCount = 0},
        {.name = "Reversed", .reversed = true},
        {.name = "RedLayer", .layer = Layer::Red},
    };
}

INSTANTIATE_TEST_SUITE_P(Films, DecodeApsCases, ::testing::ValuesIn(casesAps()),
                         [](const ::testing::TestParamInfo<CaseAps>& info) { return info.param.name; });

TEST(DecodeApsTest, ShortStripHasOnlyTheFilmIdentification)
{
    dxtest::LogCapture log;
    // At 1200 rows the strip ends before APS_FID_ROWS (1300), so no rows are left for the DX part.
    EdgeStrip strip(WIDTH_APS, 1200);
    EdgeStripPainter painter(strip);
    FilmAps film;
    film.track = dxtest::trackAt(Side::Left, WIDTH_APS);
    paintFilmAps(painter, strip.height(), film);

    const dxtest::Decoded decoded = decodeStrip(strip, DX_FILM_APS);
    ASSERT_EQ(decoded.code, 0);
    EXPECT_EQ(decoded.barcode.dwFlags, 0x3E0u);
    EXPECT_EQ(decoded.barcode.nApsFilmID[0], 123);
    EXPECT_TRUE(log.contains("PAS DE CODE BARRE DX DETECTE", 2));
    EXPECT_FALSE(log.contains("PAS DE CODE BARRE FID DETECTE", 2));
    // The lower test is not run, which makes the note 1000 * 0 or 0 * 0, and the bottom column is
    // filled in instead of measured. The identification is read all the same, so a note of 0 must
    // not stop the decoding.
    EXPECT_TRUE(log.contains("[A] note 0 h 30 b 30", 0));
}

TEST(DecodeApsTest, DxCodesWithoutFilmIdentification)
{
    dxtest::LogCapture log;
    EdgeStrip strip(WIDTH_APS, 4000);
    EdgeStripPainter painter(strip);
    FilmAps film;
    film.track = dxtest::trackAt(Side::Left, WIDTH_APS);
    // A row this far beyond the 4000 rows of the strip keeps the identification out of the image
    // while the DX codes are painted as usual.
    film.fidRow = 1e9;
    paintFilmAps(painter, strip.height(), film);

    const dxtest::Decoded decoded = decodeStrip(strip, DX_FILM_APS);
    ASSERT_EQ(decoded.code, 0);
    EXPECT_EQ(decoded.barcode.dwFlags, 0x31Fu);
    EXPECT_TRUE(log.contains("PAS DE CODE BARRE FID DETECTE", 2));
    EXPECT_FALSE(log.contains("PAS DE CODE BARRE DX DETECTE", 2));
}

TEST(DecodeApsTest, BlankStripLogsBothMissingCodes)
{
    dxtest::LogCapture log;
    // With 3000 rows both parts are long enough to be searched, so both messages must appear, and
    // the return code still is 0.
    EdgeStrip strip(WIDTH_APS, 3000);
    EdgeStripPainter painter(strip);
    painter.addNoise(30.0, 11);
    const dxtest::Decoded decoded = decodeStrip(strip, DX_FILM_APS);
    EXPECT_EQ(decoded.code, 0);
    EXPECT_EQ(decoded.barcode.dwFlags, 0u);
    EXPECT_TRUE(log.contains("PAS DE CODE BARRE FID DETECTE", 2));
    EXPECT_TRUE(log.contains("PAS DE CODE BARRE DX DETECTE", 2));
}

} // namespace
