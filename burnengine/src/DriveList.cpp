/*
 * Builds the list of recorders from two sources: the drives a libburn scan reports and the
 * pseudo-drives written in an environment variable. The setting text is cut at semicolons into
 * entries and each entry at commas into an address and its options, and what cannot be understood
 * becomes an error line instead of a device. The setting is parsed before the scan, because it
 * decides whether the scan runs at all. libburn must already be initialised when the scan starts.
 */
#include "DriveList.h"

#include "Kit.h"

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>

namespace burnengine
{
namespace
{

// Speeds a pseudo-drive assumes when its entry gives none, as multiples of the 1X rate of its
// medium.
constexpr int kCdSpeedX = 48;
constexpr int kDvdSpeedX = 16;

// Empty parts are kept: "a;;b" gives "a", "" and "b", and empty text gives one empty part, so the
// result has at least one element. The parts are views into text and must not outlive it.
std::vector<std::string_view> split(std::string_view text, char separator)
{
    std::vector<std::string_view> parts;
    while (true)
    {
        const std::size_t end = text.find(separator);
        parts.push_back(text.substr(0, end));
        if (end == std::string_view::npos)
            return parts;
        text.remove_prefix(end + 1);
    }
}

std::string_view trim(std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
        text.remove_suffix(1);
    return text;
}

// The whole text must be a number: "12x", "" and " 12" fail, as does "-1" for an unsigned type. A
// failure such as "12x" may still have changed value, so callers must go by the result.
template <class T> bool parse_number(std::string_view text, T& value)
{
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size();
}

// One "stdio:" entry; false with a reason when it is refused.
bool parse_pseudo_drive(std::string_view entry, Device& device, std::string& reason)
{
    // split returns at least one part, so fields[0] exists even for an empty entry.
    const std::vector<std::string_view> fields = split(entry, ',');
    device.address = std::string(trim(fields[0]));
    device.name = device.address;
    device.pseudo = true;
    // rfind with position 0 tests the prefix only; a size of 6 is the bare "stdio:" without a
    // file.
    if (device.address.rfind("stdio:", 0) != 0 || device.address.size() == 6)
    {
        reason = "not a stdio:<file> address";
        return false;
    }
    device.kind = default_pseudo_kind();
    unsigned long blocks = 0;
    // A separate flag, so that an explicit blocks=0 is kept apart from no blocks option.
    bool blocksGiven = false;
    int speedX = -1;
    for (std::size_t i = 1; i < fields.size(); ++i)
    {
        const std::string_view field = trim(fields[i]);
        const std::size_t equal = field.find('=');
        const std::string_view key = field.substr(0, equal);
        const std::string_view value =
            equal == std::string_view::npos ? std::string_view{} : field.substr(equal + 1);
        if (key == "kind")
        {
            const auto kind = kind_named(value);
            if (!kind)
            {
                reason = "unknown disc kind \"" + std::string(value) + "\"";
                return false;
            }
            device.kind = *kind;
        }
        else if (key == "blocks" && parse_number(value, blocks))
            blocksGiven = true;
        else if (key == "speed" && parse_number(value, speedX) && speedX >= 0)
            ;
        else
        {
            reason = "bad option \"" + std::string(field) + "\"";
            return false;
        }
    }
    // Capacity and speed are worked out after the loop because both depend on the kind, which may
    // come after the other options in the entry.
    device.blocks = blocksGiven ? blocks : device.kind.defaultBlocks;
    device.canWriteCd = true;
    device.canWriteDvd = device.kind.dvd;
    // Speed 0 sets no pace: libburn writes the file as fast as it can.
    const double rate = device.kind.dvd ? kDvdRate1X : kCdRate1X;
    // Adding 0.5 rounds to the nearest kB/s: a CD kind without a speed gives 48 x 176.4 = 8467.2,
    // stored as 8467, and speed=8 on a DVD kind gives 11080.
    device.maxWriteKBps = static_cast<int>((speedX >= 0       ? speedX
                                            : device.kind.dvd ? kDvdSpeedX
                                                              : kCdSpeedX) *
                                               rate +
                                           0.5);
    return true;
}

// A pressed DVD-ROM (0x10) is a DVD but not writable, so it does not count; an unlisted profile
// does not either.
bool writes_dvd_profile(int profile)
{
    const DiscKind& kind = kind_of_profile(profile);
    return kind.dvd && kind.writable;
}

std::vector<Device> scan_drives()
{
    std::vector<Device> devices;
    burn::burn_drive_info* infos = nullptr;
    unsigned int count = 0;
    int done = 0;
    // The scan runs in the background and returns 0 until it is finished, hence the short sleep
    // between polls.
    while ((done = burn::burn_drive_scan(&infos, &count)) == 0)
        usleep(1000);
    if (done < 0)
        return devices;
    for (unsigned int i = 0; i < count; ++i)
    {
        Device device;
        char address[BURN_DRIVE_ADR_LEN] = {};
        // A drive without an address could not be opened later, so it is left out.
        if (burn::burn_drive_d_get_adr(infos[i].drive, address) <= 0)
            continue;
        device.address = address;
        device.name = std::string(infos[i].vendor) + " " + infos[i].product;
        device.canWriteCd = infos[i].write_cdr || infos[i].write_cdrw;
        device.canWriteDvd = infos[i].write_dvdr || infos[i].write_dvdram;
        int profiles[64] = {};
        char current[64] = {};
        int profileCount = 0;
        // The profiles only add abilities to those the drive information gave; 0x09 and 0x0a are
        // CD-R and CD-RW. The bound of 64 is the size of the two arrays.
        if (burn::burn_drive_get_all_profiles(infos[i].drive, &profileCount, profiles, current) > 0)
            for (int p = 0; p < profileCount && p < 64; ++p)
            {
                device.canWriteDvd = device.canWriteDvd || writes_dvd_profile(profiles[p]);
                device.canWriteCd = device.canWriteCd || profiles[p] == 0x09 || profiles[p] == 0x0a;
            }
        device.maxWriteKBps = burn::burn_drive_get_write_speed(infos[i].drive);
        devices.push_back(device);
    }
    // The strings were copied into the devices, so nothing in the list points into the freed
    // array.
    burn::burn_drive_info_free(infos);
    return devices;
}

} // namespace

DriveSetting parse_drive_setting(std::string_view text)
{
    DriveSetting setting;
    for (std::string_view entry : split(text, ';'))
    {
        entry = trim(entry);
        // Lets a trailing or doubled semicolon pass without an error.
        if (entry.empty())
            continue;
        if (entry == "scan=off")
        {
            setting.scan = false;
            continue;
        }
        if (entry == "scan=on")
            continue;
        Device device;
        std::string reason;
        // A refused entry does not stop the parsing; the entries after it are still read.
        if (parse_pseudo_drive(entry, device, reason))
            setting.pseudoDrives.push_back(device);
        else
            setting.errors.push_back(std::string(kDriveSettingName) + ": \"" + std::string(entry) +
                                     "\": " + reason);
    }
    return setting;
}

std::vector<Device> list_devices()
{
    const char* text = std::getenv(kDriveSettingName);
    // getenv gives null for an unset variable, from which a string_view must not be built; the
    // result is then a plain scan.
    DriveSetting setting = parse_drive_setting(text ? text : "");
    for (const std::string& error : setting.errors)
        std::fprintf(stderr, "burnengine: %s\n", error.c_str());
    std::vector<Device> devices = setting.scan ? scan_drives() : std::vector<Device>{};
    devices.insert(devices.end(), setting.pseudoDrives.begin(), setting.pseudoDrives.end());
    return devices;
}

} // namespace burnengine
