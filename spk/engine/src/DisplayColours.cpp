/*
 * Reads a rectangle of the image into raw planes and converts them pixel by pixel to display
 * colours, choosing the conversion by the layout's range mode. Both buffers need three planes of
 * the region's size.
 */
#include "DisplayColours.h"

#include "ColourConversion.h"
#include "PlaneArithmetic.h"

#include <algorithm>

namespace dre
{

void readDisplayColours(const DreGeometry& layout, const void* image, const DreRegion& region, Sample* raw,
                        Sample* display)
{
    const int w = region.x1 - region.x0 + 1;
    const int h = region.y1 - region.y0 + 1;
    // Luma and chroma stay as they are; plain samples keep their depth until remapped.
    DreGeometry plain = layout;
    // Changes a local copy, so the caller's layout keeps its range mode and clip limits.
    plain.rangeMode = DRE_RANGE_PLAIN;
    const bool lumaChroma = layout.rangeMode == DRE_RANGE_LUMA_CHROMA;
    for (auto& clip : plain.clip)
        clip = {0, lumaChroma ? 255 : topValue(layout)};
    readImageRect(plain, image, region.x0, region.y0, w, h, raw, w, h, 0, 0);
    const std::size_t n = planeSamples(w, h);
    // The remap works in place, so raw too is left on 0..255 for the caller.
    if (!lumaChroma && layout.bitDepth != 8)
        planeRemap(raw, raw, 3 * n, 0, topValue(layout), 0, 255);
    for (std::size_t i = 0; i < n; ++i)
    {
        int rgb[3];
        if (lumaChroma)
            lumaChromaToDisplay(raw[i], raw[n + i], raw[2 * n + i], rgb);
        else
            rgbToDisplay(raw[i], raw[n + i], raw[2 * n + i], rgb);
        for (int c = 0; c < 3; ++c)
            display[c * n + i] = static_cast<Sample>(std::clamp(rgb[c], 0, 255));
    }
}

} // namespace dre
