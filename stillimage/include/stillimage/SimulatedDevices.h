#pragma once
// Test access to the simulated scanners behind the service's devices.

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

class DeviceBackend;

// The process's simulated hardware: the devices read from the profiles of TQ4400_DEVICES (or the
// built-in default) the first time the service is used, and again whenever TQ4400_DEVICES names
// another folder. A device keeps its simulator, and
// therefore its state, across CreateDevice calls, as a real scanner would.
class SimulatedDevices
{
  public:
    static SimulatedDevices& Instance();

    // Reads the profiles again (after a test changed TQ4400_DEVICES); every simulator is new.
    void Reload();

    std::vector<StiDeviceInfo> List();

    // The simulator behind a device, null for an unknown name. Tests inject faults through it
    // and read its record of received blocks.
    std::shared_ptr<scannersim::SimScanner> Scanner(const std::u16string& internalName);

    // Convenience: the simulator of the n-th listed device (0-based), null when out of range.
    std::shared_ptr<scannersim::SimScanner> ScannerAt(std::size_t index);

    std::shared_ptr<DeviceBackend> Backend(const std::u16string& internalName);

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
