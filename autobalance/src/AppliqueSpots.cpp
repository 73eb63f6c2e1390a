/*
 * Turns a pair of spot results into the density and colour spot corrections of a photo. Slot 0
 * holds the density correction and slot 1 the colour one; a slot without a result writes neutral
 * values, so nothing from an earlier call stays on the photo. A null photo or null settings
 * changes nothing and still returns true.
 */
#include "autobalance/AppliqueSpots.h"

#include "lumcalc/PhotoAE.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace
{

long versLong(double value)
{
    // std::clamp lets NaN through, and casting NaN to an integer is undefined.
    if (std::isnan(value))
        return 0;
    return static_cast<long>(std::clamp(value, static_cast<double>(INT_MIN), static_cast<double>(INT_MAX)));
}

} // namespace

bool AppliqueSpots(CPhotoAE* photo, const SSettingsSpotChouchou* spots)
{
    if (!photo || !spots)
        return true;
    const SSpotChouchou& densite = spots->spots[0];
    if (densite.result != SSpotChouchou::SANS_RESULTAT)
    {
        photo->Affecte_SpotDensite(static_cast<long>(densite.result));
        photo->Affecte_DeltaSpotDensite(versLong(densite.value));
    }
    else
    {
        photo->Affecte_SpotDensite(CPhotoAE::SANS_SPOT);
        photo->Affecte_DeltaSpotDensite(0);
    }
    const SSpotChouchou& couleur = spots->spots[1];
    if (couleur.result != SSpotChouchou::SANS_RESULTAT)
    {
        // One byte per colour, lowest first: 0x140AFF gives 255, 10 and 20.
        photo->Affecte_DSpotC(static_cast<int>(couleur.result & 0xFF), 0);
        photo->Affecte_DSpotC(static_cast<int>((couleur.result >> 8) & 0xFF), 1);
        photo->Affecte_DSpotC(static_cast<int>((couleur.result >> 16) & 0xFF), 2);
        photo->Affecte_PourCent(static_cast<int>(versLong(couleur.value)));
    }
    else
    {
        for (int c = 0; c < 3; ++c)
            photo->Affecte_DSpotC(0, c);
        photo->Affecte_PourCent(100);
    }
    return true;
}
