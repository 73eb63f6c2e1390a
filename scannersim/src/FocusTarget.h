#pragma once
// The focus target under the CCD line: three crosses of 9 clear lines in dense film, one pixel wide at
// magnification 1, their places and spacing following the lens magnification about the middle of the
// left and right crosses, blurred by the lens's defocus at each cross. Through the log tables the lines
// are the dark lines of the density picture (its dips); the infrared crosses, kIrOffset tops further
// along the film, are bright in the infrared's linear levels and spread further by the lens's
// infrared ratio.

#include <scannersim/FilmProfile.h>
#include <scannersim/SimLens.h>

#include <cstdint>
#include <vector>

namespace scannersim
{

class FocusTarget
{
  public:
    static constexpr int kIrOffset = 1150;

    // The film's transmission at each of `pixels` line pixels of `bin` high-resolution pixels each, at
    // that travel of the film; empty for a film without a target.
    static std::vector<double> Transmission(const FilmProfile& film, const SimLens& lens, std::int64_t travel,
                                            bool infrared, int pixels, int bin);
};

} // namespace scannersim
