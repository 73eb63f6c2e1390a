#include "ImageStatistics.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace xspk
{

ColourStatistics colourStatistics(const ColourPlanes& rgb)
{
    ColourStatistics s;
    const size_t count = size_t(rgb.width()) * size_t(rgb.height());
    if (count == 0)
        return s;
    // The smallest red starts from the largest sample a plane can hold.
    int smallestRed = std::numeric_limits<uint16_t>::max();
    int largestRed = 0;
    uint64_t sumRed = 0, sumGreen = 0, sumBlue = 0;
    for (size_t i = 0; i < count; ++i)
    {
        const Colour c = rgb.colour(i);
        largestRed = std::max(largestRed, c.red);
        smallestRed = std::min(smallestRed, c.red);
        sumRed += uint64_t(c.red);
        sumGreen += uint64_t(c.green);
        sumBlue += uint64_t(c.blue);
    }
    s.largestRed = largestRed;
    s.smallestRed = smallestRed;
    s.redMean = int(sumRed / count);
    const double greyMean = double(3 * sumRed + 6 * sumGreen + sumBlue) * 0.1 / double(count);
    double squares = 0;
    for (size_t i = 0; i < count; ++i)
    {
        const Colour c = rgb.colour(i);
        const double d = double(3 * c.red + 6 * c.green + c.blue) * 0.1 - greyMean;
        squares += d * d;
    }
    s.greyMean = float(greyMean);
    s.greyStdDev = float(std::sqrt(squares / double(count)));
    return s;
}

InfraredStatistics infraredStatistics(const BytePlane& infrared)
{
    InfraredStatistics s;
    const uint64_t count = uint64_t(infrared.width()) * uint64_t(infrared.height());
    if (count == 0)
        return s;
    int largest = 0, smallest = 255;
    uint64_t sum = 0;
    for (int y = 0; y < infrared.height(); ++y)
        for (int x = 0; x < infrared.width(); ++x)
        {
            const int v = infrared.at(x, y);
            largest = std::max(largest, v);
            smallest = std::min(smallest, v);
            sum += uint64_t(v);
        }
    s.largest = largest;
    s.smallest = smallest;
    s.mean = int(sum / count);
    uint64_t squares = 0;
    for (int y = 0; y < infrared.height(); ++y)
        for (int x = 0; x < infrared.width(); ++x)
        {
            const int64_t d = int64_t(infrared.at(x, y)) - s.mean;
            squares += uint64_t(d * d);
        }
    s.stdDev = int(std::sqrt(double(squares) / double(count)));
    return s;
}

} // namespace xspk
