/*
 * Computes how much light a focus target lets through, pixel by pixel, at one position of the
 * film's travel. Transmission works on a line bin times finer than the output: it draws three
 * groups of clear lines on dense film, blurs each group by its own defocus, then averages every
 * bin values into one pixel. The scanner's methods at the end supply the lens, the film and the
 * current travel.
 */
#include "FocusTarget.h"

#include <scannersim/SimScanner.h>

#include "film/FilmModel.h"

#include <algorithm>
#include <cmath>

namespace scannersim
{
namespace
{

constexpr int kLines = 9;
constexpr int kSubsamples = 8;
constexpr int kBlurReach = 4; // sigmas either side
// Even in focus the lens spreads a line this much (pixels, one sigma).
constexpr double kLensSpread = 0.4;

// A Gaussian blur of the given sigma over [first, last) of the values; the rest stays.
void Blur(std::vector<double>& values, int first, int last, double sigma)
{
    // At 0.05 a neighbour's weight is already exp(-200), and a sigma of zero would divide by zero
    // below.
    if (sigma < 0.05)
        return;
    // A sigma of 0.4 gives a reach of 2 and a kernel of 5 weights.
    const int reach = int(std::ceil(kBlurReach * sigma));
    std::vector<double> kernel(std::size_t(2 * reach + 1));
    double sum = 0.0;
    for (int k = -reach; k <= reach; ++k)
        sum += kernel[std::size_t(k + reach)] = std::exp(-0.5 * k * k / (sigma * sigma));
    // Read from a copy, so that values already blurred do not feed into their neighbours.
    const std::vector<double> source = values;
    const int n = int(values.size());
    for (int x = std::max(first, 0); x < std::min(last, n); ++x)
    {
        double acc = 0.0;
        for (int k = -reach; k <= reach; ++k)
            acc += kernel[std::size_t(k + reach)] * source[std::size_t(std::clamp(x + k, 0, n - 1))];
        values[std::size_t(x)] = acc / sum;
    }
}

} // namespace

std::vector<double> FocusTarget::Transmission(const FilmProfile& film, const SimLens& lens,
                                              std::int64_t travel, bool infrared, int pixels, int bin)
{
    if (!film.target || pixels <= 0)
        return {};
    bin = std::max(bin, 1);
    const std::int64_t start = film.targetStart + (infrared ? kIrOffset : 0);
    const bool onTarget = travel >= start && travel < start + film.targetLength;
    // Transmission is ten to the minus density, so one more unit of density passes a tenth of the
    // light.
    const double base = std::pow(10.0, -film.base[1]);
    const double dense = std::pow(10.0, -(film.base[1] + film.targetDensity));
    const double clear = std::pow(10.0, -(film.base[1] + film.targetLineDensity));
    // Clear lines in dense film: the colour lines' densities dip, the infrared levels peak.
    const double background = dense;
    const double line = clear;
    const int width = pixels * bin;
    std::vector<double> fine(std::size_t(width), onTarget ? background : base);
    if (onTarget)
    {
        const double scale = lens.magnification * (infrared ? lens.infraredRatio : 1.0);
        const double middle = (film.targetCrosses[0] + film.targetCrosses[2]) / 2.0;
        for (std::size_t k = 0; k < 3; ++k)
        {
            // Scaled about the midpoint of the outer groups: with those at 100 and 300, a scale of
            // 1.01 moves them to 99 and 301.
            const double first = middle + (film.targetCrosses[k] - middle) * scale;
            for (int i = 0; i < kLines; ++i)
            {
                const double from = first + i * film.targetPitch * scale;
                const double to = from + film.targetPitch / 2.0 * scale; // as wide as the gaps between
                for (int x = int(std::floor(from)); x <= int(std::floor(to)); ++x)
                {
                    if (x < 0 || x >= width)
                        continue;
                    // Counts the eighths of this pixel that the line covers. A line starting at x
                    // + 0.5 and running past the pixel covers 4 of 8, which lifts the value
                    // halfway from background to line.
                    int covered = 0;
                    for (int s = 0; s < kSubsamples; ++s)
                    {
                        const double at = x + (s + 0.5) / kSubsamples;
                        covered += at >= from && at < to;
                    }
                    double& v = fine[std::size_t(x)];
                    v += (line - background) * covered / kSubsamples;
                }
            }
            const int reach = int(std::ceil(film.targetPitch * kLines * scale)) + 40;
            // Independent blurs add as squares: a defocus of 0.3 with the lens's 0.4 gives a sigma
            // of 0.5.
            Blur(fine, int(first) - 40, int(first) + reach, std::hypot(kLensSpread, lens.defocus[k]));
        }
    }
    std::vector<double> out(static_cast<std::size_t>(pixels));
    for (int j = 0; j < pixels; ++j)
    {
        double sum = 0.0;
        // With bin 2, output pixel 3 is the mean of fine values 6 and 7.
        for (int k = 0; k < bin; ++k)
            sum += fine[std::size_t(j * bin + k)];
        out[std::size_t(j)] = sum / bin;
    }
    return out;
}

} // namespace scannersim

// ---- the simulated scanner's lens and the target under its fixed lines

namespace scannersim
{

void SimScanner::SetLens(const SimLens& lens)
{
    std::lock_guard lock(mutex_);
    lens_ = lens;
}

std::vector<double> SimScanner::TargetTransmission(bool infrared, int pixels, int bin) const
{
    // Empty is also what Transmission returns for a film without a target.
    if (!state_.filmPresent || state_.carrier == SimCarrier::None)
        return {};
    return FocusTarget::Transmission(film_->profile(), lens_, zeroTravel_ + MotorNow(Now()), infrared, pixels,
                                     bin);
}

} // namespace scannersim
