/*
 * Derives ruler sizes from the screen resolution and formats tick texts scaled by a power of ten.
 * At 96 dpi the thickness is 16 pixels, the font height 14 and the tick length 4.
 */
#include "graph/RulerMetrics.h"

#include "toolbase/FonctionsChaines.h"

#include <algorithm>
#include <cmath>

namespace
{

// Lengths are fractions of an inch; dividing keeps whole results exact (96 / 6 is 16).
int Pixels(int dotsPerInch, double parts)
{
    // At least one pixel remains at low resolutions.
    return std::max(1, static_cast<int>(dotsPerInch / parts));
}

} // namespace

RulerMetrics RulerMetrics::ForResolution(int dotsPerInch)
{
    RulerMetrics m;
    m.thickness = Pixels(dotsPerInch, 6.0);
    m.fontHeight = Pixels(dotsPerInch, 6.0 * 1.13);
    m.tickLength = Pixels(dotsPerInch, 24.0);
    m.labelRoom = Pixels(dotsPerInch, 60.0);
    return m;
}

int RulerTickCount(int length, int textWidth)
{
    if (length <= 0 || textWidth <= 0)
        return 0;
    // Rounds up: a length of 100 with 30-pixel texts gives 4.
    return length / textWidth + (length % textWidth != 0 ? 1 : 0);
}

std::string RulerTickText(double value, int exponent)
{
    // Divides by ten to the exponent: 1500 with exponent 3 gives "1.5".
    return FormateTexte("%.1f", value * std::exp(-exponent * std::log(10.0)));
}

std::string RulerAxisLabel(const std::string& unit, int exponent)
{
    if (exponent == 0)
        return unit;
    return unit + "*" + FormateTexte("%d", exponent);
}
