#pragma once

#include <cstdint>

namespace scannersim
{

// The state words of the mechanics that move through timed sequences.
enum class SimMechanism
{
    ApsEngage,      // MT_APS_Status_EtatEngagement: 18 done, 13 to 16 failures
    ApsPerforation, // MT_APS_Status_Recherche_Perfo: 13 done, 10 and 11 time-outs
    ApsPosition,    // MT_APS_Status_EtatPosition: 1 done, 0 and 2 failures, 100-199 on the way
    ApsDisengage,   // MT_APS_Status_EtatDegagement: as the position
    ApsP4,          // MT_APS_Status_P4: 1 done
    CarriageZero,   // DIA_Status_ZeroChariot: 1 at zero
    Autofocus,      // DIA_Status_Autofocus: 0 finished
    FocusMove,      // DIA_Status_PositionAutofocus: 1 reached
};

// One step of a scripted state sequence: the value the scanner answers and for how long.
struct SimStateStep
{
    std::uint32_t value = 0;
    std::uint32_t ms = 0;
};

} // namespace scannersim
