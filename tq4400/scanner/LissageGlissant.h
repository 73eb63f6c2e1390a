#pragma once

#include <cstdint>

// Moving mean along a line of nbPixels pixels holding canaux interleaved values each: the
// window of pixel i runs over [i - w/2, i + w/2) clipped to the line, just i when w < 2.
// Sums are exact; each mean is truncated.
void LisseGlissant(const std::uint32_t* source, std::uint32_t* cible, int nbPixels, int canaux, int fenetre);
