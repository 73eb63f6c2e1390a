/*
 * Replaces one defect pixel by a distance-weighted mean of valid pixels along eight directions
 * through it. Each direction is walked both ways, and the difference between the colour means of
 * its two sides is its cost; the cheapest directions supply the mean. If no direction has enough
 * pixels on both sides, all valid pixels in reach are used, and the reach grows only while none is
 * found. Offsets come from tables shared by all calls, values are read from source and the result
 * goes to output.
 */
#include "DirectionalFill.h"

#include "BitMap.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

namespace dre
{
namespace
{

constexpr int kDirections = 8;
constexpr int kOffsets = 256;

using OffsetTables = std::array<std::array<DirectionOffset, kOffsets>, kDirections>;

// Up only for a positive value with a fraction of at least one half.
int roundedOffset(double v)
{
    // So 2.5 becomes 3 and 2.4 becomes 2, while -2.2 becomes -3: negative values are floored.
    const double down = std::floor(v);
    return v > 0 && v - down >= 0.5 ? static_cast<int>(down) + 1 : static_cast<int>(down);
}

const OffsetTables& offsetTables()
{
    // Built once on first use; the language makes that initialisation thread-safe.
    static const OffsetTables tables = []
    {
        OffsetTables t{};
        for (int d = 0; d < kDirections; ++d)
        {
            const double theta = d * 22.5 * std::numbers::pi / 180.0;
            const double tangent = std::tan(theta);
            for (int k = 0; k < kOffsets; ++k)
            {
                DirectionOffset o{k, 0};
                // The tangent has no usable value at 90 degrees, so the vertical direction is set
                // directly.
                if (d == 4)
                    o = {0, k};
                else if (d != 0 && std::fabs(std::cos(theta)) >= std::fabs(std::sin(theta)))
                {
                    // k counts steps along the longer axis, so the walk leaves no gaps: direction
                    // 1 at k = 10 gives 4.14, hence (10, 4).
                    o = {k, roundedOffset(tangent * k)};
                    // Turns the shallow directions beyond 90 degrees so that they too point to
                    // growing y: direction 7 at k = 10 goes from (10, -5) to (-10, 5).
                    if (tangent < 0)
                        o = {-o.dx, -o.dy};
                }
                else if (d != 0)
                    o = {roundedOffset(k / tangent), k};
                t[static_cast<unsigned>(d)][static_cast<unsigned>(k)] = o;
            }
        }
        return t;
    }();
    return tables;
}

struct Side
{
    int count = 0;
    double sum[3] = {};
};

struct Walker
{
    const Sample* source;
    int width;
    int height;
    std::size_t n;
    const DreBitMap* defects;
    int x;
    int y;

    bool valid(int px, int py) const
    {
        // The bounds are tested first, so mapGet is asked only about pixels inside the image.
        return px >= 0 && py >= 0 && px < width && py < height && !mapGet(defects, px, py);
    }
    int sample(int c, int px, int py) const
    {
        return source[c * n + static_cast<std::size_t>(py) * width + px];
    }
};

// The valid pixels of one side of a direction within the reach (at most limit).
template <typename Visit>
void walkSide(const Walker& w, int direction, int sign, int reach, int limit, Visit visit)
{
    // Invalid pixels are skipped without ending the walk, and only visited ones count towards the
    // limit. Starting at k = 1 leaves out the pixel being filled, whose zero distance would make
    // distanceWeight divide by zero. The reach must stay below kOffsets, the length of the tables.
    int taken = 0;
    for (int k = 1; k <= reach && taken < limit; ++k)
    {
        const DirectionOffset o = directionOffset(direction, k);
        const int px = w.x + sign * o.dx;
        const int py = w.y + sign * o.dy;
        if (!w.valid(px, py))
            continue;
        visit(px, py, o);
        ++taken;
    }
}

double distanceWeight(const DirectionOffset& o)
{
    return 1.0 / std::sqrt(static_cast<double>(o.dx * o.dx + o.dy * o.dy));
}

} // namespace

DirectionOffset directionOffset(int direction, int k)
{
    return offsetTables()[static_cast<unsigned>(direction)][static_cast<unsigned>(k)];
}

int directionalFillPixel(const Sample* source, Sample* output, int width, int height,
                         const DreBitMap* defects, int x, int y, int searchLength)
{
    const Walker w{source, width, height, planeSamples(width, height), defects, x, y};
    // A complete direction needs at least one valid pixel on each side, and
    // the reach grows by at least one pixel, whatever the search length.
    const int perSide = std::max(1, searchLength / 8);
    const int growth = std::max(1, searchLength / 4);
    // A search length of 32 asks for 4 pixels per side and tries reaches 16, 24 and so on up to
    // 248.
    for (int reach = std::max(1, searchLength / 2); reach < kOffsets; reach += growth)
    {
        double cost[kDirections] = {};
        bool complete[kDirections] = {};
        bool anyValid = false;
        // A negative value means that no direction is complete yet; real costs are sums of squares
        // and cannot be negative.
        double lowest = -1.0;
        for (int d = 0; d < kDirections; ++d)
        {
            Side sides[2];
            for (int s = 0; s < 2; ++s)
                walkSide(w, d, s == 0 ? 1 : -1, reach, kOffsets,
                         [&](int px, int py, const DirectionOffset&)
                         {
                             ++sides[s].count;
                             for (int c = 0; c < 3; ++c)
                                 sides[s].sum[c] += w.sample(c, px, py);
                         });
            anyValid = anyValid || sides[0].count > 0 || sides[1].count > 0;
            complete[d] = sides[0].count >= perSide && sides[1].count >= perSide;
            if (!complete[d])
                continue;
            cost[d] = 0.0;
            for (int c = 0; c < 3; ++c)
            {
                const double diff = sides[0].sum[c] / sides[0].count - sides[1].sum[c] / sides[1].count;
                cost[d] += diff * diff;
            }
            if (lowest < 0 || cost[d] < lowest)
                lowest = cost[d];
        }
        // Past this point at least one pixel will be added below, so weights cannot be zero in the
        // final division.
        if (!anyValid)
            continue;
        double sums[3] = {};
        double weights = 0.0;
        auto add = [&](int px, int py, const DirectionOffset& o)
        {
            const double weight = distanceWeight(o);
            for (int c = 0; c < 3; ++c)
                sums[c] += weight * w.sample(c, px, py);
            weights += weight;
        };
        for (int d = 0; d < kDirections; ++d)
        {
            // With a lowest cost of 100, directions up to 130 take part; with a lowest cost of 0,
            // only those that match exactly.
            const bool used = lowest >= 0 ? complete[d] && cost[d] <= 1.3 * lowest : true;
            if (!used)
                continue;
            // Complete directions give just their perSide nearest valid pixels on each side,
            // although the cost was measured over the whole reach.
            const int limit = lowest >= 0 ? perSide : kOffsets;
            walkSide(w, d, 1, reach, limit, add);
            walkSide(w, d, -1, reach, limit, add);
        }
        const std::size_t i = static_cast<std::size_t>(y) * width + x;
        // A weighted mean lies between the smallest and largest sample used, so the rounded value
        // fits a Sample.
        for (int c = 0; c < 3; ++c)
            output[c * w.n + i] = static_cast<Sample>(std::floor(sums[c] / weights + 0.5));
        return DRE_OK;
    }
    return DRE_ERR_ARGUMENT;
}

} // namespace dre
