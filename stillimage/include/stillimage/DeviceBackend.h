#pragma once

#include <stillimage/StiTypes.h>

#include <cstdint>
#include <string>

namespace stillimage
{

// What a device backend (the simulated scanner, one day real hardware) gives the service.
class DeviceBackend
{
  public:
    virtual ~DeviceBackend() = default;

    // False while the device is unplugged or switched off.
    virtual bool IsConnected() const = 0;

    // The device's lock file, shared by every process that may use the device.
    virtual std::string LockPath() const = 0;

    virtual HRESULT Escape(std::uint32_t function, const void* in, std::uint32_t inSize, void* out,
                           std::uint32_t outSize, std::uint32_t* returned) = 0;
};

} // namespace stillimage
