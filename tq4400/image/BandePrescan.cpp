#include "image/BandePrescan.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>

#include "image/DescripteurImage.h"
#include "rasterlib/Dib.h"

namespace
{

using TableComposantes = std::array<unsigned char, 256>;

// A host asks for the strip again and again while the prescan runs: each of the 256 values a component
// can take is converted once, not each pixel's three components at each request.
const TableComposantes& TableTelleQuelle()
{
    static const TableComposantes table = []
    {
        TableComposantes t{};
        for (unsigned c = 0; c < t.size(); ++c)
            t[c] = static_cast<unsigned char>(c);
        return t;
    }();
    return table;
}

// As the analysis shows it: 256 - v, at most 255, where v = 255 ((255 - c) / 255)^2.5 truncated.
const TableComposantes& TableAnalysee()
{
    static const TableComposantes table = []
    {
        TableComposantes t{};
        for (unsigned c = 0; c < t.size(); ++c)
        {
            const auto v = static_cast<unsigned>(255.0 * std::pow((255.0 - c) / 255.0, 2.5));
            t[c] = static_cast<unsigned char>(std::min(256u - v, 255u));
        }
        return t;
    }();
    return table;
}

} // namespace

std::unique_ptr<CDib> DibBandePrescan(const SDescripteurImage& bande, bool analyse)
{
    if (!bande.pPixels || bande.nLargeur <= 0 || bande.dwHauteur <= 0)
        return nullptr;
    const int hauteur = bande.nLargeur;   // across the film
    const int longueur = bande.dwHauteur; // along the film
    auto dib = std::make_unique<CDib>(longueur, hauteur, 24);
    const TableComposantes& table = analyse ? TableAnalysee() : TableTelleQuelle();
    // Row i from the top holds the strip's word hauteur - 1 - i across the film of each column. The rows
    // are filled a few at a time, so that each column's words are read from memory once.
    constexpr int RANGEES = 16;
    for (int premiere = 0; premiere < hauteur; premiere += RANGEES)
    {
        const int rangees = std::min(RANGEES, hauteur - premiere);
        std::array<unsigned char*, RANGEES> lignes{};
        for (int r = 0; r < rangees; ++r)
            lignes[r] = dib->PixelPtrTopLeft(0, premiere + r);
        // The column's word for the first of these rows; the next rows take the words before it. The
        // pointer moves on only while a column follows, never past the strip.
        const std::uint32_t* colonne = bande.pPixels + (hauteur - 1 - premiere);
        for (int j = 0; j < longueur; ++j)
        {
            if (j > 0)
                colonne += hauteur;
            for (int r = 0; r < rangees; ++r)
            {
                const std::uint32_t mot = colonne[-r];
                unsigned char* pixel = lignes[r] + 3 * static_cast<std::ptrdiff_t>(j);
                pixel[0] = table[(mot >> 2) & 0xFF];
                pixel[1] = table[(mot >> 14) & 0xFF];
                pixel[2] = table[mot >> 24];
            }
        }
    }
    return dib;
}
