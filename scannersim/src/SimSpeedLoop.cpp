// The film motor's speed regulation: a PID in the firmware's fixed-point scales on a motor that
// comes up to speed in some tens of milliseconds, its speed seen through the encoder's period
// measurement. Small gains leave the motor short of its set-point, a large integral gain overshoots
// and swings, a large proportional one shakes it through the measurement's delay.
#include <scannersim/SimFilmMotor.h>

#include "Bytes.h"

#include <algorithm>
#include <cmath>

namespace scannersim
{
namespace
{

constexpr double kPeriod = double(SimSpeedLoop::kPeriodMs);
constexpr double kInertiaMs = 60.0;   // the motor and film's time constant
constexpr double kSmoothingMs = 10.0; // the encoder period measurement's
constexpr double kSpeedPerPwm = 6.0;  // the speed a PWM unit holds, load aside
constexpr double kLoad = 20.0;        // the speed the film's drag takes off
constexpr double kPwmMax = 255.0;
constexpr std::int64_t kIntegrationUnitMs = 10;
// The firmware's gain scales: KP per unit of error, KI per unit of error and millisecond, KD per
// unit of error change over a period.
constexpr double kKpScale = 30.0;
constexpr double kKiScale = 576000.0;
constexpr double kKdScale = 300.0;
constexpr double kIdleCurrent = 100.0; // mA turning at a steady speed
constexpr double kCurrentPerPwm = 4.0; // mA a PWM unit beyond what holds the speed draws

} // namespace

void SimSpeedLoop::Start(const std::array<std::uint8_t, 28>& block)
{
    auto word = [&](int i) { return std::int32_t(GetLe32(block.data() + 4 * i)); };
    pwmInitial = word(0);
    setpoint = word(2);
    ki = word(3);
    kp = word(4);
    kd = word(5);
    integrationFrom = word(6);
    periods = 0;
    integral = 0.0;
    lastError = 0;
}

void SimSpeedLoop::Step(int noise)
{
    // The measurement comes a period after the counts it is made of.
    measured = std::uint32_t(std::max<long>(std::lround(counted) + noise, 0));
    const std::int32_t error = setpoint - std::int32_t(measured);
    const std::int32_t change = periods == 0 ? 0 : error - lastError;
    lastError = error;
    const bool integrating = std::int64_t(periods * kPeriodMs) >= integrationFrom * kIntegrationUnitMs;
    if (integrating)
        integral += error * kPeriod;
    double drive = pwmInitial + kp * error / kKpScale + ki * integral / kKiScale + kd * change / kKdScale;
    if (drive < 0.0 || drive > kPwmMax)
    {
        // A saturated output stops the integral winding up.
        if (integrating)
            integral -= error * kPeriod;
        drive = std::clamp(drive, 0.0, kPwmMax);
    }
    pwm = std::uint32_t(std::lround(drive));
    const double held = std::max(kSpeedPerPwm * drive - kLoad, 0.0);
    current = std::uint32_t(
        std::lround(std::max(kIdleCurrent + kCurrentPerPwm * (drive - (speed + kLoad) / kSpeedPerPwm), 0.0)));
    counted = smoothed;
    speed += (held - speed) * kPeriod / kInertiaMs;
    smoothed += (speed - smoothed) * kPeriod / kSmoothingMs;
    ++periods;
}

} // namespace scannersim
