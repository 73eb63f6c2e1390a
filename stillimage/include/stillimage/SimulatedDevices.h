#pragma once
// Simulated scanners as devices of the service: the default device source, read from profile files,
// and single simulators a test or a host puts into a device list of its own. Callers that work the
// simulator itself include and link scannersim; the service keeps it to itself otherwise.

#include <stillimage/DeviceSource.h>
#include <stillimage/StiDeviceInfo.h>

#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace scannersim
{
class SimScanner;
}

namespace stillimage
{

// A simulator as a device for a list built in code (DeviceList). The simulator lives in this process
// only, so its lock file is its own and goes away with the device.
SourceDevice SimulatedDevice(std::shared_ptr<scannersim::SimScanner> scanner);

// The default source: the devices read from the profiles of TQ4400_DEVICES (or the built-in default,
// with the bench panel TQ4400_BENCH_PANEL names) the first time they are asked for, and again whenever
// TQ4400_DEVICES names another folder. A device keeps its simulator, and therefore its state, across
// CreateDevice calls, as a real scanner would. A profile's scanner keeps its flash in "<profile>.flash"
// beside it, across the program's restarts and shared with every program that reads the folder; the
// built-in default's flash lives as long as the process.
class SimulatedDevices final : public DeviceSource
{
  public:
    static SimulatedDevices& Instance();

    std::vector<SourceDevice> Devices() override;

    // Reads the profiles again (after a test changed TQ4400_DEVICES); every simulator is new.
    void Reload();

    // The simulator behind a device, null for an unknown name. Tests inject faults through it
    // and read its record of received blocks.
    std::shared_ptr<scannersim::SimScanner> Scanner(const std::u16string& internalName);

    // Convenience: the simulator of the n-th listed device (0-based), null when out of range.
    std::shared_ptr<scannersim::SimScanner> ScannerAt(std::size_t index);

    // Why profiles were left out at the last load (unreadable file, bad value), one line each.
    std::vector<std::string> Errors();

  private:
    SimulatedDevices() = default;
    void LoadLocked();

    struct Entry;
    std::mutex mutex_;
    bool loaded_ = false;
    std::string source_; // TQ4400_DEVICES at the last load
    std::vector<std::shared_ptr<Entry>> entries_;
    std::vector<std::string> errors_;
};

} // namespace stillimage
