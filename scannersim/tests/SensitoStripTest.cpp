// The sensitometric strips of data/sim: each pattern's patches, yellow patch, up-down mark and code as
// the simulator draws them, mirrored along on a reversed strip and across on one turned over, and the
// yellow patch in a prescan straight from the simulator where blue stands highest over red.
#include "FilmReading.h"
#include "ShippedFilm.h"

#include <scannersim/FilmPictures.h>
#include <scannersim/FilmProfile.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

namespace
{

using namespace simtest;
using scannersim::SensitoStrip;

// The film's densities at any place: motor tops along, CCD pixels across.
class StripDensities
{
  public:
    explicit StripDensities(const scannersim::FilmProfile& film) : m_pictures(film), m_film(film) {}

    double At(int layer, double along, double across) const
    {
        const double begin = m_film.start + m_film.leader;
        const double imageBegin = m_film.left + (m_film.width - m_film.imageHeight) / 2.0;
        float value = 0.0f;
        m_pictures.densities(0, layer, (along - begin) / m_film.frameLength,
                             (across - imageBegin) / m_film.imageHeight, 1.0, 1, &value);
        return value;
    }
    // Over the film base.
    double Over(int layer, double along, double across) const
    {
        return At(layer, along, across) - m_film.base[std::size_t(layer)];
    }
    double Centre() const { return m_film.left + m_film.width / 2.0; }

  private:
    scannersim::FilmPictures m_pictures;
    scannersim::FilmProfile m_film;
};

struct ShippedStrip
{
    const char* name;
    bool reversed;
    bool upDown;
};

class SensitoStripTest : public testing::TestWithParam<ShippedStrip>
{
};

TEST_P(SensitoStripTest, PatchesMarkAndCodeLieWhereThePatternPutsThem)
{
    const auto film = LoadShippedFilm(GetParam().name);
    const SensitoStrip& strip = film.sensito;
    ASSERT_FALSE(strip.patterns.empty());
    EXPECT_EQ(strip.reversed, GetParam().reversed);
    EXPECT_EQ(strip.upDown, GetParam().upDown);
    const StripDensities d(film);
    const double way = strip.reversed ? -1.0 : 1.0;
    const double across = strip.upDown ? -1.0 : 1.0;
    const double centre = d.Centre();
    for (const int pattern : strip.patterns)
    {
        const double yellow = film.start + pattern;
        SCOPED_TRACE("pattern at " + std::to_string(pattern));
        for (int layer = 0; layer < 3; ++layer)
        {
            for (int p = SensitoStrip::DMin; p <= SensitoStrip::DMax; ++p)
                for (const double edge : {-0.45, 0.0, 0.45})
                    EXPECT_NEAR(
                        d.Over(layer,
                               yellow + way * (strip.patches[std::size_t(p)] + edge * strip.patchLength),
                               centre + edge * strip.patchHeight),
                        strip.densities[std::size_t(p)][std::size_t(layer)], 1e-4)
                        << "patch " << p << " layer " << layer;
            EXPECT_NEAR(d.Over(layer, yellow + way * 0.49 * strip.yellowLength, centre),
                        strip.densities[SensitoStrip::Yellow][std::size_t(layer)], 1e-4);
            // Film base beyond the yellow patch's ends.
            for (const double side : {-0.51, 0.51})
                EXPECT_NEAR(d.Over(layer, yellow + side * strip.yellowLength, centre), 0.0, 1e-4);
        }
        // The up-down mark towards the line's end, towards its start on a strip turned over.
        const double mark = yellow + way * strip.mark;
        EXPECT_NEAR(d.Over(1, mark, centre + across * strip.markAcross), strip.markDensity, 1e-4);
        EXPECT_NEAR(d.Over(1, mark, centre - across * strip.markAcross), 0.0, 1e-4);
        // The code's digits in the identification area, film base where the orientation is read beside it.
        double densest = 0.0;
        for (double x = strip.identificationBegin; x < strip.identificationEnd; x += 8.0)
            for (double y = -150.0; y <= 150.0; y += 8.0)
                densest = std::max(densest, d.Over(1, yellow + way * x, centre + y));
        EXPECT_GT(densest, 1.0);
        EXPECT_NEAR(d.Over(2, yellow - way * strip.yellowLength, centre), 0.0, 1e-4);
        EXPECT_GT(d.Over(2, yellow + way * strip.yellowLength, centre), 0.1);
    }
}

INSTANTIATE_TEST_SUITE_P(Strips, SensitoStripTest,
                         testing::Values(ShippedStrip{"sensito-reference", false, false},
                                         ShippedStrip{"sensito-control-good", false, false},
                                         ShippedStrip{"sensito-control-drift", false, false},
                                         ShippedStrip{"sensito-control-bad", false, false},
                                         ShippedStrip{"sensito-reversed", true, false},
                                         ShippedStrip{"sensito-updown", false, true},
                                         ShippedStrip{"sensito-clipped", false, false},
                                         ShippedStrip{"sensito-close-peaks", false, false}),
                         [](const testing::TestParamInfo<ShippedStrip>& info)
                         {
                             std::string name = info.param.name;
                             std::replace(name.begin(), name.end(), '-', '_');
                             return name;
                         });

// A second yellow patch stands its share of the yellow's densities where it is put.
TEST(SensitoStripTest, ASecondYellowStandsItsShareOfTheYellow)
{
    const auto film = LoadShippedFilm("sensito-close-peaks");
    const SensitoStrip& strip = film.sensito;
    ASSERT_GT(strip.secondYellowShare, 0.0);
    const StripDensities d(film);
    const double second = film.start + strip.patterns.front() + strip.secondYellow;
    for (int layer = 0; layer < 3; ++layer)
        EXPECT_NEAR(d.Over(layer, second, d.Centre()),
                    strip.secondYellowShare * strip.densities[SensitoStrip::Yellow][std::size_t(layer)],
                    1e-4);
}

// In a prescan read straight from the simulator, blue stands highest over red along the yellow patch:
// 129 rows of 8 tops.
TEST(SensitoStripTest, ThePrescanShowsTheYellowPatchWhereBlueStandsHighestOverRed)
{
    const auto film = LoadShippedFilm("sensito-reference");
    Harness h;
    h.sim->LoadFilm(film);
    LightOn(h);
    LoadLut(h, Lut::Log);
    Acquisition prescan;
    prescan.hblankBegin = 1424;
    prescan.hblankEnd = 4376;
    prescan.rgbEnd = int(film.start + film.leader + film.frameLength + film.trailer) / 8 * 8;
    Acquire(h, prescan);
    const std::uint32_t pixels = prescan.pixels();
    const auto words = Realign(ReadColour(h, 0, std::size_t(prescan.lines()) * pixels), pixels, 1);
    const int rows = int(words.size() / pixels);
    const int x = int((film.left + film.width / 2 - int(prescan.hblankBegin)) / 8);
    std::vector<double> blueOverRed(std::size_t(rows), 0.0);
    for (int r = 0; r < rows; ++r)
        for (int k = x - 10; k < x + 10; ++k)
        {
            const std::uint32_t w = words[std::size_t(r) * pixels + std::size_t(k)];
            blueOverRed[std::size_t(r)] += (double(Blue(w)) - double(Red(w))) / 20.0;
        }
    const auto peak = std::max_element(blueOverRed.begin(), blueOverRed.end());
    const int yellowRow = (film.start + film.sensito.patterns.front()) / 8;
    EXPECT_NEAR(peak - blueOverRed.begin(), yellowRow, film.sensito.yellowLength / 16);
    const auto high =
        std::count_if(blueOverRed.begin(), blueOverRed.end(), [&](double v) { return v > *peak / 2.0; });
    EXPECT_NEAR(high, film.sensito.yellowLength / 8, 1);
}

} // namespace
