#pragma once

#include "platform/seeded_random.h"

#include <cstdint>

namespace scannersim
{

// A repeatable value in [-1, 1] per seed, colour, pixel and purpose: the simulated sensor's fixed
// pattern and its noise, the same on every run.
inline double Spread(std::uint32_t seed, int colour, int pixel, std::uint32_t salt)
{
    const std::uint32_t x =
        platform::KeyedHash32::of(seed, std::uint32_t(colour), std::uint32_t(pixel), salt);
    return double(x % 20001u) / 10000.0 - 1.0;
}

} // namespace scannersim
