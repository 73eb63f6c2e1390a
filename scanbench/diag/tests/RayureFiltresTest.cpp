#include "RayureBench.h"

namespace rayure_filtres
{

TEST_F(RayureRoute, TheRowAndColumnWindowsLetShortAndLowScratchesPass)
{
    scannersim::FilmProfile courte = Bande(Film("135-scratch-pass2"));
    // Shorter than 4 % of the picture's length: no row window of the picture is dark all through.
    courte.scratchLength = 100;
    const SCasRayure cas[] = {
        {"a scratch shorter than the row window", courte, {}, {}, false, "OK: No new scratch", 2},
        // The scratch is four rows high: accepted up to a height of five, found without column filter.
        {"a scratch lower than the accepted height",
         Bande(Film("135-scratch-pass2")),
         {},
         5,
         false,
         "OK: No new scratch",
         2},
        {"the column filter left out",
         Bande(Film("135-scratch-pass2")),
         {},
         0,
         false,
         "FAIL: There's a scratch on the photo 2",
         2},
    };
    for (const SCasRayure& c : cas)
        VerifieRayure(c);
}

} // namespace rayure_filtres
