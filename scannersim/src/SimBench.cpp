// What the bench tests without film see of the hardware: the carrier's barcode LEDs, the filter
// disk's slots, the supply rails, the lamp's ADC, the SCSI switch and the front panel modes.
#include <scannersim/SimScanner.h>

#include "Defaults.h"
#include "LineShape.h"

#include <algorithm>
#include <cmath>

namespace scannersim
{
namespace
{

// The CCD pixels each LED lights when on: the film's barcode tracks above and below the picture.
struct SimBars
{
    int topFirst, topLast, bottomFirst, bottomLast;
};
constexpr SimBars kBars135{408, 888, 4992, 5472};
constexpr SimBars kBarsAps{920, 1400, 4472, 4952};
constexpr double kLedLevel = 400.0;

// The open slots: the first at this step, then one every kSlotPitch steps.
constexpr int kFirstSlot = 44;
constexpr int kSlotPitch = 50;
// A slot is open this many steps each side of its centre; the beam is as wide as this many steps
// each side of the line's middle.
constexpr double kSlotHalfSteps = 12.0;
constexpr double kBeamHalfSteps = 6.0;

// The supply rails' registers of SPI module 1, in rail order.
constexpr std::array<std::uint8_t, 4> kRailRegisters{4, 5, 6, 8};
constexpr std::uint8_t kLampAdcRegister = 3;

SimLed DefaultLed(SimCarrier carrier, bool top)
{
    switch (carrier)
    {
    case SimCarrier::Film135:
        return SimLed::Green;
    case SimCarrier::Aps:
        return top ? SimLed::Red : SimLed::Green;
    default:
        return SimLed::Dead;
    }
}

// The lamp's own reading: nothing below 12 V, then 95 % of the command, as the ADC scales it
// (24 V at 0, 12 V at 255).
std::uint8_t LampAdc(std::uint32_t millivolt)
{
    const double volts = millivolt > 12000 ? 12.0 + 0.95 * (millivolt / 1000.0 - 12.0) : 12.0;
    return std::uint8_t(std::clamp(std::lround((24.0 - volts) * 255.0 / 12.0), 0L, 255L));
}

} // namespace

void SimScanner::SetCarrierLeds(SimLed top, SimLed bottom)
{
    std::lock_guard lock(mutex_);
    bench_.topLed = top;
    bench_.bottomLed = bottom;
}

void SimScanner::SetFilterDisk(SimFilterDisk disk)
{
    std::lock_guard lock(mutex_);
    bench_.disk = disk;
}

void SimScanner::SetSupplyRail(int rail, std::uint8_t raw)
{
    std::lock_guard lock(mutex_);
    if (rail >= 0 && rail < int(bench_.rails.size()))
        bench_.rails[std::size_t(rail)] = raw;
}

void SimScanner::SetLampAdc(std::vector<std::uint8_t> adcPerVolt)
{
    std::lock_guard lock(mutex_);
    bench_.lampAdc = std::move(adcPerVolt);
}

void SimScanner::SetScsiSwitch(std::uint8_t position)
{
    std::lock_guard lock(mutex_);
    bench_.scsiSwitch = position;
}

void SimScanner::ScriptSpiRegister(std::uint8_t module, std::uint8_t reg, std::vector<std::uint8_t> answers,
                                   bool holdLast)
{
    std::lock_guard lock(mutex_);
    const std::uint16_t key = std::uint16_t(module << 8 | reg);
    bench_.spiScripts[key] = std::deque<std::uint8_t>(answers.begin(), answers.end());
    bench_.spiHeld[key] = holdLast;
}

void SimScanner::SetModuleVersion(int index, std::uint32_t major, std::uint32_t minor, std::uint32_t build)
{
    std::lock_guard lock(mutex_);
    if (index >= 0 && index < 10)
    {
        profile_.versions[index][0] = major;
        profile_.versions[index][1] = minor;
        profile_.versions[index][2] = build;
    }
}

void SimScanner::SetIntensityFifo(std::vector<std::uint32_t> samples)
{
    std::lock_guard lock(mutex_);
    state_.fifo = std::move(samples);
}

std::vector<std::uint8_t> SimScanner::PanelModes() const
{
    std::lock_guard lock(mutex_);
    return bench_.panelModes;
}

std::optional<std::uint8_t> SimScanner::ScriptedSpi(std::uint8_t module, std::uint8_t reg)
{
    const std::uint16_t key = std::uint16_t(module << 8 | reg);
    const auto script = bench_.spiScripts.find(key);
    if (script == bench_.spiScripts.end() || script->second.empty())
        return std::nullopt;
    const std::uint8_t answer = script->second.front();
    if (script->second.size() > 1 || !bench_.spiHeld[key])
        script->second.pop_front();
    return answer;
}

// The rails of the motor module and the lamp's ADC of the light source; 0 for any other.
std::uint8_t SimScanner::BenchRegister(std::uint8_t module, std::uint8_t reg) const
{
    if (module == defaults::kModuleMotor)
        for (std::size_t rail = 0; rail < kRailRegisters.size(); ++rail)
            if (kRailRegisters[rail] == reg)
                return bench_.rails[rail];
    if (module == defaults::kModuleLight && reg == kLampAdcRegister)
    {
        const auto& lamp = state_.lamp;
        const std::uint32_t millivolt = lamp.millivolt;
        const std::size_t volt = std::size_t(std::lround(millivolt / 1000.0));
        if (volt < bench_.lampAdc.size())
            return bench_.lampAdc[volt];
        return LampAdc(millivolt);
    }
    return 0;
}

double SimScanner::FilterTransmission(int pixel) const
{
    // The wheel's reference (0) is the closed slot.
    const int steps = state_.filterPosition;
    if (steps == 0)
        return 0.0;
    const int slot = std::clamp(int(std::lround(double(steps - kFirstSlot) / kSlotPitch)), 0, 2);
    // On the sensor's bench the beam spans a few steps of the disk across the CCD line: a slot's
    // edge passing through it lights the line from one end, and the disk between slots is dark.
    const double across = kBeamHalfSteps * (2.0 * pixel / CcdModel::kPixels - 1.0);
    if (LineShaped(ccdLine_, state_.carrier) &&
        std::abs(steps + across - (kFirstSlot + slot * kSlotPitch)) > kSlotHalfSteps)
        return 0.0;
    // Negative, 120 (or the grid), chrome.
    constexpr std::array<double, 3> disk120{1.0, 1.0, 1.0};
    constexpr std::array<double, 3> perforated{1.0, 0.1, 1.6};
    return (bench_.disk == SimFilterDisk::Disk120 ? disk120 : perforated)[std::size_t(slot)];
}

double SimScanner::LedLight(int colour, int pixel) const
{
    const auto regs = state_.spiRegs.find(defaults::kModuleCarrier);
    const bool on = regs != state_.spiRegs.end() && regs->second[0] != 0;
    const bool carrier = state_.carrier == SimCarrier::Film135 || state_.carrier == SimCarrier::Aps;
    if (!on || !carrier || colour > 1)
        return 0.0;
    const SimBars& bars = state_.carrier == SimCarrier::Aps ? kBarsAps : kBars135;
    const bool top = pixel >= bars.topFirst && pixel < bars.topLast;
    const bool bottom = pixel >= bars.bottomFirst && pixel < bars.bottomLast;
    if (!top && !bottom)
        return 0.0;
    const SimLed led = top ? bench_.topLed.value_or(DefaultLed(state_.carrier, true))
                           : bench_.bottomLed.value_or(DefaultLed(state_.carrier, false));
    const SimLed lights = colour == 0 ? SimLed::Red : SimLed::Green;
    return led == lights ? kLedLevel : 0.0;
}

} // namespace scannersim
