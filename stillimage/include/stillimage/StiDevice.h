#pragma once

#include <stillimage/StiTypes.h>

#include <cstdint>
#include <memory>
#include <string>

namespace stillimage
{

class DeviceBackend;

// A created device. Escapes need no lock, but a device is normally locked for as long as it is
// used: LockDevice takes a lock file with flock, so a device locked by another StiDevice, in this
// process or another, is refused with kDeviceLocked once the time-out has run out.
// The lock is released by UnLockDevice or by destruction, which remove the lock file.
class StiDevice
{
  public:
    StiDevice(std::shared_ptr<DeviceBackend> backend, std::uint32_t mode);
    ~StiDevice();
    StiDevice(const StiDevice&) = delete;
    StiDevice& operator=(const StiDevice&) = delete;

    HRESULT LockDevice(std::uint32_t timeoutMs);
    HRESULT UnLockDevice();
    bool IsLocked() const { return lockFd_ >= 0; }
    // The lock file of the device, one per device whatever StiDevice or process created it.
    std::string LockPath() const;

    // Vendor escape: function code (0x1001-0x1004), input block, data area, bytes actually moved.
    // The data area is the scanner's input for 0x1001/0x1002 and its output for 0x1003/0x1004.
    // Any pointer may be null when its size is 0; returned may be null.
    HRESULT Escape(std::uint32_t function, const void* in, std::uint32_t inSize, void* out,
                   std::uint32_t outSize, std::uint32_t* returned);

  private:
    std::shared_ptr<DeviceBackend> backend_;
    std::uint32_t mode_;
    int lockFd_ = -1;
    std::string lockPath_;
};

} // namespace stillimage
