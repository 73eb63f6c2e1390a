#pragma once
// The patterns of a sensitometric strip: along each, from its yellow patch's centre, the identification
// area with the strip's code number, the yellow patch (dense in blue only), the D-min, D-max, Hd and Ld
// patches at their offsets and the up-down mark near one edge of the film; a reversed strip runs them
// against the film's travel, a strip turned over has them mirrored across its centre line.

#include "film/FilmRow.h"

#include <scannersim/FilmProfile.h>

namespace scannersim::film
{

class SensitoPattern
{
  public:
    // The code's digits, in all three layers over the base.
    static constexpr double kDigitDensity = 1.2;
    // Tops along and pixels across of one square of a digit (three by five squares, four digits).
    static constexpr int kDigitModule = 48;
    // Tops from the identification area's start to the first digit.
    static constexpr int kDigitsStart = 256;
    static constexpr int kMarkLength = 384;
    static constexpr int kMarkHeight = 192;

    // Overwrites the densities of colour layer `layer` (0 red, 1 green, 2 blue) at film row `rel` (tops from
    // the film's first row) with the patterns crossing it: film base `base` plus their density, across the
    // film centred on `centre`.
    static void Row(const SensitoStrip& strip, int layer, double rel, double centre, double base,
                    const RowGrid& grid, float* out);
};

} // namespace scannersim::film
