#pragma once

class CBoundary;

namespace lumcalc
{

// Weight of a pixel's chroma against the boundary: near neutral counts fully, at or
// beyond the limit of its hue not at all; held to [PCmin, PCmax], upper bound first.
// A zero limit gives the lower bound rather than a division by zero.
double PoidsChroma(const CBoundary& boundary, int r, int g, int b);

} // namespace lumcalc
