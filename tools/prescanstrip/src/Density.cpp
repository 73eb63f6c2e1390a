/*
 * Converts densities to 10-bit samples and back, limiting samples to 1023 both ways.
 */
#include "prescanstrip/Density.h"

#include <algorithm>
#include <cmath>

namespace prescanstrip
{

uint32_t sampleForDensity(double density)
{
    const double sample = std::round(density * SAMPLES_PER_DENSITY);
    // Written as a negation so that a NaN density also gives 0.
    if (!(sample > 0.0))
        return 0;
    return uint32_t(std::min(sample, 1023.0));
}

double densityOfSample(uint32_t sample)
{
    return double(std::min(sample, 1023u)) / SAMPLES_PER_DENSITY;
}

} // namespace prescanstrip
