#include "film/SensitoPattern.h"

#include <array>
#include <cstdint>

namespace scannersim::film
{
namespace
{

// Three by five squares a digit, its top row first, the leftmost square the highest bit.
constexpr std::array<std::array<std::uint8_t, 5>, 10> kDigits{{
    {7, 5, 5, 5, 7}, // 0
    {2, 6, 2, 2, 7}, // 1
    {7, 1, 7, 4, 7}, // 2
    {7, 1, 7, 1, 7}, // 3
    {5, 5, 7, 1, 1}, // 4
    {7, 4, 7, 1, 7}, // 5
    {7, 4, 7, 5, 7}, // 6
    {7, 1, 1, 1, 1}, // 7
    {7, 5, 7, 5, 7}, // 8
    {7, 5, 7, 1, 7}, // 9
}};

// Fills the pixels of the pattern's across span [low, high) (pixels from the centre line, towards the
// line's end) with a density over the base.
void Fill(double low, double high, bool upDown, double centre, float value, const RowGrid& grid, float* out)
{
    int begin = 0, end = 0;
    if (upDown)
        grid.range(centre - high, centre - low, begin, end);
    else
        grid.range(centre + low, centre + high, begin, end);
    for (int k = begin; k < end; ++k)
        out[k] = value;
}

} // namespace

void SensitoPattern::Row(const SensitoStrip& strip, int layer, double rel, double centre, double base,
                         const RowGrid& grid, float* out)
{
    const double half = strip.patchHeight / 2.0;
    for (const int yellow : strip.patterns)
    {
        // Along the pattern from its yellow patch's centre, towards its patches.
        const double x = strip.reversed ? yellow - rel : rel - yellow;
        auto within = [x](double a, double b) { return x >= a && x < b; };
        auto fill = [&](double low, double high, double density)
        { Fill(low, high, strip.upDown, centre, float(base + density), grid, out); };

        if (within(-strip.yellowLength / 2.0, strip.yellowLength / 2.0))
            fill(-half, half, strip.densities[SensitoStrip::Yellow][std::size_t(layer)]);
        if (strip.secondYellowShare > 0.0 && within(strip.secondYellow - strip.yellowLength / 2.0,
                                                    strip.secondYellow + strip.yellowLength / 2.0))
            fill(-half, half,
                 strip.secondYellowShare * strip.densities[SensitoStrip::Yellow][std::size_t(layer)]);
        for (std::size_t p = 0; p < strip.patches.size(); ++p)
            if (within(strip.patches[p] - strip.patchLength / 2.0,
                       strip.patches[p] + strip.patchLength / 2.0))
                fill(-half, half, strip.densities[p][std::size_t(layer)]);
        if (within(strip.mark - kMarkLength / 2.0, strip.mark + kMarkLength / 2.0))
            fill(strip.markAcross - kMarkHeight / 2.0, strip.markAcross + kMarkHeight / 2.0,
                 strip.markDensity);

        // The code's four digits, read along the pattern with their tops towards the mark's edge.
        const double digits = x - strip.identificationBegin - kDigitsStart;
        if (!within(strip.identificationBegin, strip.identificationEnd) || digits < 0)
            continue;
        const int column = int(digits) / kDigitModule;
        const int place = column / 4;
        const int square = column % 4;
        if (place >= 4 || square == 3)
            continue;
        static constexpr int kPowers[] = {1000, 100, 10, 1};
        const auto& glyph = kDigits[std::size_t(strip.code / kPowers[place] % 10)];
        for (int line = 0; line < 5; ++line)
            if (glyph[std::size_t(line)] & (4 >> square))
            {
                const double top = (2.5 - line) * kDigitModule;
                fill(top - kDigitModule, top, kDigitDensity);
            }
    }
}

} // namespace scannersim::film
