/*
 * Turns the text of an INI key into a number or a flag and builds the path of a settings file. The
 * three readers share one lookup, which makes an absent key and the placeholder text the same "no
 * value", and that alone brings in the caller's fallback. Nothing is cached, so each call reads
 * the profile again.
 */
#include "SpkSettings.h"

#include "platform/paths.h"
#include "platform/profile.h"

#include <cstdlib>
#include <optional>

namespace spk
{

namespace
{

constexpr const char* kMissing = "---";

std::optional<std::string> value(const std::string& path, const char* section, const char* key)
{
    std::optional<std::string> text = platform::profile_read(path, section, key);
    if (text && *text == kMissing)
        return std::nullopt;
    return text;
}

} // namespace

int SettingsFile::readInt(const char* section, const char* key, int fallback) const
{
    const auto text = value(m_path, section, key);
    // strtol stops at the first character it can't use, so "12abc" gives 12 and text without a
    // number gives 0, not the fallback.
    return text ? int(std::strtol(text->c_str(), nullptr, 10)) : fallback;
}

float SettingsFile::readFloat(const char* section, const char* key, float fallback) const
{
    const auto text = value(m_path, section, key);
    return text ? float(std::strtod(text->c_str(), nullptr)) : fallback;
}

bool SettingsFile::readBool(const char* section, const char* key, bool fallback) const
{
    const auto text = value(m_path, section, key);
    if (!text)
        return fallback;
    return *text == "1" || *text == "true" || *text == "TRUE";
}

std::string settingsPath(const std::string& folder, const std::string& name)
{
    // folder must bring its own final separator: "/a/" gives "/a/./name", while "/a" would give
    // "/a./name".
    return platform::normalise_separators(folder + ".\\" + name);
}

} // namespace spk
