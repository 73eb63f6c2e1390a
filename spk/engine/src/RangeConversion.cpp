/*
 * Converts single pixels between luma and chroma samples and red, green and blue, without any
 * state. Both ways back share outputFormulas and differ only in whether input and result are
 * clipped.
 */
#include "RangeConversion.h"

#include <algorithm>

namespace dre
{
namespace
{

int rounded(double v)
{
    return static_cast<int>(v + 0.5);
}

void outputFormulas(double r, double g, double b, int ycc[3])
{
    const double l = 0.299 * r + 0.587 * g + 0.114 * b;
    ycc[0] = rounded(l * 0.7361601884570082577);
    ycc[1] = rounded((b - l) * 0.4508769556787952 + 156.0);
    ycc[2] = rounded((r - l) * 0.5489980785067252 + 137.0);
}

} // namespace

void lumaChromaToRgb(int y, int c1, int c2, int rgb[3])
{
    // Chroma 156 and 137 is neutral: y = 100 then gives 135.84, rounded to 136, in all three
    // channels, and 136 converts back to 100, 156, 137.
    const double cb = c1 - 156.0;
    const double cr = c2 - 137.0;
    const double values[3] = {1.3584 * y + 1.8215 * cr,
                              1.3584 * y - 0.194 * 2.2179 * cb - 0.509 * 1.8215 * cr,
                              1.3584 * y + 2.2179 * cb};
    // Strong chroma pushes channels well outside 0..255, hence limits wider than 8 bits.
    for (int c = 0; c < 3; ++c)
        rgb[c] = std::clamp(rounded(values[c]), kLumaChromaLow, kLumaChromaHigh);
}

void rgbToLumaChroma(int r, int g, int b, int top, int ycc[3])
{
    outputFormulas(std::clamp(r, 0, top), std::clamp(g, 0, top), std::clamp(b, 0, top), ycc);
    for (int c = 0; c < 3; ++c)
        ycc[c] = std::clamp(ycc[c], 0, top);
}

void rgbToLumaChromaUnclipped(int r, int g, int b, int ycc[3])
{
    outputFormulas(r, g, b, ycc);
}

} // namespace dre
