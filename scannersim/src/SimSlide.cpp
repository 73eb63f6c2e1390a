// The slide carrier's two motors: the focus motor over its encoder of 250 counts, which coasts past its
// target by an overshoot that grows with its PWM and with the speed its travel lets it reach, and the
// carriage, driven by the film motor, which coasts past a commanded position.
#include <scannersim/SimScanner.h>

#include "AutofocusImage.h"
#include "Defaults.h"
#include "StateSequence.h"

#include <algorithm>
#include <cstdlib>

namespace scannersim
{
namespace
{

constexpr std::int32_t kSteps = AutofocusImage::kFocusSteps;
// Counts the focus motor needs to come up to speed: a shorter move coasts less.
constexpr std::int32_t kFocusFullSpeedTravel = 30;
constexpr std::uint32_t kFocusMsPerCount = 4;
constexpr std::uint32_t kFocusMoveStartMs = 100;
constexpr std::uint8_t kRegisterRun = 7;
constexpr std::uint8_t kRegisterTarget = 9;
constexpr std::uint8_t kRegisterPwm = 10;
// The carriage coasts this many tops past a commanded position; a move longer than the long travel
// reaches the drive's top speed and coasts up to kCarriageTopSpeedCoast more.
constexpr std::int32_t kCarriageInertia = 80;
constexpr std::int32_t kCarriageLongTravel = 8500;
constexpr std::int32_t kCarriageTopSpeedCoast = 60;

} // namespace

std::int32_t SimScanner::FocusOvershoot(std::int32_t target, std::int32_t travel) const
{
    // The lens cam loads the motor more the further it turns: a worn motor coasts up to the spread's
    // counts further at the far end of the travel than near its zero.
    const std::int64_t full = focusInertia_ + focusInertiaSpread_ * target / (kSteps - 1);
    const std::int64_t speed = std::min(travel, kFocusFullSpeedTravel);
    return std::int32_t(full * focusPwm_ * speed / (std::int64_t(kFocusPwmDefault) * kFocusFullSpeedTravel));
}

void SimScanner::StartFocusMove(std::uint32_t position, std::uint64_t now)
{
    const auto from = std::int32_t(FocusNow(now));
    const auto target = std::int32_t(position % kSteps);
    const std::int32_t travel = ((target - from) % kSteps + kSteps) % kSteps;
    const std::int32_t to = position == 0 ? 0 : (target + FocusOvershoot(target, travel)) % kSteps;
    const std::int32_t counts = ((to - from) % kSteps + kSteps) % kSteps;
    const std::uint32_t ms = kFocusMoveStartMs + kFocusMsPerCount * std::uint32_t(counts);
    focusRunning_ = false;
    focusFrom_ = from;
    focusTo_ = to;
    focusStartAt_ = now;
    focusEndAt_ = now + ms;
    StartSequence(SimMechanism::FocusMove, {{0, ms}, {1, 0}});
    if (Sequence(SimMechanism::FocusMove).Last() != 1)
        focusEndAt_ = ~std::uint64_t(0) / 2; // a scripted move that never ends never arrives
}

void SimScanner::SlideRegisterWritten(std::uint8_t reg, std::uint8_t value, std::uint64_t now)
{
    switch (reg)
    {
    case kRegisterPwm:
        focusPwm_ = value;
        break;
    case kRegisterTarget:
        StartFocusMove(value, now);
        break;
    case kRegisterRun:
        if (value != 0 && !focusRunning_)
        {
            focusFrom_ = std::int32_t(FocusNow(now));
            focusStartAt_ = now;
            focusRunning_ = true;
        }
        else if (value == 0 && focusRunning_)
        {
            // Stopped at full speed, it coasts its overshoot.
            const auto at = std::int32_t(FocusNow(now));
            focusRunning_ = false;
            focusFrom_ = at;
            focusTo_ = (at + FocusOvershoot(at, kFocusFullSpeedTravel)) % kSteps;
            focusStartAt_ = now;
            focusEndAt_ = now + kFocusMsPerCount * std::uint32_t((focusTo_ - at + kSteps) % kSteps);
        }
        break;
    default:
        break;
    }
}

std::uint32_t SimScanner::FocusNow(std::uint64_t now) const
{
    if (focusRunning_)
        return std::uint32_t((focusFrom_ + std::int64_t((now - focusStartAt_) / kFocusMsPerCount)) % kSteps);
    if (neverReady_ || now >= focusEndAt_ || focusEndAt_ <= focusStartAt_)
        return std::uint32_t(neverReady_ && now < focusEndAt_ ? focusFrom_ : focusTo_);
    // The focus motor only turns forward.
    const std::int32_t distance = ((focusTo_ - focusFrom_) % kSteps + kSteps) % kSteps;
    const double done = double(now - focusStartAt_) / double(focusEndAt_ - focusStartAt_);
    return std::uint32_t((focusFrom_ + std::int32_t(distance * done)) % kSteps);
}

std::int32_t SimScanner::CarriageCoast(std::int64_t from, std::int64_t target)
{
    const std::int64_t travel = std::abs(target - from);
    const std::int32_t coast =
        kCarriageInertia +
        std::int32_t(std::clamp<std::int64_t>((travel - kCarriageLongTravel) / 5, 0, kCarriageTopSpeedCoast));
    return target > from ? coast : -coast;
}

} // namespace scannersim
