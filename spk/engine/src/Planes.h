#pragma once
// Work planes: three planes of signed 16-bit samples, red, green, blue, each
// width x height, one after the other. Transfer between a caller's image and
// work planes, and plane utilities.

#include "dre/DreEngine.h"

#include <cstddef>
#include <cstdint>

namespace dre
{

using Sample = std::int16_t;

inline std::size_t planeSamples(int width, int height)
{
    return static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
}
inline std::size_t planeSetBytes(int width, int height)
{
    return 6 * planeSamples(width, height);
}
inline Sample* planeOf(Sample* planes, int width, int height, int channel)
{
    return planes + channel * planeSamples(width, height);
}
inline const Sample* planeOf(const Sample* planes, int width, int height, int channel)
{
    return planes + channel * planeSamples(width, height);
}

// Largest sample value of a layout: 2^depth - 1.
inline int topValue(const DreGeometry& layout)
{
    return (1 << layout.bitDepth) - 1;
}

// Reads the image rectangle (x, y, w, h), which must lie inside the image,
// into the planes (planeWidth x planeHeight) at (px, py): converted in range
// mode 1, clipped to the layout's clip limits.
void readImageRect(const DreGeometry& layout, const void* image, int x, int y, int w, int h, Sample* planes,
                   int planeWidth, int planeHeight, int px, int py);

// Reads region widened by margin on every side into planes of
// (region width + 2 margin) x (region height + 2 margin); the parts outside
// the image are mirrored from the inside (the first outside column repeats the
// edge column), strip by strip: left, top, right, bottom.
void cutOut(const DreGeometry& layout, const void* image, const DreRegion& region, int margin,
            Sample* planes);

// Writes planes of w x h into the image at (x, y), converting back in range
// mode 1; 1-byte samples keep their low byte.
void writeBack(const DreGeometry& layout, void* image, const Sample* planes, int x, int y, int w, int h);

void copyPlanes(Sample* destination, const Sample* source, int width, int height);
void fillPlanes(Sample* planes, int width, int height, const int colour[3]);
// Inclusive rectangle inside the planes, else DRE_ERR_ARGUMENT.
int fillPlanesRect(Sample* planes, int width, int height, int x0, int y0, int x1, int y1,
                   const int colour[3]);
// Copies the rectangle of source to (dx, dy) of destination, both width x height;
// any part outside: DRE_ERR_ARGUMENT.
int copyPlanesRect(Sample* destination, const Sample* source, int width, int height, int x0, int y0, int x1,
                   int y1, int dx, int dy);

} // namespace dre
