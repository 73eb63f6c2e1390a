#include "prescanstrip/Density.h"

#include <algorithm>
#include <cmath>

namespace prescanstrip {

uint32_t sampleForDensity(double density)
{
    const double sample = std::round(density * 1023.0 / MAX_DENSITY);
    return uint32_t(std::clamp(sample, 0.0, 1023.0));
}

}  // namespace prescanstrip
