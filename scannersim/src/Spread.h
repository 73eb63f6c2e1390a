#pragma once

#include <cstdint>

namespace scannersim
{

// A repeatable value in [-1, 1] per seed, colour, pixel and purpose: the simulated sensor's fixed
// pattern and its noise, the same on every run.
inline double Spread(std::uint32_t seed, int colour, int pixel, std::uint32_t salt)
{
    std::uint32_t x = seed * 2246822519u ^ std::uint32_t(colour) * 3266489917u ^
                      std::uint32_t(pixel) * 668265263u ^ salt * 374761393u;
    x ^= x >> 15;
    x *= 0x85EBCA77u;
    x ^= x >> 13;
    x *= 0xC2B2AE3Du;
    x ^= x >> 16;
    return double(x % 20001u) / 10000.0 - 1.0;
}

} // namespace scannersim
