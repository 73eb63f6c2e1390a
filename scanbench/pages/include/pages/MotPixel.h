#pragma once

#include <cstdint>

// A pixel word as the scanner delivers colour data: red in bits 22-31, green in bits
// 12-21, blue in bits 0-11. Each reader keeps its own blue width.
struct SMotPixel
{
    std::uint32_t rouge = 0;
    std::uint32_t vert = 0;
    std::uint32_t bleu = 0;

    static constexpr SMotPixel Decompose(std::uint32_t mot, int bitsBleu = 12)
    {
        return {mot >> 22, (mot >> 12) & 0x3FFu, mot & ((1u << bitsBleu) - 1u)};
    }
    constexpr std::uint32_t Mot() const
    {
        return (rouge & 0x3FFu) << 22 | (vert & 0x3FFu) << 12 | (bleu & 0xFFFu);
    }
    // The field of a colour (0 red, 1 green, 2 blue).
    constexpr std::uint32_t Champ(int couleur) const
    {
        return couleur == 0 ? rouge : couleur == 1 ? vert : bleu;
    }
};
