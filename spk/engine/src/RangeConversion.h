#pragma once
// Conversions of range mode 1: 8-bit luma and chroma samples (Y, C1, C2) to
// red, green and blue on the way in, and back on the way out.

namespace dre
{

constexpr int kLumaChromaLow = -345;
constexpr int kLumaChromaHigh = 566;

// Rounded and clipped to kLumaChromaLow..kLumaChromaHigh.
void lumaChromaToRgb(int y, int c1, int c2, int rgb[3]);
// Red, green and blue clipped to 0..top first; results rounded and clipped to 0..top.
void rgbToLumaChroma(int r, int g, int b, int top, int ycc[3]);
// The same formulas, rounded but neither input nor result clipped.
void rgbToLumaChromaUnclipped(int r, int g, int b, int ycc[3]);

} // namespace dre
