#include "prescanstrip/Density.h"

#include <algorithm>
#include <cmath>

namespace prescanstrip
{

uint32_t sampleForDensity(double density)
{
    const double sample = std::round(density * 1023.0 / MAX_DENSITY);
    if (!(sample > 0.0))
        return 0;
    return uint32_t(std::min(sample, 1023.0));
}

} // namespace prescanstrip
