#pragma once
// The cross chart of a black and white calibration film: every picture exposed to a dense silver ground
// but for small clear crosses, where the registration of the infrared against the colour lines and the
// ratio of their magnifications are measured. Silver stops the infrared too: the infrared line sees
// the same bright crosses on a dark ground.

#include "film/FilmRow.h"

#include <scannersim/FilmProfile.h>
#include <scannersim/SimLens.h>

namespace scannersim::film
{

class CrossChart
{
  public:
    // Densities over the base of the picture row at `along` (tops from the picture's top, as the camera
    // exposed it) at the samples [begin, end) of the grid, the picture's first pixel across at
    // imageBegin. A cross centred on pixel (a, c) is clearest at (a + 0.5, c + 0.5).
    // The lens spreads the crosses across from the picture's middle by its magnification, the infrared
    // line's by its infrared ratio too; without a lens they lie where the profile puts them.
    static void Row(const FilmProfile& film, const SimLens* lens, bool infrared, double along,
                    double imageBegin, const RowGrid& grid, int begin, int end, float* out);
};

} // namespace scannersim::film
