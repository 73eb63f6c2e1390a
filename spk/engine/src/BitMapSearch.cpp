// Walks, searches and the disc of one-bit maps.

#include "BitMap.h"
#include "BitMapSpan.h"

#include <algorithm>

namespace dre
{
namespace
{

// Called before the search starts, so a caller sees -1 unless a pixel is really found.
void notFound(int* x, int* y)
{
    *x = -1;
    *y = -1;
}

// First pixel of the polarity in row y at or after x, or -1; whole bytes
// without one are skipped.
int nextInRow(const DreBitMap* map, int polarity, int y, int x)
{
    // Expects a polarity of exactly 0 or 1, since it is compared with mapGet; the callers
    // normalise it first. A start at or beyond the width gives -1, so x + 1 may be passed after a
    // find in the last column.
    const std::uint8_t* row = map->rows + y * map->bytesPerRow;
    const std::uint8_t skip = polarity ? 0x00 : 0xFF;
    while (x < map->width)
    {
        // Only a byte boundary allows a skip. From x = 5 in a row 00 00 10 (hex) of width 20,
        // pixels 5 to 7 are tested singly, the second byte is skipped, and x = 19 is found in the
        // third.
        if ((x & 7) == 0 && row[x >> 3] == skip)
        {
            x += 8;
            continue;
        }
        if (mapGet(map, x, y) == polarity)
            return x;
        ++x;
    }
    return -1;
}

} // namespace

int mapWalk(const DreBitMap* map, int polarity, MapWalkCallback callback, void* user)
{
    if (!map || !callback)
        return DRE_ERR_NULL_MAP;
    const int want = polarity ? 1 : 0;
    // The next pixel is looked up after the callback returns, so the walk sees changes the
    // callback makes to pixels further on.
    for (int y = 0; y < map->height; ++y)
        for (int x = nextInRow(map, want, y, 0); x >= 0; x = nextInRow(map, want, y, x + 1))
            if (const int answer = callback(user, x, y))
                return answer;
    return DRE_OK;
}

int mapFirstSet(const DreBitMap* map, int fromRow, int* x, int* y)
{
    return mapNextPixel(map, 1, 0, std::max(0, fromRow), x, y);
}

// The start pixel itself is included, so a caller going on after a find passes x + 1. DRE_OK comes
// back whether or not something was found; only the coordinates tell.
int mapNextPixel(const DreBitMap* map, int polarity, int fromX, int fromY, int* x, int* y)
{
    if (!map || !x || !y)
        return DRE_ERR_NULL_MAP;
    notFound(x, y);
    const int want = polarity ? 1 : 0;
    for (int row = std::max(0, fromY); row < map->height; ++row)
    {
        // fromX counts only in the starting row; later rows begin at column 0. With a negative
        // fromY the search starts at row 0, and fromX is ignored.
        const int found = nextInRow(map, want, row, row == fromY ? std::max(0, fromX) : 0);
        if (found >= 0)
        {
            *x = found;
            *y = row;
            return DRE_OK;
        }
    }
    return DRE_OK;
}

// The primary axis runs inward from the side and the secondary along each line. For left and right
// the primary coordinate is x, for top and bottom it is y, so the caller must map the answer back
// by side.
int mapScanFromSide(const DreBitMap* map, int x0, int y0, int x1, int y1, int side, int secondaryStep,
                    int polarity, int* primary, int* secondary)
{
    if (!map || !primary || !secondary)
        return DRE_ERR_NULL_MAP;
    notFound(primary, secondary);
    if (!rectInside(map, x0, y0, x1, y1))
        return DRE_ERR_MEMORY;
    const int want = polarity ? 1 : 0;
    const bool vertical = side == MAP_FROM_LEFT || side == MAP_FROM_RIGHT;
    // Any side other than the first three is treated as the bottom.
    const int pFirst = side == MAP_FROM_LEFT    ? x0
                       : side == MAP_FROM_TOP   ? y0
                       : side == MAP_FROM_RIGHT ? x1
                                                : y1;
    const int pLast = side == MAP_FROM_LEFT    ? x1
                      : side == MAP_FROM_TOP   ? y1
                      : side == MAP_FROM_RIGHT ? x0
                                               : y0;
    // From the right with x0 = 2 and x1 = 6 the lines run 6, 5, 4, 3, 2.
    const int pStep = pLast >= pFirst ? 1 : -1;
    const int sLow = vertical ? y0 : x0;
    const int sHigh = vertical ? y1 : x1;
    // A secondaryStep of 0 counts as forward, and larger steps still move by one pixel.
    const int sFirst = secondaryStep >= 0 ? sLow : sHigh;
    const int sStep = secondaryStep >= 0 ? 1 : -1;
    for (int p = pFirst;; p += pStep)
    {
        for (int s = sFirst; s >= sLow && s <= sHigh; s += sStep)
        {
            const int px = vertical ? p : s;
            const int py = vertical ? s : p;
            if (mapGet(map, px, py) == want)
            {
                *primary = p;
                *secondary = s;
                return DRE_OK;
            }
        }
        // Tested after the line was scanned, so the last line is included and a rectangle one line
        // thick works.
        if (p == pLast)
            break;
    }
    return DRE_OK;
}

int mapBoundingBox(const DreBitMap* map, int* left, int* top, int* right, int* bottom)
{
    if (!map || !left || !top || !right || !bottom)
        return DRE_ERR_NULL_MAP;
    *left = *top = *right = *bottom = -1;
    for (int y = 0; y < map->height; ++y)
    {
        const int first = nextInRow(map, 1, y, 0);
        if (first < 0)
            continue;
        int last = first;
        // Hops from set pixel to set pixel to reach the last one; empty bytes in between are
        // skipped by nextInRow.
        for (int x = nextInRow(map, 1, y, first + 1); x >= 0; x = nextInRow(map, 1, y, x + 1))
            last = x;
        // top is still -1 only at the first row with a set pixel, which gives all limits their
        // starting values. After that left and right only widen, and bottom follows each non-empty
        // row.
        if (*top < 0)
        {
            *top = y;
            *left = first;
            *right = last;
        }
        *left = std::min(*left, first);
        *right = std::max(*right, last);
        *bottom = y;
    }
    return DRE_OK;
}

// The pixel (x, y) itself is not tested, and it may lie outside the map. Within a ring scan order
// decides, so the diagonal (x - 1, y - 1) wins over (x + 1, y).
int mapNearestSet(const DreBitMap* map, int x, int y, int limit, int* foundX, int* foundY)
{
    if (!map || !foundX || !foundY)
        return DRE_ERR_NULL_MAP;
    notFound(foundX, foundY);
    for (int d = 1; d <= limit; ++d)
        for (int yy = y - d; yy <= y + d; ++yy)
        {
            if (yy < 0 || yy >= map->height)
                continue;
            const bool edgeRow = yy == y - d || yy == y + d;
            // The ring's top and bottom rows are tested in full, the rows between only at both
            // ends. For d = 2 that is 2 * 5 + 3 * 2 = 16 pixels.
            const int step = edgeRow ? 1 : 2 * d;
            for (int xx = x - d; xx <= x + d; xx += step)
                if (mapInside(map, xx, yy) && mapGet(map, xx, yy))
                {
                    *foundX = xx;
                    *foundY = yy;
                    return DRE_OK;
                }
        }
    return DRE_OK;
}

int mapCircle(DreBitMap* map, int cx, int cy, int diameter, int value)
{
    if (!map)
        return DRE_ERR_NULL_MAP;
    if (diameter < 1)
        return DRE_ERR_ARGUMENT;
    // Diameters 4 and 5 both give radius 2, and diameter 1 gives a single pixel.
    const int radius = diameter / 2;
    // Midpoint circle: every octant pair gives two spans; checked first so a
    // disc that leaves the map writes nothing.
    for (int pass = 0; pass < 2; ++pass)
    {
        int x = radius;
        int y = 0;
        // The sign decides whether x stays or shrinks as y grows. For radius 2 the error starts at
        // -1, so x stays 2 for y = 1; it is then 2, x drops to 1 and the loop ends. The rows are
        // 3, 5, 5, 5 and 3 pixels wide.
        int error = 1 - radius;
        while (x >= y)
        {
            // Each entry is row, first column, last column. Rows can come up more than once, which
            // does no harm because filling with the same value again changes nothing.
            const int spans[4][3] = {{cy - y, cx - x, cx + x},
                                     {cy + y, cx - x, cx + x},
                                     {cy - x, cx - y, cx + y},
                                     {cy + x, cx - y, cx + y}};
            for (const auto& span : spans)
            {
                if (pass == 0 && !rectInside(map, span[1], span[0], span[2], span[0]))
                    return DRE_ERR_MEMORY;
                if (pass == 1)
                    fillSpan(map, span[0], span[1], span[2], value);
            }
            ++y;
            if (error < 0)
                error += 2 * y + 1;
            else
            {
                --x;
                error += 2 * (y - x) + 1;
            }
        }
    }
    return DRE_OK;
}

} // namespace dre
