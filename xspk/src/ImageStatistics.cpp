#include "ImageStatistics.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace xspk
{

namespace
{

constexpr int kStatisticsBandRows = 64;

struct RedAndSums
{
    // The smallest red starts from the largest sample a plane can hold.
    int largestRed = 0;
    int smallestRed = std::numeric_limits<uint16_t>::max();
    uint64_t red = 0;
    uint64_t green = 0;
    uint64_t blue = 0;
};

struct PlaneSums
{
    int largest = 0;
    int smallest = 255;
    uint64_t sum = 0;
    uint64_t squares = 0;
};

} // namespace

ColourStatistics colourSums(const ColourPlanes& rgb, spk::Threads threads, double& greyMean)
{
    ColourStatistics s;
    greyMean = 0;
    const size_t count = size_t(rgb.width()) * size_t(rgb.height());
    if (count == 0)
        return s;
    // One entry per band, at its first row; the others stay neutral.
    std::vector<RedAndSums> bands(size_t(rgb.height()));
    const uint16_t* __restrict red = rgb.plane(0);
    const uint16_t* __restrict green = rgb.plane(1);
    const uint16_t* __restrict blue = rgb.plane(2);
    spk::forBands(threads, rgb.height(), kStatisticsBandRows,
                  [&](int first, int end)
                  {
                      RedAndSums b;
                      for (size_t i = rgb.index(0, first); i < rgb.index(0, end); ++i)
                      {
                          b.largestRed = std::max(b.largestRed, int(red[i]));
                          b.smallestRed = std::min(b.smallestRed, int(red[i]));
                          b.red += red[i];
                          b.green += green[i];
                          b.blue += blue[i];
                      }
                      bands[size_t(first)] = b;
                  });
    RedAndSums total;
    for (const RedAndSums& b : bands)
    {
        total.largestRed = std::max(total.largestRed, b.largestRed);
        total.smallestRed = std::min(total.smallestRed, b.smallestRed);
        total.red += b.red;
        total.green += b.green;
        total.blue += b.blue;
    }
    s.largestRed = total.largestRed;
    s.smallestRed = total.smallestRed;
    s.redMean = int(total.red / count);
    greyMean = double(3 * total.red + 6 * total.green + total.blue) * 0.1 / double(count);
    s.greyMean = float(greyMean);
    return s;
}

float greyDeviation(const ColourPlanes& rgb, double greyMean)
{
    const size_t count = size_t(rgb.width()) * size_t(rgb.height());
    if (count == 0)
        return 0;
    double squares = 0;
    for (size_t i = 0; i < count; ++i)
    {
        const Colour c = rgb.colour(i);
        const double d = double(3 * c.red + 6 * c.green + c.blue) * 0.1 - greyMean;
        squares += d * d;
    }
    return float(std::sqrt(squares / double(count)));
}

ColourStatistics colourStatistics(const ColourPlanes& rgb, spk::Threads threads)
{
    double greyMean = 0;
    ColourStatistics s = colourSums(rgb, threads, greyMean);
    s.greyStdDev = greyDeviation(rgb, greyMean);
    return s;
}

InfraredStatistics infraredStatistics(const BytePlane& infrared, spk::Threads threads)
{
    InfraredStatistics s;
    const uint64_t count = uint64_t(infrared.width()) * uint64_t(infrared.height());
    if (count == 0)
        return s;
    std::vector<PlaneSums> bands(size_t(infrared.height()));
    spk::forBands(threads, infrared.height(), kStatisticsBandRows,
                  [&](int first, int end)
                  {
                      PlaneSums b;
                      for (int y = first; y < end; ++y)
                      {
                          const uint8_t* row = &infrared.at(0, y);
                          for (int x = 0; x < infrared.width(); ++x)
                          {
                              b.largest = std::max(b.largest, int(row[x]));
                              b.smallest = std::min(b.smallest, int(row[x]));
                              b.sum += row[x];
                          }
                      }
                      bands[size_t(first)] = b;
                  });
    PlaneSums total;
    for (const PlaneSums& b : bands)
    {
        total.largest = std::max(total.largest, b.largest);
        total.smallest = std::min(total.smallest, b.smallest);
        total.sum += b.sum;
    }
    s.largest = total.largest;
    s.smallest = total.smallest;
    s.mean = int(total.sum / count);
    spk::forBands(threads, infrared.height(), kStatisticsBandRows,
                  [&](int first, int end)
                  {
                      uint64_t squares = 0;
                      for (int y = first; y < end; ++y)
                      {
                          const uint8_t* row = &infrared.at(0, y);
                          for (int x = 0; x < infrared.width(); ++x)
                          {
                              const int64_t d = int64_t(row[x]) - s.mean;
                              squares += uint64_t(d * d);
                          }
                      }
                      bands[size_t(first)].squares = squares;
                  });
    uint64_t squares = 0;
    for (const PlaneSums& b : bands)
        squares += b.squares;
    s.stdDev = int(std::sqrt(double(squares) / double(count)));
    return s;
}

} // namespace xspk
