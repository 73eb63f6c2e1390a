#pragma once

#include <cstdint>

namespace scannersim
{

// Faults of the film motor, its two encoders and its current that a test sets on the simulator.
struct SimMotorFaults
{
    bool reversedWiring = false;         // the motor turns against its set-point direction
    std::int32_t stopShort = 0;          // position moves stop this many steps short of their target
    bool overtorque = false;             // a run raises GS error 0x4002 once it has lasted a second
    std::uint32_t encoderDrift = 0;      // ticks each carrier encoder period grows by, record after record
    std::uint32_t missingCountEvery = 0; // every n-th carrier encoder count is lost (the count jumps two)
    std::uint32_t currentSpikeEvery = 0; // every n-th motor current sample is a spike
};

} // namespace scannersim
