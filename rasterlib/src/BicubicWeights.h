#pragma once

#include <array>

// Cubic convolution weights (parameter -1) at 1/8-pixel phases, in eighths,
// truncated toward zero, for the source samples x - 1, x, x + 1, x + 2.
namespace bicubic
{

inline constexpr int PHASES = 8;

using LigneDePoids = std::array<int, 4>;

constexpr LigneDePoids poids_de_phase(int phase)
{
    const double t = phase / 8.0;
    const double t2 = t * t;
    const double t3 = t2 * t;
    return {static_cast<int>(8 * (2 * t2 - t3 - t)), static_cast<int>(8 * (t3 - 2 * t2 + 1)),
            static_cast<int>(8 * (t + t2 - t3)), static_cast<int>(8 * (t3 - t2))};
}

constexpr std::array<LigneDePoids, PHASES> construire_table()
{
    std::array<LigneDePoids, PHASES> table{};
    for (int p = 0; p < PHASES; ++p)
        table[p] = poids_de_phase(p);
    return table;
}

inline constexpr std::array<LigneDePoids, PHASES> TABLE_POIDS = construire_table();

static_assert(TABLE_POIDS[2] == LigneDePoids{-1, 7, 2, 0});
static_assert(TABLE_POIDS[4] == LigneDePoids{-1, 5, 5, -1});
static_assert(TABLE_POIDS[7] == LigneDePoids{0, 1, 7, 0});

} // namespace bicubic
