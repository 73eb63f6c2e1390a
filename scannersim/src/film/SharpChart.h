#pragma once
// The sharpness chart of a [Sharp] negative, as the scan shows it once turned upright: bars across the
// film in the picture's first third, their edges blurred by the lens's defocus at each place of the
// CCD line (in focus only the lens's own spread), two dark crosses a chosen distance apart across the
// film in the last part, their spacing following the lens's magnification, a dark orientation mark
// between them, and on 120 the mask's dark rows, then a white edge, along the picture's first side.
// A film loaded the other way round shows it all turned round.

#include "film/FilmRow.h"

#include <scannersim/FilmProfile.h>
#include <scannersim/SimLens.h>

namespace scannersim::film
{

class SharpChart
{
  public:
    // The chart is drawn in lightness as the scan of the negative shows it (0 black, 1 white), the
    // density over the base rising with it.
    static constexpr double kDarkDensity = 0.05;
    static constexpr double kLightDensity = 1.3;
    static constexpr double kGround = 0.85;
    static constexpr double kBarDark = 0.05;
    static constexpr double kBarLight = 0.95;
    static constexpr double kMark = 0.15;
    static constexpr double kMask = 0.0;
    static constexpr double kWhite = 1.0;
    static constexpr int kWhiteEdgeRows = 60;
    static constexpr double kLensSpread = 0.4;
    // Where the crosses stand along the picture, and their arms (pixels) and half thickness.
    static constexpr double kCrossAlong = 0.85;
    static constexpr int kCrossArm = 40;
    static constexpr int kCrossHalfThickness = 3;

    // Densities (over the base) of picture row u (0..1 along the film as it runs) at the samples
    // [begin, end) of the grid, the picture lying across [imageBegin, imageBegin + height) of the CCD
    // line and `length` tops along. Without a lens the chart is in focus.
    static void Row(const FilmProfile& film, const SimLens* lens, double u, double length, double imageBegin,
                    double height, const RowGrid& grid, int begin, int end, float* out);
};

} // namespace scannersim::film
