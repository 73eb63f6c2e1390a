/*
 * Sets bits in a map where the samples of a pixel pass a comparison, over three channels or a
 * single plane. The three-channel functions each hand a lambda to mark, which checks the map, the
 * rectangle and the sizes before it visits a pixel. Since bits are only set, results of several
 * calls accumulate in one map unless the caller clears it in between.
 */
#include "ChannelTests.h"

#include "BitMap.h"

namespace dre
{
namespace
{

// Pixels are read in image coordinates and bits written relative to the rectangle's corner: with
// x0 = 10, pixel 12 sets column 2. An error code is returned before any bit is written.
template <typename Test>
int mark(const Sample* planes, int width, int height, DreBitMap* map, const DreRegion* rect, Test test)
{
    if (!map)
        return DRE_ERR_NULL_MAP;
    // Without a rectangle the whole image is taken; a width of 0 then gives x1 = -1 and ends as an
    // argument error.
    const DreRegion r = rect ? *rect : DreRegion{0, 0, width - 1, height - 1};
    if (r.x0 < 0 || r.y0 < 0 || r.x0 > r.x1 || r.y0 > r.y1 || r.x1 >= width || r.y1 >= height)
        return DRE_ERR_ARGUMENT;
    if (map->width != r.x1 - r.x0 + 1 || map->height != r.y1 - r.y0 + 1)
        return DRE_ERR_SIZE;
    const std::size_t n = planeSamples(width, height);
    for (int y = r.y0; y <= r.y1; ++y)
        for (int x = r.x0; x <= r.x1; ++x)
        {
            const std::size_t i = static_cast<std::size_t>(y) * width + x;
            // Channels lie one whole plane after another, so the values of one pixel are n samples
            // apart.
            const int v[3] = {planes[i], planes[n + i], planes[2 * n + i]};
            if (test(v))
                mapPut(map, x - r.x0, y - r.y0, 1);
        }
    return DRE_OK;
}

} // namespace

int markAllAtLeast(const Sample* planes, int width, int height, const int values[3], DreBitMap* map)
{
    return mark(planes, width, height, map, nullptr,
                [&](const int* v) { return v[0] >= values[0] && v[1] >= values[1] && v[2] >= values[2]; });
}

int markAllAtMost(const Sample* planes, int width, int height, const int values[3], DreBitMap* map)
{
    return mark(planes, width, height, map, nullptr,
                [&](const int* v) { return v[0] <= values[0] && v[1] <= values[1] && v[2] <= values[2]; });
}

int markAnyAtLeast(const Sample* planes, int width, int height, const int values[3], DreBitMap* map)
{
    return mark(planes, width, height, map, nullptr,
                [&](const int* v) { return v[0] >= values[0] || v[1] >= values[1] || v[2] >= values[2]; });
}

int markAllWithin(const Sample* planes, int width, int height, const int low[3], const int high[3],
                  DreBitMap* map)
{
    return mark(planes, width, height, map, nullptr,
                [&](const int* v)
                {
                    for (int c = 0; c < 3; ++c)
                        if (v[c] < low[c] || v[c] > high[c])
                            return false;
                    return true;
                });
}

int markAllAboveOrAllBelow(const Sample* planes, int width, int height, const int low[3], const int high[3],
                           DreBitMap* map)
{
    return mark(planes, width, height, map, nullptr,
                [&](const int* v)
                {
                    // Channels must agree on the side: with lows 100 and highs 50, (120, 130, 110)
                    // and (40, 30, 50) pass, while (120, 40, 40) fails both tests.
                    const bool above = v[0] >= low[0] && v[1] >= low[1] && v[2] >= low[2];
                    const bool below = v[0] <= high[0] && v[1] <= high[1] && v[2] <= high[2];
                    return above || below;
                });
}

int markDark(const Sample* planes, int width, int height, const int low[3], const int high[3], DreBitMap* map,
             const DreRegion* rect)
{
    return mark(planes, width, height, map, rect,
                [&](const int* v)
                {
                    const bool all = v[0] <= low[0] && v[1] <= low[1] && v[2] <= low[2];
                    // With lows 128 and highs 115, (120, 110, 128) passes through its second
                    // channel, but (120, 118, 128) has none below 115 and fails.
                    return all && (v[0] < high[0] || v[1] < high[1] || v[2] < high[2]);
                });
}

int markLight(const Sample* planes, int width, int height, const int low[3], const int high[3],
              DreBitMap* map, const DreRegion* rect)
{
    return mark(planes, width, height, map, rect,
                [&](const int* v)
                {
                    const bool all = v[0] >= low[0] && v[1] >= low[1] && v[2] >= low[2];
                    // With lows 128 and highs 140, (130, 141, 128) passes and (130, 141, 127)
                    // fails on its last channel.
                    return all && (v[0] > high[0] || v[1] > high[1] || v[2] > high[2]);
                });
}

int markPlaneAtLeast(const Sample* plane, int width, int height, int level, DreBitMap* map)
{
    if (!map)
        return DRE_ERR_NULL_MAP;
    if (map->width != width || map->height != height)
        return DRE_ERR_SIZE;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if (plane[y * width + x] >= level)
                mapPut(map, x, y, 1);
    return DRE_OK;
}

} // namespace dre
