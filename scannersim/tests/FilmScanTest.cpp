// Scans of the loaded film read straight from the simulator: photo data at the byte locations the
// driver computes, infrared at the CCD distance with the film's dust where the colour rows see it,
// SumG line sums that place a scan on the prescan, encoder records that follow the motor.
#include "FilmReading.h"
#include "ShippedFilm.h"

#include <scannersim/FilmProfile.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <numeric>

namespace
{

using namespace simtest;

constexpr int kMargin = 256; // block margin the driver adds at each end
constexpr int kIrDistance = 1500;

struct Window
{
    std::int32_t begin;
    std::int32_t end;
};

// The scan window of a picture as the driver derives it from its prescan rows (8 tops a row).
Window PhotoWindow(const scannersim::FilmProfile& film, int frame)
{
    const double begin = film.start + film.leader + frame * (film.frameLength + film.gap);
    const auto row = std::int32_t(begin / 8);
    const auto endRow = std::int32_t((begin + film.frameLength) / 8);
    return {8 * row - 8, 8 * endRow + 8};
}

Acquisition Block(Window rgb, int resolution, int direction, bool infrared)
{
    Acquisition a;
    a.resolution = std::uint32_t(resolution);
    a.direction = direction;
    a.rgbBegin = std::max(0, rgb.begin - kMargin);
    a.rgbEnd = rgb.end + kMargin;
    if (infrared)
    {
        a.irBegin = a.rgbBegin + kIrDistance;
        a.irEnd = a.rgbEnd + kIrDistance;
    }
    a.strip = 0;
    return a;
}

// Byte location of a photo's first colour line in its block, as the driver computes it.
std::uint32_t Location(const Acquisition& block, Window photo)
{
    const std::int32_t lines = block.direction == 0 ? (photo.begin - block.rgbBegin) / block.steps()
                                                    : (block.rgbEnd - photo.end) / block.steps();
    return std::uint32_t(lines) * 4 * block.pixels();
}

double MeanBlue(const std::vector<std::uint32_t>& words, std::uint32_t pixels, std::size_t line)
{
    double sum = 0;
    for (std::uint32_t j = 0; j < pixels; ++j)
        sum += Blue(words[line * pixels + j]);
    return sum / pixels;
}

class Scan : public testing::Test
{
  protected:
    void SetUp() override
    {
        LightOn(h);
        LoadLut(h, Lut::Log);
    }

    Harness h;
};

class PhotoLocationTest : public Scan, public testing::WithParamInterface<int>
{
};

TEST_P(PhotoLocationTest, PhotoReadsFromTheLocationTheDriverSends)
{
    const int direction = GetParam();
    const auto film = h.sim->Film();
    const Window first = PhotoWindow(film, 1);
    const Window second = PhotoWindow(film, 2);
    const Acquisition both = Block({first.begin, second.end}, 2, direction, false);
    Acquire(h, both);
    const std::size_t lines = 40;
    const auto inBlock = ReadColour(h, Location(both, second), lines * both.pixels());

    // The same photo acquired alone reads the same.
    const Acquisition alone = Block(second, 2, direction, false);
    Acquire(h, alone);
    EXPECT_EQ(ReadColour(h, Location(alone, second), lines * alone.pixels()), inBlock);

    // Its first lines lie on the film base before the picture's edge (8 tops, 4 lines at middle
    // resolution), the later ones on the picture.
    EXPECT_LT(MeanBlue(inBlock, both.pixels(), 0) + 50, MeanBlue(inBlock, both.pixels(), 20));
}

INSTANTIATE_TEST_SUITE_P(Directions, PhotoLocationTest, testing::Values(0, 1));

TEST_F(Scan, DustInTheInfraredLiesAtTheCcdDistanceAndTheFilmsShift)
{
    auto film = scannersim::DefaultFilm();
    film.dust = 600;
    film.irShiftAcross = 6;
    film.irShiftAlong = 10;
    h.sim->LoadFilm(film);
    const Window photo = PhotoWindow(film, 1);
    Acquisition a = Block(photo, 2, 0, true);
    Acquire(h, a);
    const std::uint32_t pixels = a.pixels();
    const auto colour = ReadColour(h, 0, std::size_t(a.lines()) * pixels);
    const auto infrared = ReadInfrared(h, 0, std::size_t(a.irLines()) * pixels);

    // Infrared pixels a speck darkens, and blue pixels (whose row sees the motor's own position)
    // clearly denser than their line.
    std::vector<std::uint8_t> sorted(infrared);
    std::nth_element(sorted.begin(), sorted.begin() + std::ptrdiff_t(sorted.size() / 2), sorted.end());
    const int clear = sorted[sorted.size() / 2];
    std::vector<double> lineBlue(a.lines());
    for (std::uint32_t line = 0; line < a.lines(); ++line)
        lineBlue[line] = MeanBlue(colour, pixels, line);
    auto dense = [&](int line, int x)
    {
        if (line < 0 || x < 0 || line >= int(a.lines()) || x >= int(pixels))
            return false;
        return Blue(colour[std::size_t(line) * pixels + std::size_t(x)]) > lineBlue[std::size_t(line)] + 60;
    };
    std::map<std::pair<int, int>, int> score;
    int dark = 0;
    for (std::uint32_t line = 0; line < a.irLines(); ++line)
        for (std::uint32_t x = 0; x < pixels; ++x)
        {
            if (infrared[std::size_t(line) * pixels + x] * 2 >= clear)
                continue;
            ++dark;
            for (int dl = -12; dl <= 12; ++dl)
                for (int dx = -8; dx <= 8; ++dx)
                    score[{dl, dx}] += dense(int(line) - dl, int(x) - dx);
        }
    ASSERT_GT(dark, 200);
    const auto best = std::max_element(score.begin(), score.end(),
                                       [](const auto& x, const auto& y) { return x.second < y.second; });
    // The green row, which the infrared distance is counted from, 8 tops behind blue, and the film's
    // 10 tops and 6 pixels, at middle resolution: 9 lines and 3 pixels.
    EXPECT_EQ(best->first, std::make_pair(9, 3));
    EXPECT_GT(best->second, dark * 8 / 10);
}

std::vector<std::uint32_t> SumG(Harness& h, std::uint32_t first, std::uint32_t count)
{
    std::vector<std::uint32_t> values;
    for (std::uint32_t done = 0; done < count;)
    {
        const std::uint32_t n = std::min<std::uint32_t>(255, count - done);
        std::vector<std::uint8_t> chunk(4 * n);
        EXPECT_EQ(h.Status(0x0C, std::uint8_t(n), first + done, chunk), 0u);
        for (std::uint32_t i = 0; i < n; ++i)
            values.push_back(Le32(&chunk[4 * i]));
        done += n;
    }
    return values;
}

TEST_F(Scan, SumGOfAScanMatchesThePrescanAtTheFilmsShift)
{
    const auto film = h.sim->Film();
    Acquisition prescan;
    prescan.rgbEnd = PhotoWindow(film, 3).end;
    Acquire(h, prescan);
    const auto reference = SumG(h, 0, prescan.lines());
    EXPECT_EQ(SumG(h, prescan.lines() + 10, 1)[0], 0u); // beyond the acquisition: nothing
    EXPECT_EQ(SumG(h, 5, 1)[0], 0u);                    // before its first line: nothing either

    // The film has moved 80 tops on before the scan: 10 profile values.
    h.sim->SetFilmOffset(80);
    const Window photo = PhotoWindow(film, 1);
    Acquire(h, Block(photo, 2, 1, false));
    const std::uint32_t begin = std::uint32_t(photo.begin / 8);
    const std::uint32_t length = std::uint32_t(photo.end - photo.begin) / 8;
    const auto scan = SumG(h, begin, length);

    // The best match, by the sum of differences, over 32 values either way; middle-resolution lines
    // have four times the prescan's pixels.
    long bestShift = 0;
    double bestSum = 1e300;
    for (long shift = -32; shift <= 32; ++shift)
    {
        double sum = 0;
        for (std::uint32_t k = 0; k < length; ++k)
            sum += std::abs(scan[k] / 4.0 - double(reference[std::size_t(long(begin + k) + shift)]));
        if (sum < bestSum)
        {
            bestSum = sum;
            bestShift = shift;
        }
    }
    EXPECT_EQ(bestShift, -10 + 6); // a prescan's sums begin six values before its first line
    EXPECT_LT(bestSum / length, 0.02 * reference[begin]);
}

// The encoder position at a time, interpolated between its records and unwrapped from the first.
double EncoderAt(const std::vector<std::pair<int, int>>& records, double time)
{
    std::vector<double> unwrapped;
    for (const auto& record : records)
    {
        double value = record.first;
        if (!unwrapped.empty())
            while (value - unwrapped.back() > 250)
                value -= 500;
        if (!unwrapped.empty())
            while (unwrapped.back() - value > 250)
                value += 500;
        unwrapped.push_back(value);
    }
    const auto after = std::upper_bound(records.begin(), records.end(), time,
                                        [](double t, const auto& record) { return t < record.second; });
    const std::size_t i = std::size_t(
        std::clamp<std::ptrdiff_t>(after - records.begin(), 1, std::ptrdiff_t(records.size() - 1)));
    const double f = (time - records[i - 1].second) / double(records[i].second - records[i - 1].second);
    return unwrapped[i - 1] + f * (unwrapped[i] - unwrapped[i - 1]);
}

class EncoderTest : public Scan, public testing::WithParamInterface<int>
{
};

TEST_P(EncoderTest, InfraredLineSeesItsColourLine96EncoderStepsAway)
{
    const Window photo = PhotoWindow(h.sim->Film(), 1);
    const Acquisition a = Block(photo, 2, GetParam(), true);
    Acquire(h, a);

    const std::uint32_t count = h.Word(0x80);
    ASSERT_GT(count, 100u);
    std::vector<std::pair<int, int>> records;
    for (std::uint32_t first = 0; first < count; first += 128)
    {
        const std::uint32_t n = std::min<std::uint32_t>(128, count - first);
        std::vector<std::uint8_t> chunk(8 * n);
        ASSERT_EQ(h.Status(0x81, 0, first | (n << 24), chunk), 0u);
        for (std::uint32_t i = 0; i < n; ++i)
            records.emplace_back(int(Le32(&chunk[8 * i])), int(Le32(&chunk[8 * i + 4])));
    }
    ASSERT_EQ(h.Word(0x84, 0), a.lines());
    ASSERT_EQ(h.Word(0x84, 1), a.irLines());
    auto stamp = [&](std::uint8_t channel, std::uint32_t line)
    {
        std::vector<std::uint8_t> value(4);
        EXPECT_EQ(h.Status(0x82, channel, line | (1u << 24), value), 0u);
        return double(Le32(value.data()));
    };
    for (std::uint32_t line : {200u, 800u, 1500u})
    {
        // The default table maps a colour position p to p + 404, that is p - 96, modulo 500.
        const double colourAt = EncoderAt(records, stamp(0, line));
        const double infraredAt = EncoderAt(records, stamp(1, line));
        const double difference = std::fmod(infraredAt - colourAt + 1000.0, 500.0);
        EXPECT_NEAR(difference, 404.0, 0.5) << line;
    }
}

INSTANTIATE_TEST_SUITE_P(Directions, EncoderTest, testing::Values(0, 1));

// The sums stamped with each line are its pixels' levels: over the encoder calibration film's bars they
// rise and fall with the bars, dense every 15 tops, the infrared's as the colour's.
TEST_F(Scan, LineSumsFollowTheBarsOfTheFilmUnderEachLine)
{
    h.sim->LoadFilm(LoadShippedFilm("135-bw-long"));
    Acquisition a = Block(PhotoWindow(h.sim->Film(), 1), 1, 0, true);
    a.hblankBegin = 2890;
    a.hblankEnd = 2910;
    Acquire(h, a);
    for (std::uint8_t channel : {0, 1})
    {
        SCOPED_TRACE(int(channel));
        const std::uint32_t count = h.Word(0x84, channel);
        ASSERT_GT(count, 2000u);
        std::vector<std::uint32_t> sums;
        for (std::uint32_t first = 0; first < count; first += 128)
        {
            const std::uint32_t n = std::min<std::uint32_t>(128, count - first);
            std::vector<std::uint8_t> chunk(4 * n);
            ASSERT_EQ(h.Status(0x83, channel, first | (n << 24), chunk), 0u);
            for (std::uint32_t i = 0; i < n; ++i)
                sums.push_back(Le32(&chunk[4 * i]));
        }
        // Within the picture: two levels, each at most 20 pixels of 12 bits, the clear one well above.
        const auto [low, high] = std::minmax_element(sums.begin() + 600, sums.begin() + 2600);
        EXPECT_LE(*high, 20u * 4095u);
        EXPECT_GT(*high, 2 * *low);
        const std::uint32_t middle = (*low + *high) / 2;
        int rises = 0;
        for (std::size_t i = 600; i < 2600; ++i)
            rises += sums[i] <= middle && sums[i + 1] > middle;
        EXPECT_NEAR(rises, 2000 / 15, 2);
    }
}

} // namespace
