#include <scannersim/SimScanner.h>

namespace scannersim
{

void SimScanner::SetCartridgeDoorStuck(std::optional<bool> open)
{
    std::lock_guard lock(mutex_);
    doorStuck_ = open;
}

// The cartridge's light door stands open while the carrier holds the cartridge.
bool SimScanner::CartridgeDoorOpen() const
{
    return doorStuck_ ? *doorStuck_ : state_.cartridge || state_.cartridgeDoorOpen;
}

} // namespace scannersim
