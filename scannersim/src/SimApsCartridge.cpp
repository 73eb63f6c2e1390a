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

namespace scannersim
{

void SimScanner::SetApsGateOpen(bool open)
{
    std::lock_guard lock(mutex_);
    apsGateOpen_ = open;
}

void SimScanner::SetFilmLevelPositions(std::vector<std::uint32_t> positions)
{
    std::lock_guard lock(mutex_);
    filmLevelPositions_ = std::move(positions);
}

std::uint8_t SimScanner::CarrierStatusByte(std::uint32_t filmLevel) const
{
    const auto& s = state_;
    std::uint8_t status = filmLevel >= s.filmDetectionThreshold ? 1 : 0;
    if (s.carrier != SimCarrier::Aps)
        return status;
    // The reel arm lifts once the engaged film is out on the reel, and drops when it is wound back.
    if (s.filmPresent && s.apsEngage == 18)
        status |= 2;
    if (!s.cartridge)
        status |= 4;
    if (apsGateOpen_)
        status |= 8;
    return status;
}

std::uint32_t SimScanner::ApsEngageWord() const
{
    return state_.carrier == SimCarrier::Aps ? state_.apsEngage : 0;
}

std::uint32_t SimScanner::ApsRemovalWord() const
{
    if (state_.carrier != SimCarrier::Aps)
        return 0;
    return apsPartialRemoval_ ? state_.apsPosition : state_.apsDisengage;
}

} // namespace scannersim
