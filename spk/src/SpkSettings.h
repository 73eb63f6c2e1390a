#pragma once
// spk's settings files: INI files read key by key with the default text "---".
// A missing file or key gives the key's default; a key present but empty reads
// 0, 0.0 or false; "1", "true" and "TRUE" are true.

#include <string>

namespace spk
{

class SettingsFile
{
  public:
    explicit SettingsFile(std::string path) : m_path(std::move(path)) {}
    const std::string& path() const { return m_path; }

    int readInt(const char* section, const char* key, int fallback) const;
    float readFloat(const char* section, const char* key, float fallback) const;
    bool readBool(const char* section, const char* key, bool fallback) const;

  private:
    std::string m_path;
};

// The settings folder is a plain prefix: folder + ".\" + name, '\' read as '/'.
std::string settingsPath(const std::string& folder, const std::string& name);

} // namespace spk
