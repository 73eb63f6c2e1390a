#pragma once

#include <cstddef>

#include "runtime/ConfigurationTq4400.h"
#include "scanner/VerificateurVersion.h"

// The driver's files in check order: libraries (".dll", code -1) then constants files (".cst", -2).
extern const SVersionAttendue VERSIONS_FICHIERS[];
extern const std::size_t NB_VERSIONS_FICHIERS;

// The scanner's modules in check order, with their version's field in the configuration record.
struct SVersionModule
{
    SVersionAttendue attendue;
    SVersionConfiguration SConfigurationTq4400::*version;
};
extern const SVersionModule VERSIONS_FIRMWARES[];
extern const std::size_t NB_VERSIONS_FIRMWARES;
