#pragma once
// Display colours of a region for the hue-range and band variants: the region
// read on 0..255 (raw luma and chroma in range mode 1, other depths remapped
// linearly) and turned into display red, green and blue through the tone table.

#include "Planes.h"

namespace dre
{

// Reads the region into raw (region size) and leaves display colours in display.
void readDisplayColours(const DreGeometry& layout, const void* image, const DreRegion& region, Sample* raw,
                        Sample* display);

} // namespace dre
