#pragma once
// Map toolkit of the engine over DreBitMap: life, pixel access, whole-map and
// rectangle operations, profiles, scaling, morphology, walks and searches.
// Every function answers DRE_OK or a negative DRE_ERR_* code unless it says
// otherwise; a call that fails part way may leave its result partly written.

#include "dre/DreBitMap.h"
#include "dre/DreCodes.h"

namespace dre
{

// --- Life ---------------------------------------------------------------

// Builds a cleared map at the start of block, rows right after the header
// (dreMapBufferBytes bytes). Width or height below 1: DRE_ERR_SIZE.
int mapInitInBlock(void* block, int width, int height, DreBitMap** map);
// Initialises map over rows allocated apart (DRE_ERR_ARGUMENT when that fails).
int mapInitSeparate(DreBitMap* map, int width, int height);
// New size within the map's data size, cleared; else DRE_ERR_SIZE.
int mapReshape(DreBitMap* map, int width, int height);
// Map on the heap (null on failure); mapFree frees rows allocated apart too.
DreBitMap* mapCreate(int width, int height);
void mapFree(DreBitMap* map);
// Same width and height, else DRE_ERR_SIZE; copying a map onto itself does nothing.
int mapCopy(DreBitMap* destination, const DreBitMap* source);

// --- Pixels -------------------------------------------------------------

inline int mapGet(const DreBitMap* map, int x, int y)
{
    return (map->rows[y * map->bytesPerRow + (x >> 3)] >> (7 - (x & 7))) & 1;
}
inline void mapPut(DreBitMap* map, int x, int y, int value)
{
    std::uint8_t& byte = map->rows[y * map->bytesPerRow + (x >> 3)];
    const std::uint8_t bit = static_cast<std::uint8_t>(0x80u >> (x & 7));
    byte = value ? static_cast<std::uint8_t>(byte | bit) : static_cast<std::uint8_t>(byte & ~bit);
}
inline bool mapInside(const DreBitMap* map, int x, int y)
{
    return x >= 0 && y >= 0 && x < map->width && y < map->height;
}
int mapGetChecked(const DreBitMap* map, int x, int y, int* value);
int mapPutChecked(DreBitMap* map, int x, int y, int value);

// --- Whole maps ---------------------------------------------------------

// Fills every byte, padding included, with 0 or with ones.
void mapFill(DreBitMap* map, int value);
bool mapAllClear(const DreBitMap* map);
bool mapAllSet(const DreBitMap* map);

// Logical codes of mapLogical and mapLogicalRect.
enum MapLogic : int
{
    MAP_CLEAR = 0,
    MAP_AND = 1,
    MAP_A_AND_NOT_B = 2,
    MAP_COPY_A = 3,
    MAP_B_AND_NOT_A = 4,
    MAP_NO_CHANGE = 5,
    MAP_XOR = 6,
    MAP_OR = 7,
    MAP_NOR = 8,
    MAP_XNOR = 9,
    MAP_INVERT_IN_PLACE = 10,
    MAP_NOT_B_OR_A = 11,
    MAP_NOT_A = 12,
    MAP_NOT_A_OR_B = 13,
    MAP_NAND = 14,
    MAP_SET = 15,
};

// result = a op b byte by byte; the three maps of one size. Code 10 inverts
// result in place; code 5 leaves it.
int mapLogical(DreBitMap* result, const DreBitMap* a, const DreBitMap* b, int code);
// Bit by bit over the source rectangle clipped to both maps, with A the source
// pixel (sx0 + i, sy0 + j) and B the destination pixel (dx + i, dy + j); code 10
// inverts the destination rectangle. Source and destination must differ.
int mapLogicalRect(DreBitMap* destination, int dx, int dy, const DreBitMap* source, int sx0, int sy0, int sx1,
                   int sy1, int code);

// Inclusive rectangles that must lie inside the map (else DRE_ERR_MEMORY).
int mapFillRect(DreBitMap* map, int x0, int y0, int x1, int y1, int value);
int mapInvertRect(DreBitMap* map, int x0, int y0, int x1, int y1);
// destination = source inside the rectangle, outsideValue everywhere else.
int mapKeepRect(DreBitMap* destination, const DreBitMap* source, int x0, int y0, int x1, int y1,
                int outsideValue);

// --- Counting and profiles ---------------------------------------------

int mapCountSet(const DreBitMap* map, int x0, int y0, int x1, int y1, int* count);
int mapCountClear(const DreBitMap* map, int x0, int y0, int x1, int y1, int* count);
// counts[x] over the whole height, counts[y] over the whole width.
int mapColumnCounts(const DreBitMap* map, int* counts);
int mapRowCounts(const DreBitMap* map, int* counts);
int mapColumnFractions(const DreBitMap* map, double* fractions);
int mapRowFractions(const DreBitMap* map, double* fractions);
// A line map is one row (n = width) or one column (n = height).
int mapMarkProfile(DreBitMap* line, const double* values, double threshold);
// Sets a clear line pixel whose value is above 0 next to a set one, in one
// pass from the first pixel: each pixel sees its next neighbour as it was
// before the pass, its previous one as it is after that one's step, except
// that the second pixel sees the first as it was before the pass.
int mapBridgeProfile(DreBitMap* line, const double* values);
// Every row of destination = the value of source's column x in that row.
int mapSpreadColumn(DreBitMap* destination, const DreBitMap* source, int x);
// Every row of destination = row y of source.
int mapSpreadRow(DreBitMap* destination, const DreBitMap* source, int y);
int mapCopyColumn(DreBitMap* destination, int xd, const DreBitMap* source, int xs);
int mapCopyRow(DreBitMap* destination, int yd, const DreBitMap* source, int ys);

// --- Scaling and morphology --------------------------------------------

// Positive factors enlarge (a pixel becomes an fx x fy block), negative ones
// reduce (a pixel is set when any of its |fx| x |fy| block is).
int mapScale(DreBitMap* result, const DreBitMap* source, int fx, int fy);
// For every source pixel equal to polarity, the w x h rectangle from the pixel
// minus (w/2, h/2), clipped, takes the polarity; the rest copies the source.
int mapDilate(DreBitMap* result, const DreBitMap* source, int polarity, int w, int h);
// A pixel is set when the w x h window centred on it lies inside and is all set.
int mapErode(DreBitMap* result, const DreBitMap* source, int w, int h);
// For every source pixel of the polarity the template, moved by the pixel minus
// the anchor, is or-ed into (polarity 1) or cleared from (0) the result.
int mapStamp(DreBitMap* result, const DreBitMap* source, int polarity, const DreBitMap* stamp, int ax,
             int ay);
// result(x, y) = polarity where every set template pixel covers a source pixel
// of the polarity.
int mapHitTest(DreBitMap* result, const DreBitMap* source, const DreBitMap* stamp, int ax, int ay,
               int polarity);

// --- Walks and searches -------------------------------------------------

using MapWalkCallback = int (*)(void* user, int x, int y);
// Every pixel of the polarity in scan order; the first non-zero answer stops
// the walk and is returned.
int mapWalk(const DreBitMap* map, int polarity, MapWalkCallback callback, void* user);
// These searches leave (-1, -1) when nothing is found.
int mapFirstSet(const DreBitMap* map, int fromRow, int* x, int* y);
int mapNextPixel(const DreBitMap* map, int polarity, int fromX, int fromY, int* x, int* y);
enum MapSide : int
{
    MAP_FROM_LEFT = 0,
    MAP_FROM_TOP = 1,
    MAP_FROM_RIGHT = 2,
    MAP_FROM_BOTTOM = 3,
};
// Scans the rectangle line by line from the side inward, each line in the
// secondary direction (+1 or -1); answers (primary, secondary) coordinates.
int mapScanFromSide(const DreBitMap* map, int x0, int y0, int x1, int y1, int side, int secondaryStep,
                    int polarity, int* primary, int* secondary);
// All -1 on an empty map.
int mapBoundingBox(const DreBitMap* map, int* left, int* top, int* right, int* bottom);
// Rings of Chebyshev distance 1..limit round (x, y), each in scan order.
int mapNearestSet(const DreBitMap* map, int x, int y, int limit, int* foundX, int* foundY);

// Asked before a pixel joins a growth (from = -1, -1 for the seed): non-zero
// accepts, a negative answer aborts the growth with it.
using MapGrowCallback = int (*)(void* user, int fromX, int fromY, int toX, int toY);
// Grows from the seed over source pixels equal to value without recursion;
// joined pixels are flipped in source, wait in waiting and, when expanded,
// take resultValue in result (optional). A null callback accepts every pixel.
int mapGrowRegion(DreBitMap* result, int resultValue, DreBitMap* source, int value, DreBitMap* waiting,
                  int seedX, int seedY, MapGrowCallback accept, void* user, bool eightConnected = true);

// Disc of the diameter round (cx, cy) in horizontal spans.
int mapCircle(DreBitMap* map, int cx, int cy, int diameter, int value);

} // namespace dre
