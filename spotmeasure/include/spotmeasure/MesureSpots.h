#pragma once

#include "spotmeasure/SettingsSpotChouchou.h"

#include "platform/Rect.h"

#include <cstdint>

class CDib;

// The 10 x 10 rectangle around a placed spot, clipped to the image; false for an
// image without size or a spot that is not placed.
bool RectangleSpot(int width, int height, const SSpotChouchou& spot, CRect& rect);

// Mean grey, or the packed mean colour, of a rectangle of a 24-bit bitmap (rows from
// the top). 0xFFFFFFFF for a missing bitmap or an empty rectangle's grey.
std::uint32_t MoyenneZone(const CDib* image, const CRect& rect, bool colour);
// The same on three planes of 12-bit samples, red, green, blue, rows from the top.
std::uint32_t MoyenneZonePlans(const std::uint16_t* planes, int width, int height, const CRect& rect,
                               bool colour);

// Measures the active spots and stores their results. False for an empty density
// area or a black colour spot; results measured before stay.
bool MesureSpots(const CDib* image, SSettingsSpotChouchou* spots);
// The caller's buffer holds three planes of width x height samples.
bool MesureSpotsPlans(const std::uint16_t* planes, int width, int height, SSettingsSpotChouchou* spots);
