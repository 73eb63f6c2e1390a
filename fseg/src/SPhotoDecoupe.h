#pragma once
// One photo of a list: rows begin to end - 1 of the strip, and its cut image.

#include <cstdint>

#include "PixelsCoupes.h"

namespace fseg
{

struct SPhotoDecoupe
{
    int32_t nDebut = 0;
    int32_t nFin = 0;
    int32_t nTailleOctets = 0;
    int32_t nLargeur = 0;
    int32_t nHauteur = 0;
    double fQualite = 0.0;
    PixelsCoupes pixels; // the cut image, once cut

    int32_t longueur() const { return nFin - nDebut; }
};

} // namespace fseg

namespace fseg
{

// Row arithmetic runs in 64 bits; a record keeps 32-bit rows.
inline int32_t clampToInt32(int64_t value)
{
    if (value > INT32_MAX)
        return INT32_MAX;
    if (value < INT32_MIN)
        return INT32_MIN;
    return int32_t(value);
}

} // namespace fseg
