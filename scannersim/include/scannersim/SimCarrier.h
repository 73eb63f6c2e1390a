#pragma once

#include <cstdint>

namespace scannersim
{

// Film carrier types as the scanner reports them; None answers -1.
enum class SimCarrier : std::int32_t
{
    None = -1,
    Film135 = 0,
    Aps = 1,
    Film120 = 2,
    MountedSlide = 3
};

} // namespace scannersim
