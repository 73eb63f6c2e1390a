#include "ImageStatistics.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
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

namespace
{

double greySquare(int red, int green, int blue, double greyMean)
{
    const double d = double(3 * red + 6 * green + blue) * 0.1 - greyMean;
    return d * d;
}

float deviationOf(double squares, size_t count)
{
    return float(std::sqrt(squares / double(count)));
}

// Chains of additions a band's terms are shared among, so that they do not wait on each other.
constexpr int kChains = 8;

} // namespace

float greyDeviation(const ColourPlanes& rgb, double greyMean)
{
    const size_t count = size_t(rgb.width()) * size_t(rgb.height());
    if (count == 0)
        return 0;
    double squares = 0;
    for (size_t i = 0; i < count; ++i)
    {
        const Colour c = rgb.colour(i);
        squares += greySquare(c.red, c.green, c.blue, greyMean);
    }
    return deviationOf(squares, count);
}

// The same terms are summed in bands and chains. Each sum of n terms, all at least 0, lies within
// k u of their exact sum, k its longest chain of additions (n - 1 in pixel order) and u the unit
// roundoff (any order: each term goes through at most k roundings). So the sum in pixel order lies
// within a known distance of this one; when both ends of that interval give the same float, that
// float is the one the sum in pixel order gives (dividing, the square root and the float conversion
// never reverse an order).
std::optional<float> greyDeviationByBands(const ColourPlanes& rgb, double greyMean, spk::Threads threads)
{
    const size_t count = size_t(rgb.width()) * size_t(rgb.height());
    if (count == 0)
        return 0.0f;
    const int height = rgb.height();
    std::vector<double> bands(size_t(height), 0.0);
    const uint16_t* __restrict red = rgb.plane(0);
    const uint16_t* __restrict green = rgb.plane(1);
    const uint16_t* __restrict blue = rgb.plane(2);
    spk::forBands(threads, height, kStatisticsBandRows,
                  [&](int first, int end)
                  {
                      double chains[kChains] = {};
                      const size_t from = rgb.index(0, first);
                      const size_t to = rgb.index(0, end);
                      size_t i = from;
                      for (; i + kChains <= to; i += kChains)
                          for (int k = 0; k < kChains; ++k)
                              chains[k] += greySquare(red[i + k], green[i + k], blue[i + k], greyMean);
                      for (; i < to; ++i)
                          chains[0] += greySquare(red[i], green[i], blue[i], greyMean);
                      double sum = 0;
                      for (const double chain : chains)
                          sum += chain;
                      bands[size_t(first)] = sum;
                  });
    double squares = 0;
    for (const double band : bands)
        squares += band;
    constexpr double kUnitRoundoff = 0x1p-53;
    const double inOrder = double(count - 1);
    const double here = double(count / kChains + 2 * kChains + size_t(height) + 2);
    // k u / (1 - k u) and the distance to the exact sum stay within 5 % of k u while k u is small;
    // a few u more cover the roundings of the bounds themselves.
    if ((inOrder + here) * kUnitRoundoff > 1e-3)
        return std::nullopt;
    const double spread = ((inOrder + here) * 1.05 + 4) * kUnitRoundoff;
    const double low = std::max(squares - squares * spread, 0.0);
    const double high = squares + squares * spread;
    const float lowest = deviationOf(low, count);
    if (lowest != deviationOf(high, count))
        return std::nullopt;
    return lowest;
}

ColourStatistics colourStatistics(const ColourPlanes& rgb, spk::Threads threads)
{
    double greyMean = 0;
    ColourStatistics s = colourSums(rgb, threads, greyMean);
    const std::optional<float> byBands = greyDeviationByBands(rgb, greyMean, threads);
    s.greyStdDev = byBands ? *byBands : greyDeviation(rgb, greyMean);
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
