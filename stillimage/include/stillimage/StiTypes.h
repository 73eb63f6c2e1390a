#pragma once
// Result codes and constants of the still-image device interface.
// Results are 32-bit HRESULT-like values: 0 is success, the high bit marks a failure.

#include <cstdint>

namespace stillimage
{

using HRESULT = std::uint32_t;

constexpr HRESULT kOk = 0x00000000;
constexpr HRESULT kFail = 0x80004005;
constexpr HRESULT kInvalidArg = 0x80070057;
constexpr HRESULT kNotFound = 0x80070002;           // no device by that internal name
constexpr HRESULT kDeviceLocked = 0x80070021;       // locked by another handle or process
constexpr HRESULT kNotLocked = 0x8007009E;          // unlock without a lock
constexpr HRESULT kDeviceNotConnected = 0x8007048F; // device switched off or unplugged
constexpr HRESULT kInsufficientBuffer = 0x8007007A;
constexpr HRESULT kNotSupported = 0x80070032; // unknown escape function

// Escape functions understood by the scanner.
constexpr std::uint32_t kEscapeMonitor = 0x1001;  // 6-byte block, data to the device
constexpr std::uint32_t kEscapeControl = 0x1002;  // 16-byte block, data to the device
constexpr std::uint32_t kEscapeStatus = 0x1003;   // 16-byte status or read block, data from the device
constexpr std::uint32_t kEscapeIdentity = 0x1004; // no input, 144 bytes from the device

constexpr std::uint32_t kIdentitySize = 144;

// Hardware configuration of a device information record.
constexpr std::uint32_t kHwConfigScsi = 2;
constexpr std::uint32_t kHwConfigUsb = 4;

// Creation modes.
constexpr std::uint32_t kModeStatus = 1;
constexpr std::uint32_t kModeData = 2;
constexpr std::uint32_t kModeBoth = 3;

} // namespace stillimage
