#pragma once

#include "rasterlib/Dib.h"

#include <memory>

// A copy of source turned by a multiple of 90 degrees (0, 90, 180 or 270, as CDib::Rotation_Multiple_90
// turns), made in one pass into its one block: no unturned copy first. The rows' padding is cleared. A
// source without pixels gives an empty bitmap, one of zero width or height a copy as it is (a turn in
// place leaves it so); another angle gives null.
std::unique_ptr<CDib> CopieTournee(const CDib& source, e_Angle angle);
