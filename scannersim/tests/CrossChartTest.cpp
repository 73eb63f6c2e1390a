// The cross chart of the black and white calibration films: a dense ground with clear crosses where the
// profile puts them, each clearest on its middle lines so that every channel finds the same centre.
#include "ShippedFilm.h"

#include <scannersim/FilmPictures.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

using namespace simtest;

// Densities over the base of a picture's row (tops from its top), at the pixels across given.
std::vector<double> Over(const scannersim::FilmPictures& pictures, int layer, double along,
                         const std::vector<double>& across, int picture = 0)
{
    const scannersim::FilmProfile& film = pictures.profile();
    const double length = film.frameLength;
    std::vector<double> out;
    for (const double x : across)
    {
        float value = 0.0f;
        pictures.densities(picture, layer, (along + 0.5) / length, (x + 0.5) / film.imageHeight, 1.0, 1,
                           &value);
        out.push_back(value - film.base[std::size_t(layer)]);
    }
    return out;
}

class CrossChartTest : public testing::TestWithParam<const char*>
{
};

TEST_P(CrossChartTest, EachCrossIsClearOnItsCentreLinesInTheDenseGround)
{
    const scannersim::FilmProfile film = LoadShippedFilm(GetParam());
    ASSERT_FALSE(film.chartCrosses.empty());
    const scannersim::FilmPictures pictures(film);
    for (const auto& [along, across] : film.chartCrosses)
    {
        SCOPED_TRACE("cross at " + std::to_string(along) + "," + std::to_string(across));
        for (int layer = 0; layer < 3; ++layer)
        {
            // Across its horizontal arm: clear in the middle, the ground a few pixels off.
            const std::vector<double> arm = Over(pictures, layer, along, {across - 30, across, across + 30});
            for (const double d : arm)
                EXPECT_NEAR(d, 0.0, 1e-3);
            const std::vector<double> across3 =
                Over(pictures, layer, along + 1, {across - 1, across, across + 1});
            EXPECT_LT(across3[1], across3[0]);
            EXPECT_LT(across3[1], across3[2]);
            EXPECT_NEAR(across3[0], across3[2], 1e-3);
            // Off the cross, beyond its arms or between them: the dense ground.
            for (const double d : Over(pictures, layer, along + 20, {across - 20, across + 20, across + 60}))
                EXPECT_NEAR(d, film.chartGround, 1e-3);
            for (const double d : Over(pictures, layer, along + 60, {across}))
                EXPECT_NEAR(d, film.chartGround, 1e-3);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Films, CrossChartTest,
                         testing::Values("135-bw-cal", "aps-bw-cal", "120-bw-cal", "slide-bw-cal"),
                         [](const testing::TestParamInfo<const char*>& info)
                         {
                             std::string name = info.param;
                             for (char& c : name)
                                 if (c == '-')
                                     c = '_';
                             return name;
                         });

// The linearity film's patches: flat at their densities all over, the ground just outside, every frame
// a step denser than the one before.
TEST(LinearityChart, EachPatchIsFlatAtItsDensityAndDenserByTheStepOnEachFrame)
{
    const scannersim::FilmProfile film = LoadShippedFilm("135-lin-sat-4");
    ASSERT_EQ(film.chartPatches.size(), 4u);
    ASSERT_GT(film.chartPatchStep, 0.0);
    const scannersim::FilmPictures pictures(film);
    ASSERT_EQ(pictures.count(), film.frames);
    for (int picture = 0; picture < pictures.count(); ++picture)
        for (const scannersim::ChartPatch& patch : film.chartPatches)
            for (int layer = 0; layer < 3; ++layer)
            {
                SCOPED_TRACE("frame " + std::to_string(picture) + " patch at " + std::to_string(patch.along) +
                             " layer " + std::to_string(layer));
                const double expected = patch.density[std::size_t(layer)] + film.chartPatchStep * picture;
                const double a = patch.along;
                const double halfLength = patch.length / 2.0 - 1.0;
                const double halfHeight = patch.height / 2.0 - 1.0;
                for (const double along : {a - halfLength, a, a + halfLength})
                    for (const double d :
                         Over(pictures, layer, along,
                              {patch.across - halfHeight, patch.across, patch.across + halfHeight}, picture))
                        EXPECT_NEAR(d, expected, 1e-3);
                for (const double d :
                     Over(pictures, layer, a, {patch.across - halfHeight - 4, patch.across + halfHeight + 4},
                          picture))
                    EXPECT_NEAR(d, film.chartGround, 1e-3);
            }
}

} // namespace
