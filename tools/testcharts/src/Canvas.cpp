/*
 * Gives the charts their drawing and filtering tools. Levels are computed as doubles, filtered as
 * one-dimensional profiles where needed, and turned into bytes by Grey only when painted. The
 * painting helpers write three bytes a pixel and so need 24-bit pictures, while AddNoise works on
 * bytes and takes other depths too.
 */
#include "Canvas.h"

#include "platform/seeded_random.h"

#include <algorithm>
#include <cmath>

namespace testcharts
{

namespace
{

// The noise's own sequence of a seed.
constexpr std::uint64_t kNoiseStream = 0x2545F4914F6CDD1Dull;

int Bytes(const CDib& dib)
{
    return dib.BitCount() / 8;
}

} // namespace

Bgr Grey(double level)
{
    // The three rounded-down shares always add up to sum. At the top, 765 gives 255 in each
    // channel, so nothing overflows a byte.
    const int sum = int(std::lround(3.0 * std::clamp(level, 0.0, 255.0)));
    return {std::uint8_t(sum / 3), std::uint8_t((sum + 1) / 3), std::uint8_t((sum + 2) / 3)};
}

void FillRect(CDib& dib, int left, int top, int right, int bottom, Bgr colour)
{
    // Right and bottom are excluded. Rectangles are clipped to the picture, and reversed or
    // outside ones paint nothing.
    left = std::max(left, 0);
    top = std::max(top, 0);
    right = std::min(right, int(dib.Width()));
    bottom = std::min(bottom, int(dib.Height()));
    for (int y = top; y < bottom; ++y)
    {
        unsigned char* p = dib.PixelPtrTopLeft(left, y);
        for (int x = left; x < right; ++x, p += 3)
        {
            p[0] = colour.b;
            p[1] = colour.g;
            p[2] = colour.r;
        }
    }
}

void PaintColumns(CDib& dib, const std::vector<double>& levels)
{
    std::vector<Bgr> row(levels.size());
    std::transform(levels.begin(), levels.end(), row.begin(), Grey);
    // Extra levels are ignored, and columns beyond the last level stay as they were.
    const int width = std::min(int(dib.Width()), int(row.size()));
    for (int y = 0; y < int(dib.Height()); ++y)
    {
        unsigned char* p = dib.PixelPtrTopLeft(0, y);
        for (int x = 0; x < width; ++x, p += 3)
        {
            p[0] = row[std::size_t(x)].b;
            p[1] = row[std::size_t(x)].g;
            p[2] = row[std::size_t(x)].r;
        }
    }
}

void PaintRows(CDib& dib, const std::vector<double>& levels)
{
    const int height = std::min(int(dib.Height()), int(levels.size()));
    for (int y = 0; y < height; ++y)
        FillRect(dib, 0, y, int(dib.Width()), y + 1, Grey(levels[std::size_t(y)]));
}

void AddNoise(CDib& dib, double sigma, std::uint32_t seed)
{
    if (sigma <= 0.0)
        return;
    platform::SeededRandom random(seed, kNoiseStream);
    // Counts only pixel bytes, so any row padding is neither changed nor allowed to use up random
    // draws.
    const long rowBytes = long(dib.Width()) * Bytes(dib);
    for (int y = 0; y < int(dib.Height()); ++y)
    {
        unsigned char* p = dib.PixelPtrTopLeft(0, y);
        for (long i = 0; i < rowBytes; ++i)
            p[i] = std::uint8_t(std::clamp(std::lround(p[i] + sigma * random.normal()), 0l, 255l));
    }
}

std::vector<double> Convolve(const std::vector<double>& profile, const std::vector<double>& kernel)
{
    const int n = int(profile.size());
    // The kernel length must be odd: with 4 weights, half is 2 and k + half would reach index 4,
    // past the end.
    const int half = int(kernel.size()) / 2;
    std::vector<double> out(profile.size(), 0.0);
    for (int x = 0; x < n; ++x)
        for (int k = -half; k <= half; ++k)
            out[std::size_t(x)] +=
                kernel[std::size_t(k + half)] * profile[std::size_t(std::clamp(x - k, 0, n - 1))];
    return out;
}

std::vector<double> BoxKernel(int radius)
{
    radius = std::max(radius, 0);
    return std::vector<double>(std::size_t(2 * radius + 1), 1.0 / (2 * radius + 1));
}

std::vector<double> GaussianKernel(double sigma)
{
    // Reaches five sigmas to each side: sigma 1.2 gives half 6 and 13 weights. Sigma must be above
    // zero, since the middle weight would otherwise be 0 / 0.
    const int half = std::max(1, int(std::ceil(5.0 * sigma)));
    std::vector<double> kernel(std::size_t(2 * half + 1));
    double sum = 0.0;
    for (int k = -half; k <= half; ++k)
        sum += kernel[std::size_t(k + half)] = std::exp(-0.5 * k * k / (sigma * sigma));
    // Dividing by the actual sum makes the weights total 1, so flat areas keep their level.
    for (double& w : kernel)
        w /= sum;
    return kernel;
}

} // namespace testcharts
