// Unexposed borders inside the pictures of chosen frames, as a camera whose gate opens too wide leaves
// them: the film base on the picture's four sides, the picture within, the other frames whole.
#include <scannersim/FilmPictures.h>

#include "testsupport/TempFolder.h"

#include <gtest/gtest.h>

#include <string>

namespace
{

TEST(UnexposedBorderTest, ChosenFramesShowTheBaseInsideTheirEdgesAndThePictureWithin)
{
    testsupport::TempFolder folder("borders");
    // A flat ground 1.0 over the base, its one cross far from the edges sampled.
    const auto path = folder.write("borders.film", "[Film]\nFrames=4\n"
                                                   "[Chart]\nCrosses=2000,1400\nGround=1.0\n"
                                                   "[Borders]\nFrames=1,3\nWidths=40,8\n");
    scannersim::FilmProfile film;
    std::string error;
    ASSERT_TRUE(scannersim::LoadFilmProfile(path, film, error)) << error;
    const scannersim::FilmPictures pictures(film);
    const double length = film.frameLength;
    const double height = film.imageHeight;
    const double middle = height / 2.0;
    struct Cas
    {
        int picture;
        double along;
        double across;
        bool border;
    };
    const Cas cases[] = {
        {1, 20, middle, true},
        {1, length - 20, middle, true},
        {1, length / 2, 20, true},
        {1, length / 2, height - 20, true},
        {1, 60, middle, false},
        {1, length / 2, 60, false},
        {1, length / 2, height - 60, false},
        {3, 4, middle, true},
        {3, length / 2, height - 4, true},
        {3, 12, middle, false},
        {3, length / 2, 12, false},
        {0, 4, middle, false},
        {2, length / 2, 4, false},
    };
    for (const Cas& c : cases)
        for (int layer = 0; layer < 3; ++layer)
        {
            float value = 0.0f;
            pictures.densities(c.picture, layer, (c.along + 0.5) / length, (c.across + 0.5) / height, 1.0, 1,
                               &value);
            EXPECT_NEAR(value - film.base[std::size_t(layer)], c.border ? 0.0 : film.chartGround, 1e-3)
                << "picture " << c.picture << " at " << c.along << "," << c.across << " layer " << layer;
        }
}

} // namespace
