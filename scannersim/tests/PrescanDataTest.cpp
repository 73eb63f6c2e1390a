// A prescan of a loaded film, read straight from the simulator, shows the film's pictures where
// its profile puts them.
#include "FilmReading.h"

#include <scannersim/FilmProfile.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>

namespace
{

using namespace simtest;

scannersim::FilmProfile Shipped(const std::string& name)
{
    const char* source = std::getenv("TQ_TEST_SOURCE_DIR");
    scannersim::FilmProfile film;
    std::string error;
    EXPECT_TRUE(scannersim::LoadFilmProfile(
        std::filesystem::path(source ? source : ".") / "data" / "sim" / (name + ".film"), film, error))
        << error;
    return film;
}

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

// Rows whose picture band reads clearly denser than the film base, as runs.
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
    // The film base is the least dense part of the band; pictures stand 0.3 density above it.
    const double base = *std::min_element(mean.begin(), mean.end());
    std::vector<std::pair<int, int>> runs;
    for (int row = 0; row < rows; ++row)
    {
        const bool picture = mean[std::size_t(row)] > base + 0.3 * 300;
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
    const auto film = Shipped(GetParam());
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

} // namespace
