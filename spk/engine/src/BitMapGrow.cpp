// Region growing without recursion: joined pixels wait in a map, and the
// order of expansion follows the neighbours that joined above or beside.

#include "BitMap.h"

namespace dre
{
namespace
{

struct Point
{
    int x;
    int y;
};

// The order matters: neighbours above come first, then those beside, then those below.
// mapGrowRegion asks the callback in this order and continues with the first one joined above or
// beside.
constexpr Point kEight[] = {{-1, -1}, {0, -1}, {1, -1}, {-1, 0}, {1, 0}, {-1, 1}, {0, 1}, {1, 1}};
constexpr Point kFour[] = {{0, -1}, {-1, 0}, {1, 0}, {0, 1}};

bool sameShape(const DreBitMap* a, const DreBitMap* b)
{
    return a->width == b->width && a->height == b->height;
}

// First waiting pixel from row fromRow downward, then from the top.
bool nextWaiting(const DreBitMap* waiting, int fromRow, Point* next)
{
    // mapNextPixel leaves -1 when nothing is found, so x tells whether a second search from the
    // top is needed.
    int x = -1;
    int y = -1;
    mapNextPixel(waiting, 1, 0, fromRow, &x, &y);
    if (x < 0 && fromRow > 0)
        mapNextPixel(waiting, 1, 0, 0, &x, &y);
    if (x < 0)
        return false;
    *next = {x, y};
    return true;
}

} // namespace

// Each turn expands one pixel: it leaves waiting, is written to result, and its matching
// neighbours join. The growth ends when nothing waits any more. When the callback aborts, pixels
// already flipped in source and written to result stay so.
int mapGrowRegion(DreBitMap* result, int resultValue, DreBitMap* source, int value, DreBitMap* waiting,
                  int seedX, int seedY, MapGrowCallback accept, void* user, bool eightConnected)
{
    if (!source || !waiting || source == waiting || result == source || result == waiting)
        return DRE_ERR_NULL_MAP;
    if (!sameShape(source, waiting) || (result && !sameShape(source, result)))
        return DRE_ERR_SIZE;
    if (!mapInside(source, seedX, seedY))
        return DRE_ERR_MEMORY;
    mapFill(waiting, 0);
    const int want = value ? 1 : 0;
    // A seed of the other value is an empty growth, not an error; only waiting has been cleared by
    // then.
    if (mapGet(source, seedX, seedY) != want)
        return DRE_OK;
    if (accept)
    {
        const int answer = accept(user, -1, -1, seedX, seedY);
        if (answer < 0)
            return answer;
        if (answer == 0)
            return DRE_OK;
    }
    auto join = [&](int x, int y)
    {
        // The flip marks the pixel as taken, so it no longer equals want and cannot join twice.
        // This bounds the loop by the number of pixels.
        mapPut(source, x, y, 1 - want);
        mapPut(waiting, x, y, 1);
    };
    join(seedX, seedY);

    const Point* neighbours = eightConnected ? kEight : kFour;
    const int neighbourCount = eightConnected ? 8 : 4;
    Point current{seedX, seedY};
    for (;;)
    {
        mapPut(waiting, current.x, current.y, 0);
        if (result)
            mapPut(result, current.x, current.y, resultValue ? 1 : 0);
        bool haveNext = false;
        Point next{};
        for (int i = 0; i < neighbourCount; ++i)
        {
            const int nx = current.x + neighbours[i].x;
            const int ny = current.y + neighbours[i].y;
            if (!mapInside(source, nx, ny) || mapGet(source, nx, ny) != want)
                continue;
            if (accept)
            {
                const int answer = accept(user, current.x, current.y, nx, ny);
                if (answer < 0)
                    return answer;
                // A refused neighbour is not flipped, so it may be offered again from another
                // pixel.
                if (answer == 0)
                    continue;
            }
            join(nx, ny);
            // Only the first such neighbour is expanded next; the others keep waiting.
            if (!haveNext && ny <= current.y)
            {
                next = {nx, ny};
                haveNext = true;
            }
        }
        // With no neighbour above or beside, the search resumes at the current row and wraps round
        // to the top.
        if (!haveNext && !nextWaiting(waiting, current.y, &next))
            return DRE_OK;
        current = next;
    }
}

} // namespace dre
