#include <stillimage/SimulatedDevices.h>

#include "SimDeviceBackend.h"

#include <platform/utf.h>

#include <scannersim/SimProfile.h>
#include <scannersim/SimScanner.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <system_error>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace stillimage
{

namespace fs = std::filesystem;

struct SimulatedDevices::Entry
{
    StiDeviceInfo info;
    std::shared_ptr<scannersim::SimScanner> scanner;
    std::shared_ptr<DeviceBackend> backend;
};

namespace
{

StiDeviceInfo InfoOf(const scannersim::SimProfile& profile)
{
    StiDeviceInfo info;
    info.internalName = platform::utf8_to_utf16(profile.internalName);
    info.vendorDescription = platform::utf8_to_utf16(profile.vendor);
    info.deviceDescription = platform::utf8_to_utf16(profile.model);
    info.localName = platform::utf8_to_utf16(profile.name);
    info.portName = platform::utf8_to_utf16(profile.port);
    info.hardwareConfiguration = profile.bus == scannersim::SimBus::Scsi ? kHwConfigScsi : kHwConfigUsb;
    return info;
}

// Locks live in the temp folder, never beside the profiles (which may be read-only); devices of
// different profile folders get different locks, so tests with folders of their own never meet.
fs::path LockFolder()
{
    std::error_code error;
    fs::path folder = fs::temp_directory_path(error) / ("tq4400-sti-" + std::to_string(::getuid()));
    fs::create_directories(folder, error);
    return folder;
}

// A lock file exists while its holder lives: the holder removes it as it unlocks. One that nobody holds
// is a killed process's. It is removed under its lock, as a holder removes it, so that a process that
// opened it and locks it after the removal finds the path's file changed and opens it again.
void RemoveStaleLocks(const fs::path& folder)
{
    std::error_code error;
    for (fs::directory_iterator item(folder, error), end; !error && item != end; item.increment(error))
    {
        if (item->path().extension() != ".lock" || !item->is_regular_file(error))
            continue;
        const int fd = ::open(item->path().c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0)
            continue;
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0)
        {
            struct stat locked = {}, named = {};
            if (::fstat(fd, &locked) == 0 && ::lstat(item->path().c_str(), &named) == 0 &&
                locked.st_dev == named.st_dev && locked.st_ino == named.st_ino)
                ::unlink(item->path().c_str());
            ::flock(fd, LOCK_UN);
        }
        ::close(fd);
    }
}

std::string LockFileName(const char* devicesFolder, const std::string& internalName)
{
    std::string prefix = "default";
    if (devicesFolder && *devicesFolder)
    {
        std::error_code error;
        const fs::path absolute = fs::weakly_canonical(fs::absolute(devicesFolder, error), error);
        char hash[17];
        std::snprintf(hash, sizeof hash, "%016zx", std::hash<std::string>{}(absolute.string()));
        prefix = hash;
    }
    // The readable part may fold different names together; the hash of the name itself keeps
    // their locks apart.
    char nameHash[17];
    std::snprintf(nameHash, sizeof nameHash, "%016zx", std::hash<std::string>{}(internalName));
    return prefix + "-" + scannersim::SafeFileName(internalName) + "-" + nameHash + ".lock";
}

// A device built in code has no profile folder; the process and a running number keep its lock apart
// from every other, in this process or another.
std::string OwnLockFileName(const std::string& internalName)
{
    static std::atomic<std::uint64_t> next{0};
    return "code-" + std::to_string(::getpid()) + "-" + std::to_string(next++) + "-" +
           scannersim::SafeFileName(internalName) + ".lock";
}

// The scanner's flash lives beside its profile, named after it, so that every program that reads the
// folder meets the same scanner's memory.
fs::path FlashFileOf(const fs::path& profile)
{
    fs::path flash = profile;
    flash.replace_extension(".flash");
    return flash;
}

} // namespace

SourceDevice SimulatedDevice(std::shared_ptr<scannersim::SimScanner> scanner)
{
    SourceDevice device;
    if (!scanner)
        return device;
    device.info = InfoOf(scanner->Profile());
    const std::string lock = (LockFolder() / OwnLockFileName(scanner->Profile().internalName)).string();
    device.backend = std::make_shared<SimDeviceBackend>(std::move(scanner), lock, true);
    return device;
}

SimulatedDevices& SimulatedDevices::Instance()
{
    static SimulatedDevices devices;
    return devices;
}

void SimulatedDevices::Reload()
{
    std::lock_guard lock(mutex_);
    loaded_ = false;
    LoadLocked();
}

void SimulatedDevices::LoadLocked()
{
    // A changed TQ4400_DEVICES is a different set of hardware.
    const char* folder = std::getenv("TQ4400_DEVICES");
    const std::string source = folder ? folder : "";
    if (loaded_ && source == source_)
        return;
    loaded_ = true;
    source_ = source;
    entries_.clear();
    errors_.clear();

    std::vector<scannersim::SimProfile> profiles;
    if (!folder || !*folder)
    {
        profiles.emplace_back(); // the built-in TQ4400 by QYX on USB with a 135 carrier
        // It has no profile file to name a bench panel in.
        if (const char* panel = std::getenv("TQ4400_BENCH_PANEL"); panel && *panel)
            profiles.back().benchPanel = panel;
    }
    else
    {
        std::vector<fs::path> files;
        std::error_code error;
        for (const auto& item : fs::directory_iterator(folder, error))
            if (item.is_regular_file() && item.path().extension() == ".ini")
                files.push_back(item.path());
        if (error)
            errors_.push_back(std::string(folder) + ": " + error.message());
        std::sort(files.begin(), files.end());
        for (const auto& file : files)
        {
            scannersim::SimProfile profile;
            std::string message;
            if (scannersim::LoadSimProfile(file, profile, message))
            {
                profile.flashFile = FlashFileOf(file);
                profiles.push_back(std::move(profile));
            }
            else
                errors_.push_back(message);
        }
    }

    const fs::path locks = LockFolder();
    RemoveStaleLocks(locks);
    for (const auto& profile : profiles)
    {
        const bool duplicate =
            std::any_of(entries_.begin(), entries_.end(),
                        [&](const auto& entry)
                        { return entry->scanner->Profile().internalName == profile.internalName; });
        if (duplicate)
        {
            errors_.push_back(profile.internalName + ": internal name used twice, second profile left out");
            continue;
        }
        auto entry = std::make_shared<Entry>();
        entry->info = InfoOf(profile);
        entry->scanner = std::make_shared<scannersim::SimScanner>(profile);
        entry->backend = std::make_shared<SimDeviceBackend>(
            entry->scanner, (locks / LockFileName(folder, profile.internalName)).string());
        entries_.push_back(std::move(entry));
    }
}

std::vector<SourceDevice> SimulatedDevices::Devices()
{
    std::lock_guard lock(mutex_);
    LoadLocked();
    std::vector<SourceDevice> devices;
    for (const auto& entry : entries_)
        devices.push_back({entry->info, entry->backend});
    return devices;
}

std::shared_ptr<scannersim::SimScanner> SimulatedDevices::Scanner(const std::u16string& internalName)
{
    std::lock_guard lock(mutex_);
    LoadLocked();
    for (const auto& entry : entries_)
        if (entry->info.internalName == internalName)
            return entry->scanner;
    return nullptr;
}

std::shared_ptr<scannersim::SimScanner> SimulatedDevices::ScannerAt(std::size_t index)
{
    std::lock_guard lock(mutex_);
    LoadLocked();
    return index < entries_.size() ? entries_[index]->scanner : nullptr;
}

std::vector<std::string> SimulatedDevices::Errors()
{
    std::lock_guard lock(mutex_);
    LoadLocked();
    return errors_;
}

} // namespace stillimage
