// The APS belt's band of light on the CCD line, moving with the film drive.
#include <scannersim/SimScanner.h>

#include <cmath>
#include <numbers>

namespace scannersim
{

void SimScanner::SetBelt(const SimBelt& belt)
{
    std::lock_guard lock(mutex_);
    belt_ = belt;
}

double SimScanner::BeltTransmission(int pixel, std::int32_t motor) const
{
    if (!belt_.fitted || state_.carrier != SimCarrier::Aps)
        return 1.0;
    const double turn = belt_.period > 0 ? 2.0 * std::numbers::pi * motor / belt_.period : 0.0;
    const auto shift = int(std::lround(belt_.swing * std::sin(turn)));
    return pixel >= belt_.first + shift && pixel < belt_.last + shift ? 1.0 : belt_.outside;
}

} // namespace scannersim
