#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <string>

namespace scannersim
{

// A small read-only INI file: sections and keys match without regard to case, the first of a
// duplicated key wins, values are trimmed and lose one pair of surrounding quotes.
class IniFile
{
  public:
    // False with a message when the file cannot be read or a line is neither a section, a key,
    // a comment nor blank.
    bool Load(const std::filesystem::path& path, std::string& error);

    std::optional<std::string> Get(const std::string& section, const std::string& key) const;

  private:
    std::map<std::string, std::map<std::string, std::string>> sections_;
};

} // namespace scannersim
