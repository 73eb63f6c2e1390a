#pragma once

#include <cstdint>

// Film motor regulation set-points (28 bytes, sent as they are). A resolution is available
// for a carrier only when its direction is configured (non-zero).
struct ConsignesPV
{
    std::int32_t dwPWMInit = 0;
    std::int32_t dwDirection = 0;
    std::int32_t dwConsigne = 0; // line period
    std::int32_t dwKI = 0;
    std::int32_t dwKP = 0;
    std::int32_t dwKD = 0;
    std::int32_t dwDebutIT = 0;
};
static_assert(sizeof(ConsignesPV) == 28, "ConsignesPV is the 28-byte set-point record");

// APS carrier motor set-points (52 bytes, sent as they are).
struct ConsignesPVAps
{
    std::int32_t PV_PWM_INIT = 0;
    std::int32_t PV_DIRECTION = 0;
    std::int32_t PV_CONSIGNE = 0;
    std::int32_t PV_KI = 0;
    std::int32_t PV_KP = 0;
    std::int32_t PV_KD = 0;
    std::int32_t PV_DEBUT_IT = 0;
    std::int32_t APS_PWM_INIT_BAS = 0;
    std::int32_t APS_PWM_INIT_HAUT = 0;
    std::int32_t APS_PWM_MAX = 0;
    std::int32_t APS_SEUIL_COURANT_BAS = 0;
    std::int32_t APS_SEUIL_COURANT_HAUT = 0;
    std::int32_t APS_COURANT_HAUT_MAX = 0;
};
static_assert(sizeof(ConsignesPVAps) == 52, "ConsignesPVAps is the 52-byte APS set-point record");
