// Frame count and centres of APS strips painted as the prescan sees the film: the pictures, and
// along the film's far edge a pair of perforation marks (holes) around each picture, placed as the
// simulated APS film places them.
#include "carriers/APSFindFrames.h"

#include <prescanstrip/Density.h>
#include <rasterlib/Dib.h>

#include "platform/seeded_random.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

namespace
{

// Prescan rows of the simulated APS film (8 motor steps a row).
constexpr int kLeader = 100;
constexpr int kPictureLength = 420;
constexpr int kGap = 42;
constexpr int kPitch = kPictureLength + kGap;
constexpr int kTrailer = 300;
// The pair of marks sits 102 rows before the picture's centre, 170 rows each side of its middle.
constexpr int kPairShift = 102;
constexpr int kPairHalf = 170;
constexpr int kMarkLength = 12;
// Columns across the carrier's window.
constexpr int kWidth = 325;
constexpr int kPictureFirst = 19;
constexpr int kPictureLast = 262;
constexpr int kPerfoFirst = 268;
constexpr int kPerfoLast = 293;
constexpr int kTolerance = 2;

struct Strip
{
    int frames = 25;
    int pairs = 25;           // perforation pairs, from the first frame on
    bool middleMarks = false; // a second set of pairs along the middle column
    int strayMarkAfterFrame = -1;
    bool pictures = true;
    // The density under which the prescan's green saturates: a negative's prescan reads nothing
    // clearer than 0.45, so a hole reads like film only a tenth of a density under the base.
    double saturation = 0.0;
    int height() const { return kLeader + frames * kPitch + kTrailer; }
    static int centre(int frame) { return kLeader + frame * kPitch + kPictureLength / 2; }
};

struct Density
{
    std::vector<double> values;
    int width;
    double& at(int x, int y) { return values[std::size_t(y) * std::size_t(width) + std::size_t(x)]; }
};

void Mark(Density& d, int first, int last, int row)
{
    for (int y = std::max(row, 0); y < std::min(row + kMarkLength, int(d.values.size()) / d.width); ++y)
        for (int x = first; x < last; ++x)
            d.at(x, y) = 0.0; // a hole: no film
}

void Pair(Density& d, int first, int last, int frame)
{
    const int middle = Strip::centre(frame) - kPairShift;
    Mark(d, first, last, middle - kPairHalf - kMarkLength);
    Mark(d, first, last, middle + kPairHalf);
}

// Green densities of the strip: film base 0.55, pictures 0.8 above it with some content. The
// leader is as dense as a picture: the first rows show no edge but the perforation track's, which
// the finder looks for there.
Density Paint(const Strip& s)
{
    Density d{std::vector<double>(std::size_t(kWidth) * std::size_t(s.height()), 0.55), kWidth};
    platform::QuickLcg noise(12345);
    for (int y = 0; y < kLeader && s.pictures; ++y)
        for (int x = kPictureFirst; x < kPictureLast; ++x)
            d.at(x, y) = 0.55 + 0.8;
    for (int f = 0; f < s.frames && s.pictures; ++f)
    {
        const double level = 0.55 + 0.8 + 0.15 * std::sin(f * 1.7);
        for (int y = kLeader + f * kPitch; y < kLeader + f * kPitch + kPictureLength; ++y)
            for (int x = kPictureFirst; x < kPictureLast; ++x)
                d.at(x, y) = level + 0.1 * std::sin(x * 0.05 + y * 0.013 + f);
    }
    for (int f = 0; f < s.pairs; ++f)
        Pair(d, kPerfoFirst, kPerfoLast, f);
    if (s.middleMarks)
        for (int f = 0; f < s.frames; ++f)
            Pair(d, kWidth / 2 - 8, kWidth / 2 + 9, f);
    if (s.strayMarkAfterFrame >= 0)
        Mark(d, kPerfoFirst, kPerfoLast, Strip::centre(s.strayMarkAfterFrame) - kPairShift - kPairHalf + 100);
    for (double& v : d.values)
    {
        v = std::max(s.saturation, v + (double(noise.next() >> 24) - 128.0) / 128.0 * 0.01);
    }
    return d;
}

// The finder's image as the prescan builds it: the upper 8 bits of the 10-bit green sample.
unsigned char Level(double density)
{
    return static_cast<unsigned char>(prescanstrip::sampleForDensity(density) >> 2);
}

std::unique_ptr<CDib> Image8(const Density& d)
{
    const int height = int(d.values.size()) / d.width;
    auto dib = std::make_unique<CDib>(d.width, height, 8);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < d.width; ++x)
            *dib->PixelPtrTopLeft(x, y) =
                Level(d.values[std::size_t(y) * std::size_t(d.width) + std::size_t(x)]);
    return dib;
}

struct Case
{
    const char* name;
    Strip strip;
    bool found;
    int count;
};

class FindCentersTest : public ::testing::TestWithParam<Case>
{
};

TEST_P(FindCentersTest, CountsTheFramesAndPutsEachCentreOnItsPicture)
{
    const Case& c = GetParam();
    auto image = Image8(Paint(c.strip));
    CAPSFindFrames finder;
    int count = -1;
    std::array<std::int32_t, CAPSFindFrames::NB_FRAMES_MAX> centres{};
    EXPECT_EQ(finder.FindCenters(image.get(), count, centres, kPairShift), c.found);
    if (!c.found)
    {
        EXPECT_FALSE(CAPSFindFrames::EstNombreFramesAps(count)) << count;
        return;
    }
    ASSERT_EQ(count, c.count);
    for (int i = 0; i < count; ++i)
        EXPECT_NEAR(centres[std::size_t(i)], Strip::centre(i), kTolerance) << "frame " << i;
}

INSTANTIATE_TEST_SUITE_P(
    Strips, FindCentersTest,
    ::testing::Values(Case{"Frames15", {15, 15}, true, 15}, Case{"Frames25", {25, 25}, true, 25},
                      Case{"Frames40", {40, 40}, true, 40},
                      // No APS cartridge holds 24: refused, whatever the middle column gives.
                      Case{"Frames24", {24, 24}, false, 0},
                      // A pair past the 40th is not stored; 40 is a cartridge count.
                      Case{"Pairs41", {41, 41}, true, 40},
                      // The perforation track lost a pair: the middle column's marks give 25.
                      Case{"MiddleColumnGives25", {25, 24, true, -1, false}, true, 25},
                      // A mark within 300 rows of the pair's first is passed over.
                      Case{"StrayMarkInsideAPair", {25, 25, false, 6}, true, 25},
                      // Holes in clear film on a negative's prescan: too faint for the whole strip's
                      // spread, found on their own column's contrast.
                      Case{"SaturatedHolesInClearFilm15", {15, 15, false, -1, true, 0.45}, true, 15},
                      Case{"SaturatedHolesInClearFilm25", {25, 25, false, -1, true, 0.45}, true, 25},
                      Case{"SaturatedHolesInClearFilm40", {40, 40, false, -1, true, 0.45}, true, 40},
                      Case{"SaturatedHolesInClearFilm24", {24, 24, false, -1, true, 0.45}, false, 0},
                      // Film as clear as the holes: nothing stands out, no count.
                      Case{"SaturatedFilmAsClearAsItsHoles", {25, 25, false, -1, true, 0.6}, false, 0}),
    [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

TEST(FindCentersColourTest, ColourStripIsReducedToItsGreenComponentFirst)
{
    const Strip strip{15, 15};
    const Density d = Paint(strip);
    const int height = strip.height();
    CDib dib(kWidth, height, 24);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < kWidth; ++x)
        {
            unsigned char* p = dib.PixelPtrTopLeft(x, y);
            const unsigned char g = Level(d.values[std::size_t(y) * kWidth + std::size_t(x)]);
            p[0] = static_cast<unsigned char>(255 - g);
            p[1] = g;
            p[2] = static_cast<unsigned char>((x * 7 + y) & 0xFF);
        }
    CAPSFindFrames finder;
    int count = 0;
    std::array<std::int32_t, CAPSFindFrames::NB_FRAMES_MAX> centres{};
    ASSERT_TRUE(finder.FindCenters(&dib, count, centres, 0));
    EXPECT_EQ(dib.BitCount(), 8);
    ASSERT_EQ(count, 15);
    EXPECT_NEAR(centres[14], Strip::centre(14) - kPairShift, kTolerance);
}

struct ColumnCase
{
    const char* name;
    int usual;     // the level of most of the column's rows
    int clear;     // the level of its clearer stretch
    int clearRows; // of 200
    bool dark;     // the clearer stretch reads dark
};

class BinariseColonnesTest : public ::testing::TestWithParam<ColumnCase>
{
};

// Each column is read on its own levels: beside the column under test, one that holds only the
// leader's level and the picture's, which stays all bright whatever its neighbour holds.
TEST_P(BinariseColonnesTest, AClearerStretchOfAColumnReadsDarkWhenItStandsOutOfTheNoise)
{
    const ColumnCase& c = GetParam();
    constexpr int rows = 200;
    std::vector<unsigned char> pixels(2 * rows);
    for (int y = 0; y < rows; ++y)
    {
        const int noise = y % 3 == 0 ? 1 : 0;
        pixels[std::size_t(2 * y)] =
            static_cast<unsigned char>((y < c.clearRows ? c.clear : c.usual) + noise);
        pixels[std::size_t(2 * y + 1)] = static_cast<unsigned char>(y < 40 ? 90 : 85);
    }
    const CAPSFindFrames::SImage image{2, rows, 2, pixels.data(), 2};
    CAPSFindFrames::BinariseColonnes(image);
    for (int y = 0; y < rows; ++y)
    {
        const bool clear = y < c.clearRows;
        EXPECT_EQ(pixels[std::size_t(2 * y)], clear && c.dark ? 0 : 255) << "row " << y;
        EXPECT_EQ(pixels[std::size_t(2 * y + 1)], 255) << "row " << y;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Columns, BinariseColonnesTest,
    ::testing::Values(
        ColumnCase{"HolesInFilmBase", 31, 20, 10, true}, ColumnCase{"HolesInTheLeader", 90, 20, 10, true},
        ColumnCase{"FiveLevelsClearer", 31, 26, 10, true}, ColumnCase{"FourLevelsClearer", 31, 27, 10, false},
        ColumnCase{"NoiseOnly", 31, 31, 10, false},
        // Fewer clear rows than the 1 % the clearest level is read at: taken for noise.
        ColumnCase{"OneClearRow", 31, 20, 1, false}, ColumnCase{"ThreeClearRows", 31, 20, 3, true}),
    [](const ::testing::TestParamInfo<ColumnCase>& info) { return std::string(info.param.name); });

struct Degenerate
{
    const char* name;
    int width;
    int height;
    int bits;
};

class FindCentersDegenerateTest : public ::testing::TestWithParam<Degenerate>
{
};

// Images too small for the searches (fewer than 60 rows, narrower than the edge searches, a
// single column): no centre, no read outside the pixels.
TEST_P(FindCentersDegenerateTest, FindsNothingInsideTheImage)
{
    const Degenerate& d = GetParam();
    CDib dib(d.width, d.height, d.bits);
    for (int y = 0; y < d.height; ++y)
        for (int x = 0; x < d.width; ++x)
            *dib.PixelPtrTopLeft(x, y) = static_cast<unsigned char>((y / 7) % 2 ? 200 : 10);
    CAPSFindFrames finder;
    int count = -1;
    std::array<std::int32_t, CAPSFindFrames::NB_FRAMES_MAX> centres{};
    EXPECT_FALSE(finder.FindCenters(&dib, count, centres, 102));
    EXPECT_FALSE(CAPSFindFrames::EstNombreFramesAps(count));
}

INSTANTIATE_TEST_SUITE_P(
    Images, FindCentersDegenerateTest,
    ::testing::Values(Degenerate{"FewRows", 325, 40, 8}, Degenerate{"OneRow", 325, 1, 8},
                      Degenerate{"Narrow", 12, 2000, 8}, Degenerate{"OneColumn", 1, 2000, 8},
                      Degenerate{"TwoColumns", 2, 500, 8}, Degenerate{"Packed32Bits", 64, 400, 32}),
    [](const ::testing::TestParamInfo<Degenerate>& info) { return std::string(info.param.name); });

TEST(FindCentersDegenerateTest, NoImageIsNoFrame)
{
    CAPSFindFrames finder;
    int count = -1;
    std::array<std::int32_t, CAPSFindFrames::NB_FRAMES_MAX> centres{};
    EXPECT_FALSE(finder.FindCenters(nullptr, count, centres, 102));
    EXPECT_EQ(count, 0);
}

} // namespace
