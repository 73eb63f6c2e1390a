#pragma once

#include <cstdint>
#include <memory>

// What the line averages share: one allocation of the per-pixel values per object, and the
// moving mean along the line.

// Allocates nbPixels x parPixel zeroed values once: refused (traced at level Error as
// "<classe>.Alloue(n) failed : <reason>)") for no pixel, a count already set, values already
// there or a failed allocation.
bool AlloueValeursPixels(const char* classe, int nbPixels, int parPixel, int& nbPixelsObjet,
                         std::unique_ptr<std::uint32_t[]>& valeurs);

// The whole lines of a buffer of longueur bytes, ligne bytes a line; false (traced as
// "<classe>.<operation>(n) failed : ...") when none is left after the skipped ones.
bool LignesRestantes(const char* classe, const char* operation, int nbPixels, std::int64_t longueur,
                     std::int64_t ligne, int lignesIgnorees, std::int64_t& nbLignes);

// Moving mean along a line of nbPixels pixels holding canaux interleaved values each: the
// window of pixel i runs over [i - w/2, i + w/2) clipped to the line, just i when w < 2.
// Sums are exact; each mean is truncated.
void LisseGlissant(const std::uint32_t* source, std::uint32_t* cible, int nbPixels, int canaux, int fenetre);
