/*
 * Reads and writes INI files, both through platform functions and through the Win32 profile calls
 * built on them. Reads take a shared parsed document from ProfileCache; writes pass an edit to its
 * modify(), which applies it to the file's latest content. The Win32 layer turns results into
 * caller buffers with fixed sizes and catches exceptions, so that none crosses the C interface.
 * Helpers also name and recognise the lock files that go with the profiles.
 */
#include "platform/profile.h"

#include "profile_cache.h"

#include <cstdlib>
#include <cstring>

namespace platform
{
namespace
{

std::shared_ptr<const ProfileDocument> load(std::string_view path)
{
    return ProfileCache::instance().load(std::string(path));
}

bool storable_key(std::string_view section, std::string_view key)
{
    // A line break, a ']' in a section or a '=' in a key would store other keys than the caller's.
    std::string_view name = trim_blanks(section);
    std::string_view field = trim_blanks(key);
    // The tests for emptiness come first because front() needs at least one character. When parsed
    // again, a key starting with '[' would read as a header and one starting with ';' as a
    // comment.
    return !name.empty() && !field.empty() && storable(name) && storable(field) &&
           name.find(']') == std::string_view::npos && field.find('=') == std::string_view::npos &&
           field.front() != '[' && field.front() != ';';
}

} // namespace

std::optional<std::string> profile_read(std::string_view path, std::string_view section, std::string_view key)
{
    auto doc = load(path);
    const auto* entry = doc->find(section, key);
    if (!entry)
        return std::nullopt;
    return std::string(strip_quotes(entry->value));
}

bool profile_write(std::string_view path, std::string_view section, std::string_view key, const char* value)
{
    // A null value asks for deletion, so only a real value has to be storable.
    if (path.empty() || !storable_key(section, key) || (value && !storable(value)))
        return false;
    std::string_view name = trim_blanks(section);
    std::string_view field = trim_blanks(key);
    // True does not mean that the file changed: setting the line it already has, or removing a
    // missing key, makes the edit return false, and modify() still reports success.
    return ProfileCache::instance().modify(
        std::string(path), [&](ProfileDocument& doc)
        { return value ? doc.set(name, field, value) : doc.removeKey(name, field); });
}

bool profile_write_keys(std::string_view path, std::string_view section, const ProfilePairs& pairs)
{
    if (path.empty())
        return false;
    // All pairs are checked before the file is touched, so one bad pair leaves every key as it
    // was.
    for (const auto& [key, value] : pairs)
        if (!storable_key(section, key) || !storable(value))
            return false;
    std::string_view name = trim_blanks(section);
    return ProfileCache::instance().modify(
        std::string(path),
        [&](ProfileDocument& doc)
        {
            bool changed = false;
            // set() stands left of the ||, otherwise the first change would short-circuit the
            // remaining writes away.
            for (const auto& [key, value] : pairs)
                changed = doc.set(name, trim_blanks(key), value) || changed;
            return changed;
        },
        true);
}

bool profile_delete_section(std::string_view path, std::string_view section)
{
    if (path.empty())
        return false;
    // Deleting a section that does not exist also succeeds, without a rewrite.
    return ProfileCache::instance().modify(std::string(path),
                                           [&](ProfileDocument& doc) { return doc.removeSection(section); });
}

std::vector<std::string> profile_sections(std::string_view path)
{
    return load(path)->sectionNames();
}

std::vector<std::string> profile_keys(std::string_view path, std::string_view section)
{
    return load(path)->keyNames(section);
}

ProfilePairs profile_section(std::string_view path, std::string_view section)
{
    ProfilePairs pairs;
    for (const auto* entry : load(path)->entries(section))
        pairs.emplace_back(entry->key, std::string(strip_quotes(entry->value)));
    return pairs;
}

void profile_flush(std::string_view path)
{
    // Only the cached copy goes; the next load() reads the file again.
    ProfileCache::instance().forget(std::string(path));
}

namespace
{

constexpr std::string_view kLockStart = ".";
constexpr std::string_view kLockEnd = ".lock";

} // namespace

std::filesystem::path profile_lock_path(const std::filesystem::path& target)
{
    // For "conf/a.ini" this gives "conf/.a.ini.lock", in the same folder as the target.
    return target.parent_path() /
           (std::string(kLockStart) + target.filename().string() + std::string(kLockEnd));
}

bool is_profile_lock(const std::filesystem::path& path)
{
    const std::string name = path.filename().string();
    // The size test demands at least one character between the two affixes, so ".lock" alone is
    // refused.
    if (name.size() <= kLockStart.size() + kLockEnd.size() || !name.starts_with(kLockStart) ||
        !name.ends_with(kLockEnd))
        return false;
    std::error_code error;
    // symlink_status does not follow links, so a link to an empty file is not taken for a lock.
    const auto status = std::filesystem::symlink_status(path, error);
    if (error || !std::filesystem::is_regular_file(status))
        return false;
    // A file with content is never reported as a lock, whatever its name.
    return std::filesystem::file_size(path, error) == 0 && !error;
}

} // namespace platform

namespace
{

using platform::ProfileDocument;

// Copies a value with the Win32 rule: at most size - 1 bytes, always terminated.
DWORD copy_value(std::string_view value, LPSTR buffer, DWORD size)
{
    // Needs size of at least 1, or the subtraction wraps; the callers return early on 0. "hello"
    // with size 4 stores "hel" and returns 3.
    std::size_t n = std::min<std::size_t>(value.size(), size - 1);
    std::memcpy(buffer, value.data(), n);
    buffer[n] = '\0';
    return static_cast<DWORD>(n);
}

// A double-null list of whole names. When not all fit, the names that do are
// kept, the rest of the buffer is zeroed and the result is size - 2, Win32's
// sign of a cut list. A name is never cut: a cut name could read as another one.
DWORD copy_list(const std::vector<std::string>& items, LPSTR buffer, DWORD size)
{
    std::size_t used = 0; // stays below size - 1, leaving room for the final null
    for (const auto& item : items)
    {
        // The 2 covers the name's own null and the list's final one. "ab" and "cd" fit in 8 bytes
        // and return 6; in 6 bytes, "cd" needs 4 with 3 left, so only "ab" stays and the result is
        // 4.
        if (item.size() + 2 > size - used)
        {
            std::memset(buffer + used, 0, size - used);
            return size < 2 ? 0 : size - 2;
        }
        std::memcpy(buffer + used, item.data(), item.size());
        used += item.size();
        buffer[used++] = '\0';
    }
    buffer[used] = '\0';
    // An empty list has no name whose null could serve as the first of the pair, so both are
    // written here if there is room.
    if (used == 0 && size >= 2)
        buffer[1] = '\0';
    return static_cast<DWORD>(used);
}

// Leading digits after an optional sign, hexadecimal after "0x"; none give 0.
// Wraps to 32 bits as Win32 does.
UINT parse_profile_int(const char* text)
{
    // "12abc" gives 12, "0x1F" gives 31 and "-5" gives 4294967291, the unsigned form of -5.
    bool negative = *text == '-';
    if (*text == '-' || *text == '+')
        ++text;
    unsigned base = 10;
    if (text[0] == '0' && (text[1] == 'x' || text[1] == 'X'))
    {
        base = 16;
        text += 2;
    }
    unsigned long long number = 0;
    for (;; ++text)
    {
        unsigned digit;
        if (*text >= '0' && *text <= '9')
            digit = static_cast<unsigned>(*text - '0');
        else if (base == 16 && *text >= 'a' && *text <= 'f')
            digit = static_cast<unsigned>(*text - 'a' + 10);
        else if (base == 16 && *text >= 'A' && *text <= 'F')
            digit = static_cast<unsigned>(*text - 'A' + 10);
        else
            break;
        // Masking at each digit keeps the 64-bit product from overflowing however long the text
        // is; "4294967297" ends as 1.
        number = (number * base + digit) & 0xFFFFFFFFull;
    }
    UINT result = static_cast<UINT>(number);
    return negative ? 0u - result : result;
}

} // namespace

extern "C" DWORD GetPrivateProfileStringA(LPCSTR section, LPCSTR key, LPCSTR defaultValue, LPSTR buffer,
                                          DWORD size, LPCSTR fileName)
{
    if (!buffer || size == 0)
        return 0;
    try
    {
        // A null file name becomes an empty path, for which load() gives an empty document, so the
        // default is returned.
        auto doc = platform::ProfileCache::instance().load(fileName ? fileName : "");
        // A null section lists the section names and is tested before the key, which then plays no
        // part.
        if (!section)
            return copy_list(doc->sectionNames(), buffer, size);
        if (!key)
            return copy_list(doc->keyNames(section), buffer, size);
        if (const auto* entry = doc->find(section, key))
            return copy_value(platform::strip_quotes(entry->value), buffer, size);
        // Win32 drops trailing blanks of the default.
        std::string_view fallback = defaultValue ? defaultValue : "";
        while (!fallback.empty() && fallback.back() == ' ')
            fallback.remove_suffix(1);
        return copy_value(fallback, buffer, size);
    }
    catch (...)
    {
        // The size is at least 1 here, so the terminator fits.
        buffer[0] = '\0';
        return 0;
    }
}

extern "C" UINT GetPrivateProfileIntA(LPCSTR section, LPCSTR key, INT defaultValue, LPCSTR fileName)
{
    if (!section || !key || !fileName)
        return static_cast<UINT>(defaultValue);
    try
    {
        auto value = platform::profile_read(fileName, section, key);
        // A missing or empty value gives the default, but a text without leading digits, such as
        // "abc", gives 0.
        if (!value || value->empty())
            return static_cast<UINT>(defaultValue);
        return parse_profile_int(value->c_str());
    }
    catch (...)
    {
        return static_cast<UINT>(defaultValue);
    }
}

extern "C" BOOL WritePrivateProfileStringA(LPCSTR section, LPCSTR key, LPCSTR value, LPCSTR fileName)
{
    if (!fileName)
        return FALSE;
    try
    {
        // Three nulls drop the cached copy; the FALSE returned here is no sign of failure.
        if (!section && !key && !value)
        {
            platform::profile_flush(fileName);
            return FALSE;
        }
        if (!section)
            return FALSE;
        // A null key deletes the whole section, whatever the value; a null value with a key
        // deletes just that key below.
        if (!key)
            return platform::profile_delete_section(fileName, section) ? TRUE : FALSE;
        return platform::profile_write(fileName, section, key, value) ? TRUE : FALSE;
    }
    catch (...)
    {
        return FALSE;
    }
}

extern "C" DWORD GetPrivateProfileSectionNamesA(LPSTR buffer, DWORD size, LPCSTR fileName)
{
    if (!buffer || size == 0)
        return 0;
    try
    {
        return copy_list(platform::profile_sections(fileName ? fileName : ""), buffer, size);
    }
    catch (...)
    {
        buffer[0] = '\0';
        return 0;
    }
}

extern "C" DWORD GetPrivateProfileSectionA(LPCSTR section, LPSTR buffer, DWORD size, LPCSTR fileName)
{
    if (!buffer || size == 0)
        return 0;
    try
    {
        if (!section || !fileName)
        {
            return copy_list({}, buffer, size);
        }
        auto doc = platform::ProfileCache::instance().load(fileName);
        std::vector<std::string> lines;
        for (const auto* entry : doc->lines(section))
        {
            // Quotes are kept here, unlike in GetPrivateProfileStringA, and blanks around the '='
            // are gone: "a = 'x'" is listed as "a='x'". Lines without '=' are listed too.
            std::string line = entry->hasEquals ? entry->key + "=" + entry->value : entry->key;
            // An empty line or one with a null inside would look like the end of the list to the
            // caller.
            if (platform::listable(line))
                lines.push_back(std::move(line));
        }
        return copy_list(lines, buffer, size);
    }
    catch (...)
    {
        buffer[0] = '\0';
        return 0;
    }
}
