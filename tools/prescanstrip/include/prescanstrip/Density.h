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

// The scanner's logarithmic table gives 300 sample levels per density unit
// above the open gate.
constexpr double SAMPLES_PER_DENSITY = 300.0;
// Highest density the 10-bit samples hold.
constexpr double MAX_DENSITY = 1023.0 / SAMPLES_PER_DENSITY;

// The 10-bit sample of a density as the prescan delivers it: D x 300, rounded
// and kept within 0..1023.
uint32_t sampleForDensity(double density);
// The density a sample stands for.
double densityOfSample(uint32_t sample);

} // namespace prescanstrip
