// The CCD line of the sensor's bench tests: the lamp's usual profile along the line, and the
// noise, dust and wave faults a sensor can show.
#include <scannersim/SimCcd.h>
#include <scannersim/SimScanner.h>

#include "LineShape.h"
#include "Spread.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <utility>

namespace scannersim
{
namespace
{

constexpr int kShapePixels = 2976;
constexpr int kShapeFirstCcd = 40; // CCD pixel of the line's first pixel, two CCD pixels a pixel
constexpr int kShapeSmoothing = 100;

// Anchors joined by straight lines (the last one 0 when the shape stops before the line's end), then
// a centred moving average whose window shrinks at the ends.
std::vector<double> Shape(std::initializer_list<std::pair<int, double>> anchors)
{
    std::vector<double> linear(kShapePixels, 0.0);
    const auto* previous = anchors.begin();
    for (const auto* anchor = anchors.begin(); anchor != anchors.end(); previous = anchor++)
        for (int i = previous->first; i <= anchor->first; ++i)
            linear[std::size_t(i)] = anchor->first == previous->first
                                         ? anchor->second
                                         : previous->second + (anchor->second - previous->second) *
                                                                  (i - previous->first) /
                                                                  (anchor->first - previous->first);
    std::vector<double> smooth(kShapePixels);
    for (int i = 0; i < kShapePixels; ++i)
    {
        const int w = i < kShapeSmoothing ? i : std::min(kShapeSmoothing, kShapePixels - i);
        const int first = std::max(i - w, 0);
        const int last = std::min(i + w, kShapePixels - 1);
        double sum = 0.0;
        for (int k = first; k <= last; ++k)
            sum += linear[std::size_t(k)];
        smooth[std::size_t(i)] = sum / (last - first + 1);
    }
    return smooth;
}

} // namespace

// Never freed: a scanner's thread may still shape a line while the program exits.
const std::vector<double>& SimCcdShape(bool infrared)
{
    static const std::vector<double>& visible = *new std::vector<double>(Shape({{0, 590},
                                                                                {80, 580},
                                                                                {480, 310},
                                                                                {980, 475},
                                                                                {1280, 410},
                                                                                {1580, 410},
                                                                                {1980, 475},
                                                                                {2480, 310},
                                                                                {2880, 580},
                                                                                {2975, 590}}));
    static const std::vector<double>& ir = *new std::vector<double>(Shape({{0, 85},
                                                                           {46, 120},
                                                                           {96, 133},
                                                                           {476, 135},
                                                                           {806, 145},
                                                                           {976, 150},
                                                                           {1236, 155},
                                                                           {1376, 155},
                                                                           {1736, 150},
                                                                           {2076, 145},
                                                                           {2306, 135},
                                                                           {2871, 133},
                                                                           {2917, 120},
                                                                           {2967, 85},
                                                                           {2975, 0}}));
    return infrared ? ir : visible;
}

void SimScanner::SetCcdLine(const SimCcdLine& line)
{
    std::lock_guard lock(mutex_);
    ccdLine_ = line;
}

void SimScanner::SetColourResponse(int colour, double factor)
{
    std::lock_guard lock(mutex_);
    ccd_.SetColourResponse(colour, factor);
}

void SimScanner::SetPrescanBlack(const std::array<int, 3>& levels)
{
    std::lock_guard lock(mutex_);
    profile_.prescanBlack = levels;
}

std::optional<double> SimScanner::ShapedRaw(int colour, int pixel, bool lit, double dark, int variant) const
{
    const SimCcdLine& l = ccdLine_;
    if (!LineShaped(ccdLine_, state_.carrier))
        return std::nullopt;
    const bool infrared = colour == 3;
    const bool gated = l.gateFirst >= 0 && (pixel < l.gateFirst || pixel >= l.gateLast);
    // The infrared LED does not shine through the filter disk.
    const double light = !lit ? 0.0 : infrared ? 1.0 : FilterTransmission(pixel);
    const int j = std::clamp((pixel - kShapeFirstCcd) / 2, 0, kShapePixels - 1);
    // Levels as a linear table of gain 1 shows them: a quarter of the raw level, the infrared
    // byte a sixteenth.
    const double scale = infrared ? 16.0 : 4.0;
    // The sensor's noise, lit or not.
    const double noise =
        variant > 0 ? l.noise[std::size_t(colour)] * Spread(std::uint32_t(variant + 1), colour, j, 0) * scale
                    : 0.0;
    if (light <= 0.0 || gated)
        return dark + ccd_.Dsnu(colour, pixel) + noise;
    double level = infrared ? l.irGain * SimCcdShape(true)[std::size_t(j)] + l.irOffset
                            : l.gain * SimCcdShape(false)[std::size_t(j)] + l.offset;
    level *= light;
    if (!infrared)
    {
        if (j == l.dustPixel)
            level += l.dustLevel;
        if (l.wavePeriod > 0 && j >= l.waveFirst && j < l.waveFirst + l.wavePeriod)
            level += l.waveAmplitude * std::sin(2.0 * std::numbers::pi * (j - l.waveFirst) / l.wavePeriod);
    }
    return level * scale + noise;
}

} // namespace scannersim
