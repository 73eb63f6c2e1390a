#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace platform
{

// A line break in a name or value would store other lines than the caller's.
inline bool storable(std::string_view text)
{
    return text.find_first_of("\r\n") == std::string_view::npos;
}

// One INI file as lines, kept byte for byte so that a write changes only the
// lines it must; the section and key index is rebuilt after every change.
class ProfileDocument
{
  public:
    struct Entry
    {
        std::string key;
        std::string lowerKey;
        std::string value; // trimmed, quotes kept
        bool hasEquals = true;
        std::size_t line = 0;
    };

    struct Section
    {
        std::string name;
        std::size_t header = 0; // line of "[name]"
        std::size_t end = 0;    // first line after the section
        std::vector<Entry> entries;
    };

    static ProfileDocument parse(std::string_view bytes);
    std::string serialise() const;

    // Value of the first matching key in any section of that name (trimmed, quotes kept).
    // A line without '=' is no key.
    const Entry* find(std::string_view section, std::string_view key) const;
    bool hasSection(std::string_view section) const;
    // Names as listed: each once, names that are not listable left out.
    std::vector<std::string> sectionNames() const;
    // Keys of every same-named section in file order, a duplicated key once.
    std::vector<const Entry*> entries(std::string_view section) const;
    // Key names as listed: as entries(), names that are not listable left out.
    std::vector<std::string> keyNames(std::string_view section) const;
    // Every line of the section that is no comment, key or not, a repeated one once.
    std::vector<const Entry*> lines(std::string_view section) const;

    // Return whether the document changed.
    bool set(std::string_view section, std::string_view key, std::string_view value);
    bool removeKey(std::string_view section, std::string_view key);
    // Adds an empty section unless one of that name exists.
    bool addSection(std::string_view section);
    bool removeSection(std::string_view section);

  private:
    void reindex();
    std::vector<const Entry*> sectionEntries(std::string_view section, bool keysOnly) const;
    const std::vector<std::size_t>* sectionsNamed(std::string_view section) const;

    std::string m_bom;
    std::string m_eol = "\n";
    std::vector<std::string> m_lines;
    std::vector<Section> m_sections;
    std::unordered_map<std::string, std::vector<std::size_t>> m_byName; // lower-case name -> sections
};

std::string to_lower_ascii(std::string_view text);
std::string_view trim_blanks(std::string_view text);
// Whether a double-null list can carry the text: an empty one or one holding a
// null would end the list early or split in two.
bool listable(std::string_view text);
// Win32 drops one pair of matching single or double quotes around a value.
std::string_view strip_quotes(std::string_view value);

} // namespace platform
