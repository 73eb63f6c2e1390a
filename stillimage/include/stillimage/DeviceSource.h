#pragma once
// Where the service's devices come from. By default they are the simulated scanners of the profiles in
// TQ4400_DEVICES (stillimage/SimulatedDevices.h); a test or a host installs a source of its own in code.

#include <stillimage/StiDeviceInfo.h>

#include <memory>
#include <vector>

namespace stillimage
{

class DeviceBackend;

// One device as a source hands it to the service.
struct SourceDevice
{
    StiDeviceInfo info;
    std::shared_ptr<DeviceBackend> backend;
};

class DeviceSource
{
  public:
    virtual ~DeviceSource() = default;

    // Every device in listing order, connected or not. A device keeps its backend, and therefore its
    // state, from one call to the next, as real hardware does.
    virtual std::vector<SourceDevice> Devices() = 0;
};

// A fixed list of devices built in code. Of two devices with the same internal name, the first is used.
class DeviceList final : public DeviceSource
{
  public:
    explicit DeviceList(std::vector<SourceDevice> devices) : devices_(std::move(devices)) {}
    std::vector<SourceDevice> Devices() override { return devices_; }

  private:
    const std::vector<SourceDevice> devices_;
};

// Installs the source that every service instance reads (null: the default one) and returns the
// previous one. The installer keeps the source alive while it is installed; devices already created
// keep their backends after it is replaced.
DeviceSource* InstallDeviceSource(DeviceSource* source);

// The source installed now, the default one when none is.
DeviceSource& CurrentDeviceSource();

// Installs a source for a scope and puts the previous one back.
class ScopedDeviceSource
{
  public:
    explicit ScopedDeviceSource(DeviceSource& source) : previous_(InstallDeviceSource(&source)) {}
    ~ScopedDeviceSource() { InstallDeviceSource(previous_); }
    ScopedDeviceSource(const ScopedDeviceSource&) = delete;
    ScopedDeviceSource& operator=(const ScopedDeviceSource&) = delete;

  private:
    DeviceSource* previous_;
};

} // namespace stillimage
