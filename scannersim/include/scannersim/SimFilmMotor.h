#pragma once

#include <array>
#include <cstdint>

namespace scannersim
{

// Faults of the film motor, its two encoders and its current that a test sets on the simulator.
struct SimMotorFaults
{
    bool reversedWiring = false;         // the motor turns against its set-point direction
    std::int32_t stopShort = 0;          // position moves stop this many steps short of their target
    bool overtorque = false;             // a run raises the overtorque of the way it turns (GS error 0x4002
                                         // forward, 0x4003 rewind) once it has lasted a second
    std::uint32_t encoderDrift = 0;      // ticks each carrier encoder period grows by, record after record
    std::uint32_t missingCountEvery = 0; // every n-th carrier encoder count is lost (the count jumps two)
    std::uint32_t currentSpikeEvery = 0; // every n-th motor current sample is a spike
    bool stalled = false;                // switched on, the motor does not turn: its speed loop never runs
};

// The film motor's speed loop during a run: each control period the firmware measures the speed
// through the encoder, and a PID on the set-point drives the PWM of a motor that follows it through
// its inertia against its load. Speeds are in the set-point's units.
struct SimSpeedLoop
{
    static constexpr std::uint64_t kPeriodMs = 2;

    // The set-point block of the run: initial PWM, set-point, gains, start of integration (in 10 ms).
    std::int32_t pwmInitial = 0;
    std::int32_t setpoint = 0;
    std::int32_t ki = 0;
    std::int32_t kp = 0;
    std::int32_t kd = 0;
    std::int32_t integrationFrom = 0;

    std::uint32_t periods = 0; // control periods since the run started
    double speed = 0.0;        // the motor's
    double smoothed = 0.0;     // as the encoder's period measurement sees it
    double counted = 0.0;      // what it counted over the last period, measured over the next
    double integral = 0.0;
    std::int32_t lastError = 0;
    std::uint32_t measured = 0; // the last measurement
    std::uint32_t pwm = 0;      // the last PWM
    std::uint32_t current = 0;  // the motor's current at the last period, in mA

    // A new run of the set-point block; the motor keeps the speed it has.
    void Start(const std::array<std::uint8_t, 28>& block);
    // One control period, its measurement off by `noise`.
    void Step(int noise);
};

} // namespace scannersim
