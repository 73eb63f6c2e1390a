#pragma once

#include <array>
#include <vector>

namespace scannersim
{

// The CCD line as the bench tests of the sensor see it in fixed acquisitions. Shaped, a lit line
// follows the lamp's usual profile along the line (a smooth W, high at the ends) instead of the
// flat light of the optical model: the visible channels read gain x shape + offset through a linear
// table of gain 1 (a quarter of the raw level), the infrared bytes irGain x irShape + irOffset.
// Unlit, every channel reads its dark signal. The faults add to the lit visible line. Shaped, the
// filter disk lights the line through its slots' edges as it turns (positions 0 to 106 sweep the
// first two slots), dark between them.
struct SimCcdLine
{
    bool shaped = false;
    double gain = 1.0;
    double offset = 0.0;
    double irGain = 1.0;
    double irOffset = 0.0;
    // Peak noise of each channel (R, G, B, IR) in the units above, different on every line.
    std::array<double, 4> noise{};
    // One pixel of the line (index of the middle-resolution line) brighter (or darker) by dustLevel.
    int dustPixel = -1;
    double dustLevel = 0.0;
    // A slow wave over one period of the line from waveFirst: amplitude and period in line pixels.
    double waveAmplitude = 0.0;
    int waveFirst = 0;
    int wavePeriod = 64;
    // CCD pixels of the anti-flare gate's window: outside it the lit line reads its dark signal.
    int gateFirst = -1;
    int gateLast = -1;
};

// The lamp's usual profile along the middle-resolution line (2976 pixels from CCD pixel 40, two
// CCD pixels each): the visible one, or the infrared one.
const std::vector<double>& SimCcdShape(bool infrared);

} // namespace scannersim
