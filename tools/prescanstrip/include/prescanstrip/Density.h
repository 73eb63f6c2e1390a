#pragma once
// Optical density of the three layers of a film area.

#include <cstdint>

namespace prescanstrip
{

struct Density
{
    double red = 0.0;
    double green = 0.0;
    double blue = 0.0;

    static Density grey(double density) { return {density, density, density}; }
    Density plus(double density) const { return {red + density, green + density, blue + density}; }
};

// Highest density the 10-bit samples hold.
constexpr double MAX_DENSITY = 2.55;

// The 10-bit sample of a density as the prescan delivers it: D x 1023 / 2.55,
// rounded and kept within 0..1023. The cutter's density lookup inverts it.
uint32_t sampleForDensity(double density);

} // namespace prescanstrip
