/*
 * Holds an INI file as its lines plus an index of sections and entries, so that an edit keeps
 * comments, blank lines and order. parse() splits the bytes and reindex() builds the index;
 * lookups go through the index, while edits change the lines and index them again, except when
 * only a value is replaced. Names compare without ASCII case, and sections that share a name are
 * read as one. Pointers to entries hold only until the next reindex().
 */
#include "profile_document.h"

#include <algorithm>
#include <unordered_set>

namespace platform
{

std::string to_lower_ascii(std::string_view text)
{
    std::string out(text);
    // Bytes outside A to Z stay as they are, so accented letters must match exactly.
    for (char& c : out)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return out;
}

std::string_view trim_blanks(std::string_view text)
{
    auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; };
    while (!text.empty() && blank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && blank(text.back()))
        text.remove_suffix(1);
    return text;
}

namespace
{

// Built by appending: GCC 12 warns falsely on "[" + std::string(...) in release builds.
std::string header_line(std::string_view name)
{
    std::string line;
    line.reserve(name.size() + 2);
    line.push_back('[');
    line.append(name);
    line.push_back(']');
    return line;
}

} // namespace

bool listable(std::string_view text)
{
    return !text.empty() && text.find('\0') == std::string_view::npos;
}

std::string_view strip_quotes(std::string_view value)
{
    // Just one matching pair is removed, and the size test keeps a lone quote from counting as
    // both ends.
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
        return value.substr(1, value.size() - 2);
    return value;
}

ProfileDocument ProfileDocument::parse(std::string_view bytes)
{
    ProfileDocument doc;
    // The mark is taken off so that a header on the first line is recognised, and kept so that
    // serialise() can put it back.
    if (bytes.substr(0, 3) == "\xEF\xBB\xBF")
    {
        doc.m_bom = std::string(bytes.substr(0, 3));
        bytes.remove_prefix(3);
    }
    // The first line break decides for the whole file: a rewrite gives every line this ending,
    // including a last line that had none.
    std::size_t firstBreak = bytes.find('\n');
    if (firstBreak != std::string_view::npos && firstBreak > 0 && bytes[firstBreak - 1] == '\r')
        doc.m_eol = "\r\n";

    std::size_t start = 0;
    while (start < bytes.size())
    {
        std::size_t stop = bytes.find('\n', start);
        std::size_t next = stop == std::string_view::npos ? bytes.size() : stop + 1;
        std::string_view line =
            bytes.substr(start, (stop == std::string_view::npos ? bytes.size() : stop) - start);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        doc.m_lines.emplace_back(line);
        start = next;
    }
    doc.reindex();
    return doc;
}

std::string ProfileDocument::serialise() const
{
    std::string out = m_bom;
    for (const auto& line : m_lines)
    {
        out += line;
        out += m_eol;
    }
    return out;
}

void ProfileDocument::reindex()
{
    // Both are rebuilt together, since m_byName holds positions in m_sections and the entries hold
    // line numbers.
    m_sections.clear();
    m_byName.clear();
    for (std::size_t i = 0; i < m_lines.size(); ++i)
    {
        std::string_view text = trim_blanks(m_lines[i]);
        if (text.empty() || text.front() == ';')
            continue;
        if (text.front() == '[')
        {
            // A section runs up to the next header; the last one keeps the end set below, the
            // number of lines.
            if (!m_sections.empty())
                m_sections.back().end = i;
            std::string_view name = text.substr(1);
            // Without a ']' the rest of the line is the name, so "[a" opens section "a"; text
            // after a ']' is ignored.
            name = name.substr(0, name.find(']'));
            Section section;
            section.name = std::string(trim_blanks(name));
            section.header = i;
            section.end = m_lines.size();
            // The size before the push is the index the new section is about to get. Repeated
            // names collect their indices in file order.
            m_byName[to_lower_ascii(section.name)].push_back(m_sections.size());
            m_sections.push_back(std::move(section));
            continue;
        }
        if (m_sections.empty())
            continue; // text before the first section belongs to no section
        Entry entry;
        entry.line = i;
        std::size_t eq = text.find('=');
        entry.hasEquals = eq != std::string_view::npos;
        // With no '=', eq is npos and the whole line becomes the key. "a = b = c" splits at the
        // first one into "a" and "b = c".
        entry.key = std::string(trim_blanks(text.substr(0, eq)));
        entry.lowerKey = to_lower_ascii(entry.key);
        if (entry.hasEquals)
            entry.value = std::string(trim_blanks(text.substr(eq + 1)));
        m_sections.back().entries.push_back(std::move(entry));
    }
}

const std::vector<std::size_t>* ProfileDocument::sectionsNamed(std::string_view section) const
{
    auto it = m_byName.find(to_lower_ascii(trim_blanks(section)));
    return it == m_byName.end() ? nullptr : &it->second;
}

const ProfileDocument::Entry* ProfileDocument::find(std::string_view section, std::string_view key) const
{
    const auto* indices = sectionsNamed(section);
    if (!indices)
        return nullptr;
    std::string wanted = to_lower_ascii(trim_blanks(key));
    // The first match in file order wins, even across repeated sections, and a bare line without
    // '=' never matches.
    for (std::size_t index : *indices)
        for (const Entry& entry : m_sections[index].entries)
            if (entry.hasEquals && entry.lowerKey == wanted)
                return &entry;
    return nullptr;
}

bool ProfileDocument::hasSection(std::string_view section) const
{
    return sectionsNamed(section) != nullptr;
}

std::vector<std::string> ProfileDocument::sectionNames() const
{
    std::vector<std::string> names;
    for (const Section& section : m_sections)
    {
        // A repeated section is listed once, in the spelling of its first header: the address test
        // is true only for that one.
        const auto& same = m_byName.at(to_lower_ascii(section.name));
        if (listable(section.name) && &m_sections[same.front()] == &section)
            names.push_back(section.name);
    }
    return names;
}

std::vector<const ProfileDocument::Entry*> ProfileDocument::sectionEntries(std::string_view section,
                                                                           bool keysOnly) const
{
    std::vector<const Entry*> out;
    const auto* indices = sectionsNamed(section);
    if (!indices)
        return out;
    // Keys and bare lines are told apart: "a" does not hide a later "a=1".
    std::unordered_set<std::string_view> seenKeys, seenLines;
    // The sets hold views into the entries' lowerKey, which stays unchanged during this walk.
    for (std::size_t index : *indices)
        for (const Entry& entry : m_sections[index].entries)
        {
            if (!entry.hasEquals && keysOnly)
                continue;
            auto& seen = entry.hasEquals ? seenKeys : seenLines;
            // insert() reports false for a repeat, so the first occurrence is kept, the same one
            // find() returns.
            if (seen.insert(entry.lowerKey).second)
                out.push_back(&entry);
        }
    return out;
}

std::vector<const ProfileDocument::Entry*> ProfileDocument::entries(std::string_view section) const
{
    return sectionEntries(section, true);
}

std::vector<std::string> ProfileDocument::keyNames(std::string_view section) const
{
    std::vector<std::string> names;
    for (const Entry* entry : entries(section))
        if (listable(entry->key))
            names.push_back(entry->key);
    return names;
}

std::vector<const ProfileDocument::Entry*> ProfileDocument::lines(std::string_view section) const
{
    return sectionEntries(section, false);
}

bool ProfileDocument::set(std::string_view section, std::string_view key, std::string_view value)
{
    std::string sectionName(trim_blanks(section));
    std::string keyName(trim_blanks(key));
    if (const Entry* entry = find(sectionName, keyName))
    {
        // The key keeps the file's spelling but loses blanks around '='. Setting "Key = 1" to 1
        // thus yields "Key=1", which differs from the old line and counts as a change.
        std::string line = entry->key + "=" + std::string(value);
        if (m_lines[entry->line] == line)
            return false;
        m_lines[entry->line] = std::move(line);
        // Only the value changed: the index stays right, and rebuilding it for every key of a long file is
        // what makes a batch of writes slow.
        const_cast<Entry*>(entry)->value = std::string(trim_blanks(value));
        return true;
    }
    std::string line = keyName + "=" + std::string(value);
    if (const auto* indices = sectionsNamed(sectionName))
    {
        // After the section's last non-blank line, so blank separators stay below it.
        const Section& target = m_sections[indices->front()];
        std::size_t at = target.end;
        while (at > target.header + 1 && trim_blanks(m_lines[at - 1]).empty())
            --at;
        m_lines.insert(m_lines.begin() + static_cast<std::ptrdiff_t>(at), std::move(line));
    }
    else
    {
        m_lines.push_back(header_line(sectionName));
        m_lines.push_back(std::move(line));
    }
    // The insertion shifts the numbers of later lines, so the index must be rebuilt before the
    // next lookup.
    reindex();
    return true;
}

bool ProfileDocument::removeKey(std::string_view section, std::string_view key)
{
    const auto* indices = sectionsNamed(section);
    if (!indices)
        return false;
    std::string wanted = to_lower_ascii(trim_blanks(key));
    std::vector<std::size_t> doomed;
    // Every duplicate is collected, since removing only the first would let a later one show
    // through in find().
    for (std::size_t index : *indices)
        for (const Entry& entry : m_sections[index].entries)
            if (entry.hasEquals && entry.lowerKey == wanted)
                doomed.push_back(entry.line);
    if (doomed.empty())
        return false;
    // The numbers are ascending, so erasing from the back keeps the rest valid: with 2 and 5,
    // taking out 5 first leaves 2 in place.
    for (auto it = doomed.rbegin(); it != doomed.rend(); ++it)
        m_lines.erase(m_lines.begin() + static_cast<std::ptrdiff_t>(*it));
    reindex();
    return true;
}

bool ProfileDocument::addSection(std::string_view section)
{
    // A header that differs only in case or outer blanks counts as present.
    if (hasSection(section))
        return false;
    m_lines.push_back(header_line(trim_blanks(section)));
    reindex();
    return true;
}

bool ProfileDocument::removeSection(std::string_view section)
{
    const auto* indices = sectionsNamed(section);
    if (!indices)
        return false;
    // Last section first, because the header and end values of earlier ones stay right until
    // reindex(). Comments and blank lines within a section go with it.
    std::vector<std::size_t> order(indices->rbegin(), indices->rend());
    for (std::size_t index : order)
    {
        const Section& doomed = m_sections[index];
        m_lines.erase(m_lines.begin() + static_cast<std::ptrdiff_t>(doomed.header),
                      m_lines.begin() + static_cast<std::ptrdiff_t>(doomed.end));
    }
    reindex();
    return true;
}

} // namespace platform
