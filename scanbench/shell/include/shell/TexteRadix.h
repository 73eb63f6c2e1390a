#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// Register values as the pages show and accept them: "x" + hexadecimal,
// "b" + binary, or decimal.
inline constexpr int RADIX_HEXA = 0;
inline constexpr int RADIX_BINAIRE = 1;
inline constexpr int RADIX_DECIMAL = 2;

// "b"/"B" + binary digits, "x"/"X" + hexadecimal digits (each up to the first
// other character), else the C library's decimal reading; wraps at 32 bits.
int ValeurDepuisTexte(std::string_view texte);

// The binary digits from the highest set bit down; "0" for 0.
std::string TexteBinaire(std::uint32_t valeur);

// "x%x", "b" + binary, "%d" (the bits read as signed), or "" for another mode.
std::string TexteRadix(std::uint32_t valeur, int mode);
