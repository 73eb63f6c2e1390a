#pragma once
// Directional fill of the band variant: a defect pixel is interpolated along
// the directions whose two sides match best.

#include "Planes.h"

namespace dre
{

// Offset k (0..255) of direction d (0..7, at d x 22.5 degrees); the tables are
// constants built once and shared by every engine.
struct DirectionOffset
{
    int dx;
    int dy;
};
DirectionOffset directionOffset(int direction, int k);

// Fills pixel (x, y) of output from source (both width x height plane sets),
// searching length r; valid pixels are inside and clear in defects.
// DRE_ERR_ARGUMENT when no valid pixel is met within a reach below 256.
int directionalFillPixel(const Sample* source, Sample* output, int width, int height,
                         const DreBitMap* defects, int x, int y, int searchLength);

} // namespace dre
