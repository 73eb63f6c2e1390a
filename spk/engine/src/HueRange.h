#pragma once
// Hue-range variant: buffers shared by its detection and correction.

#include "dre/DreParams.h"

namespace dre
{

enum HueDetectionBuffer
{
    kHueRaw = 0,
    kHueDisplay = 1,
    kHueDefects = 2,
    kHueClass = 3,
    kHueSpare = 4,
    kHueMeasure = 5,  // red - green, stretched
    kHueStrength = 6, // 0..255 per region pixel
};

constexpr int kNoThreshold = 256;

// The hue, lightness and saturation box on 0..255. A box whose high hue lies
// below its low hue wraps: hues are shifted by 255 - high (mod 255) and the
// hue range becomes low - high .. 255.
struct HueBox
{
    int low[3];
    int high[3];
    int shift; // 0 when the box does not wrap

    bool contains(int hue, int lightness, int saturation) const;
};

HueBox hueBox(const DreHueParams& params);

} // namespace dre
