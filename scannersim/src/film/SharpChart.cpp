#include "film/SharpChart.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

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

// The bars' lightness across the line is the same on every picture row that crosses them: the blur's
// error functions cost most of a sharpness scan, so a thread keeps the last line it worked out.
struct BarsLine
{
    double period = 0.0, first = 0.0, step = 0.0, imageBegin = 0.0, height = 0.0;
    int begin = 0, end = 0;
    bool reversed = false;
    std::array<double, 3> defocus{};

    bool operator==(const BarsLine&) const = default;
};

const std::vector<double>& BarsLightness(const FilmProfile& film, const SimLens* lens, double imageBegin,
                                         double height, const RowGrid& grid, int begin, int end)
{
    thread_local BarsLine kept;
    thread_local std::vector<double> light;
    thread_local bool filled = false;
    const BarsLine wanted{film.sharpPeriod,
                          grid.first,
                          grid.step,
                          imageBegin,
                          height,
                          begin,
                          end,
                          film.sharpReversed,
                          lens ? lens->defocus : std::array<double, 3>{}};
    if (filled && kept == wanted)
        return light;
    light.assign(std::size_t(std::max(0, end - begin)), 0.0);
    for (int k = begin; k < end; ++k)
    {
        const double pixel = grid.at(k) - imageBegin;
        const double v = pixel / height;
        double y = kLineUpwards ? 1.0 - v : v;
        if (film.sharpReversed)
            y = 1.0 - y;
        // The blur follows the line's place, whichever way the film lies.
        const double sigma = SharpChart::kLensSpread + Defocus(lens, v);
        light[std::size_t(k - begin)] =
            SharpChart::kBarDark +
            (SharpChart::kBarLight - SharpChart::kBarDark) * ClearShare(y * height, film.sharpPeriod, sigma);
    }
    kept = wanted;
    filled = true;
    return light;
}

} // namespace

void SharpChart::Row(const FilmProfile& film, const SimLens* lens, double u, double length, double imageBegin,
                     double height, const RowGrid& grid, int begin, int end, float* out)
{
    const double magnification = lens ? lens->magnification : 1.0;
    const double across = film.sharpReversed ? 1.0 - u : u;
    const std::vector<double>* bars =
        across < 1.0 / 3.0 ? &BarsLightness(film, lens, imageBegin, height, grid, begin, end) : nullptr;
    // Most rows pass beside the crosses: their arms reach no further along than kCrossArm.
    const double spread = film.sharpCrossDistance * magnification / 2.0;
    const double crossAlong = (across - kCrossAlong) * length;
    const bool crossesOnRow = std::fabs(crossAlong) <= kCrossArm;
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
        else if (bars)
            light = (*bars)[std::size_t(k - begin)];
        else if (x >= 0.58 && x < 0.76 && y >= 0.3 && y < 0.7)
            light = kMark;
        if (crossesOnRow)
            for (const double centre : {height / 2.0 - spread, height / 2.0 + spread})
                light = std::min(light, Cross(crossAlong, row - centre));
        const double density = kDarkDensity + (kLightDensity - kDarkDensity) * light;
        out[k] = float(density);
    }
}

} // namespace scannersim::film
