#pragma once
// Random damage for a painted frame: dust specks (discs) and thin scratches
// (horizontal and vertical lines in turn), placed from a seed so that a run is
// repeatable, kept apart from each other and from the frame's edges.

#include "defectpainter/PaintedFrame.h"

#include <cstdint>

namespace defectpainter
{

struct DamagePlan
{
    int dustCount = 12;
    int dustRadiusMin = 2;
    int dustRadiusMax = 4;
    int scratchCount = 1;
    int scratchThickness = 2;
    int scratchLengthMin = 40;
    int scratchLengthMax = 120;
    // No damage closer than this to an edge of the frame, shift added.
    int margin = 16;
    // Free pixels kept between two defects.
    int gap = 4;
    uint32_t seed = 1;
};

// Paints the plan's defects onto frame; returns how many could be placed.
int paintDamage(PaintedFrame& frame, const DamagePlan& plan);

} // namespace defectpainter
