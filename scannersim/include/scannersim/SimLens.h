#pragma once

#include <array>

namespace scannersim
{

// The line camera's lens as the focus target sees it: its magnification (the target's crosses
// spread from their middle by this factor), its defocus at the left, centre and right crosses (the
// blur, in pixels, of the lines there) and how much larger the infrared image is than the colour one.
struct SimLens
{
    double magnification = 1.0;
    std::array<double, 3> defocus{0.0, 0.0, 0.0};
    double infraredRatio = 1.0;
};

} // namespace scannersim
