/*
 * Reads a whole text file into a map of sections to keys and answers lookups from it. Loading and
 * looking up both lower-case the names, so the map holds lower-case names only and a query in
 * either case finds them. Keys ahead of the first header land in the section with an empty name.
 */
#include "IniFile.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <sstream>

namespace scannersim
{
namespace
{

std::string Lower(std::string text)
{
    // The lambda takes unsigned char because tolower is undefined for negative values other than
    // EOF.
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    return text;
}

std::string Trim(const std::string& text)
{
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos)
        return {};
    const auto last = text.find_last_not_of(" \t\r\n");
    return text.substr(first, last - first + 1);
}

} // namespace

bool IniFile::Load(const std::filesystem::path& path, std::string& error)
{
    std::ifstream file(path, std::ios::binary);
    if (!file)
    {
        error = path.string() + ": cannot be read";
        return false;
    }
    // Cleared only once the file is open: a failed open keeps the earlier contents, a malformed
    // line leaves the entries read before it.
    sections_.clear();
    std::string line;
    std::string section;
    int number = 0;
    while (std::getline(file, line))
    {
        ++number;
        const std::string text = Trim(line);
        if (text.empty() || text[0] == ';' || text[0] == '#')
            continue;
        if (text.front() == '[')
        {
            if (text.back() != ']' || text.size() < 3)
            {
                error = path.string() + ":" + std::to_string(number) + ": malformed section";
                return false;
            }
            section = Lower(Trim(text.substr(1, text.size() - 2)));
            continue;
        }
        const auto equals = text.find('=');
        if (equals == std::string::npos || equals == 0)
        {
            error = path.string() + ":" + std::to_string(number) + ": expected key=value";
            return false;
        }
        std::string value = Trim(text.substr(equals + 1));
        // The size test keeps a lone quote from counting as both ends of a pair.
        if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
            value.back() == value.front())
            value = value.substr(1, value.size() - 2);
        // emplace leaves an existing key alone, so the first one wins even when its section is
        // opened again later.
        sections_[section].emplace(Lower(Trim(text.substr(0, equals))), value);
    }
    return true;
}

std::optional<std::string> IniFile::Get(const std::string& section, const std::string& key) const
{
    const auto s = sections_.find(Lower(section));
    if (s == sections_.end())
        return std::nullopt;
    const auto k = s->second.find(Lower(key));
    if (k == s->second.end())
        return std::nullopt;
    return k->second;
}

} // namespace scannersim
