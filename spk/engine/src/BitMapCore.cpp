// Map life, pixel access and whole-map operations.

#include "BitMap.h"

#include <cstring>
#include <new>

namespace dre
{
namespace
{

// Rounds up to whole bytes: 17 pixels take (17 + 7) / 8 = 3 bytes, the last one with 7 padding
// bits.
int rowBytes(int width)
{
    return (width + 7) / 8;
}

// Leaves rows and dataSize alone, so the caller must already know that bytesPerRow * height bytes
// exist. Equal widths get equal bytesPerRow here, which the byte-wise copies rely on.
void setShape(DreBitMap* map, int width, int height)
{
    map->width = width;
    map->height = height;
    map->bytesPerRow = rowBytes(width);
}

// The code is a truth table: bit 0 stands for A and B both set, bit 1 for A alone, bit 2 for B
// alone, bit 3 for neither, so MAP_XOR is 2 + 4 = 6. Codes 5 and 10 work on r, the value already
// in the result, where the table would name B. The default serves MAP_SET, since both callers
// refuse codes out of range.
std::uint8_t combine(int code, std::uint8_t a, std::uint8_t b, std::uint8_t r)
{
    switch (code)
    {
    case MAP_CLEAR:
        return 0;
    case MAP_AND:
        return a & b;
    case MAP_A_AND_NOT_B:
        return a & ~b;
    case MAP_COPY_A:
        return a;
    case MAP_B_AND_NOT_A:
        return b & ~a;
    case MAP_NO_CHANGE:
        return r;
    case MAP_XOR:
        return a ^ b;
    case MAP_OR:
        return a | b;
    case MAP_NOR:
        return ~(a | b);
    case MAP_XNOR:
        return ~(a ^ b);
    case MAP_INVERT_IN_PLACE:
        return ~r;
    case MAP_NOT_B_OR_A:
        return ~b | a;
    case MAP_NOT_A:
        return ~a;
    case MAP_NOT_A_OR_B:
        return ~a | b;
    case MAP_NAND:
        return ~(a & b);
    default:
        return 0xFF;
    }
}

// Mask of the valid bits of a row's last byte.
std::uint8_t lastByteMask(const DreBitMap* map)
{
    // Always 1 to 8. For width 19 in 3 bytes it is 19 - 16 = 3, and 0xFF00 >> 3 = 0x1FE0 keeps the
    // low byte 0xE0, the three leftmost pixels.
    const int used = map->width - (map->bytesPerRow - 1) * 8;
    return static_cast<std::uint8_t>(0xFF00u >> used);
}

// Only the last byte of a row is masked: mapFill and the inverting codes of mapLogical can leave
// ones in the padding, which must not affect the answer.
bool rowsAll(const DreBitMap* map, std::uint8_t want)
{
    const std::uint8_t mask = lastByteMask(map);
    for (int y = 0; y < map->height; ++y)
    {
        const std::uint8_t* row = map->rows + y * map->bytesPerRow;
        for (int i = 0; i + 1 < map->bytesPerRow; ++i)
            if (row[i] != want)
                return false;
        if ((row[map->bytesPerRow - 1] & mask) != (want & mask))
            return false;
    }
    return true;
}

} // namespace

int mapInitInBlock(void* block, int width, int height, DreBitMap** map)
{
    if (!block || !map)
        return DRE_ERR_NULL_MAP;
    if (width < 1 || height < 1)
        return DRE_ERR_SIZE;
    // The block's size is not known here; the caller must provide room for the header and all
    // rows.
    auto* header = static_cast<DreBitMap*>(block);
    setShape(header, width, height);
    header->dataSize = header->bytesPerRow * height;
    // Tells mapFree that the rows are no allocation of their own.
    header->flags = DRE_MAP_ROWS_INLINE;
    header->reserved = 0;
    header->rows = reinterpret_cast<std::uint8_t*>(header + 1);
    std::memset(header->rows, 0, static_cast<std::size_t>(header->dataSize));
    *map = header;
    return DRE_OK;
}

int mapInitSeparate(DreBitMap* map, int width, int height)
{
    if (!map)
        return DRE_ERR_NULL_MAP;
    if (width < 1 || height < 1)
        return DRE_ERR_SIZE;
    const int size = rowBytes(width) * height;
    auto* rows = new (std::nothrow) std::uint8_t[static_cast<std::size_t>(size)]();
    if (!rows)
        return DRE_ERR_ARGUMENT;
    // The fields change only after the allocation succeeded, so a failed call leaves the map as it
    // was.
    setShape(map, width, height);
    map->dataSize = size;
    map->flags = 0;
    map->reserved = 0;
    map->rows = rows;
    return DRE_OK;
}

int mapReshape(DreBitMap* map, int width, int height)
{
    if (!map)
        return DRE_ERR_NULL_MAP;
    // Bytes count, not pixels: a 17 x 10 map owns 30 bytes, so 40 x 6 (5 * 6 = 30) fits and 41 x 6
    // (36) does not.
    if (width < 1 || height < 1 || rowBytes(width) * height > map->dataSize)
        return DRE_ERR_SIZE;
    setShape(map, width, height);
    // Clears the whole data area, not just the new shape. dataSize itself stays, so a shrunken map
    // can grow back later.
    std::memset(map->rows, 0, static_cast<std::size_t>(map->dataSize));
    return DRE_OK;
}

DreBitMap* mapCreate(int width, int height)
{
    auto* map = new (std::nothrow) DreBitMap{};
    if (map && mapInitSeparate(map, width, height) != DRE_OK)
    {
        delete map;
        return nullptr;
    }
    return map;
}

void mapFree(DreBitMap* map)
{
    if (!map)
        return;
    // Inline rows lie inside the header's own block and must not be deleted separately.
    if ((map->flags & DRE_MAP_ROWS_INLINE) == 0)
        delete[] map->rows;
    delete map;
}

int mapCopy(DreBitMap* destination, const DreBitMap* source)
{
    if (!destination || !source)
        return DRE_ERR_NULL_MAP;
    if (destination == source)
        return DRE_OK;
    if (destination->width != source->width || destination->height != source->height)
        return DRE_ERR_SIZE;
    // Copies the used rows with their padding; bytes the destination owns beyond its current shape
    // stay untouched.
    std::memcpy(destination->rows, source->rows,
                static_cast<std::size_t>(source->bytesPerRow) * static_cast<std::size_t>(source->height));
    return DRE_OK;
}

int mapGetChecked(const DreBitMap* map, int x, int y, int* value)
{
    if (!map || !value)
        return DRE_ERR_NULL_MAP;
    if (!mapInside(map, x, y))
        return DRE_ERR_MEMORY;
    *value = mapGet(map, x, y);
    return DRE_OK;
}

int mapPutChecked(DreBitMap* map, int x, int y, int value)
{
    if (!map)
        return DRE_ERR_NULL_MAP;
    if (!mapInside(map, x, y))
        return DRE_ERR_MEMORY;
    mapPut(map, x, y, value);
    return DRE_OK;
}

void mapFill(DreBitMap* map, int value)
{
    std::memset(map->rows, value ? 0xFF : 0, static_cast<std::size_t>(map->dataSize));
}

bool mapAllClear(const DreBitMap* map)
{
    return rowsAll(map, 0x00);
}

bool mapAllSet(const DreBitMap* map)
{
    return rowsAll(map, 0xFF);
}

// Result may be the same map as a or b, because byte i is read before it is written and no other
// byte depends on it.
int mapLogical(DreBitMap* result, const DreBitMap* a, const DreBitMap* b, int code)
{
    if (!result || !a || !b)
        return DRE_ERR_NULL_MAP;
    if (code < MAP_CLEAR || code > MAP_SET)
        return DRE_ERR_MAP_CODE;
    if (a->width != result->width || a->height != result->height || b->width != result->width ||
        b->height != result->height)
        return DRE_ERR_SIZE;
    const int bytes = result->bytesPerRow * result->height;
    for (int i = 0; i < bytes; ++i)
        result->rows[i] = combine(code, a->rows[i], b->rows[i], result->rows[i]);
    return DRE_OK;
}

int mapLogicalRect(DreBitMap* destination, int dx, int dy, const DreBitMap* source, int sx0, int sy0, int sx1,
                   int sy1, int code)
{
    if (!destination || !source || destination == source)
        return DRE_ERR_NULL_MAP;
    if (code < MAP_CLEAR || code > MAP_SET)
        return DRE_ERR_MAP_CODE;
    // Clipping moves both corners together so the pixel pairing holds: with sx0 = -3 and dx = 5,
    // source column 0 still lands on destination column 8.
    if (sx0 < 0)
    {
        dx -= sx0;
        sx0 = 0;
    }
    if (sy0 < 0)
    {
        dy -= sy0;
        sy0 = 0;
    }
    if (dx < 0)
    {
        sx0 -= dx;
        dx = 0;
    }
    if (dy < 0)
    {
        sy0 -= dy;
        dy = 0;
    }
    if (sx1 > source->width - 1)
        sx1 = source->width - 1;
    if (sy1 > source->height - 1)
        sy1 = source->height - 1;
    int w = sx1 - sx0 + 1;
    int h = sy1 - sy0 + 1;
    if (w > destination->width - dx)
        w = destination->width - dx;
    if (h > destination->height - dy)
        h = destination->height - dy;
    // A rectangle clipped away entirely is an error, not an empty success.
    if (w <= 0 || h <= 0)
        return DRE_ERR_MEMORY;
    for (int j = 0; j < h; ++j)
        for (int i = 0; i < w; ++i)
        {
            // Pixels are widened to full bytes so combine can serve here too. The destination
            // pixel goes in as both b and r, which makes codes 5 and 10 act on it; & 1 picks one
            // of the eight equal bits.
            const std::uint8_t a = mapGet(source, sx0 + i, sy0 + j) ? 0xFF : 0;
            const std::uint8_t b = mapGet(destination, dx + i, dy + j) ? 0xFF : 0;
            mapPut(destination, dx + i, dy + j, combine(code, a, b, b) & 1);
        }
    return DRE_OK;
}

} // namespace dre
