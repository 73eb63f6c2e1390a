#pragma once
// Whole-image statistics of the mask building. Sums are 64-bit: a
// high-resolution frame overflows 32 bits. An empty set gives 0.

#include "Planes.h"

#include <cstdint>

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

ColourStatistics colourStatistics(const ColourPlanes& rgb);
InfraredStatistics infraredStatistics(const BytePlane& infrared);

} // namespace xspk
