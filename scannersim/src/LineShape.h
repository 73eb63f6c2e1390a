#pragma once

#include <scannersim/SimCarrier.h>
#include <scannersim/SimCcd.h>

namespace scannersim
{

// Whether fixed acquisitions see the lamp's own profile along the line: shaped on purpose, or with no
// carrier in, whose window would otherwise bound the light.
inline bool LineShaped(const SimCcdLine& line, SimCarrier carrier)
{
    return line.shaped || carrier == SimCarrier::None;
}

} // namespace scannersim
