/*
 * Decodes complete painted strips of 135 film and compares the SDxCode with the values given to
 * the painter. The parameterised cases vary side, layer, direction, code length, frame numbers and
 * image quality, and share one body. The single tests cover strips without a readable code, the
 * order in which the two sides are read, and what debug mode may change.
 */
#include "LogCapture.h"
#include "StripFixture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

using namespace edgestrip;
using dxtest::decodeStrip;

namespace
{

constexpr int WIDTH_135 = 200;
constexpr int HEIGHT_135 = 8200;
// Value of dwFlags expected from every parameterised case, for long and short codes alike.
constexpr uint32_t DX_FLAGS = 0x31F;

// One painted film, with defaults that already form a valid case, so that an entry names just what
// it changes. Designated initialisers must follow the order of declaration, so moving a field here
// breaks entries that set it.
struct Case135
{
    std::string name;
    Side side = Side::Left;
    Layer layer = Layer::Green;
    bool reversed = false;
    bool shortCodes = false;
    int firstFrame = 12;
    bool firstHalf = false;
    int productClass = 19;
    int specifier = 5;
    double noise = 0.0;
    int blur = 0;
    double skew = 0.0;
};

class Decode135Cases : public ::testing::TestWithParam<Case135>
{
};

TEST_P(Decode135Cases, DecodesPaintedFilm)
{
    const Case135& c = GetParam();
    EdgeStrip strip(WIDTH_135, HEIGHT_135);
    EdgeStripPainter painter(strip);
    Film135 film;
    film.track = dxtest::trackAt(c.side, WIDTH_135);
    film.track.layer = c.layer;
    film.track.reversed = c.reversed;
    // The skew shifts just the bottom interface and takes the opposite sign on the right side,
    // which makes the two sides mirror images.
    film.track.interfaceBottom += c.side == Side::Left ? c.skew : -c.skew;
    film.shortCodes = c.shortCodes;
    film.firstFrame = c.firstFrame;
    film.firstHalf = c.firstHalf;
    film.productClass = c.productClass;
    film.specifier = c.specifier;
    const std::vector<double> order = paintFilm135(painter, WIDTH_135, HEIGHT_135, film);
    // Blur is applied before the noise, which would otherwise be smoothed away with it.
    painter.blur(c.blur);
    if (c.noise > 0)
        painter.addNoise(c.noise, 7);

    const dxtest::Decoded decoded = decodeStrip(strip, DX_FILM_135);
    ASSERT_EQ(decoded.code, 0);
    const SDxCode& r = decoded.barcode;
    EXPECT_EQ(r.dwFlags, DX_FLAGS);
    EXPECT_EQ(r.nProductClass, c.productClass);
    EXPECT_EQ(r.nFilmSpecifier, c.specifier);
    EXPECT_EQ(r.bBeginLeft, c.reversed ? 0 : 1);
    EXPECT_EQ(r.bBeginTop, c.side == Side::Left ? 1 : 0);

    // The first agreeing pair starts at the code of the lowest row.
    const int lowest = c.reversed ? int(order.size()) - 1 : 0;
    const dxtest::HalfFrame expected = dxtest::halfFrameAfter(c.firstFrame, c.firstHalf, lowest);
    EXPECT_EQ(r.nFrameNumber, expected.frame);
    EXPECT_EQ(r.bSemiFrame, expected.half);
    // The literals repeat DX_POSITION_SHIFT and DX_POSITION_LENGTH on purpose of the check: a
    // change to either constant fails here instead of passing unnoticed.
    EXPECT_NEAR(r.DxPosition.nBegin, order[size_t(lowest)] + 837, 2.0);
    EXPECT_EQ(r.DxPosition.nEnd, r.DxPosition.nBegin + 200);
}

// The first entry is the plain default case and the others depart from it. The names become test
// names, so they must be unique and hold no spaces or punctuation.
std::vector<Case135> cases135()
{
    std::vector<Case135> list;
    list.push_back({.name = "LongCodeLeftGreen"});
    list.push_back({.name = "LongCodeHalfFrameStart", .firstFrame = 20, .firstHalf = true});
    list.push_back({.name = "LongCodeFramesXAnd00", .firstFrame = -2, .productClass = 77, .specifier = 9});
    list.push_back({.name = "LongCodeRightSide", .side = Side::Right, .productClass = 100, .specifier = 3});
    list.push_back({.name = "LongCodeRedLayer", .layer = Layer::Red});
    list.push_back({.name = "LongCodeReversed", .reversed = true, .firstFrame = 20});
    list.push_back({.name = "LongCodeRightReversed", .side = Side::Right, .reversed = true});
    list.push_back({.name = "LongCodeSkewed", .skew = 4.0});
    list.push_back({.name = "LongCodeNoisyBlurred", .noise = 12.0, .blur = 1});
    list.push_back({.name = "ShortCodeLeft", .shortCodes = true, .firstFrame = 3});
    list.push_back({.name = "ShortCodeRightRed",
                    .side = Side::Right,
                    .layer = Layer::Red,
                    .shortCodes = true,
                    .firstFrame = 24});
    list.push_back({.name = "ShortCodeReversed", .reversed = true, .shortCodes = true, .firstFrame = 5});
    list.push_back({.name = "ShortCodeFrame00", .shortCodes = true, .firstFrame = -1});
    list.push_back(
        {.name = "ShortCodeNoisy", .shortCodes = true, .firstFrame = 30, .noise = 10.0, .blur = 1});
    return list;
}

INSTANTIATE_TEST_SUITE_P(Films, Decode135Cases, ::testing::ValuesIn(cases135()),
                         [](const ::testing::TestParamInfo<Case135>& info) { return info.param.name; });

TEST(Decode135Test, NoCodeIsNoErrorAndIsLogged)
{
    dxtest::LogCapture log;
    EdgeStrip strip(WIDTH_135, HEIGHT_135);
    EdgeStripPainter painter(strip);
    painter.addNoise(40.0, 3);
    const dxtest::Decoded decoded = decodeStrip(strip, DX_FILM_135);
    // A strip without a code still returns 0. A caller has to look at dwFlags to learn that
    // nothing was read.
    EXPECT_EQ(decoded.code, 0);
    EXPECT_EQ(decoded.barcode.dwFlags, 0u);
    EXPECT_TRUE(log.contains("PAS DE CODE BARRE DX DETECTE", 2));
}

TEST(Decode135Test, ClippedStripHasNoReadableCode)
{
    dxtest::LogCapture log;
    EdgeStrip strip(WIDTH_135, HEIGHT_135);
    EdgeStripPainter painter(strip);
    Film135 film;
    film.track = dxtest::trackAt(Side::Left, WIDTH_135);
    paintFilm135(painter, WIDTH_135, HEIGHT_135, film);
    // Clipping comes after painting and leaves at most 23 of the 1023 steps between bar and base,
    // so the code is present but has almost no contrast.
    painter.clip(1000, 1023);
    const dxtest::Decoded decoded = decodeStrip(strip, DX_FILM_135);
    EXPECT_EQ(decoded.code, 0);
    EXPECT_EQ(decoded.barcode.dwFlags, 0u);
    EXPECT_TRUE(log.contains("PAS DE CODE BARRE DX DETECTE", 2));
    // Failing to read a code may be logged with severity 2, but no line of severity 3 may appear.
    for (const dxtest::LoggedLine& line : log.lines())
        EXPECT_NE(line.severity, 3);
}

// Codes in the top half only: neither side gets a note, the right side is read
// first and finds nothing, the left side is read second.
TEST(Decode135Test, CodeOnlyOnSecondSideIsRead)
{
    dxtest::LogCapture log;
    EdgeStrip strip(WIDTH_135, HEIGHT_135);
    EdgeStripPainter painter(strip);
    Film135 film;
    film.track = dxtest::trackAt(Side::Left, WIDTH_135);
    film.firstFrame = 12;
    // The smaller strip ends at row 4090, ten rows above the middle at 4100, so the lower half
    // stays blank. The note of a side is a product, so the left side gets 0 even if its upper half
    // finds a clock (1000 * 0), and it ties with the empty right side.
    EdgeStrip top(WIDTH_135, HEIGHT_135 / 2 - 10);
    EdgeStripPainter topPainter(top);
    paintFilm135(topPainter, WIDTH_135, top.height(), film);
    // Both strips have the same width, so a plain copy of the pixels puts each row in its place.
    std::copy(top.pixels().begin(), top.pixels().end(), strip.pixels().begin());

    const dxtest::Decoded decoded = decodeStrip(strip, DX_FILM_135);
    ASSERT_EQ(decoded.code, 0);
    EXPECT_TRUE(log.containsPrefix("Interface = 30,30(0) et "));
    // bBeginTop is 1 for the left side, which shows that the result came from the second reading.
    EXPECT_EQ(decoded.barcode.bBeginTop, 1);
    EXPECT_EQ(decoded.barcode.nProductClass, 19);
    EXPECT_EQ(decoded.barcode.nFrameNumber, 12);
}

// Both sides carry a full film and differ in product class, so the class in the result tells which
// side was read first: 100 and bBeginTop 0 belong to the right one.
TEST(Decode135Test, EqualNotesReadRightSideFirst)
{
    EdgeStrip strip(WIDTH_135, HEIGHT_135);
    EdgeStripPainter painter(strip);
    Film135 left;
    left.track = dxtest::trackAt(Side::Left, WIDTH_135);
    left.productClass = 19;
    paintFilm135(painter, WIDTH_135, HEIGHT_135, left);
    Film135 right;
    right.track = dxtest::trackAt(Side::Right, WIDTH_135);
    right.productClass = 100;
    paintFilm135(painter, WIDTH_135, HEIGHT_135, right);

    const dxtest::Decoded decoded = decodeStrip(strip, DX_FILM_135);
    ASSERT_EQ(decoded.code, 0);
    EXPECT_EQ(decoded.barcode.nProductClass, 100);
    EXPECT_EQ(decoded.barcode.bBeginTop, 0);
}

TEST(Decode135Test, DebugLogsEveryAgreeingPairWithoutChangingTheResult)
{
    EdgeStrip strip(WIDTH_135, HEIGHT_135);
    EdgeStripPainter painter(strip);
    Film135 film;
    film.track = dxtest::trackAt(Side::Left, WIDTH_135);
    paintFilm135(painter, WIDTH_135, HEIGHT_135, film);

    auto pairLines = [](const dxtest::LogCapture& log)
    {
        int count = 0;
        // rfind from position 0 can match just at the start of the text, so this adds 1 for each
        // line with that prefix.
        for (const dxtest::LoggedLine& line : log.lines())
            count += line.text.rfind("On ajoute un couple", 0) == 0;
        return count;
    };
    dxtest::LogCapture log;
    const dxtest::Decoded plain = decodeStrip(strip, DX_FILM_135, 60, 0);
    EXPECT_EQ(pairLines(log), 1);
    // The capture keeps growing until it is cleared, and without this the next count would include
    // the lines of the run before.
    log.clear();
    const dxtest::Decoded debug = decodeStrip(strip, DX_FILM_135, 60, 1);
    EXPECT_EQ(pairLines(log), 10);
    // The comparison covers every byte, padding included, so it also needs both results to start
    // from the same memory contents.
    EXPECT_EQ(0, std::memcmp(&plain.barcode, &debug.barcode, sizeof(SDxCode)));
    log.clear();
    // The value 2 logs a single pair like 0 does; of the three values tried, 1 alone lists them
    // all.
    decodeStrip(strip, DX_FILM_135, 60, 2);
    EXPECT_EQ(pairLines(log), 1);
}

} // namespace
