#pragma once

#include <cstdint>

// One enumerated scanner as the driver interface hands it to callers (44 bytes).
struct ZSCANScannerInfo
{
    char szName[32];          // local name, at most 31 characters, always terminated
    std::int32_t nBus;        // 0 other, 1 SCSI, 2 USB
    std::uint8_t bReachable;  // 1 when the device could be opened during enumeration
    std::uint8_t reserved[3]; // not written
    std::int32_t nId;         // 1-based id, the value passed to open by index
};
static_assert(sizeof(ZSCANScannerInfo) == 44, "ZSCANScannerInfo is a 44-byte record");
