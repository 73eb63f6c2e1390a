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
constexpr size_t kColourRun = 65536;

struct RedAndSums
{
    // The smallest red starts from the largest sample a plane can hold.
    int largestRed = 0;
    int smallestRed = std::numeric_limits<uint16_t>::max();
    uint64_t red = 0;
    uint64_t green = 0;
    uint64_t blue = 0;
    unsigned __int128 greySquares = 0; // of 3 red + 6 green + blue
};

struct PlaneSums
{
    int largest = 0;
    int smallest = 255;
    uint64_t sum = 0;
    uint64_t squares = 0;
};

// Runs whose sums fit 32 bits (65535 x 65536 < 2^32) and whose grey squares fit 64 (655350^2 x 65536
// < 2^64), so that they go on vectors.
[[gnu::always_inline]] inline void addColourRunOf(const uint16_t* __restrict red,
                                                  const uint16_t* __restrict green,
                                                  const uint16_t* __restrict blue, size_t start, size_t stop,
                                                  RedAndSums& b)
{
    uint16_t largest = 0;
    uint16_t smallest = std::numeric_limits<uint16_t>::max();
    uint32_t r = 0;
    uint32_t g = 0;
    uint32_t bl = 0;
    uint64_t squares = 0;
    for (size_t i = start; i < stop; ++i)
    {
        largest = std::max(largest, red[i]);
        smallest = std::min(smallest, red[i]);
        r += red[i];
        g += green[i];
        bl += blue[i];
        const uint64_t t = uint32_t(3 * red[i] + 6 * green[i] + blue[i]);
        squares += t * t;
    }
    b.largestRed = std::max(b.largestRed, int(largest));
    b.smallestRed = std::min(b.smallestRed, int(smallest));
    b.red += r;
    b.green += g;
    b.blue += bl;
    b.greySquares += squares;
}

void addColourRunPlain(const uint16_t* red, const uint16_t* green, const uint16_t* blue, size_t start,
                       size_t stop, RedAndSums& b)
{
    addColourRunOf(red, green, blue, start, stop, b);
}

[[gnu::target("avx2")]] void addColourRunAvx2(const uint16_t* red, const uint16_t* green,
                                              const uint16_t* blue, size_t start, size_t stop, RedAndSums& b)
{
    addColourRunOf(red, green, blue, start, stop, b);
}

void addColourRun(const uint16_t* red, const uint16_t* green, const uint16_t* blue, size_t start, size_t stop,
                  RedAndSums& b)
{
    static const bool avx2 = __builtin_cpu_supports("avx2");
    avx2 ? addColourRunAvx2(red, green, blue, start, stop, b)
         : addColourRunPlain(red, green, blue, start, stop, b);
}

} // namespace

ColourStatistics colourSums(const ColourPlanes& rgb, spk::Threads threads, double& greyMean, GreySums* grey)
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
                      const size_t to = rgb.index(0, end);
                      for (size_t start = rgb.index(0, first); start < to; start += kColourRun)
                          addColourRun(red, green, blue, start, std::min(to, start + kColourRun), b);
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
        total.greySquares += b.greySquares;
    }
    if (grey)
        *grey = {3 * total.red + 6 * total.green + total.blue, total.greySquares};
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

// The squares of [from, to) summed in kChains chains side by side, then the chains one after the
// other; the tail goes to the first chain.
template <typename Sample>
[[gnu::always_inline]] inline double
chainedSquaresOf(const Sample* __restrict red, const Sample* __restrict green, const Sample* __restrict blue,
                 size_t from, size_t to, double greyMean)
{
    double chains[kChains] = {};
    size_t i = from;
    for (; i + kChains <= to; i += kChains)
        for (int k = 0; k < kChains; ++k)
            chains[k] += greySquare(red[i + k], green[i + k], blue[i + k], greyMean);
    for (; i < to; ++i)
        chains[0] += greySquare(red[i], green[i], blue[i], greyMean);
    double sum = 0;
    for (const double chain : chains)
        sum += chain;
    return sum;
}

double chainedSquaresPlain(const uint16_t* red, const uint16_t* green, const uint16_t* blue, size_t from,
                           size_t to, double greyMean)
{
    return chainedSquaresOf(red, green, blue, from, to, greyMean);
}

// The same operations on wider vectors: every lane rounds as the plain code does (no fused
// multiply-add, which this target leaves out).
[[gnu::target("avx2")]] double chainedSquaresAvx2(const uint16_t* red, const uint16_t* green,
                                                  const uint16_t* blue, size_t from, size_t to,
                                                  double greyMean)
{
    return chainedSquaresOf(red, green, blue, from, to, greyMean);
}

double chainedSquares(const uint16_t* red, const uint16_t* green, const uint16_t* blue, size_t from,
                      size_t to, double greyMean)
{
    static const bool avx2 = __builtin_cpu_supports("avx2");
    return avx2 ? chainedSquaresAvx2(red, green, blue, from, to, greyMean)
                : chainedSquaresPlain(red, green, blue, from, to, greyMean);
}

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

// Each term is the square of d = (t * 0.1 rounded - mean) rounded, t = 3 red + 6 green + blue; e = t c - mean
// exactly, c the double nearest 0.1, is d before its two roundings, so |d - e| <= u (t c + |e|) (1 + u),
// and |d^2 rounded - e^2| <= 2u t c |e| + 4u e^2 + 4u^2 (t^2 c^2 + e^2) a term, u the unit roundoff.
// The sum of t c |e| is at most c sqrt(sum t^2 . sum e^2) and sum e^2 = c^2 sum t^2 - 2 c mean sum t +
// n mean^2: the whole numbers the colour sums count bound the exact sum of the terms, and (as for the
// sum by bands) the sum in pixel order lies within (n - 1) u of it.
std::optional<float> greyDeviationFromSums(const GreySums& sums, size_t count, double greyMean)
{
    if (count == 0)
        return 0.0f;
    using Wide = long double;
    constexpr Wide kWideRoundoff = std::numeric_limits<Wide>::epsilon() / 2;
    constexpr Wide kRoundoff = 0x1p-53L;
    const Wide c = Wide(0.1);
    const Wide m = Wide(greyMean);
    const Wide n = Wide(count);
    const Wide squares = Wide(sums.squares);
    const Wide first = c * c * squares;
    const Wide second = 2 * c * m * Wide(sums.sum);
    const Wide third = n * m * m;
    const Wide error = 8 * kWideRoundoff * (first + std::fabs(second) + third);
    const Wide exact = first - second + third;
    const Wide exactLow = std::max(exact - error, Wide(0));
    const Wide exactHigh = exact + error;
    const Wide terms = Wide(2.01) * kRoundoff * c * std::sqrt(squares * exactHigh) +
                       Wide(4.01) * kRoundoff * exactHigh +
                       4 * kRoundoff * kRoundoff * (c * c * squares + exactHigh);
    const Wide inOrder = Wide(1.05) * Wide(count - 1) * kRoundoff;
    if (inOrder > Wide(1e-3))
        return std::nullopt;
    const Wide low = std::max(exactLow - terms, Wide(0)) * (1 - inOrder);
    const Wide high = (exactHigh + terms) * (1 + inOrder);
    // Rounded outwards to doubles.
    const double lowest = std::nextafter(double(low), 0.0);
    const double highest = std::nextafter(double(high), std::numeric_limits<double>::infinity());
    const float below = deviationOf(std::max(lowest, 0.0), count);
    if (below != deviationOf(highest, count))
        return std::nullopt;
    return below;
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
                      const double sum =
                          chainedSquares(red, green, blue, rgb.index(0, first), rgb.index(0, end), greyMean);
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

std::optional<float> greyDeviationProved(const ColourPlanes& rgb, const GreySums& sums, double greyMean,
                                         spk::Threads threads)
{
    const std::optional<float> fromSums =
        greyDeviationFromSums(sums, size_t(rgb.width()) * size_t(rgb.height()), greyMean);
    return fromSums ? fromSums : greyDeviationByBands(rgb, greyMean, threads);
}

ColourStatistics colourStatistics(const ColourPlanes& rgb, spk::Threads threads)
{
    double greyMean = 0;
    GreySums sums;
    ColourStatistics s = colourSums(rgb, threads, greyMean, &sums);
    const std::optional<float> known = greyDeviationProved(rgb, sums, greyMean, threads);
    s.greyStdDev = known ? *known : greyDeviation(rgb, greyMean);
    return s;
}

namespace
{

// Samples of a run whose sums of values and of squares fit 32 bits (255 x 255 x 65536 < 2^32).
constexpr int kRunSamples = 65536;

// The largest, the smallest, the sum and the sum of squares of a row's samples, into sums.
void addInfraredRow(const uint8_t* __restrict row, int width, PlaneSums& sums)
{
    for (int start = 0; start < width; start += kRunSamples)
    {
        const int end = std::min(width, start + kRunSamples);
        uint8_t largest = 0;
        uint8_t smallest = 255;
        uint32_t sum = 0;
        uint32_t squares = 0;
        for (int x = start; x < end; ++x)
        {
            const uint32_t v = row[x];
            largest = std::max(largest, row[x]);
            smallest = std::min(smallest, row[x]);
            sum += v;
            squares += v * v;
        }
        sums.largest = std::max(sums.largest, int(largest));
        sums.smallest = std::min(sums.smallest, int(smallest));
        sums.sum += sum;
        sums.squares += squares;
    }
}

} // namespace

// One pass: the squares around the truncated mean come from the sums of values and of squares,
// whole numbers both ways.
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
                          addInfraredRow(&infrared.at(0, y), infrared.width(), b);
                      bands[size_t(first)] = b;
                  });
    PlaneSums total;
    for (const PlaneSums& b : bands)
    {
        total.largest = std::max(total.largest, b.largest);
        total.smallest = std::min(total.smallest, b.smallest);
        total.sum += b.sum;
        total.squares += b.squares;
    }
    s.largest = total.largest;
    s.smallest = total.smallest;
    s.mean = int(total.sum / count);
    // The sum of (v - mean)^2: squares - 2 mean sum + count mean^2, at least 0.
    const unsigned __int128 mean = unsigned(s.mean);
    const unsigned __int128 squares =
        total.squares + count * mean * mean - 2 * mean * (unsigned __int128)total.sum;
    s.stdDev = int(std::sqrt(double(squares) / double(count)));
    return s;
}

} // namespace xspk
