#pragma once

#include <cstdint>

// A pixel word as the scanner packs it: red in bits 22-31, green in 12-21, blue in 0-11.
inline std::uint32_t Mot(std::uint32_t r, std::uint32_t g, std::uint32_t b)
{
    return (r << 22) | (g << 12) | b;
}
