#pragma once
// Whole-image statistics of the mask building. Sums are 64-bit: a
// high-resolution frame overflows 32 bits. An empty set gives 0.

#include "Planes.h"
#include "RowBands.h"

#include <cstdint>
#include <optional>

namespace xspk
{

struct ColourStatistics
{
    int largestRed = 0;
    int smallestRed = 0;
    int redMean = 0;
    float greyMean = 0; // of (3R + 6G + B) / 10, unrounded
    float greyStdDev = 0;
};

struct InfraredStatistics
{
    int largest = 0;
    int smallest = 0;
    int mean = 0;   // truncated
    int stdDev = 0; // around the truncated mean, truncated
};

// The integer sums go by bands of rows; the grey deviation's floating-point sum stays one pass in pixel
// order, so that it keeps its rounding.
ColourStatistics colourStatistics(const ColourPlanes& rgb, spk::Threads threads = spk::Threads::One);
InfraredStatistics infraredStatistics(const BytePlane& infrared, spk::Threads threads = spk::Threads::One);

// Whole-number sums of the grey t = 3 red + 6 green + blue over the photo.
struct GreySums
{
    uint64_t sum = 0;
    unsigned __int128 squares = 0;
};

// colourStatistics but the grey deviation; greyMean gets the grey mean before its rounding to float,
// grey (when given) the grey sums.
ColourStatistics colourSums(const ColourPlanes& rgb, spk::Threads threads, double& greyMean,
                            GreySums* grey = nullptr);
// The grey deviation around that mean: one sum of the squares in pixel order.
float greyDeviation(const ColourPlanes& rgb, double greyMean);
// The same float from the grey sums alone, when their bounds prove it; empty otherwise.
std::optional<float> greyDeviationFromSums(const GreySums& sums, size_t count, double greyMean);
// The same float from a sum of the squares by bands of rows, when that sum proves that the sum in
// pixel order gives it; empty when the order of the additions could change the float.
std::optional<float> greyDeviationByBands(const ColourPlanes& rgb, double greyMean, spk::Threads threads);
// The float the sum in pixel order gives, from the grey sums, else from the sum by bands; empty when
// neither proves it.
std::optional<float> greyDeviationProved(const ColourPlanes& rgb, const GreySums& sums, double greyMean,
                                         spk::Threads threads);

} // namespace xspk
