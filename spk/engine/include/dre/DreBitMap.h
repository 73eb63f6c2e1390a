#pragma once
// One-bit map of the defect-removal engine: a header followed by (or pointing
// at) rows of ceil(width / 8) bytes. Pixel (x, y) is bit 7 - (x % 8) of byte
// y * bytesPerRow + x / 8, so the first pixel of a byte is its top bit.

#include <cstddef>
#include <cstdint>

// Set in DreBitMap::flags when the rows follow the header in the same block.
constexpr int DRE_MAP_ROWS_INLINE = 0x10000;

struct DreBitMap
{
    int width;
    int height;
    int bytesPerRow;
    int dataSize;
    int flags;
    int reserved;
    std::uint8_t* rows;
};

// Bytes a map of width x height takes when its rows follow the header.
constexpr std::size_t dreMapBufferBytes(int width, int height)
{
    return static_cast<std::size_t>(height) * static_cast<std::size_t>((width + 7) / 8) + sizeof(DreBitMap);
}
