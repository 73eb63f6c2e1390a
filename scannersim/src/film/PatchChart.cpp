/*
 * Paints flat rectangles of density into one sampled picture row. Row skips the patches whose
 * length misses the row, maps the others' width through the lens onto the grid and stores what
 * Density gives; where two overlap, the later in the list wins.
 */
#include "film/PatchChart.h"

#include <algorithm>
#include <cmath>

namespace scannersim::film
{

double PatchChart::Density(const FilmProfile& film, const ChartPatch& patch, int layer, int frame)
{
    return patch.density[std::size_t(std::clamp(layer, 0, 2))] + film.chartPatchStep * frame;
}

void PatchChart::Row(const FilmProfile& film, const SimLens* lens, int layer, int frame, double along,
                     double imageBegin, const RowGrid& grid, int begin, int end, float* out)
{
    const double scale = lens ? lens->magnification : 1.0;
    const double middle = film.imageHeight / 2.0;
    for (const ChartPatch& patch : film.chartPatches)
    {
        if (std::fabs(along - patch.along) >= patch.length / 2.0)
            continue;
        // With imageHeight 1000 and magnification 1.1, a patch at across 700 is centred 720 from
        // imageBegin.
        const double centre = imageBegin + middle + (patch.across - middle) * scale;
        const double half = patch.height / 2.0 * scale;
        int first = 0, past = 0;
        grid.range(centre - half, centre + half, first, past);
        const float density = float(Density(film, patch, layer, frame));
        for (int k = std::max(first, begin); k < std::min(past, end); ++k)
            out[k] = density;
    }
}

} // namespace scannersim::film
