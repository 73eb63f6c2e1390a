#pragma once
// Neighbour fill: replaces every defect pixel by the inverse-distance weighted
// mean of the valid pixels of a window round it, pass after pass, so that a
// defect shrinks from its edge inward. Shared by the variants that fill.

#include "Planes.h"

namespace dre
{

struct FillMaps
{
    DreBitMap* defects;     // D: pixels to fill
    DreBitMap* spare;       // D', the next pass's defects
    DreBitMap* validFirst;  // optional: valid pixels are those set here...
    DreBitMap* validSecond; // ...and filled pixels join here (with validFirst)
};

struct FillWindow
{
    int width; // odd, at most 21
    int height;
    int pixels;       // valid pixels a fill needs
    int borderPixels; // the same where the window is clipped
};

// Fills from current into next (both width x height plane sets, which the
// passes swap); result receives the plane set that holds the filled planes.
// Pixels that never gather enough valid neighbours keep their values.
int neighbourFill(Sample* current, Sample* next, int width, int height, FillMaps maps, FillWindow window,
                  Sample** result);

// 1 / sqrt(i^2 + j^2) for 0 <= i, j <= 10 (0 at the centre): a constant built
// once, safely shared by every engine.
double fillWeight(int dx, int dy);

} // namespace dre
