#pragma once

#include <cstdint>

// A range of SumG values: first index and end index (end excluded).
struct SFenetreSumG
{
    std::int32_t nDebut = 0;
    std::int32_t nFin = 0;
};
