// Rectangle operations, counts and line profiles of one-bit maps.

#include "BitMap.h"
#include "BitMapSpan.h"

namespace dre
{
namespace
{

// The line helpers below rely on this check: they treat height 1 as a row and everything else as
// column 0.
bool isLineMap(const DreBitMap* line)
{
    return line->width == 1 || line->height == 1;
}

int lineLength(const DreBitMap* line)
{
    // A 1 x 1 map counts as a row of length 1.
    return line->height == 1 ? line->width : line->height;
}

int lineGet(const DreBitMap* line, int i)
{
    return line->height == 1 ? mapGet(line, i, 0) : mapGet(line, 0, i);
}

void linePut(DreBitMap* line, int i, int value)
{
    if (line->height == 1)
        mapPut(line, i, 0, value);
    else
        mapPut(line, 0, i, value);
}

} // namespace

// The rectangle is checked before the first write, so a refused call leaves the map unchanged.
int mapFillRect(DreBitMap* map, int x0, int y0, int x1, int y1, int value)
{
    if (!map)
        return DRE_ERR_NULL_MAP;
    if (!rectInside(map, x0, y0, x1, y1))
        return DRE_ERR_MEMORY;
    for (int y = y0; y <= y1; ++y)
        fillSpan(map, y, x0, x1, value);
    return DRE_OK;
}

// Each pixel is flipped once, so a second call with the same rectangle restores the map.
int mapInvertRect(DreBitMap* map, int x0, int y0, int x1, int y1)
{
    if (!map)
        return DRE_ERR_NULL_MAP;
    if (!rectInside(map, x0, y0, x1, y1))
        return DRE_ERR_MEMORY;
    for (int y = y0; y <= y1; ++y)
        invertSpan(map, y, x0, x1);
    return DRE_OK;
}

// Copies the whole source first and then paints over what lies outside the rectangle. This also
// works in place, where the copy is skipped.
int mapKeepRect(DreBitMap* destination, const DreBitMap* source, int x0, int y0, int x1, int y1,
                int outsideValue)
{
    if (!destination || !source)
        return DRE_ERR_NULL_MAP;
    if (destination->width != source->width || destination->height != source->height)
        return DRE_ERR_SIZE;
    if (!rectInside(source, x0, y0, x1, y1))
        return DRE_ERR_MEMORY;
    if (destination != source)
    {
        int code = mapCopy(destination, source);
        if (code != DRE_OK)
            return code;
    }
    for (int y = 0; y < destination->height; ++y)
    {
        if (y < y0 || y > y1)
        {
            fillSpan(destination, y, 0, destination->width - 1, outsideValue);
            continue;
        }
        // The spans left and right of the rectangle exist only when it does not touch that edge;
        // without the tests x0 = 0 would ask for a span ending at -1.
        if (x0 > 0)
            fillSpan(destination, y, 0, x0 - 1, outsideValue);
        if (x1 < destination->width - 1)
            fillSpan(destination, y, x1 + 1, destination->width - 1, outsideValue);
    }
    return DRE_OK;
}

int mapCountSet(const DreBitMap* map, int x0, int y0, int x1, int y1, int* count)
{
    if (!map || !count)
        return DRE_ERR_NULL_MAP;
    if (!rectInside(map, x0, y0, x1, y1))
        return DRE_ERR_MEMORY;
    int total = 0;
    for (int y = y0; y <= y1; ++y)
        total += countSpan(map, y, x0, x1);
    *count = total;
    return DRE_OK;
}

// Map and rectangle are checked by mapCountSet, and the clear pixels are the rest of the area:
// columns 2 to 5 and rows 1 to 3 give 4 * 3 = 12 pixels, so 5 set ones leave 7 clear.
int mapCountClear(const DreBitMap* map, int x0, int y0, int x1, int y1, int* count)
{
    int set = 0;
    const int code = mapCountSet(map, x0, y0, x1, y1, &set);
    if (code != DRE_OK)
        return code;
    *count = (x1 - x0 + 1) * (y1 - y0 + 1) - set;
    return DRE_OK;
}

// Goes through the map row by row, adding each row's bits to the column totals, so counts needs
// room for width values and must be zeroed first.
int mapColumnCounts(const DreBitMap* map, int* counts)
{
    if (!map || !counts)
        return DRE_ERR_NULL_MAP;
    for (int x = 0; x < map->width; ++x)
        counts[x] = 0;
    for (int y = 0; y < map->height; ++y)
    {
        const std::uint8_t* row = map->rows + y * map->bytesPerRow;
        for (int b = 0; b < map->bytesPerRow; ++b)
        {
            // An empty byte adds nothing to its eight columns. The loop below stops at the width,
            // so padding bits are never counted.
            if (row[b] == 0)
                continue;
            for (int x = b * 8; x < b * 8 + 8 && x < map->width; ++x)
                counts[x] += (row[b] >> (7 - (x & 7))) & 1;
        }
    }
    return DRE_OK;
}

int mapRowCounts(const DreBitMap* map, int* counts)
{
    if (!map || !counts)
        return DRE_ERR_NULL_MAP;
    for (int y = 0; y < map->height; ++y)
        counts[y] = countSpan(map, y, 0, map->width - 1);
    return DRE_OK;
}

// Each fraction is the set share of a column, from 0 to 1: 3 set pixels in a column of height 12
// give 0.25.
int mapColumnFractions(const DreBitMap* map, double* fractions)
{
    if (!map || !fractions)
        return DRE_ERR_NULL_MAP;
    for (int x = 0; x < map->width; ++x)
    {
        int count = 0;
        for (int y = 0; y < map->height; ++y)
            count += mapGet(map, x, y);
        fractions[x] = static_cast<double>(count) / map->height;
    }
    return DRE_OK;
}

// Divides by the width, so rows of maps of different widths can be compared.
int mapRowFractions(const DreBitMap* map, double* fractions)
{
    if (!map || !fractions)
        return DRE_ERR_NULL_MAP;
    for (int y = 0; y < map->height; ++y)
        fractions[y] = static_cast<double>(countSpan(map, y, 0, map->width - 1)) / map->width;
    return DRE_OK;
}

// Only sets pixels, also where the value equals the threshold. Pixels below it keep their state,
// so marks from earlier calls add up unless the line is cleared first.
int mapMarkProfile(DreBitMap* line, const double* values, double threshold)
{
    if (!line || !values)
        return DRE_ERR_NULL_MAP;
    if (!isLineMap(line))
        return DRE_ERR_SIZE;
    for (int i = 0; i < lineLength(line); ++i)
        if (values[i] >= threshold)
            linePut(line, i, 1);
    return DRE_OK;
}

// Changes the line while reading it, so a run spreads forward through positive values but backward
// by one pixel only. With all values positive, 0 0 1 0 0 becomes 0 1 1 1 1.
int mapBridgeProfile(DreBitMap* line, const double* values)
{
    if (!line || !values)
        return DRE_ERR_NULL_MAP;
    if (!isLineMap(line))
        return DRE_ERR_SIZE;
    const int n = lineLength(line);
    const int firstBefore = n > 0 ? lineGet(line, 0) : 0;
    for (int i = 0; i < n; ++i)
    {
        // A value of 0 or less is a barrier: the pixel stays clear, and the run cannot pass
        // through it.
        if (lineGet(line, i) || values[i] <= 0.0)
            continue;
        const int previous = i == 1 ? firstBefore : (i > 0 ? lineGet(line, i - 1) : 0);
        const int next = i + 1 < n ? lineGet(line, i + 1) : 0;
        if (previous || next)
            linePut(line, i, 1);
    }
    return DRE_OK;
}

// Widths may differ, heights may not. Each row depends on its own source pixel alone, which is
// read before the row is filled, so destination may be the source itself.
int mapSpreadColumn(DreBitMap* destination, const DreBitMap* source, int x)
{
    if (!destination || !source)
        return DRE_ERR_NULL_MAP;
    if (destination->height != source->height)
        return DRE_ERR_SIZE;
    if (x < 0 || x >= source->width)
        return DRE_ERR_MEMORY;
    for (int y = 0; y < destination->height; ++y)
        fillSpan(destination, y, 0, destination->width - 1, mapGet(source, x, y));
    return DRE_OK;
}

// Equal widths mean equal bytes per row, so whole rows are copied, padding included. Heights may
// differ.
int mapSpreadRow(DreBitMap* destination, const DreBitMap* source, int y)
{
    if (!destination || !source)
        return DRE_ERR_NULL_MAP;
    if (destination->width != source->width)
        return DRE_ERR_SIZE;
    if (y < 0 || y >= source->height)
        return DRE_ERR_MEMORY;
    const std::uint8_t* row = source->rows + y * source->bytesPerRow;
    for (int j = 0; j < destination->height; ++j)
        if (destination != source || j != y)
            std::memmove(destination->rows + j * destination->bytesPerRow, row,
                         static_cast<std::size_t>(source->bytesPerRow));
    return DRE_OK;
}

// Works pixel by pixel because the two columns may sit at different bit positions in their bytes.
int mapCopyColumn(DreBitMap* destination, int xd, const DreBitMap* source, int xs)
{
    if (!destination || !source)
        return DRE_ERR_NULL_MAP;
    if (destination->height != source->height)
        return DRE_ERR_SIZE;
    if (xd < 0 || xd >= destination->width || xs < 0 || xs >= source->width)
        return DRE_ERR_MEMORY;
    for (int y = 0; y < destination->height; ++y)
        mapPut(destination, xd, y, mapGet(source, xs, y));
    return DRE_OK;
}

int mapCopyRow(DreBitMap* destination, int yd, const DreBitMap* source, int ys)
{
    if (!destination || !source)
        return DRE_ERR_NULL_MAP;
    if (destination->width != source->width)
        return DRE_ERR_SIZE;
    if (yd < 0 || yd >= destination->height || ys < 0 || ys >= source->height)
        return DRE_ERR_MEMORY;
    // memmove also permits copying a row within one map, even onto itself.
    std::memmove(destination->rows + yd * destination->bytesPerRow, source->rows + ys * source->bytesPerRow,
                 static_cast<std::size_t>(source->bytesPerRow));
    return DRE_OK;
}

} // namespace dre
