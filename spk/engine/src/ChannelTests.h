#pragma once
// Three-channel tests of work planes into a one-bit map: the map is set where
// a test holds and never cleared. Maps have the planes' size, except with a
// rectangle, where the map has the rectangle's size and only its pixels are
// tested.

#include "Planes.h"

namespace dre
{

int markAllAtLeast(const Sample* planes, int width, int height, const int values[3], DreBitMap* map);
int markAllAtMost(const Sample* planes, int width, int height, const int values[3], DreBitMap* map);
int markAnyAtLeast(const Sample* planes, int width, int height, const int values[3], DreBitMap* map);
int markAllWithin(const Sample* planes, int width, int height, const int low[3], const int high[3],
                  DreBitMap* map);
int markAllAboveOrAllBelow(const Sample* planes, int width, int height, const int low[3], const int high[3],
                           DreBitMap* map);
// All channels <= their lows and one below its high.
int markDark(const Sample* planes, int width, int height, const int low[3], const int high[3], DreBitMap* map,
             const DreRegion* rect = nullptr);
// All channels >= their lows and one above its high.
int markLight(const Sample* planes, int width, int height, const int low[3], const int high[3],
              DreBitMap* map, const DreRegion* rect = nullptr);
int markPlaneAtLeast(const Sample* plane, int width, int height, int level, DreBitMap* map);

} // namespace dre
