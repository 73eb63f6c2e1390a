/*
 * Converts 32-bit values to and from text in three notations, told apart by the first character: b
 * for binary, x for hexadecimal, anything else for decimal. What TexteRadix() writes in a known
 * mode, ValeurDepuisTexte() reads back to the same 32 bits.
 */
#include "shell/TexteRadix.h"

#include <cstdio>
#include <cstdlib>

namespace
{

int ChiffreHexa(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

} // namespace

int ValeurDepuisTexte(std::string_view texte)
{
    std::uint32_t valeur = 0;
    // The prefix must be the very first character: " b101" or "0x10" falls through to the decimal
    // reading and gives 0.
    if (!texte.empty() && (texte.front() == 'b' || texte.front() == 'B'))
    {
        for (const char c : texte.substr(1))
        {
            if (c != '0' && c != '1')
                break;
            // "b101" goes 1, 2, 5. Reading stops at the first other character, a lone "b" gives 0,
            // and past 32 digits the oldest bits are shifted out.
            valeur = (valeur << 1) | static_cast<std::uint32_t>(c - '0');
        }
        return static_cast<int>(valeur);
    }
    if (!texte.empty() && (texte.front() == 'x' || texte.front() == 'X'))
    {
        for (const char c : texte.substr(1))
        {
            const int chiffre = ChiffreHexa(c);
            if (chiffre < 0)
                break;
            valeur = (valeur << 4) | static_cast<std::uint32_t>(chiffre);
        }
        // "xFFFFFFFF" fills the 32 bits and comes out as -1.
        return static_cast<int>(valeur);
    }
    // strtoll's reading (blanks, sign, digits), wrapped to 32 bits as the C reading does.
    const std::string copie(texte);
    return static_cast<int>(static_cast<std::uint32_t>(std::strtoll(copie.c_str(), nullptr, 10)));
}

std::string TexteBinaire(std::uint32_t valeur)
{
    // The loop below skips leading zeros, so zero would otherwise give an empty text.
    if (valeur == 0)
        return "0";
    std::string texte;
    for (int bit = 31; bit >= 0; --bit)
        if (!texte.empty() || (valeur >> bit) & 1u)
            texte += ((valeur >> bit) & 1u) ? '1' : '0';
    return texte;
}

std::string TexteRadix(std::uint32_t valeur, int mode)
{
    // Enough for the longest case, "-2147483648" and its terminator, 12 characters.
    char texte[16];
    switch (mode)
    {
    case RADIX_HEXA:
        std::snprintf(texte, sizeof texte, "x%x", valeur);
        return texte;
    case RADIX_BINAIRE:
        return std::string("b").append(TexteBinaire(valeur));
    case RADIX_DECIMAL:
        std::snprintf(texte, sizeof texte, "%d", static_cast<int>(valeur));
        return texte;
    default:
        return {};
    }
}
