/*
 * Turns a word into a display form and a packed key, reading at most LONGUEUR_MAX characters
 * through one table. Each character gives six bits, the first one highest, so keys sort by the
 * codes from the left.
 */
#include "runtime/TracerOrigine.h"

#include <array>
#include <cstring>

namespace
{

struct OrigineCaractere
{
    char affichage;
    std::uint8_t code;
};

constexpr char FIN_AFFICHAGE = 127;

// Letters, digits, '_' and '.' keep their form; anything else shows as a blank.
constexpr std::array<OrigineCaractere, 128> TableOrigine()
{
    std::array<OrigineCaractere, 128> table{};
    for (int c = 0; c < 128; ++c)
        table[c] = {' ', 0};
    for (int c = 'A'; c <= 'Z'; ++c)
        table[c] = {static_cast<char>(c), static_cast<std::uint8_t>(1 + c - 'A')};
    for (int c = 'a'; c <= 'z'; ++c)
        table[c] = {static_cast<char>(c), static_cast<std::uint8_t>(27 + c - 'a')};
    for (int c = '0'; c <= '9'; ++c)
        table[c] = {static_cast<char>(c), static_cast<std::uint8_t>(53 + c - '0')};
    table['_'] = {'_', 63};
    // Code 0 is shared with the blanks, so "A.B" and "A B" show differently but have the same key.
    table['.'] = {'.', 0};
    table[127] = {FIN_AFFICHAGE, 0};
    return table;
}

constexpr std::array<OrigineCaractere, 128> TABLE_ORIGINE = TableOrigine();

} // namespace

CTracerOrigine::CTracerOrigine(const char* word) : m_strMot(word ? word : "")
{
    if (m_strMot.empty())
    {
        std::memset(m_szAffichage, '.', LONGUEUR_MAX);
        m_szAffichage[LONGUEUR_MAX] = '\0';
        return;
    }
    // Character 127 ends the display form only: the key still takes every mapped character.
    int shown = -1;
    int n = 0;
    for (; n < LONGUEUR_MAX && n < static_cast<int>(m_strMot.size()); ++n)
    {
        // The mask keeps the index inside the table: byte 0xC1 reads as 'A'.
        const OrigineCaractere& mapped = TABLE_ORIGINE[static_cast<unsigned char>(m_strMot[n]) & 0x7F];
        if (mapped.affichage == FIN_AFFICHAGE && shown < 0)
            shown = n;
        m_szAffichage[n] = mapped.affichage;
        // "AB" puts 1 in the top group and 2 in the next; unused groups add nothing, so "AB."
        // gives the same key.
        m_nCle |= static_cast<std::uint64_t>(mapped.code) << (6 * (LONGUEUR_MAX - 1 - n));
    }
    m_szAffichage[shown < 0 ? n : shown] = '\0';
}
