#include "image/BandePrescan.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>

#include "image/DescripteurImage.h"
#include "rasterlib/Dib.h"

std::unique_ptr<CDib> DibBandePrescan(const SDescripteurImage& bande, bool analyse)
{
    if (!bande.pPixels || bande.nLargeur <= 0 || bande.dwHauteur <= 0)
        return nullptr;
    const int hauteur = bande.nLargeur;   // across the film
    const int longueur = bande.dwHauteur; // along the film
    auto dib = std::make_unique<CDib>(longueur, hauteur, 24);
    auto composante = [analyse](std::uint32_t valeur) -> unsigned char
    {
        const unsigned c = valeur & 0xFF;
        if (!analyse)
            return static_cast<unsigned char>(c);
        const unsigned v = static_cast<unsigned>(255.0 * std::pow((255.0 - c) / 255.0, 2.5));
        return static_cast<unsigned char>(std::min(256u - v, 255u));
    };
    for (int i = 0; i < hauteur; ++i)
        for (int j = 0; j < longueur; ++j)
        {
            const std::uint32_t mot =
                bande.pPixels[static_cast<std::size_t>(j) * hauteur + (hauteur - 1 - i)];
            unsigned char* pixel = dib->PixelPtrTopLeft(j, i);
            pixel[0] = composante(mot >> 2);
            pixel[1] = composante(mot >> 14);
            pixel[2] = composante(mot >> 24);
        }
    return dib;
}
