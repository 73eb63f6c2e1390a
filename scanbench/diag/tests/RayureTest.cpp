/*
 * Runs a table of film cases through the fixture's VerifieRayure, each pairing a film and its
 * settings with the expected verdict.
 */
#include "RayureBench.h"

namespace rayure_passes
{

TEST_F(RayureRoute, EachPassThroughTheCarrierIsSearchedForANewScratch)
{
    // The last three rows use the same film, so their different results come only from the 1 in
    // the third field or the abort flag.
    const SCasRayure cas[] = {
        {"a clean film", Film("135-scratch-test"), {}, {}, false, "OK: No new scratch", 2},
        {"scratched on its second pass",
         Bande(Film("135-scratch-pass2")),
         {},
         {},
         false,
         "FAIL: There's a scratch on the photo 2",
         2},
        {"scratched on a pass never made",
         Bande(Film("135-scratch-pass2")),
         1,
         {},
         false,
         "OK: No new scratch",
         1},
        {"aborted between the passes", Bande(Film("135-scratch-pass2")), {}, {}, true, "Aborted", 1},
    };
    for (const SCasRayure& c : cas)
        VerifieRayure(c);
}

} // namespace rayure_passes
