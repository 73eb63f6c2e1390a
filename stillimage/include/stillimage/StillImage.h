#pragma once
// Stand-in for the Still Image service through which the driver reaches the scanner.
//
// Contract:
// - StillImage::Create() is the service instance (StiCreateInstance). Any number may exist; they
//   all see the same devices.
// - GetDeviceList fills one StiDeviceInfo per connected device of the installed device source
//   (stillimage/DeviceSource.h), in its order. By default the devices are simulated scanners: one per
//   profile file "*.ini" in the folder named by TQ4400_DEVICES (sorted by file name), else one built-in
//   "TQ4400" by maker "QYX" on USB with a 135 carrier, which starts in its boot monitor (a profile with
//   Booted=1 starts with its firmware running). A profile's scanner keeps its flash in "<profile>.flash"
//   beside the profile, as a real scanner keeps it through the program's restarts. A test or a host
//   installs devices of its own in code.
// - CreateDevice(internalName, mode) gives a StiDevice, kNotFound for an unknown name, or
//   kDeviceNotConnected while the device is unplugged (it is then missing from the list too).
// - StiDevice::LockDevice(timeoutMs) / UnLockDevice: exclusive across processes (flock on a lock
//   file in the temp folder, one per profile folder and device); a device locked elsewhere gives
//   kDeviceLocked after the time-out, which runs on the platform clock.
// - StiDevice::Escape(function, in, inSize, out, outSize, &returned): 0x1001 monitor block,
//   0x1002 control block, 0x1003 status or read block, 0x1004 identity (144 bytes, no input).
//   Returns kOk or a failure code; kDeviceNotConnected (0x8007048F) when the device vanished,
//   after which the device must be created again.
// - Tests reach the simulators of the default devices through stillimage/SimulatedDevices.h.

#include <stillimage/StiDevice.h>
#include <stillimage/StiDeviceInfo.h>
#include <stillimage/StiTypes.h>

#include <memory>
#include <string>
#include <vector>

namespace stillimage
{

class StillImage
{
  public:
    static std::unique_ptr<StillImage> Create();

    HRESULT GetDeviceList(std::vector<StiDeviceInfo>& devices) const;
    HRESULT CreateDevice(const std::u16string& internalName, std::uint32_t mode,
                         std::unique_ptr<StiDevice>& device) const;
};

} // namespace stillimage
