#pragma once

#include <cstdint>

// The plane fill's line loop through the dark-signal rows, apart for its tests.
namespace plans_lignes
{

// A channel's place in a packed word: the field (word >> decalage) & masque.
struct SChamp
{
    int decalage;
    std::uint32_t masque;
};

// The values of a plane line: each word's field through its column's dark-signal row (rangees: the
// row's first entry counted from premiere; every column has a row), masked to the field, less the
// column's black offset kept within 0..1023 when noirs is given, times 4. A field past the row's last
// entry takes that entry.
void LigneDsnu(const std::uint32_t* mots, SChamp champ, const std::uint16_t* premiere,
               const std::int32_t* rangees, const std::uint16_t* noirs, std::uint16_t* sortie, int n);

} // namespace plans_lignes
