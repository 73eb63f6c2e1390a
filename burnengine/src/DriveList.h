#pragma once

#include "DiscKinds.h"

#include <string>
#include <string_view>
#include <vector>

namespace burnengine
{

// A recorder the engine may select: one libburn finds, or a pseudo-drive
// (a "stdio:" image file) named by the TQ4400_BURN_DRIVES setting.
struct Device
{
    std::string address; // libburn's address
    std::string name;
    bool pseudo = false;
    bool canWriteCd = false;
    bool canWriteDvd = false;
    int maxWriteKBps = 0; // 0 when unknown
    // Pseudo-drives only: the disc they present and its capacity.
    DiscKind kind{};
    unsigned long blocks = 0;
};

struct DriveSetting
{
    bool scan = true;
    std::vector<Device> pseudoDrives;
    std::vector<std::string> errors; // one line per entry refused
};

constexpr const char* kDriveSettingName = "TQ4400_BURN_DRIVES";

// Entries separated by ';': "scan=off", or a "stdio:<file>" address followed
// by ",kind=<name>", ",blocks=<count>", ",speed=<X of the medium>" (0: no pace).
DriveSetting parse_drive_setting(std::string_view text);

// The pseudo-drives of the setting after the recorders a scan finds (unless
// the setting turns the scan off). Refused entries are reported on stderr.
std::vector<Device> list_devices();

} // namespace burnengine
