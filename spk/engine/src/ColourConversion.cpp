/*
 * Converts single pixels between red, green and blue and two hue, lightness and saturation forms,
 * and turns luma and chroma into display values. The hue conversions work in doubles on 0..1:
 * inputs are normalised, extremes and rawHue derive the colour, sectors rebuilds channels from a
 * hue, and the scaling helpers round to the output range. The display path instead computes
 * indices into the tone table. No state is kept between calls.
 */
#include "ColourConversion.h"

#include "RangeConversion.h"
#include "ToneTable.h"

#include <algorithm>

namespace dre
{
namespace
{

// The range must not be empty, as its width is the divisor. Values outside it are not clipped and
// give results below 0 or above 1.
double normalised(int v, ValueRange range)
{
    return static_cast<double>(v - range.low) / (range.high - range.low);
}

int scaled(double v, ValueRange range)
{
    return static_cast<int>(range.low + v * (range.high - range.low) + 0.5);
}

// A full turn spans the range, so 120 degrees on 0..255 gives 85.
int scaledHue(double degrees, ValueRange range)
{
    return static_cast<int>(range.low + degrees * (range.high - range.low) / 360.0 + 0.5);
}

double hueDegrees(int h, ValueRange range)
{
    return static_cast<double>(h - range.low) * 360.0 / (range.high - range.low);
}

struct Extremes
{
    double r, g, b, max, min, delta;
};

Extremes extremes(int r, int g, int b, ValueRange in)
{
    Extremes e{normalised(r, in), normalised(g, in), normalised(b, in), 0, 0, 0};
    e.max = std::max({e.r, e.g, e.b});
    e.min = std::min({e.r, e.g, e.b});
    e.delta = e.max - e.min;
    return e;
}

// 0..360 (negative below red), 0 for grey.
double rawHue(const Extremes& e)
{
    if (e.delta == 0)
        return 0.0;
    // Exact comparison works because max is a copy of one of the channels. In a red and blue tie
    // this branch gives -60, the same angle as the 300 of the blue branch.
    if (e.r == e.max)
        return 60.0 * ((e.g - e.b) / e.delta);
    if (e.g == e.max)
        return 60.0 * ((e.b - e.r) / e.delta + 2.0);
    return 60.0 * ((e.r - e.g) / e.delta + 4.0);
}

// Channels of a hue between the largest and smallest channel value.
void sectors(double degrees, double max, double min, double rgb[3])
{
    // Wrapping into 0 up to but not including 360 keeps the sector within 0..5, so the default
    // case is sector 5.
    while (degrees >= 360.0)
        degrees -= 360.0;
    while (degrees < 0.0)
        degrees += 360.0;
    const int sector = static_cast<int>(degrees / 60.0);
    // At 90 degrees with max 1 and min 0 the sector is 1 and f is 0.5, giving (0.5, 1, 0).
    const double f = degrees / 60.0 - sector;
    const double rising = min + (max - min) * f;
    const double falling = max - (max - min) * f;
    switch (sector)
    {
    case 0:
        rgb[0] = max, rgb[1] = rising, rgb[2] = min;
        break;
    case 1:
        rgb[0] = falling, rgb[1] = max, rgb[2] = min;
        break;
    case 2:
        rgb[0] = min, rgb[1] = max, rgb[2] = rising;
        break;
    case 3:
        rgb[0] = min, rgb[1] = falling, rgb[2] = max;
        break;
    case 4:
        rgb[0] = rising, rgb[1] = min, rgb[2] = max;
        break;
    default:
        rgb[0] = max, rgb[1] = min, rgb[2] = falling;
        break;
    }
}

void toOutput(const double rgb[3], ValueRange out, int result[3])
{
    for (int c = 0; c < 3; ++c)
        result[c] = scaled(rgb[c], out);
}

int toneIndex(double v)
{
    // The upper limit keeps the index inside the table however far the formula overshoots.
    return std::clamp(static_cast<int>(v), 3, kToneEntries - 1);
}

} // namespace

void rgbToRotatedHls(int r, int g, int b, ValueRange in, ValueRange out, int hls[3])
{
    const Extremes e = extremes(r, g, b, in);
    const double lightness = (e.max + e.min) / 2.0;
    double saturation = 0.0;
    double hue = 0.0;
    if (e.delta > 0)
    {
        // A positive delta keeps both divisors above zero for inputs in range. Channels (1, 0.5,
        // 0.5) have lightness 0.75 and saturation 0.5 / 0.5 = 1.
        saturation = lightness <= 0.5 ? e.delta / (e.max + e.min) : e.delta / (2.0 - e.max - e.min);
        hue = rawHue(e) - 240.0;
        if (hue < 0)
            hue += 360.0;
    }
    hls[0] = scaledHue(hue, out);
    hls[1] = scaled(lightness, out);
    hls[2] = scaled(saturation, out);
}

void rotatedHlsToRgb(int h, int l, int s, ValueRange in, ValueRange out, int rgb[3])
{
    const double lightness = normalised(l, in);
    const double saturation = normalised(s, in);
    double values[3] = {lightness, lightness, lightness};
    if (saturation > 0)
    {
        // Undoes the turn of rgbToRotatedHls: red, stored at 120 degrees, comes to exactly 360,
        // which sectors wraps to 0.
        double hue = hueDegrees(h, in) + 240.0;
        if (hue > 360.0)
            hue -= 360.0;
        // q is the largest channel and p the smallest: lightness 0.75 with saturation 1 gives back
        // 1 and 0.5. At saturation 0 the hue is ignored and the pixel stays grey.
        const double q = lightness <= 0.5 ? lightness * (1.0 + saturation)
                                          : lightness + saturation - lightness * saturation;
        const double p = 2.0 * lightness - q;
        sectors(hue, q, p, values);
    }
    toOutput(values, out, rgb);
}

void rgbToHlsMax(int r, int g, int b, ValueRange in, ValueRange out, int hls[3])
{
    const Extremes e = extremes(r, g, b, in);
    double hue = 0.0;
    double saturation = 0.0;
    if (e.delta > 0)
    {
        hue = rawHue(e);
        if (hue < 0)
            hue += 360.0;
        saturation = e.delta / e.max;
    }
    hls[0] = scaledHue(hue, out);
    hls[1] = scaled((e.max + e.min) / 2.0, out);
    hls[2] = scaled(saturation, out);
}

void hlsMaxToRgb(int h, int l, int s, ValueRange in, ValueRange out, int rgb[3])
{
    const double lightness = normalised(l, in);
    const double saturation = normalised(s, in);
    double values[3] = {lightness, lightness, lightness};
    if (saturation > 0)
    {
        // From saturation = (max - min) / max follows 2 x lightness = max x (2 - saturation).
        // Lightness 0.75 and saturation 0.5 give max 1 and min 0.5.
        const double max = 2.0 * lightness / (2.0 - saturation);
        sectors(hueDegrees(h, in), max, 2.0 * lightness - max, values);
    }
    toOutput(values, out, rgb);
}

void lumaChromaToDisplay(int y, int c1, int c2, int rgb[3])
{
    const auto& table = toneTable();
    // At c1 = 156 and c2 = 137 the three sums agree: y = 100 gives index 984 for each before
    // clamping, hence a grey.
    rgb[0] = table[static_cast<unsigned>(toneIndex(5.49913 * y + 7.37246 * c2 - 575.5265))];
    rgb[1] = table[static_cast<unsigned>(toneIndex(5.49913 * y - 1.74147 * c1 - 3.75258 * c2 + 1220.2732))];
    rgb[2] = table[static_cast<unsigned>(toneIndex(5.49913 * y + 8.97666 * c1 - 965.8591))];
}

void rgbToDisplay(int r, int g, int b, int rgb[3])
{
    int ycc[3];
    rgbToLumaChromaUnclipped(r, g, b, ycc);
    lumaChromaToDisplay(ycc[0], ycc[1], ycc[2], rgb);
}

} // namespace dre
