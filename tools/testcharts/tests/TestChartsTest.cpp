/*
 * Paints test charts and checks their pixels against the truth values that come with them. Some
 * tests go through WriteAll, which leaves a .bmp and an .ini per chart in a temporary folder, and
 * read both back; the others paint in memory, often with option overrides. Expected grey levels
 * appear as 3 times the level because a helper adds the three channel bytes of a pixel. Two
 * parameterised suites cover coordinate charts of several sizes and refused options, and the last
 * tests compare several paintings of one chart with each other.
 */
#include "testcharts/TestCharts.h"

#include "testsupport/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <map>
#include <string>

namespace
{

using testcharts::Chart;

// A failed paint is recorded with its error text, but the test goes on with whatever chart holds,
// since EXPECT does not stop it.
Chart PaintOrFail(const std::string& name, const testcharts::Options& options = {})
{
    Chart chart;
    std::string error;
    EXPECT_TRUE(testcharts::Paint(name, options, chart, &error)) << error;
    return chart;
}

// A grey pixel of level v gives 3 * v, so level 240 reads as 720. Three bytes are read from the
// pixel's start, so the picture must hold at least 24 bits per pixel.
int Sum(const CDib& dib, int x, int y)
{
    const unsigned char* p = dib.PixelPtrTopLeft(x, y);
    return p[0] + p[1] + p[2];
}

// Splits at the first '=', so a value may itself contain one. Lines without '=' are skipped, a
// repeated key keeps its last value, and a file that cannot be opened gives an empty map.
std::map<std::string, std::string> ReadIni(const std::string& path)
{
    std::map<std::string, std::string> values;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line))
        if (const auto eq = line.find('='); eq != std::string::npos)
            values[line.substr(0, eq)] = line.substr(eq + 1);
    return values;
}

bool SamePixels(const CDib& a, const CDib& b)
{
    if (a.Width() != b.Width() || a.Height() != b.Height() || a.BitCount() != b.BitCount())
        return false;
    // Only the bytes that carry pixels are compared: 300 pixels of 24 bits make 900 bytes. Padding
    // at the end of a row may differ, and palettes are not looked at.
    const long rowBytes = a.Width() * a.BitCount() / 8;
    for (int y = 0; y < int(a.Height()); ++y)
        if (std::memcmp(a.PixelPtrTopLeft(0, y), b.PixelPtrTopLeft(0, y), std::size_t(rowBytes)) != 0)
            return false;
    return true;
}

TEST(TestChartsTest, EveryChartIsWrittenWithItsTruthAndReadsBackTheSame)
{
    testsupport::TempFolder folder;
    std::string error;
    ASSERT_TRUE(testcharts::WriteAll(folder.path().string(), &error)) << error;
    for (const testcharts::ChartKind& kind : testcharts::Kinds())
    {
        SCOPED_TRACE(kind.name);
        const Chart painted = PaintOrFail(kind.name);
        CDib read;
        ASSERT_TRUE(read.ReadBMP(folder.file(std::string(kind.name) + ".bmp").c_str()));
        EXPECT_TRUE(SamePixels(read, painted.picture));
        const auto ini = ReadIni(folder.file(std::string(kind.name) + ".ini"));
        // Equal counts rule out extra keys in the file; the loop below then finds missing keys and
        // differing values.
        EXPECT_EQ(ini.size(), painted.truth.entries().size());
        for (const auto& [key, value] : painted.truth.entries())
            EXPECT_EQ(ini.count(key) ? ini.at(key) : "<missing>", value) << key;
    }
}

TEST(TestChartsTest, WrittenPixelsMatchTheirTruth)
{
    testsupport::TempFolder folder;
    ASSERT_TRUE(testcharts::WriteAll(folder.path().string()));
    // Loads the picture into dib and returns the truth written beside it. A key absent from the
    // file makes at() throw later, which fails the test.
    auto read = [&](const char* name, CDib& dib)
    {
        EXPECT_TRUE(dib.ReadBMP(folder.file(std::string(name) + ".bmp").c_str())) << name;
        return ReadIni(folder.file(std::string(name) + ".ini"));
    };
    CDib wedge;
    const auto wedgeTruth = read("grey-wedge", wedge);
    for (int i = 0; i < std::stoi(wedgeTruth.at("steps")); ++i)
    {
        const std::string patch = "patch" + std::to_string(i) + "_";
        const int level = std::stoi(wedgeTruth.at(patch + "level"));
        // Two opposite corners of the patch are probed: its first column on the top row and its
        // last column on the bottom row. The right bound is exclusive, hence the - 1.
        EXPECT_EQ(Sum(wedge, std::stoi(wedgeTruth.at(patch + "left")), 0), 3 * level);
        EXPECT_EQ(Sum(wedge, std::stoi(wedgeTruth.at(patch + "right")) - 1, int(wedge.Height()) - 1),
                  3 * level);
    }
    CDib frame;
    const auto frameTruth = read("bordered-frame", frame);
    const int left = std::stoi(frameTruth.at("left"));
    const int top = std::stoi(frameTruth.at("top"));
    // Column left - 1 is still border and column left is already interior, which pins the edge to
    // the exact pixel.
    EXPECT_EQ(Sum(frame, left - 1, top), 3 * std::stoi(frameTruth.at("border")));
    EXPECT_EQ(Sum(frame, left, top), 3 * std::stoi(frameTruth.at("interior")));
    CDib cross;
    const auto crossTruth = read("cross", cross);
    const int cx = std::stoi(crossTruth.at("cx")), cy = std::stoi(crossTruth.at("cy"));
    // The arm's end is inclusive: the pixel exactly arm_y rows above the centre still has the
    // cross's level.
    EXPECT_EQ(Sum(cross, cx, cy - std::stoi(crossTruth.at("arm_y"))), 3 * std::stoi(crossTruth.at("cross")));
    EXPECT_EQ(Sum(cross, 0, 0), 3 * std::stoi(crossTruth.at("ground")));
}

TEST(TestChartsTest, AdjustmentScenesPutTheirEdgesAndCrossesWhereTheTruthSays)
{
    const Chart dx = PaintOrFail("dx-area");
    const int top = int(dx.truth.number("top")), bottom = int(dx.truth.number("bottom"));
    const int base = 3 * int(dx.truth.number("base")), bar = 3 * int(dx.truth.number("bar"));
    const int firstBar = int(dx.picture.Width()) / 16;
    // The four probes straddle both ends of the bar in one column: top is its first row, and
    // bottom is the first row after it.
    EXPECT_EQ(Sum(dx.picture, firstBar, top - 1), base);
    EXPECT_EQ(Sum(dx.picture, firstBar, top), bar);
    EXPECT_EQ(Sum(dx.picture, firstBar, bottom - 1), bar);
    EXPECT_EQ(Sum(dx.picture, firstBar, bottom), base);
    EXPECT_EQ(dx.truth.number("bottom_offset"), double(int(dx.picture.Height()) - bottom));

    const Chart white = PaintOrFail("white-edge-120", {{"white_edge", 700}});
    EXPECT_EQ(Sum(white.picture, 10, 699), 3 * 15);
    EXPECT_EQ(Sum(white.picture, 10, 700), 3 * 240);
    // The edge is at row 700 but the offset is 500, because it is counted from the nearer side.
    EXPECT_EQ(white.truth.number("offset"), 500) << "nearer the bottom side";

    const Chart zones = PaintOrFail("sharpness-zones");
    for (const char* cross : {"cross1", "cross2"})
    {
        const int cx = int(zones.truth.number(std::string(cross) + "_x"));
        const int cy = int(zones.truth.number(std::string(cross) + "_y"));
        // The points 25 pixels up and 25 pixels right lie on the arms, while the diagonal point
        // must be ground. A filled square would pass the first two checks and fail the third.
        EXPECT_EQ(Sum(zones.picture, cx, cy - 25), 3 * 20) << cross;
        EXPECT_EQ(Sum(zones.picture, cx + 25, cy), 3 * 20) << cross;
        EXPECT_EQ(Sum(zones.picture, cx + 25, cy + 25), 3 * 180) << cross;
    }
    EXPECT_EQ(zones.truth.number("cross2_x") - zones.truth.number("cross1_x"), 1003);
}

TEST(TestChartsTest, TheBlurrierZoneHasTheSofterBars)
{
    const Chart zones = PaintOrFail("sharpness-zones");
    // The largest step between neighbouring columns along each zone's middle row.
    auto steepest = [&](const std::string& zone)
    {
        const int y = int(zones.truth.number(zone + "_top") + zones.truth.number(zone + "_bottom")) / 2;
        int best = 0;
        // The loop stops one column early so that x + 1 stays inside the zone and the change to
        // whatever lies beside it is not measured.
        for (int x = int(zones.truth.number(zone + "_left"));
             x + 1 < int(zones.truth.number(zone + "_right")); ++x)
            best = std::max(best, std::abs(Sum(zones.picture, x + 1, y) - Sum(zones.picture, x, y)));
        return best;
    };
    // Blur spreads an edge over more columns, so the largest single step shrinks as blur grows.
    // Together the two checks order the zones from sharpest to softest: middle, top, bottom.
    EXPECT_GT(steepest("middle"), steepest("top"));
    EXPECT_GT(steepest("top"), steepest("bottom"));
}

// A chart size and the pixel to probe in it, counted from the top left.
struct CoordinateCase
{
    int width, height, x, y;
};

class CoordinateChartTest : public ::testing::TestWithParam<CoordinateCase>
{
};

TEST_P(CoordinateChartTest, EveryPixelTellsItsPosition)
{
    const CoordinateCase& c = GetParam();
    const Chart chart = PaintOrFail("coordinates", {{"width", c.width}, {"height", c.height}});
    const unsigned char* p = chart.picture.PixelPtrTopLeft(c.x, c.y);
    // Twelve bits of each coordinate are stored: the low bytes in p[0] and p[1], and the next four
    // bits of both packed in p[2]. For (5999, 3999) the bytes are 111, 159 and 7 | 15 << 4 = 247.
    EXPECT_EQ(p[0], c.x & 0xFF);
    EXPECT_EQ(p[1], c.y & 0xFF);
    EXPECT_EQ(p[2], ((c.x >> 8) & 0x0F) | ((c.y >> 8) & 0x0F) << 4);
    // The top row is the last one stored in the bottom-up bitmap.
    EXPECT_EQ(chart.picture.PixelPtr(c.x, int(chart.picture.Height()) - 1 - c.y), p);
}

// The 64 x 48 cases probe the first and last pixels, with p[2] at zero. Position (299, 259) needs
// more than eight bits in both directions, and (5999, 3999) sets high bits in both halves of p[2].
INSTANTIATE_TEST_SUITE_P(Sizes, CoordinateChartTest,
                         ::testing::Values(CoordinateCase{64, 48, 0, 0}, CoordinateCase{64, 48, 63, 47},
                                           CoordinateCase{300, 260, 299, 259},
                                           CoordinateCase{6000, 4000, 5999, 3999}));

TEST(TestChartsTest, AnEightBitCoordinateChartIsAPaletteRamp)
{
    const Chart chart = PaintOrFail("coordinates", {{"bits", 8}});
    // An assertion, because the lines below read one byte per pixel and a palette entry, which
    // make sense at this depth alone.
    ASSERT_EQ(chart.picture.BitCount(), 8);
    EXPECT_EQ(*chart.picture.PixelPtrTopLeft(5, 2), 19);
    // The pixel byte is an index, and its entry holds the same number, so index and red level
    // coincide.
    EXPECT_EQ(chart.picture.GetInfo()->bmiColors[19].rgbRed, 19);
}

TEST(TestChartsTest, BoxBlurredEdgesAreExactWhenTheStepDividesByTheBox)
{
    const Chart chart =
        PaintOrFail("step-edge", {{"position", 10}, {"blur", 1}, {"radius", 3}, {"low", 20}, {"high", 230}});
    for (int x = 0; x < 20; ++x)
    {
        // Radius 3 makes a box of 7 columns, and the step of 230 - 20 = 210 divides into 7 equal
        // parts of 30 without rounding. k counts the box's columns already past the edge: column 6
        // gives 0 and level 20, column 10 gives 4 and level 140, column 13 gives 7 and level 230.
        const int k = std::clamp(x - (10 - 3) + 1, 0, 7);
        EXPECT_EQ(Sum(chart.picture, x, 5), 3 * (20 + 30 * k)) << "column " << x;
    }
}

TEST(TestChartsTest, NoiseIsTheSameForTheSameSeed)
{
    const Chart a = PaintOrFail("grey-wedge", {{"noise", 4}, {"seed", 7}});
    const Chart b = PaintOrFail("grey-wedge", {{"noise", 4}, {"seed", 7}});
    const Chart c = PaintOrFail("grey-wedge", {{"noise", 4}, {"seed", 8}});
    EXPECT_TRUE(SamePixels(a.picture, b.picture));
    EXPECT_FALSE(SamePixels(a.picture, c.picture));
    // Noise must also change the picture; otherwise the comparison of equal seeds would prove
    // nothing.
    EXPECT_FALSE(SamePixels(a.picture, PaintOrFail("grey-wedge").picture));
}

// A chart name with the options that must make Paint refuse it.
struct RefusedCase
{
    const char* name;
    testcharts::Options options;
};

class RefusedChartTest : public ::testing::TestWithParam<RefusedCase>
{
};

TEST_P(RefusedChartTest, SaysWhy)
{
    Chart chart;
    std::string error;
    // Paint is called directly because PaintOrFail would report the expected refusal as a failure.
    EXPECT_FALSE(testcharts::Paint(GetParam().name, GetParam().options, chart, &error));
    EXPECT_FALSE(error.empty());
}

// Apart from the unknown chart name, each row overrides a single option, so a refusal points to
// that option. NAN compares false with any bound, so it needs a range check that does not merely
// look for values too low or too high.
INSTANTIATE_TEST_SUITE_P(
    Rows, RefusedChartTest,
    ::testing::Values(RefusedCase{"no-such-chart", {}}, RefusedCase{"cross", {{"colour", 1}}},
                      RefusedCase{"cross", {{"width", 0}}}, RefusedCase{"cross", {{"height", 1e9}}},
                      RefusedCase{"coordinates", {{"bits", 16}}}, RefusedCase{"step-edge", {{"blur", 3}}},
                      RefusedCase{"step-edge", {{"sigma", 0}}}, RefusedCase{"bar-pattern", {{"period", 1}}},
                      RefusedCase{"slanted-edge", {{"angle", 60}}}, RefusedCase{"grey-wedge", {{"steps", 0}}},
                      RefusedCase{"grey-wedge", {{"noise", -1}}}, RefusedCase{"cross", {{"cx", NAN}}},
                      RefusedCase{"sharpness-zones", {{"distance", 1300}}},
                      RefusedCase{"sharpness-zones", {{"sigma_middle", 0}}},
                      RefusedCase{"dx-area", {{"top", 220}}}, RefusedCase{"dx-area", {{"bottom", 301}}},
                      RefusedCase{"white-edge-120", {{"white_edge", 1150}}},
                      RefusedCase{"aspk-dust", {{"stage", 3}}}, RefusedCase{"aspk-dust", {{"radius_min", 0}}},
                      RefusedCase{"focus-step", {{"step", 3}}}, RefusedCase{"focus-step", {{"sigma0", 0}}}));

// The scan with dust, its clean twin and the infrared mask agree pixel for pixel.
TEST(TestChartsTest, DustSpecksLieWhereTheMaskIsBlackAndNowhereElse)
{
    // Stage 0 is the scan with dust, stage 1 the same scene without it, and stage 2 the mask.
    Chart stages[3];
    for (int stage = 0; stage < 3; ++stage)
        ASSERT_TRUE(testcharts::Paint("aspk-dust", {{"width", 300}, {"height", 200}, {"stage", stage}},
                                      stages[stage]));
    ASSERT_EQ(stages[0].truth.number("dust"), 12);
    int noirs = 0;
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 300; ++x)
        {
            const int avant = stages[0].picture.PixelPtrTopLeft(x, y)[0];
            const int apres = stages[1].picture.PixelPtrTopLeft(x, y)[0];
            const int masque = stages[2].picture.PixelPtrTopLeft(x, y)[0];
            ASSERT_TRUE(masque == 0 || masque == 255) << x << "," << y;
            // The level 15 counts as dust only where the clean twin differs from it, so a pixel
            // already at 15 in the scene is not taken for a speck.
            EXPECT_EQ(avant == 15 && apres != 15, masque == 0) << x << "," << y;
            noirs += masque == 0;
        }
    // Without at least one black pixel, a plain white mask and two identical scans would satisfy
    // the loop.
    EXPECT_GT(noirs, 0);
    const int x1 = int(stages[2].truth.number("dust1_x")), y1 = int(stages[2].truth.number("dust1_y"));
    EXPECT_EQ(stages[2].picture.PixelPtrTopLeft(x1, y1)[0], 0) << "a speck's centre is black";
}

// Bars' contrast falls with the distance from step 0, the same on both sides.
TEST(TestChartsTest, FocusStepsBlurMoreAwayFromStepZero)
{
    // Indexed by step + 2, so element 2 is step 0 and elements 1 and 3 are its two neighbours.
    double contrastes[5];
    for (int step = -2; step <= 2; ++step)
    {
        Chart chart;
        ASSERT_TRUE(testcharts::Paint("focus-step", {{"width", 64}, {"height", 4}, {"step", step}}, chart));
        // The limits start reversed so that the first pixel read sets both.
        int bas = 255, haut = 0;
        // Only the middle half of the 64 columns is measured, which keeps the picture's ends out
        // of the contrast.
        for (int x = 16; x < 48; ++x)
        {
            bas = std::min<int>(bas, chart.picture.PixelPtrTopLeft(x, 1)[0]);
            haut = std::max<int>(haut, chart.picture.PixelPtrTopLeft(x, 1)[0]);
        }
        contrastes[step + 2] = haut - bas;
    }
    EXPECT_GT(contrastes[2], contrastes[1]);
    EXPECT_GT(contrastes[1], contrastes[0]);
    // Exact equality holds for these doubles because they are differences of whole byte levels.
    EXPECT_EQ(contrastes[1], contrastes[3]);
    EXPECT_EQ(contrastes[0], contrastes[4]);
}

} // namespace
