#pragma once

#include <cstdint>

#include "link/ConsignesPV.h"
#include "link/GainsADC.h"
#include "link/TimingsCCD.h"

constexpr int CANAL_RGB = 0;
constexpr int CANAL_IR = 1;

// A window along the film: begin and end in motor steps, size in bytes.
struct SFenetreAcquisition
{
    std::int32_t dwDebut = 0;
    std::int32_t dwFin = 0;
    std::uint32_t dwTaille = 0;
};

// The acquisition parameters of one photo, sent as they are with the photo-scan command
// (33 little-endian words) and compared when photos are grouped into blocks.
struct SParamPhotoScan
{
    std::int32_t nNumeroAcquisition = 0;
    std::int32_t nIndexPhoto = 0;
    std::int32_t nMasqueResolution = 0;
    std::int32_t bAcquisitionBande = 0; // strip prescan and pre-prescan: 1; scan and slide prescan: 0
    SFenetreAcquisition Fenetre[2];     // CANAL_RGB, CANAL_IR
    GainsADC m_GainsADC;
    TimingsCCD m_TimingsCCD;
    ConsignesPV m_ConsignesPV;
};
static_assert(sizeof(SParamPhotoScan) == 132, "SParamPhotoScan is the 132-byte photo scan record");

// Whether a candidate may follow the last photo of a block in the same acquisition: neighbour
// indexes, the same resolution, strip flag, gains, timings and set-points, and the candidate
// further along the film in the motor's direction.
bool SontCompatibles(const SParamPhotoScan& dernier, const SParamPhotoScan& candidat);
