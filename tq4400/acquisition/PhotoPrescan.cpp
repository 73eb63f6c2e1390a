/*
 * Holds a prescan photo's cut pixels from construction until they are released, and derives from
 * them the darkest level of each channel. The minima must be computed before the pixels are freed,
 * otherwise they stay at 255.
 */
#include "acquisition/PhotoPrescan.h"

#include <algorithm>

#include "rasterlib/Dib.h"

// Defined here because the header only forward-declares CDib, which unique_ptr needs complete to
// destroy.
CPhotoPrescan::CPhotoPrescan() = default;

CPhotoPrescan::CPhotoPrescan(const SDescripteurImage& cadre) : Cadre(cadre) {}

CPhotoPrescan::~CPhotoPrescan()
{
    LibereImage();
}

void CPhotoPrescan::LibereImage()
{
    pDib.reset();
    // The pixels must come from new[]; the null lets the destructor run after an earlier release.
    delete[] Cadre.pPixels;
    Cadre.pPixels = nullptr;
}

void CPhotoPrescan::CalculeMinimaCanaux()
{
    nMinimaCanaux = {255, 255, 255};
    const int largeur = Cadre.nLargeur;
    const int hauteur = Cadre.dwHauteur;
    if (!Cadre.pPixels || largeur <= 0 || hauteur <= 0)
        return;
    // Truncated: 200 rows skip 10 at each end, fewer than 20 skip none.
    const int marqueLignes = hauteur * 5 / 100;
    const int marqueColonnes = largeur * 5 / 100;
    for (int r = marqueLignes; r < hauteur - marqueLignes; ++r)
    {
        const std::uint32_t* ligne =
            Cadre.pPixels + static_cast<std::size_t>(r) * static_cast<std::size_t>(largeur);
        for (int c = marqueColonnes; c < largeur - marqueColonnes; ++c)
        {
            const std::uint32_t mot = ligne[c];
            // 1023 / 3 is 341, so the starting 255 also caps the result.
            nMinimaCanaux[0] =
                std::min<std::int32_t>(nMinimaCanaux[0], static_cast<std::int32_t>((mot >> 22) / 3));
            nMinimaCanaux[1] = std::min<std::int32_t>(nMinimaCanaux[1],
                                                      static_cast<std::int32_t>(((mot >> 12) & 0x3FF) / 3));
            nMinimaCanaux[2] =
                std::min<std::int32_t>(nMinimaCanaux[2], static_cast<std::int32_t>((mot & 0xFFF) / 3));
        }
    }
}
