#pragma once

#include <cstddef>
#include <cstdint>

#include "link/ConsignesPV.h"
#include "link/GainsADC.h"
#include "link/TimingsCCD.h"

// Calibration result of one resolution class (280 bytes): the reduced set, then the normal (0)
// and over (1) sets.
struct ResultatCalibration
{
    ResultatCalibration() = default;
    // A fresh record: one set, no passage density, both gain records from the global values.
    ResultatCalibration(const TripletADC& offsets, const TripletADC& gainsGlobaux)
    {
        gains[0] = gains[1] = GainsADC::Depacke(offsets, gainsGlobaux);
    }

    std::int32_t nbSets = 1;
    TimingsCCD timingsSetReduit;
    double densitesSetReduit[2][3] = {}; // per set, R G B, in decades
    ConsignesPV consignes[2];
    TimingsCCD timings[2];
    GainsADC gains[2];
};
static_assert(offsetof(ResultatCalibration, timingsSetReduit) == 4);
static_assert(offsetof(ResultatCalibration, consignes) == 96);
static_assert(offsetof(ResultatCalibration, timings) == 152);
static_assert(offsetof(ResultatCalibration, gains) == 232);
static_assert(sizeof(ResultatCalibration) == 280, "ResultatCalibration is the 280-byte result record");
