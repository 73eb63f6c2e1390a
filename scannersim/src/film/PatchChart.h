#pragma once
// The patches of a linearity and saturation chart: rectangles of flat density in every picture, each
// a little denser on every later frame, so that one film gives the scanner's response at several
// known levels. They lie over the cross chart's ground, which places them.

#include "film/FilmRow.h"

#include <scannersim/FilmProfile.h>
#include <scannersim/SimLens.h>

namespace scannersim::film
{

class PatchChart
{
  public:
    // The density over the base of a patch in a layer (0 red, 1 green, 2 blue) on a frame.
    static double Density(const FilmProfile& film, const ChartPatch& patch, int layer, int frame);

    // Overwrites the samples [begin, end) of the picture row at `along` (tops from the picture's top, as
    // the camera exposed it) that a patch covers with its density over the base. The lens spreads the
    // patches across from the picture's middle as it spreads the crosses.
    static void Row(const FilmProfile& film, const SimLens* lens, int layer, int frame, double along,
                    double imageBegin, const RowGrid& grid, int begin, int end, float* out);
};

} // namespace scannersim::film
