#pragma once
// Painting helpers shared by the charts.

#include "rasterlib/Dib.h"

#include <cstdint>
#include <vector>

namespace testcharts
{

struct Bgr
{
    std::uint8_t b = 0;
    std::uint8_t g = 0;
    std::uint8_t r = 0;
};

// A grey level as a pixel whose blue + green + red is 3 x level rounded, so
// fractional levels give exact channel sums (10 / 3 gives 3, 3, 4).
Bgr Grey(double level);

void FillRect(CDib& dib, int left, int top, int right, int bottom, Bgr colour);
// Column x of every row takes Grey(levels[x]).
void PaintColumns(CDib& dib, const std::vector<double>& levels);
// Row y takes Grey(levels[y]).
void PaintRows(CDib& dib, const std::vector<double>& levels);
// Gaussian noise of sigma grey levels on every byte, clamped to 0 … 255,
// the same for the same seed.
void AddNoise(CDib& dib, double sigma, std::uint32_t seed);

// A profile convolved with a normalised kernel (odd length), the ends held.
std::vector<double> Convolve(const std::vector<double>& profile, const std::vector<double>& kernel);
std::vector<double> BoxKernel(int radius);
std::vector<double> GaussianKernel(double sigma);

} // namespace testcharts
