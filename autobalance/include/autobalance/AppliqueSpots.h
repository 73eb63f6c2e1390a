#pragma once

#include "spotmeasure/SettingsSpotChouchou.h"

class CPhotoAE;

// Writes the two measured spots into the photo's exposure state: a spot without
// result clears the photo's correction. Always true.
bool AppliqueSpots(CPhotoAE* photo, const SSettingsSpotChouchou* spots);
