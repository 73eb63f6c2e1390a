#pragma once

#include "lumcalc/AEOutput.h"
#include "lumcalc/AEParam.h"
#include "lumcalc/PhotoAE.h"

class CBoundary;
class CDib;

namespace lumcalc
{

constexpr int SANS_DENSITE = -999;

// The per-photo variables of one computation.
struct CAEVar
{
    int DensiteCanal[3] = {0, 0, 0};
    int DecalageCanal[3] = {0, 0, 0}; // in 8-bit steps
    int PivotContraste = 0;
};

struct SEntreesPhoto
{
    bool bRotation = false; // the photo lies upside down
    int CentreNeutre[3] = {0, 0, 0};
    const CBoundary* BoundaryPhoto = nullptr;
    CAEInput Input;
    bool bDensiteSeule = false;
    int DensiteForcee = SANS_DENSITE;
};

// One photo's exposure: how much each channel must shift to reach the target density
// with a neutral balance, and the 10-bit exposure curve built from it. The image
// receives the exposure. Everything it reads or leaves behind is passed in: two
// computations on two threads share nothing.
void CalculAEPhoto(CAEParam& param, CAEVar& var, CAEOutput& out, CDib& image, const SEntreesPhoto& in);

} // namespace lumcalc
