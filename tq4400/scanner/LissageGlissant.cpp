/*
 * Smooths a line by summing the window afresh for each pixel and channel. With a window of 2 or
 * more, source and cible must not overlap, or later sums would read smoothed values.
 */
#include "scanner/LissageGlissant.h"

#include <algorithm>

void LisseGlissant(const std::uint32_t* source, std::uint32_t* cible, int nbPixels, int canaux, int fenetre)
{
    // Integer halving makes a width of 5 average four pixels, i-2 to i+1.
    const int demi = fenetre / 2;
    for (int i = 0; i < nbPixels; ++i)
    {
        const int debut = fenetre < 2 ? i : std::max(i - demi, 0);
        const int fin = fenetre < 2 ? i + 1 : std::min(i + demi, nbPixels);
        for (int c = 0; c < canaux; ++c)
        {
            std::uint64_t somme = 0;
            for (int k = debut; k < fin; ++k)
                somme += source[canaux * k + c];
            cible[canaux * i + c] =
                static_cast<std::uint32_t>(somme / static_cast<std::uint64_t>(fin - debut));
        }
    }
}
