// A slide autofocus read straight from the simulator: the sharpest line of the sweep lies at the
// focus the film's profile gives.
#include "FilmReading.h"

#include <scannersim/FilmProfile.h>

#include <gtest/gtest.h>

#include <cmath>

namespace
{

using namespace simtest;

// The sharpness measure of a colour line: absolute steps between neighbours, all three channels.
long Contrast(const std::uint8_t* line, std::uint32_t width)
{
    long sum = 0;
    for (std::uint32_t x = 1; x < width; ++x)
    {
        const std::uint32_t a = Le32(line + 4 * (x - 1));
        const std::uint32_t b = Le32(line + 4 * x);
        sum += std::abs(int(Red(b)) - int(Red(a))) + std::abs(int(Green(b)) - int(Green(a))) +
               std::abs(int(Blue(b)) - int(Blue(a)));
    }
    return sum;
}

TEST(AutofocusTest, SweepIsSharpestAtTheFilmsFocus)
{
    auto profile = Harness::Running();
    profile.carrier = scannersim::SimCarrier::MountedSlide;
    profile.film = scannersim::DefaultFilm(scannersim::SimCarrier::MountedSlide);
    profile.film.bestFocus = 140;
    Harness h(profile);
    LightOn(h);
    LoadLut(h, Lut::LogInverse);
    ASSERT_EQ(h.Control(0x40, 0, 8120), 0u); // the carriage to the slide's middle (it coasts 80 on)
    ASSERT_EQ(h.Control(0xA2, 0), 0u);       // focus from its zero
    h.Wait(3000);

    // The middle third of the carrier's window, as the carrier narrows the line.
    std::vector<std::uint8_t> timings(40, 0);
    const std::uint32_t words[10] = {0, 6000, 2466, 3334, 14000, 14000, 14000, 14000, 100, 20000};
    for (int i = 0; i < 10; ++i)
        PutLe32(&timings[std::size_t(4 * i)], words[i]);
    ASSERT_EQ(h.Control(0x73, 0, 0, timings), 0u);
    // The calibration's fixed lines just before: the sweep's image takes their place.
    std::vector<std::uint8_t> fixed(20, 0);
    PutLe32(&fixed[4], 1);
    PutLe32(&fixed[8], 4);
    PutLe32(&fixed[12], 4 * 868 * 4);
    PutLe32(&fixed[16], 20000);
    ASSERT_EQ(h.Control(0x7A, 0, 0, fixed), 0u);
    h.Wait(2000);
    std::vector<std::uint8_t> params(16, 0);
    const std::uint32_t spacing = 2048, lines = 1200;
    PutLe32(&params[4], 1);
    PutLe32(&params[8], lines);
    PutLe32(&params[12], spacing);
    ASSERT_EQ(h.Control(0xA1, 0, 0, params), 0u);
    h.Wait(2000);
    ASSERT_EQ(h.Word(0xA1), 0u);

    const std::uint32_t width = 3334 - 2466;
    const std::uint32_t bytesPerLine = 4 * width;
    EXPECT_EQ(h.Word(0xA2), 131072 + lines * bytesPerLine);
    const std::uint32_t count = h.Word(0xA3);
    ASSERT_GT(count, 2u);
    std::vector<std::uint32_t> samples;
    for (std::uint32_t i = 0; i < count; ++i)
        samples.push_back(h.Word(0xA4, 0, i));
    const auto image = ReadColour(h, 0, std::size_t(lines) * width);
    std::vector<std::uint8_t> bytes(image.size() * 4);
    for (std::size_t i = 0; i < image.size(); ++i)
        PutLe32(&bytes[4 * i], image[i]);

    std::uint32_t best = 0;
    long sharpest = -1;
    for (std::uint32_t line = 0; line < lines; ++line)
    {
        const long contrast = Contrast(&bytes[std::size_t(line) * bytesPerLine], width);
        if (contrast > sharpest)
        {
            sharpest = contrast;
            best = line;
        }
    }
    // The sample taken at the sharpest line's data: one every 4 x spacing bytes.
    const std::uint32_t sample = std::uint32_t(std::uint64_t(best) * bytesPerLine / (4 * spacing));
    ASSERT_LT(sample, count);
    EXPECT_NEAR(double(samples[sample]), 140.0, 3.0);
}

} // namespace
