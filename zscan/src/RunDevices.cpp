#include "RunDevices.h"

#include "platform/profile.h"

#include <cstdlib>
#include <map>
#include <system_error>
#include <unistd.h>

namespace zscan
{

namespace
{

namespace fs = std::filesystem;

std::optional<fs::path> MakeFolder(std::string& error)
{
    std::error_code ec;
    const fs::path base = fs::temp_directory_path(ec);
    if (ec)
    {
        error = "no temporary folder: " + ec.message();
        return std::nullopt;
    }
    std::string pattern = (base / "zscan-devices-XXXXXX").string();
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
    if (const auto medium = platform::profile_read(file.string(), "Film", "Medium"))
        if (const auto found = MEDIA.find(*medium); found != MEDIA.end())
            m_media = found->second;

    const auto folder = MakeFolder(error);
    if (!folder)
        return false;
    m_folder = *folder;
    const std::string profile = (m_folder / "zscan.ini").string();
    const std::string name = device.empty() ? "TQ4400" : device;
    if (!platform::profile_write(profile, "Device", "Name", name.c_str()) ||
        !platform::profile_write(profile, "Device", "Carrier", carrier->c_str()) ||
        !platform::profile_write(profile, "Device", "Film", film.c_str()))
    {
        error = "cannot write the device profile " + profile;
        return false;
    }
    platform::profile_flush(profile);

    if (const char* previous = std::getenv("TQ4400_DEVICES"))
        m_previous = previous;
    ::setenv("TQ4400_DEVICES", m_folder.c_str(), 1);
    m_installed = true;
    return true;
}

} // namespace zscan
