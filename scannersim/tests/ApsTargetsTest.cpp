// The APS targets of the carrier's offsets: perforation marks a chosen distance under the pictures, and
// the LED-CCD target's bars, the one across the pictures' width, the others across both edge zones a
// chosen distance further along.
#include "ShippedFilm.h"

#include <scannersim/FilmPictures.h>

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace
{

// Rows (one in 8 tops) of the first picture where the green layer is clear film at v across.
int ClearRows(const scannersim::FilmPictures& pictures, double v)
{
    const double length = pictures.profile().frameLength;
    int rows = 0;
    for (double along = 4; along < length; along += 8)
    {
        float value = 1.0f;
        pictures.densities(0, 1, along / length, v, 0.0, 1, &value);
        rows += value == 0.0f ? 1 : 0;
    }
    return rows;
}

TEST(ApsTargetsTest, PerforationMarksLieTheChosenDistanceUnderThePictures)
{
    const scannersim::FilmProfile shipped = simtest::LoadShippedFilm("aps-perfo-25");
    ASSERT_EQ(shipped.perforationDistance, 256);
    for (const int distance : {256, 176, 344})
    {
        scannersim::FilmProfile film = shipped;
        film.perforationDistance = distance;
        const scannersim::FilmPictures pictures(film);
        const double height = film.imageHeight;
        // A pair of marks beside the picture, 12 prescan rows each; film base between them and the picture
        // and past their 200 pixels.
        const int inside = ClearRows(pictures, 1.0 + (distance + 4) / height);
        EXPECT_EQ(inside, 24) << distance;
        EXPECT_EQ(ClearRows(pictures, 1.0 + (distance + 196) / height), inside) << distance;
        EXPECT_EQ(ClearRows(pictures, 1.0 + (distance - 4) / height), 0) << distance;
        EXPECT_EQ(ClearRows(pictures, 1.0 + (distance + 204) / height), 0) << distance;
    }
}

TEST(ApsTargetsTest, TheLedBarsLieTheChosenOffsetAlongFromTheCcdBar)
{
    scannersim::FilmProfile film = simtest::LoadShippedFilm("aps-led-ccd");
    ASSERT_TRUE(film.ledAlong.has_value());
    EXPECT_EQ(film.ledOffset, 8 * 852);
    film.ledOffset = 8 * 850;
    const scannersim::FilmPictures pictures(film);
    // The first picture's coordinates reach the leader and the edge zones: u grows against the film's way.
    const double end = film.leader + film.frameLength;
    const double height = film.imageHeight;
    // Beside the pictures, clear of the edge code's strip on the near edge; half the far edge zone.
    const double near = -30.0 / height;
    const double far = 1.0 + (film.width - height) / 4.0 / height;
    const auto density = [&](double along, double v)
    {
        float value = 0.0f;
        pictures.densities(0, 1, (end - along) / film.frameLength, v, 0.0, 1, &value);
        return value - film.base[1];
    };
    struct Cas
    {
        double along; // tops from the film's first row
        double v;
        bool bar;
    };
    const double ccd = *film.ledAlong;
    const double led = ccd + film.ledOffset;
    const Cas cases[] = {
        {ccd + 4, 0.5, true},   {ccd + 60, 0.02, true}, {ccd - 4, 0.5, false}, {ccd + 68, 0.5, false},
        {ccd + 4, near, false}, {led + 4, near, true},  {led + 60, far, true}, {led + 4, 0.5, false},
        {led - 4, near, false}, {led + 68, far, false},
    };
    // Elsewhere the film shows what it would without the bars: leader, pictures, film base.
    for (const Cas& c : cases)
        if (c.bar)
            EXPECT_NEAR(density(c.along, c.v), film.ledDensity, 1e-3) << c.along << " " << c.v;
        else
            EXPECT_GT(std::abs(density(c.along, c.v) - film.ledDensity), 0.1) << c.along << " " << c.v;
}

} // namespace
