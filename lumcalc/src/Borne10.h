#pragma once

#include "lumcalc/LUT10.h"

#include <algorithm>
#include <cstdint>

// A value a 10-bit table can hold.
inline std::uint16_t borne10(int value)
{
    return static_cast<std::uint16_t>(std::clamp(value, 0, static_cast<int>(CLUT10::VALEUR_MAX)));
}
