/*
 * Compares a chroma's radius with the boundary limit at its angle.
 */
#include "PoidsCouleur.h"

#include "lumcalc/Boundary.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace lumcalc
{

double PoidsChroma(const CBoundary& boundary, int r, int g, int b)
{
    int angle = 0;
    double rayon = 0.0;
    CBoundary::CompToPol(r, g, b, angle, rayon);
    const double limite = boundary.Donne(angle);
    // With a limit of 20, radius 2 gives 1, radius 11 gives 0.5 and radius 20 gives 0.
    double w = limite > 0.0 ? (limite - rayon) / (0.9 * limite) : -std::numeric_limits<double>::infinity();
    w = std::min(w, static_cast<double>(boundary.Donne_PCmax()));
    w = std::max(w, static_cast<double>(boundary.Donne_PCmin()));
    return w;
}

} // namespace lumcalc
