#pragma once
// The strip as the cutter reads it: rows along the film, one packed word per pixel.

#include <cstddef>
#include <cstdint>

namespace fseg
{

struct StripImage
{
    const uint32_t* pixels = nullptr;
    int width = 0;  // across the film
    int height = 0; // along the film

    uint32_t at(int row, int column) const { return pixels[size_t(row) * size_t(width) + size_t(column)]; }
};

} // namespace fseg
