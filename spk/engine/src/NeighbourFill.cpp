/*
 * Repairs marked pixels by repeated passes over two plane sets. Each pass reads the current planes
 * and maps and writes the next ones, so the order in which pixels are visited does not affect the
 * result. neighbourFill checks its input, copies the current state into the next, runs fillPass
 * and swaps the pairs; fillPixel decides and computes a single pixel. Passes stop when no defect
 * is left or when a pass fills nothing.
 */
#include "NeighbourFill.h"

#include "BitMap.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <utility>

namespace dre
{
namespace
{

constexpr int kWeightSide = 11; // windows up to 21 x 21

using WeightTable = std::array<std::array<double, kWeightSide>, kWeightSide>;

const WeightTable& weights()
{
    // Built once on first use; the language makes that initialisation thread-safe.
    static const WeightTable table = []
    {
        // The centre gets 0 in place of a division by zero. An offset of (3, 4) weighs 1 / 5 =
        // 0.2.
        WeightTable t{};
        for (int i = 0; i < kWeightSide; ++i)
            for (int j = 0; j < kWeightSide; ++j)
                t[static_cast<unsigned>(i)][static_cast<unsigned>(j)] =
                    (i == 0 && j == 0) ? 0.0 : 1.0 / std::sqrt(static_cast<double>(i * i + j * j));
        return t;
    }();
    return table;
}

struct PassCounts
{
    int visited = 0;
    int filled = 0;
};

// With a valid map, the pixels set in it count, even if they are also defects; without one, every
// pixel that is not a defect counts.
bool isValid(const FillMaps& maps, int x, int y)
{
    return maps.validFirst ? mapGet(maps.validFirst, x, y) != 0 : mapGet(maps.defects, x, y) == 0;
}

// Fills one defect pixel into next when enough valid pixels surround it.
bool fillPixel(const Sample* current, Sample* next, int width, int height, const FillMaps& maps,
               const FillWindow& window, int x, int y)
{
    const int x0 = x - window.width / 2;
    const int x1 = x + window.width / 2;
    const int y0 = y - window.height / 2;
    const int y1 = y + window.height / 2;
    // A window reaching past the image has fewer pixels to offer, so it is held to its own
    // minimum, borderPixels.
    const bool clipped = x0 < 0 || y0 < 0 || x1 >= width || y1 >= height;
    const int need = clipped ? window.borderPixels : window.pixels;
    const int cx0 = std::max(0, x0), cx1 = std::min(width - 1, x1);
    const int cy0 = std::max(0, y0), cy1 = std::min(height - 1, y1);
    int valid = 0;
    for (int yy = cy0; yy <= cy1; ++yy)
        for (int xx = cx0; xx <= cx1; ++xx)
            valid += isValid(maps, xx, yy) ? 1 : 0;
    // The test for zero still matters when the required number is 0 or less.
    if (valid < need || valid == 0)
        return false;
    const std::size_t n = planeSamples(width, height);
    double sums[3] = {};
    double weightSum = 0.0;
    for (int yy = cy0; yy <= cy1; ++yy)
        for (int xx = cx0; xx <= cx1; ++xx)
        {
            if (!isValid(maps, xx, yy))
                continue;
            const double w = fillWeight(xx - x, yy - y);
            const std::size_t i = static_cast<std::size_t>(yy) * width + xx;
            for (int c = 0; c < 3; ++c)
                sums[c] += w * current[c * n + i];
            weightSum += w;
        }
    // Reached when the centre is the sole valid pixel, which a valid map allows, since its weight
    // is 0.
    if (weightSum <= 0.0)
        return false;
    const std::size_t i = static_cast<std::size_t>(y) * width + x;
    // A neighbour of 100 at distance 1 and one of 40 at distance 2 give (100 + 20) / 1.5 = 80.
    for (int c = 0; c < 3; ++c)
        next[c * n + i] = static_cast<Sample>(static_cast<int>(sums[c] / weightSum + 0.5));
    return true;
}

PassCounts fillPass(const Sample* current, Sample* next, int width, int height, const FillMaps& maps,
                    const FillWindow& window)
{
    PassCounts counts;
    const DreBitMap* d = maps.defects;
    for (int y = 0; y < height; ++y)
    {
        const std::uint8_t* row = d->rows + y * d->bytesPerRow;
        for (int b = 0; b < d->bytesPerRow; ++b)
        {
            // A zero byte means eight pixels without a defect and is skipped at once.
            if (row[b] == 0)
                continue;
            // The width test keeps out the unused bits of a last byte: at width 20, byte 2 stops
            // at x = 19.
            for (int x = b * 8; x < b * 8 + 8 && x < width; ++x)
            {
                if (!mapGet(d, x, y))
                    continue;
                ++counts.visited;
                if (!fillPixel(current, next, width, height, maps, window, x, y))
                    continue;
                ++counts.filled;
                // The changes go to the next pass's maps. Writing them to the current ones would
                // let pixels filled in this pass count as valid while current still holds their
                // old values.
                mapPut(maps.spare, x, y, 0);
                if (maps.validSecond)
                    mapPut(maps.validSecond, x, y, 1);
            }
        }
    }
    return counts;
}

} // namespace

// Symmetry lets one quadrant serve all signs. Neither offset may exceed 10 in size, as the index
// is not checked.
double fillWeight(int dx, int dy)
{
    return weights()[static_cast<unsigned>(std::abs(dx))][static_cast<unsigned>(std::abs(dy))];
}

// From the second pass on, the caller's current planes are overwritten too, and which set holds
// the answer depends on the number of passes, so read it through result. The map pointers are
// swapped in local copies.
int neighbourFill(Sample* current, Sample* next, int width, int height, FillMaps maps, FillWindow window,
                  Sample** result)
{
    if (!current || !next || !result || !maps.defects || !maps.spare ||
        (maps.validFirst != nullptr) != (maps.validSecond != nullptr))
        return DRE_ERR_NULL_MAP;
    // The half width is the largest table index: 21 gives 10 and passes, 22 gives 11 and is
    // refused.
    if (window.width < 1 || window.height < 1 || window.width / 2 >= kWeightSide ||
        window.height / 2 >= kWeightSide)
        return DRE_ERR_ARGUMENT;
    const DreBitMap* all[] = {maps.defects, maps.spare, maps.validFirst, maps.validSecond};
    for (const DreBitMap* map : all)
        if (map && (map->width != width || map->height != height))
            return DRE_ERR_SIZE;
    for (;;)
    {
        // The full copy carries over the pixels this pass cannot fill.
        copyPlanes(next, current, width, height);
        mapCopy(maps.spare, maps.defects);
        if (maps.validFirst)
            mapCopy(maps.validSecond, maps.validFirst);
        const PassCounts counts = fillPass(current, next, width, height, maps, window);
        // A pass that goes on has filled at least one defect and left at least one, so the number
        // of defects falls each time and the loop ends. DRE_OK is returned even if some pixels
        // could not be filled.
        if (counts.visited == 0 || counts.filled == 0 || counts.filled == counts.visited)
        {
            *result = next;
            return DRE_OK;
        }
        // Pixels filled in this pass count as valid from the next one on.
        std::swap(current, next);
        std::swap(maps.defects, maps.spare);
        std::swap(maps.validFirst, maps.validSecond);
    }
}

} // namespace dre
