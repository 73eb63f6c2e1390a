#pragma once

#include <cstdint>

// The plane fill's line loops that depend on the processor, apart for their tests.
namespace plans_lignes
{

// A channel's place in a packed word: the field (word >> decalage) & masque.
struct SChamp
{
    int decalage;
    std::uint32_t masque;
};

// Whether the processor has AVX2 (asked once at run time).
bool Avx2();

// The first values of a plane line, eight at a time where the processor has AVX2: each word's field
// through its column's dark-signal row (rangees: the row's first entry counted from premiere, rows
// starting on an even entry; -1 for a column without a row, which keeps its field), less the column's
// black offset kept within 0..1023 when noirs is given, times 4. Returns the values made, a multiple of
// eight (0 without AVX2); the caller makes the rest.
int LigneDsnuAvx2(const std::uint32_t* mots, SChamp champ, const std::uint16_t* premiere,
                  const std::int32_t* rangees, const std::int32_t* noirs, std::uint16_t* sortie, int n);

} // namespace plans_lignes
