#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <map>
#include <optional>
#include <vector>

namespace scannersim
{

// How one of the film carrier's two barcode LEDs lights its bar of the CCD line.
enum class SimLed
{
    Red,
    Green,
    Dead,
};

// The filter disk mounted in the light source: the 120 disk of the current light sources, or the
// perforated (grid) disk of the older ones, whose second slot lets little light through.
enum class SimFilterDisk
{
    Disk120,
    Perforated,
};

// What the scanner's hardware shows the bench tests that run without film: the carrier's LEDs,
// the filter disk, the supply rails, the lamp's ADC, the SCSI switch and the front panel. Kept
// across resets and power cycles, as hardware is.
struct SimBench
{
    // The LEDs as built; a fault replaces them (std::nullopt: the carrier's own).
    std::optional<SimLed> topLed;
    std::optional<SimLed> bottomLed;
    SimFilterDisk disk = SimFilterDisk::Disk120;
    // Raw 8-bit readings of the 5 V, 8 V, 17 V and 24 V rails (SPI module 1 registers 4, 5, 6, 8).
    std::array<std::uint8_t, 4> rails{209, 204, 209, 204};
    // The lamp's ADC (light source register 3) by commanded volt 0..20; empty: the lamp's own curve.
    std::vector<std::uint8_t> lampAdc;
    std::uint8_t scsiSwitch = 0;
    // Scripted SPI register answers (module << 8 | register), one per read; held ones keep the last.
    std::map<std::uint16_t, std::deque<std::uint8_t>> spiScripts;
    std::map<std::uint16_t, bool> spiHeld;
    // The front panel modes 13 to 20 in the order they were set.
    std::vector<std::uint8_t> panelModes;
};

} // namespace scannersim
