// A prescan of a loaded film, read straight from the simulator, shows the film's pictures where
// its profile puts them.
#include "FilmReading.h"
#include "ShippedFilm.h"

#include <scannersim/FilmProfile.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace
{

using namespace simtest;

// Rows (of 8 tops) where the film's pictures begin and end, exposed ones only, up to a row.
std::vector<std::pair<int, int>> ExpectedPictures(const scannersim::FilmProfile& film, int rows)
{
    std::vector<std::pair<int, int>> pictures;
    const double pitch = film.frameLength + film.gap;
    for (int i = 0; i < film.frames; ++i)
    {
        const bool left = std::find(film.missing.begin(), film.missing.end(), i) != film.missing.end() ||
                          std::find(film.faint.begin(), film.faint.end(), i) != film.faint.end();
        const double begin = film.start + film.leader + i * pitch;
        if (!left && begin / 8 < rows)
            pictures.emplace_back(int(begin / 8),
                                  int(std::min<double>(rows, (begin + film.frameLength) / 8)));
    }
    return pictures;
}

// Rows whose picture band reads clearly apart from the unexposed film, as runs.
std::vector<std::pair<int, int>> FoundPictures(const std::vector<std::uint32_t>& strip, const Acquisition& a,
                                               const scannersim::FilmProfile& film)
{
    const std::uint32_t pixels = a.pixels();
    // The pictures' band as far as the line sees it, a few pixels in from its limits.
    const int imageBegin = film.left + (film.width - film.imageHeight) / 2;
    const int first = std::max(imageBegin, int(a.hblankBegin));
    const int last = std::min(imageBegin + film.imageHeight, int(a.hblankEnd));
    const int bandBegin = (first - int(a.hblankBegin)) / 8 + 4;
    const int bandEnd = (last - int(a.hblankBegin)) / 8 - 4;
    const int rows = int(strip.size() / pixels);
    std::vector<double> mean(std::size_t(rows), 0.0);
    for (int row = 0; row < rows; ++row)
    {
        for (int x = bandBegin; x < bandEnd; ++x)
            mean[std::size_t(row)] += Green(strip[std::size_t(row) * pixels + std::size_t(x)]);
        mean[std::size_t(row)] /= (bandEnd - bandBegin);
    }
    // The film base is the least dense part of the band; pictures stand 0.3 density above it. Reversal
    // film is the other way round: its unexposed dyes are the densest, the pictures well below them.
    const bool reversal = film.medium == scannersim::FilmMedium::Positive;
    const double base = *std::min_element(mean.begin(), mean.end());
    const double unexposed = *std::max_element(mean.begin(), mean.end());
    std::vector<std::pair<int, int>> runs;
    for (int row = 0; row < rows; ++row)
    {
        const bool picture = reversal ? mean[std::size_t(row)] < unexposed - 0.3 * 300
                                      : mean[std::size_t(row)] > base + 0.3 * 300;
        if (picture && (runs.empty() || runs.back().second != row))
            runs.emplace_back(row, row + 1);
        else if (picture)
            runs.back().second = row + 1;
    }
    return runs;
}

class PrescanDataTest : public testing::TestWithParam<const char*>
{
};

TEST_P(PrescanDataTest, PicturesLieWhereTheProfilePutsThem)
{
    const auto film = simtest::LoadShippedFilm(GetParam());
    auto profile = Harness::Running();
    profile.carrier = film.carrier;
    Harness h(profile);
    h.sim->LoadFilm(film);
    LightOn(h);
    LoadLut(h, Lut::Log);

    Acquisition prescan;
    prescan.rgbBegin = 0;
    prescan.rgbEnd = int(film.start + film.leader + 4 * (film.frameLength + film.gap)); // about four pictures
    prescan.rgbEnd -= prescan.rgbEnd % 8;
    Acquire(h, prescan);
    EXPECT_EQ(h.Word(0x08, 0), prescan.lines() * prescan.pixels() * 4); // all of it waits to be read
    const auto strip =
        Realign(ReadColour(h, 0, std::size_t(prescan.lines()) * prescan.pixels()), prescan.pixels(), 1);

    const auto expected = ExpectedPictures(film, int(strip.size() / prescan.pixels()));
    const auto found = FoundPictures(strip, prescan, film);
    ASSERT_EQ(found.size(), expected.size());
    for (std::size_t i = 0; i < found.size(); ++i)
    {
        EXPECT_NEAR(found[i].first, expected[i].first, 1) << "picture " << i;
        EXPECT_NEAR(found[i].second, expected[i].second, 1) << "picture " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(Films, PrescanDataTest,
                         testing::Values("135-neg-24", "135-neg-36", "135-pos-36", "135-bw-24", "120-neg-12"),
                         [](const testing::TestParamInfo<const char*>& info)
                         {
                             std::string name = info.param;
                             std::replace(name.begin(), name.end(), '-', '_');
                             return name;
                         });

// A strip carrier's film detector sees the film's tail go by: a prescan window longer than the film
// ends with it, and the motor position at the prescan's end says where, so nothing past the film
// reaches the driver.
TEST_P(PrescanDataTest, AWindowLongerThanTheFilmEndsWithTheFilm)
{
    auto film = simtest::LoadShippedFilm(GetParam());
    film.frames = 3;
    auto profile = Harness::Running();
    profile.carrier = film.carrier;
    Harness h(profile);
    h.sim->LoadFilm(film);
    LightOn(h);
    LoadLut(h, Lut::Log);

    Acquisition prescan;
    prescan.rgbBegin = 0;
    prescan.rgbEnd = 176000;
    Acquire(h, prescan);
    const double end =
        film.start + film.leader + film.frames * (film.frameLength + film.gap) - film.gap + film.trailer;
    const std::uint32_t lines = std::uint32_t(std::ceil(end / 8));
    EXPECT_EQ(h.Word(0x08, 0), lines * prescan.pixels() * 4);
    EXPECT_EQ(h.Word(0x48), lines * 8);
}

} // namespace

namespace
{

// Rows of a column whose green level passes a test, as runs [first, last).
template <class Test>
std::vector<std::pair<int, int>> RunsOf(const std::vector<std::uint32_t>& strip, std::uint32_t pixels,
                                        int column, Test test)
{
    std::vector<std::pair<int, int>> runs;
    const int rows = int(strip.size() / pixels);
    for (int row = 0; row < rows; ++row)
    {
        if (!test(Green(strip[std::size_t(row) * pixels + std::size_t(column)])))
            continue;
        if (!runs.empty() && runs.back().second == row)
            runs.back().second = row + 1;
        else
            runs.emplace_back(row, row + 1);
    }
    return runs;
}

TEST(ApsPrescanTest, PerforationPairsAndPrintFormatMarksStandBesideEachPicture)
{
    const auto film = simtest::LoadShippedFilm("aps-25");
    auto profile = Harness::Running();
    profile.carrier = scannersim::SimCarrier::Aps;
    Harness h(profile);
    h.sim->LoadFilm(film);
    LightOn(h);
    LoadLut(h, Lut::Log);
    Acquisition prescan;
    const double pitch = film.frameLength + film.gap;
    prescan.rgbEnd = std::int32_t(film.leader + 4 * pitch) / 8 * 8;
    // The line widened to the film's coded edge, as the driver reads it.
    prescan.hblankBegin = std::uint32_t(film.left);
    Acquire(h, prescan);
    const std::uint32_t pixels = prescan.pixels();
    const auto strip = Realign(ReadColour(h, 0, std::size_t(prescan.lines()) * pixels), pixels, 1);
    const int baseLevel = int(std::lround(300 * film.base[1]));

    // Perforation marks let the light through near the far edge: pairs whose middle lies 102 rows
    // before the picture's centre (the frame finder adds them back).
    const int perforations = (film.left + film.width - 400 - int(prescan.hblankBegin)) / 8;
    const auto holes =
        RunsOf(strip, pixels, perforations, [&](std::uint32_t g) { return int(g) < baseLevel; });
    // The leader's own perforation first, where the prescan starts, then a pair per picture.
    ASSERT_GE(holes.size(), 7u);
    EXPECT_LE(holes.front().first, 1);
    EXPECT_GE(holes.front().second, 8);
    for (int frame = 0; frame < 3; ++frame)
    {
        const double centre = (film.leader + frame * pitch + film.frameLength / 2) / 8;
        const double middle =
            (holes[std::size_t(2 * frame + 1)].second + holes[std::size_t(2 * frame + 2)].first) / 2.0;
        EXPECT_NEAR(middle + 102, centre, 2.0) << "frame " << frame;
    }

    // The leader is exposed film, as dense as a picture across the window, and runs past the rows
    // the prescan's cutting skips: in the strip's first rows only its perforation stands out.
    const int leaderRows = int(film.leader / 8) - 2;
    const int holeHalfWidth = 200 / 8 / 2 + 1; // the holes are 200 pixels across, read one in 8
    ASSERT_GT(leaderRows, 750);
    // Within the line's own spread (the lamp's fall-off, each pixel's response).
    const int exposedLevel = int(std::lround(300 * (film.base[1] + 0.75 * film.leaderDensity)));
    for (int row = 0; row < leaderRows; ++row)
    {
        const bool hole = std::any_of(holes.begin(), holes.end(),
                                      [&](const auto& run) { return row >= run.first && row < run.second; });
        for (std::uint32_t x = 0; x < pixels; ++x)
        {
            if (hole && std::abs(int(x) - perforations) <= holeHalfWidth)
                continue;
            ASSERT_GT(int(Green(strip[std::size_t(row) * pixels + x])), exposedLevel)
                << "row " << row << " pixel " << x;
        }
    }

    // Print-format marks along the coded edge, outside its edge-code tracks, at the picture's first
    // rows: none for H, an early run for P, a later one for C.
    const int marks = (film.left + 112 - int(prescan.hblankBegin)) / 8;
    const auto dense =
        RunsOf(strip, pixels, marks, [&](std::uint32_t g) { return int(g) > baseLevel + 300; });
    for (int frame = 0; frame < 4; ++frame)
    {
        const int first = int((film.leader + frame * pitch) / 8);
        const int format = film.printFormats[std::size_t(frame) % film.printFormats.size()];
        const auto within =
            std::count_if(dense.begin(), dense.end(),
                          [&](const auto& run) { return run.first >= first && run.second <= first + 150; });
        const auto early = std::count_if(dense.begin(), dense.end(),
                                         [&](const auto& run)
                                         { return run.first >= first + 14 && run.second <= first + 46; });
        EXPECT_EQ(within, format == 2 ? 0 : 1) << "frame " << frame;
        EXPECT_EQ(early, format == 3 ? 1 : 0) << "frame " << frame;
    }
}

} // namespace

namespace
{

TEST(SlidePrescanTest, OnlyTheMountsWindowLetsThePictureThrough)
{
    const auto film = simtest::LoadShippedFilm("slide-1");
    auto profile = Harness::Running();
    profile.carrier = scannersim::SimCarrier::MountedSlide;
    Harness h(profile);
    h.sim->LoadFilm(film);
    LightOn(h);
    LoadLut(h, Lut::Log);
    // The slide's window, as the driver takes it: the focus position 8200 and 2200 either side.
    Acquisition prescan;
    prescan.strip = 0;
    prescan.rgbBegin = 8200 - 2200;
    prescan.rgbEnd = 8200 + 2200;
    Acquire(h, prescan);
    const std::uint32_t pixels = prescan.pixels();
    const auto strip = Realign(ReadColour(h, 0, std::size_t(prescan.lines()) * pixels), pixels, 1);

    // Rows that read clearly less dense than the card mount across the picture's columns.
    const int from = (film.left - int(prescan.hblankBegin)) / 8 + 2;
    const int to = (film.left + film.imageHeight - int(prescan.hblankBegin)) / 8 - 2;
    auto mean = [&](std::size_t row)
    {
        double sum = 0;
        for (int x = from; x < to; ++x)
            sum += Green(strip[row * pixels + std::size_t(x)]);
        return sum / (to - from);
    };
    std::vector<int> clear;
    for (std::size_t row = 0; row < strip.size() / pixels; ++row)
        if (mean(row) + 150 < mean(0))
            clear.push_back(int(row));
    ASSERT_FALSE(clear.empty());
    const double first = (film.start - prescan.rgbBegin) / 8.0;
    EXPECT_NEAR(clear.front(), first, 1.0);
    EXPECT_NEAR(clear.back() + 1, first + film.frameLength / 8, 1.0);
    EXPECT_EQ(clear.back() - clear.front() + 1, int(clear.size())); // one document
}

} // namespace
