#pragma once

#include <cstdint>

// Order for one analogue front-end register: front end and register (low bytes used), value.
struct SRegistreAdc
{
    std::uint32_t dwFrontal = 0;
    std::uint32_t dwRegistre = 0;
    std::uint32_t dwValeur = 0;
};
