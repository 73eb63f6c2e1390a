/*
 * Fills, inverts and counts runs of bits in one row of a packed one-bit map, with both ends of a
 * span inclusive. The three span functions share spanMask for their partial bytes. None of them
 * checks its coordinates, so a caller needs 0 <= x0 <= x1 < width and an existing row, which
 * rectInside can establish once for a whole rectangle.
 */
#pragma once
// Byte-wise span helpers of the map toolkit: whole bytes at once, single bits
// only at a span's partial ends.

#include "BitMap.h"

#include <bit>
#include <cstring>

namespace dre
{

// Bits x0..x7-of-its-byte within one byte, as a mask (x0, x1 in the same byte).
inline std::uint8_t spanMask(int x0, int x1)
{
    // The leftmost pixel is the highest bit: x0 = 2 and x1 = 5 give 0x3F and 0x3FC, which meet in
    // 0x3C.
    const unsigned first = 0xFFu >> (x0 & 7);
    const unsigned last = 0xFFu << (7 - (x1 & 7));
    return static_cast<std::uint8_t>(first & last & 0xFFu);
}

inline void fillSpan(DreBitMap* map, int y, int x0, int x1, int value)
{
    std::uint8_t* row = map->rows + y * map->bytesPerRow;
    const int b0 = x0 >> 3;
    const int b1 = x1 >> 3;
    // Within one byte both limits must go into a single mask; separate head and tail masks would
    // touch bits outside the span.
    if (b0 == b1)
    {
        const std::uint8_t m = spanMask(x0, x1);
        row[b0] = value ? static_cast<std::uint8_t>(row[b0] | m) : static_cast<std::uint8_t>(row[b0] & ~m);
        return;
    }
    // Pixels 3 to 20 give head 0x1F, one whole byte between, and tail 0xF8.
    const std::uint8_t head = spanMask(x0, (b0 << 3) + 7);
    const std::uint8_t tail = spanMask(b1 << 3, x1);
    row[b0] = value ? static_cast<std::uint8_t>(row[b0] | head) : static_cast<std::uint8_t>(row[b0] & ~head);
    if (b1 - b0 > 1)
        std::memset(row + b0 + 1, value ? 0xFF : 0, static_cast<std::size_t>(b1 - b0 - 1));
    row[b1] = value ? static_cast<std::uint8_t>(row[b1] | tail) : static_cast<std::uint8_t>(row[b1] & ~tail);
}

inline void invertSpan(DreBitMap* map, int y, int x0, int x1)
{
    std::uint8_t* row = map->rows + y * map->bytesPerRow;
    for (int b = x0 >> 3; b <= (x1 >> 3); ++b)
    {
        const int lo = b == (x0 >> 3) ? x0 : b << 3;
        const int hi = b == (x1 >> 3) ? x1 : (b << 3) + 7;
        row[b] ^= spanMask(lo, hi);
    }
}

inline int countSpan(const DreBitMap* map, int y, int x0, int x1)
{
    const std::uint8_t* row = map->rows + y * map->bytesPerRow;
    int count = 0;
    for (int b = x0 >> 3; b <= (x1 >> 3); ++b)
    {
        const int lo = b == (x0 >> 3) ? x0 : b << 3;
        const int hi = b == (x1 >> 3) ? x1 : (b << 3) + 7;
        count += std::popcount(static_cast<unsigned>(row[b] & spanMask(lo, hi)));
    }
    return count;
}

inline bool rectInside(const DreBitMap* map, int x0, int y0, int x1, int y1)
{
    return x0 >= 0 && y0 >= 0 && x0 <= x1 && y0 <= y1 && x1 < map->width && y1 < map->height;
}

} // namespace dre
