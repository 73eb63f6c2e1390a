#pragma once

#include "rasterlib/Dib.h"

namespace lumcalc
{

// The pixels of an image inside margins of p percent on every side, rows counted
// from the top: p x height / 100 rows and p x width / 100 columns are left out.
struct ZoneAnalyse
{
    int x0 = 0;
    int y0 = 0;
    int x1 = 0; // exclusive
    int y1 = 0; // exclusive

    ZoneAnalyse(int width, int height, int percent)
        : x0(percent * width / 100), y0(percent * height / 100), x1(width - x0), y1(height - y0)
    {
    }
    int Largeur() const { return x1 > x0 ? x1 - x0 : 0; }
    int Hauteur() const { return y1 > y0 ? y1 - y0 : 0; }
};

// Only 24-bit bitmaps with bits are analysed.
inline bool Est24Bits(const CDib* image)
{
    return image && image->IsOK() && image->BitCount() == 24;
}

// Blue, green, red in memory; grey is the integer mean of the three.
inline int Gris(const unsigned char* p)
{
    return (p[0] + p[1] + p[2]) / 3;
}

inline unsigned char Octet(int value)
{
    return static_cast<unsigned char>(value < 0 ? 0 : value > 255 ? 255 : value);
}

} // namespace lumcalc
