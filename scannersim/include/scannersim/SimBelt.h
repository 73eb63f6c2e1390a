#pragma once

#include <cstdint>

namespace scannersim
{

// The APS carrier's belt drive as the CCD line sees it: the lamp's light passes the film gate's
// opening, a bright band whose edges follow the belt as the film drive turns. A straight belt keeps
// the band still; a crooked one swings it. Kept across resets, as hardware is.
struct SimBelt
{
    bool fitted = false; // the band shows while an APS carrier is in
    int first = 1600;    // CCD pixels of the band's edges at motor position 0
    int last = 3800;
    double swing = 0.0;          // CCD pixels the edges move to either side as the belt turns
    std::int32_t period = 10000; // motor steps of one swing
    double outside = 0.1;        // the light left outside the band
};

} // namespace scannersim
