#include "film/CrossChart.h"

#include <algorithm>
#include <cmath>

namespace scannersim::film
{

void CrossChart::Row(const FilmProfile& film, const SimLens* lens, bool infrared, double along,
                     double imageBegin, const RowGrid& grid, int begin, int end, float* out)
{
    const double scale = lens ? lens->magnification * (infrared ? lens->infraredRatio : 1.0) : 1.0;
    const double middle = film.imageHeight / 2.0;
    // Clearest on its middle lines, so that its centre is one pixel in every channel: the middle of the
    // pixel the profile names.
    const double t = film.chartHalfThickness + 0.5;
    const double arm = film.chartArm;
    for (int k = begin; k < end; ++k)
    {
        const double across = grid.at(k) - imageBegin;
        double share = 1.0;
        for (const auto& [alongCentre, acrossCentre] : film.chartCrosses)
        {
            const double a = std::fabs(along - alongCentre - 0.5);
            const double c = std::fabs(across - middle - (acrossCentre + 0.5 - middle) * scale);
            if (a < t && c <= arm)
                share = std::min(share, a / t);
            if (c < t && a <= arm)
                share = std::min(share, c / t);
        }
        out[k] = float(film.chartGround * share);
    }
}

} // namespace scannersim::film
