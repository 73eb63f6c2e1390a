#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace zscan
{

// The simulated scanner of a run that asks for a film: a device profile naming that film, in a
// folder of its own that TQ4400_DEVICES names while the object lives. The film is a profile
// "<name>.film" of the folder TQ4400_FILMS names (the repository's data/sim). The folder stays locked while
// the object lives: the next run removes the folders of the same user's killed runs.
class RunDevices
{
  public:
    RunDevices() = default;
    ~RunDevices();
    RunDevices(const RunDevices&) = delete;
    RunDevices& operator=(const RunDevices&) = delete;

    // Writes the profile of a scanner called device (empty: "TQ4400"; "TQ4400 PRO" is the Pro model, with
    // its photo memory) holding film, in the carrier the film needs; false with a message when the film
    // cannot be found or read, or the folder cannot be written.
    bool Prepare(const std::string& film, const std::string& device, std::string& error);

    // The film's media as the driver interface numbers it (0 negative, 1 positive, 2 black and
    // white), when the film profile says.
    std::optional<int> FilmMedia() const { return m_media; }
    const std::filesystem::path& Folder() const { return m_folder; }

  private:
    std::filesystem::path m_folder;
    std::optional<std::string> m_previous;
    bool m_installed = false;
    std::optional<int> m_media;
    int m_lock = -1; // the run's lock on its folder
};

} // namespace zscan
