// Scaling, dilation, erosion and template operations of one-bit maps.

#include "BitMap.h"
#include "BitMapSpan.h"

#include <algorithm>

namespace dre
{
namespace
{

// Result extent along one axis for a factor, or -1 when the factor is 0.
int scaledExtent(int extent, int factor)
{
    if (factor > 0)
        return extent * factor;
    // Integer division drops an incomplete block: width 17 with factor -4 gives 4, and source
    // column 16 is never read.
    if (factor < 0)
        return extent / -factor;
    return -1;
}

// Corners are inclusive; stops at the first row with a set pixel.
bool anySetIn(const DreBitMap* map, int x0, int y0, int x1, int y1)
{
    for (int y = y0; y <= y1; ++y)
        if (countSpan(map, y, x0, x1) != 0)
            return true;
    return false;
}

} // namespace

// Both directions share one loop over the result: each result pixel is traced back to a source
// rectangle, which is a single pixel along an enlarged axis. The two axes are independent, so one
// may enlarge while the other reduces.
int mapScale(DreBitMap* result, const DreBitMap* source, int fx, int fy)
{
    if (!result || !source || fx == 0 || fy == 0)
        return DRE_ERR_NULL_MAP;
    if (result->width != scaledExtent(source->width, fx) ||
        result->height != scaledExtent(source->height, fy))
        return DRE_ERR_SIZE;
    for (int y = 0; y < result->height; ++y)
    {
        // With fy = 3, row 7 reads source row 7 / 3 = 2. With fy = -3, row 2 starts at 2 * 3 = 6
        // and ends at 6 + 3 - 1 = 8.
        const int sy0 = fy > 0 ? y / fy : y * -fy;
        const int sy1 = fy > 0 ? sy0 : sy0 - fy - 1;
        for (int x = 0; x < result->width; ++x)
        {
            const int sx0 = fx > 0 ? x / fx : x * -fx;
            const int sx1 = fx > 0 ? sx0 : sx0 - fx - 1;
            mapPut(result, x, y, anySetIn(source, sx0, sy0, sx1, sy1) ? 1 : 0);
        }
    }
    return DRE_OK;
}

// Reads only source and writes only result, so a pixel added by one rectangle never spreads
// further. That is why the two maps must differ.
int mapDilate(DreBitMap* result, const DreBitMap* source, int polarity, int w, int h)
{
    if (!result || !source || result == source)
        return DRE_ERR_NULL_MAP;
    if (result->width != source->width || result->height != source->height || w < 1 || h < 1)
        return DRE_ERR_SIZE;
    mapCopy(result, source);
    const int want = polarity ? 1 : 0;
    for (int y = 0; y < source->height; ++y)
    {
        const std::uint8_t* row = source->rows + y * source->bytesPerRow;
        // A byte equal to skip holds no pixel of the polarity, so eight columns are passed at
        // once. Padding can at most prevent the skip, as x stays below the width.
        const std::uint8_t skip = want ? 0x00 : 0xFF;
        for (int b = 0; b < source->bytesPerRow; ++b)
        {
            if (row[b] == skip)
                continue;
            for (int x = b * 8; x < b * 8 + 8 && x < source->width; ++x)
            {
                if (mapGet(source, x, y) != want)
                    continue;
                // An even size reaches further left than right: w = 4 at x = 10 covers 8 to 11,
                // while w = 3 covers 9 to 11.
                const int x0 = std::max(0, x - w / 2);
                const int x1 = std::min(source->width - 1, x - w / 2 + w - 1);
                const int y0 = std::max(0, y - h / 2);
                const int y1 = std::min(source->height - 1, y - h / 2 + h - 1);
                for (int yy = y0; yy <= y1; ++yy)
                    fillSpan(result, yy, x0, x1, want);
            }
        }
    }
    return DRE_OK;
}

int mapErode(DreBitMap* result, const DreBitMap* source, int w, int h)
{
    if (!result || !source || result == source)
        return DRE_ERR_NULL_MAP;
    if (result->width != source->width || result->height != source->height || w < 1 || h < 1)
        return DRE_ERR_SIZE;
    // Pixels near the border, whose window would leave the map, are never visited below and keep
    // this 0.
    mapFill(result, 0);
    // The bounds keep the whole window inside the map. Width 10 with w = 4 visits x = 2 to 8,
    // which is 10 - 4 + 1 = 7 positions; a window larger than the map visits none.
    for (int y = h / 2; y - h / 2 + h - 1 < source->height; ++y)
        for (int x = w / 2; x - w / 2 + w - 1 < source->width; ++x)
        {
            // The centre belongs to its own window, so a clear centre settles the answer cheaply.
            if (!mapGet(source, x, y))
                continue;
            bool all = true;
            for (int yy = y - h / 2; all && yy <= y - h / 2 + h - 1; ++yy)
                all = countSpan(source, yy, x - w / 2, x - w / 2 + w - 1) == w;
            if (all)
                mapPut(result, x, y, 1);
        }
    return DRE_OK;
}

// Result is not cleared or filled first: the stamps are added to whatever it holds, and clear
// template pixels change nothing.
int mapStamp(DreBitMap* result, const DreBitMap* source, int polarity, const DreBitMap* stamp, int ax, int ay)
{
    if (!result || !source || !stamp || result == source)
        return DRE_ERR_NULL_MAP;
    if (result->width != source->width || result->height != source->height)
        return DRE_ERR_SIZE;
    const int want = polarity ? 1 : 0;
    for (int y = 0; y < source->height; ++y)
        for (int x = 0; x < source->width; ++x)
        {
            if (mapGet(source, x, y) != want)
                continue;
            for (int ty = 0; ty < stamp->height; ++ty)
                for (int tx = 0; tx < stamp->width; ++tx)
                {
                    // The template's anchor (ax, ay) lands on the source pixel: with ax = 1 and x
                    // = 5, template column 0 falls on column 4. Parts outside the map are dropped.
                    const int rx = x - ax + tx;
                    const int ry = y - ay + ty;
                    if (mapGet(stamp, tx, ty) && mapInside(result, rx, ry))
                        mapPut(result, rx, ry, want);
                }
        }
    return DRE_OK;
}

// Writes every pixel of result, a miss getting the opposite of the polarity; with polarity 0 the
// hits are therefore the clear pixels. A template without set pixels hits everywhere.
int mapHitTest(DreBitMap* result, const DreBitMap* source, const DreBitMap* stamp, int ax, int ay,
               int polarity)
{
    if (!result || !source || !stamp || result == source)
        return DRE_ERR_NULL_MAP;
    if (result->width != source->width || result->height != source->height)
        return DRE_ERR_SIZE;
    const int want = polarity ? 1 : 0;
    for (int y = 0; y < source->height; ++y)
        for (int x = 0; x < source->width; ++x)
        {
            bool hit = true;
            for (int ty = 0; hit && ty < stamp->height; ++ty)
                for (int tx = 0; hit && tx < stamp->width; ++tx)
                {
                    if (!mapGet(stamp, tx, ty))
                        continue;
                    const int sx = x - ax + tx;
                    const int sy = y - ay + ty;
                    // A set template pixel that falls outside the source counts as a miss, unlike
                    // in mapStamp, where it is just dropped.
                    hit = mapInside(source, sx, sy) && mapGet(source, sx, sy) == want;
                }
            mapPut(result, x, y, hit ? want : 1 - want);
        }
    return DRE_OK;
}

} // namespace dre
