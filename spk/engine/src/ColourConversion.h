#pragma once
// Colour conversions of one pixel. Inputs are normalised from their range,
// outputs scaled to theirs and rounded; hues cover the output range as
// 0..360 degrees.

namespace dre
{

struct ValueRange
{
    int low;
    int high;
};

// Hue, lightness (max + min) / 2 and saturation in the double-cone form, the
// hue turned by -240 degrees so that reds lie round 120 and never straddle
// the ends of the range.
void rgbToRotatedHls(int r, int g, int b, ValueRange in, ValueRange out, int hls[3]);
void rotatedHlsToRgb(int h, int l, int s, ValueRange in, ValueRange out, int rgb[3]);

// Hue (not turned), lightness (max + min) / 2 and saturation delta / max.
void rgbToHlsMax(int r, int g, int b, ValueRange in, ValueRange out, int hls[3]);
void hlsMaxToRgb(int h, int l, int s, ValueRange in, ValueRange out, int rgb[3]);

// Display red, green and blue (0..255) of 8-bit luma and chroma, through the
// tone table; the second form first turns red, green and blue into luma and
// chroma (rounded, not clipped).
void lumaChromaToDisplay(int y, int c1, int c2, int rgb[3]);
void rgbToDisplay(int r, int g, int b, int rgb[3]);

} // namespace dre
