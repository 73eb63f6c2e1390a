/*
 * Gives a run its own simulated scanner by writing a device profile into a fresh temporary folder
 * and pointing TQ4400_DEVICES at it. Prepare checks the film profile first, then makes and locks
 * the folder, writes the profile and changes the environment last, so a failure on the way leaves
 * the variable as it was. The destructor undoes whatever part was reached. The lock on the folder
 * is what tells a live run from a dead one when a later run cleans up.
 */
#include "RunDevices.h"

#include "platform/profile.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdlib>
#include <map>
#include <system_error>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zscan
{

namespace
{

namespace fs = std::filesystem;

constexpr const char* FOLDER_PREFIX = "zscan-devices-";
// A run holds this file of its folder locked while it lives: a folder whose lock is free is a killed run's.
constexpr const char* RUN_LOCK = "run.lock";
// A folder without its lock file yet may be a run starting: left alone this long.
constexpr auto STARTING = std::chrono::minutes(1);

// The Pro model is the one named so, with the photo memory that lets it scan 120 film at high resolution.
constexpr const char* PRO_PHOTO_MEMORY = "536870912";

// The whole name must match, in any case: "tq4400 pro" is the Pro model, "TQ4400 PRO 2" is not.
bool IsProModel(const std::string& name)
{
    std::string upper = name;
    std::transform(upper.begin(), upper.end(), upper.begin(),
                   [](unsigned char c) { return std::toupper(c); });
    return upper == "TQ4400 PRO";
}

// Removes the folders that killed runs of the same user left in the temporary folder.
void RemoveStaleFolders(const fs::path& base)
{
    std::error_code ec;
    for (fs::directory_iterator entry(base, ec), end; !ec && entry != end; entry.increment(ec))
    {
        const fs::path folder = entry->path();
        std::error_code removal;
        struct stat info = {};
        // lstat does not follow links, so a symbolic link with a matching name fails the directory
        // test and is left alone, as are other users' folders.
        if (!folder.filename().string().starts_with(FOLDER_PREFIX) || ::lstat(folder.c_str(), &info) != 0 ||
            !S_ISDIR(info.st_mode) || info.st_uid != ::getuid())
            continue;
        if (const int fd = ::open((folder / RUN_LOCK).c_str(), O_RDWR | O_CLOEXEC); fd >= 0)
        {
            // The kernel drops a flock when its holder dies. Getting it without waiting therefore
            // means that the run is gone; a refusal leaves the folder in place.
            if (::flock(fd, LOCK_EX | LOCK_NB) == 0)
                fs::remove_all(folder, removal);
            ::close(fd);
            continue;
        }
        // Reached when the lock file could not be opened. The folder goes only if its age can be
        // read and is over a minute.
        const auto written = fs::last_write_time(folder, removal);
        if (!removal && fs::file_time_type::clock::now() - written > STARTING)
            fs::remove_all(folder, removal);
    }
}

std::optional<fs::path> MakeFolder(std::string& error)
{
    std::error_code ec;
    const fs::path base = fs::temp_directory_path(ec);
    if (ec)
    {
        error = "no temporary folder: " + ec.message();
        return std::nullopt;
    }
    RemoveStaleFolders(base);
    std::string pattern = (base / (std::string(FOLDER_PREFIX) + "XXXXXX")).string();
    // mkdtemp creates the folder and writes the chosen name over the X characters in pattern,
    // which is why pattern is returned afterwards.
    if (!::mkdtemp(pattern.data()))
    {
        error =
            "cannot create a folder under " + base.string() + ": " + std::generic_category().message(errno);
        return std::nullopt;
    }
    return fs::path(pattern);
}

} // namespace

RunDevices::~RunDevices()
{
    // Without m_installed the variable was not touched, and an empty m_previous would wrongly
    // unset a value the user had.
    if (m_installed)
    {
        if (m_previous)
            ::setenv("TQ4400_DEVICES", m_previous->c_str(), 1);
        else
            ::unsetenv("TQ4400_DEVICES");
    }
    if (!m_folder.empty())
    {
        std::error_code ec;
        fs::remove_all(m_folder, ec);
    }
    // The lock is released after the folder is removed, so no other run finds the folder unlocked
    // while it is being deleted.
    if (m_lock >= 0)
        ::close(m_lock);
}

bool RunDevices::Prepare(const std::string& film, const std::string& device, std::string& error)
{
    const char* films = std::getenv("TQ4400_FILMS");
    if (!films || !*films)
    {
        error = "TQ4400_FILMS names no folder of film profiles (the repository's data/sim)";
        return false;
    }
    const fs::path file = fs::path(films) / (film + ".film");
    std::error_code ec;
    if (!fs::is_regular_file(file, ec))
    {
        error = "no film profile " + file.string();
        return false;
    }
    const auto carrier = platform::profile_read(file.string(), "Film", "Carrier");
    if (!carrier || carrier->empty())
    {
        error = file.string() + ": [Film] Carrier missing";
        return false;
    }
    static const std::map<std::string, int> MEDIA = {{"NEGATIVE", 0}, {"POSITIVE", 1}, {"BW", 2}};
    // A medium that is absent or not in the table leaves m_media empty; Prepare still succeeds.
    if (const auto medium = platform::profile_read(file.string(), "Film", "Medium"))
        if (const auto found = MEDIA.find(*medium); found != MEDIA.end())
            m_media = found->second;

    const auto folder = MakeFolder(error);
    if (!folder)
        return false;
    m_folder = *folder;
    // The descriptor stays open in m_lock because closing it would give up the lock. O_CLOEXEC
    // keeps it out of programs the process may start.
    m_lock = ::open((m_folder / RUN_LOCK).c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (m_lock < 0 || ::flock(m_lock, LOCK_EX | LOCK_NB) != 0)
    {
        error = "cannot lock the run's folder " + m_folder.string();
        return false;
    }
    const std::string profile = (m_folder / "zscan.ini").string();
    const std::string name = device.empty() ? "TQ4400" : device;
    if (!platform::profile_write(profile, "Device", "Name", name.c_str()) ||
        !platform::profile_write(profile, "Device", "Carrier", carrier->c_str()) ||
        !platform::profile_write(profile, "Device", "Film", film.c_str()) ||
        (IsProModel(name) && !platform::profile_write(profile, "Firmware", "PhotoMemory", PRO_PHOTO_MEMORY)))
    {
        error = "cannot write the device profile " + profile;
        return false;
    }
    platform::profile_flush(profile);

    // The old value is copied before setenv, which may invalidate the pointer getenv returned.
    if (const char* previous = std::getenv("TQ4400_DEVICES"))
        m_previous = previous;
    ::setenv("TQ4400_DEVICES", m_folder.c_str(), 1);
    m_installed = true;
    return true;
}

} // namespace zscan
