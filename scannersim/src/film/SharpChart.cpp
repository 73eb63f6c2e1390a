#include "film/SharpChart.h"

#include <algorithm>
#include <cmath>

namespace scannersim::film
{
namespace
{

// The scan turned upright runs the film's travel from left to right and the CCD line from top to
// bottom: its rows follow the line's pixels.
constexpr bool kLineUpwards = false;

double Phi(double z)
{
    return 0.5 * std::erfc(-z / std::sqrt(2.0));
}

// The lens's defocus at a place of the line: its left, centre and right values at the eighth, the
// middle and the seventh eighth of the picture, straight between them.
double Defocus(const SimLens* lens, double v)
{
    if (!lens)
        return 0.0;
    const auto& d = lens->defocus;
    if (v <= 0.125)
        return d[0];
    if (v <= 0.5)
        return d[0] + (d[1] - d[0]) * (v - 0.125) / 0.375;
    if (v <= 0.875)
        return d[1] + (d[2] - d[1]) * (v - 0.5) / 0.375;
    return d[2];
}

// The light share of bars of that period (the first half of each period light) at a pixel, under a
// Gaussian blur of sigma pixels.
double ClearShare(double pixel, double period, double sigma)
{
    const double half = period / 2.0;
    const int reach = int(std::ceil(5.0 * sigma / period)) + 1;
    const int k0 = int(std::floor(pixel / period));
    double share = 0.0;
    for (int k = k0 - reach; k <= k0 + reach; ++k)
    {
        const double a = k * period;
        share += Phi((pixel - a) / sigma) - Phi((pixel - a - half) / sigma);
    }
    return std::clamp(share, 0.0, 1.0);
}

// A cross's lightness at an offset from its centre (pixels along and across), 1 off the cross:
// darkest on its middle lines, so that its centre is one pixel.
double Cross(double along, double across)
{
    const double a = std::fabs(along);
    const double c = std::fabs(across);
    const double t = SharpChart::kCrossHalfThickness + 0.5;
    const double arm = SharpChart::kCrossArm;
    double l = 1.0;
    if (c < t && a <= arm)
        l = std::min(l, 0.04 * c);
    if (a < t && c <= arm)
        l = std::min(l, 0.04 * a);
    return l;
}

} // namespace

void SharpChart::Row(const FilmProfile& film, const SimLens* lens, double u, double length, double imageBegin,
                     double height, const RowGrid& grid, int begin, int end, float* out)
{
    const double magnification = lens ? lens->magnification : 1.0;
    for (int k = begin; k < end; ++k)
    {
        const double pixel = grid.at(k) - imageBegin;
        double v = pixel / height;
        double x = u;
        double y = kLineUpwards ? 1.0 - v : v;
        if (film.sharpReversed)
        {
            x = 1.0 - x;
            y = 1.0 - y;
        }
        // Rows of the upright picture counted in line pixels from its top.
        const double row = y * height;
        double light = kGround;
        if (film.sharpWhiteEdge >= 0 && row < film.sharpWhiteEdge)
            light = kMask;
        else if (film.sharpWhiteEdge >= 0 && row < film.sharpWhiteEdge + kWhiteEdgeRows)
            light = kWhite;
        else if (x < 1.0 / 3.0)
        {
            // The blur follows the line's place, whichever way the film lies.
            const double sigma = kLensSpread + Defocus(lens, pixel / height);
            light = kBarDark + (kBarLight - kBarDark) * ClearShare(row, film.sharpPeriod, sigma);
        }
        else if (x >= 0.58 && x < 0.76 && y >= 0.3 && y < 0.7)
            light = kMark;
        const double spread = film.sharpCrossDistance * magnification / 2.0;
        for (const double centre : {height / 2.0 - spread, height / 2.0 + spread})
            light = std::min(light, Cross((x - kCrossAlong) * length, row - centre));
        const double density = kDarkDensity + (kLightDensity - kDarkDensity) * light;
        out[k] = float(density);
    }
}

} // namespace scannersim::film
