/*
 * Emulates the Win32 registry calls on an INI file: a key is a section named by its full path and
 * a value is one line in it, text in quotes and numbers as "dword:" with hex digits. The extern
 * "C" functions turn a handle into a path through one process-wide table, build a RegistryStore
 * for the current file and translate its answers into Win32 error codes. The store brings key
 * paths into one spelling before it uses them and reads and writes through the shared
 * ProfileCache. A handle stands for a path alone, so an open handle does not keep its key from
 * being deleted.
 */
#include "platform/registry_store.h"

#include "platform/last_error.h"
#include "profile_cache.h"

#include <array>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <unordered_map>

namespace platform
{
namespace
{

// Upper case, because canonical_key() compares them with the upper-cased first part of a path.
// KeyTable::path() returns the same spellings for the predefined handles.
constexpr std::array<std::string_view, 5> kRoots{"HKEY_CLASSES_ROOT", "HKEY_CURRENT_USER",
                                                 "HKEY_LOCAL_MACHINE", "HKEY_USERS", "HKEY_CURRENT_CONFIG"};
// Marks a number. Text written by setString() starts with a quote, so it cannot be mistaken for
// one.
constexpr std::string_view kDwordPrefix = "dword:";

// Guards g_pathOverride, which set_path() may replace while another thread builds a store.
std::mutex g_pathMutex;
std::optional<std::filesystem::path> g_pathOverride;

// The default value has an empty name, but a line needs a key, so it is stored under "@";
// valueNames() turns that back.
std::string value_key(std::string_view name)
{
    return name.empty() ? std::string("@") : std::string(name);
}

// A name must survive as the text left of '=' in a line: blanks at its ends would be trimmed, an
// '=' would cut it short, and a leading '[' or ';' would make the line a header or a comment.
bool valid_value_name(std::string_view name)
{
    std::string_view trimmed = trim_blanks(name);
    // The empty name is the default value, and it has to leave here because front() below needs at
    // least one character.
    if (name.empty())
        return true;
    return trimmed == name && storable(name) && name.find('=') == std::string_view::npos &&
           name.front() != '[' && name.front() != ';';
}

// "a\b" is below "a" when it starts with "a\" (without case).
bool below(const std::string& lowerChild, const std::string& lowerParent)
{
    // The length test demands at least one character after the backslash and keeps the index in
    // range. "hkey_users\ab" is below "hkey_users", while "hkey_users2\a" is not: its character at
    // index 10 is '2'.
    return lowerChild.size() > lowerParent.size() + 1 &&
           lowerChild.compare(0, lowerParent.size(), lowerParent) == 0 &&
           lowerChild[lowerParent.size()] == '\\';
}

} // namespace

RegistryStore::RegistryStore(std::filesystem::path file) : m_file(std::move(file)) {}

// The first variable that is set and not empty wins; an empty one counts as unset. With only HOME
// set to "/h" the folder starts as "/h/.config", and without HOME it is ".config" under the
// working directory.
std::filesystem::path RegistryStore::default_path()
{
    const char* explicitPath = std::getenv("TQ4400_REGISTRY");
    if (explicitPath && *explicitPath)
        return explicitPath;
    const char* config = std::getenv("XDG_CONFIG_HOME");
    std::filesystem::path folder;
    if (config && *config)
    {
        folder = config;
    }
    else
    {
        const char* home = std::getenv("HOME");
        folder = std::filesystem::path(home && *home ? home : ".") / ".config";
    }
    return folder / "tq4400" / "registry.ini";
}

// An empty optional brings default_path() back. Stores that already exist keep the file they were
// built with.
void RegistryStore::set_path(std::optional<std::filesystem::path> file)
{
    std::lock_guard lock(g_pathMutex);
    g_pathOverride = std::move(file);
}

// Without an override the environment is read on each call, so a changed variable counts from the
// next call on. The path is copied while the lock is held.
RegistryStore RegistryStore::current()
{
    std::lock_guard lock(g_pathMutex);
    return RegistryStore(g_pathOverride ? *g_pathOverride : default_path());
}

// Splits at backslashes, drops empty parts, upper-cases the root and keeps the spelling of the
// rest: "hkey_users\\Soft\" becomes "HKEY_USERS\Soft". A path that has been through here comes out
// unchanged, so callers may pass a result in again.
std::optional<std::string> RegistryStore::canonical_key(std::string_view key)
{
    std::string path;
    std::size_t start = 0;
    bool first = true;
    // After the last part start is key.size() + 1, which ends the loop. A trailing backslash
    // leaves start equal to the size and gives one more, empty part, which is skipped.
    while (start <= key.size())
    {
        std::size_t stop = key.find('\\', start);
        if (stop == std::string_view::npos)
            stop = key.size();
        std::string_view part = key.substr(start, stop - start);
        start = stop + 1;
        if (part.empty())
            continue;
        if (first)
        {
            std::string upper(part);
            for (char& c : upper)
                if (c >= 'a' && c <= 'z')
                    c = static_cast<char>(c - 'a' + 'A');
            bool known = false;
            for (auto root : kRoots)
                known = known || upper == root;
            if (!known)
                return std::nullopt;
            path = upper;
            first = false;
            continue;
        }
        // The part becomes text inside a "[...]" header line, where a line break or a ']' would
        // end the name early.
        if (!storable(part) || part.find(']') != std::string_view::npos || trim_blanks(part) != part)
            return std::nullopt;
        path += '\\';
        path += part;
    }
    // No part held any text, as with "" or "\\", so there is not even a root.
    if (first)
        return std::nullopt;
    return path;
}

// Only the key itself gets a section. Its parents need none, since keyExists() and subkeys() infer
// them from the longer name.
bool RegistryStore::createKey(std::string_view key)
{
    auto canonical = canonical_key(key);
    if (!canonical)
        return false;
    // With an error code the call reports a failure instead of throwing. The code is not looked
    // at; modify() decides the result.
    std::error_code ec;
    std::filesystem::create_directories(m_file.parent_path(), ec);
    return ProfileCache::instance().modify(m_file.string(),
                                           [&](ProfileDocument& doc) { return doc.addSection(*canonical); });
}

// A key also exists when only something below it has a section: "HKEY_USERS\A\B" alone makes
// "HKEY_USERS\A" exist. Both sides are lower-cased, as key names ignore case.
bool RegistryStore::keyExists(std::string_view key) const
{
    auto canonical = canonical_key(key);
    if (!canonical)
        return false;
    std::string lower = to_lower_ascii(*canonical);
    for (const auto& section : ProfileCache::instance().load(m_file.string())->sectionNames())
    {
        std::string lowerSection = to_lower_ascii(section);
        if (lowerSection == lower || below(lowerSection, lower))
            return true;
    }
    return false;
}

// Deletes a single key, never a tree: a root, a missing key or one with subkeys gives false and
// leaves the file alone.
bool RegistryStore::deleteKey(std::string_view key)
{
    auto canonical = canonical_key(key);
    if (!canonical || canonical->find('\\') == std::string::npos) // roots stay
        return false;
    // A key that is merely implied by a deeper section is refused here too, because that section
    // gives it a subkey.
    if (!keyExists(*canonical) || !subkeys(*canonical).empty())
        return false;
    return ProfileCache::instance().modify(m_file.string(), [&](ProfileDocument& doc)
                                           { return doc.removeSection(*canonical); });
}

// Direct children only, in the order of the sections and each once without regard to case, spelled
// as first met. Sections "HKEY_USERS\A\X", "HKEY_USERS\a\Y" and "HKEY_USERS\B" give "A" and "B"
// for "HKEY_USERS".
std::vector<std::string> RegistryStore::subkeys(std::string_view key) const
{
    std::vector<std::string> names;
    auto canonical = canonical_key(key);
    if (!canonical)
        return names;
    std::string lower = to_lower_ascii(*canonical);
    std::vector<std::string> seen;
    for (const auto& section : ProfileCache::instance().load(m_file.string())->sectionNames())
    {
        // Section names may be hand-written, so they are brought into canonical form before the
        // comparison, and those that are no key path are passed over.
        auto sectionKey = canonical_key(section);
        if (!sectionKey)
            continue;
        std::string lowerSection = to_lower_ascii(*sectionKey);
        if (!below(lowerSection, lower))
            continue;
        // Lower-casing ASCII keeps the length, so an offset from the lower-case parent fits the
        // original text. For parent "hkey_users" (10) and "HKEY_USERS\A\X" the cut at 11 leaves
        // "A\X", and the next line keeps "A"; without a further backslash the whole rest stays.
        std::string child = sectionKey->substr(lower.size() + 1);
        child = child.substr(0, child.find('\\'));
        std::string lowerChild = to_lower_ascii(child);
        if (std::find(seen.begin(), seen.end(), lowerChild) != seen.end())
            continue;
        seen.push_back(lowerChild);
        names.push_back(child);
    }
    return names;
}

// File order, which is what gives the indexes of RegEnumValueA their meaning. The default value
// appears as an empty name.
std::vector<std::string> RegistryStore::valueNames(std::string_view key) const
{
    std::vector<std::string> names;
    auto canonical = canonical_key(key);
    if (!canonical)
        return names;
    for (const auto* entry : ProfileCache::instance().load(m_file.string())->entries(*canonical))
        names.push_back(entry->key == "@" ? std::string() : entry->key);
    return names;
}

// Gives the text as it stands in the file, quotes and prefix included; the typed readers decode
// it. An unusable key, a refused name and a missing value all give an empty result.
std::optional<std::string> RegistryStore::rawValue(std::string_view key, std::string_view name) const
{
    auto canonical = canonical_key(key);
    if (!canonical || !valid_value_name(name))
        return std::nullopt;
    // find() returns a pointer into the document, so the document is held in a local until the
    // value has been copied out.
    auto doc = ProfileCache::instance().load(m_file.string());
    const auto* entry = doc->find(*canonical, value_key(name));
    if (!entry)
        return std::nullopt;
    return entry->value;
}

// The common path of both setters. Text with a line break is refused as a whole, since it would
// spill into further lines of the file.
bool RegistryStore::storeValue(std::string_view key, std::string_view name, const std::string& text)
{
    auto canonical = canonical_key(key);
    if (!canonical || !valid_value_name(name) || !storable(text))
        return false;
    std::error_code ec;
    std::filesystem::create_directories(m_file.parent_path(), ec);
    std::string field = value_key(name);
    return ProfileCache::instance().modify(m_file.string(), [&](ProfileDocument& doc)
                                           { return doc.set(*canonical, field, text); });
}

// The quotes keep blanks at the ends from being trimmed and keep text such as "dword:5" from
// reading as a number. Inner quotes are not escaped; getString() takes off just the outer pair, so
// a"b comes back as a"b.
bool RegistryStore::setString(std::string_view key, std::string_view name, std::string_view value)
{
    std::string quoted;
    quoted.reserve(value.size() + 2);
    quoted.push_back('"');
    quoted.append(value);
    quoted.push_back('"');
    return storeValue(key, name, quoted);
}

// Eight digits with leading zeros, so 255 is stored as "dword:000000ff". Digits and the closing
// null need 9 of the 16 bytes.
bool RegistryStore::setDword(std::string_view key, std::string_view name, DWORD value)
{
    char text[16];
    std::snprintf(text, sizeof text, "%08x", static_cast<unsigned>(value));
    return storeValue(key, name, std::string(kDwordPrefix) + text);
}

// The prefix alone decides, in lower case only. "dword:zz" therefore counts as a number although
// getDword() finds none in it.
std::optional<RegistryStore::ValueType> RegistryStore::valueType(std::string_view key,
                                                                 std::string_view name) const
{
    auto raw = rawValue(key, name);
    if (!raw)
        return std::nullopt;
    return raw->rfind(kDwordPrefix, 0) == 0 ? ValueType::Dword : ValueType::String;
}

std::optional<std::string> RegistryStore::getString(std::string_view key, std::string_view name) const
{
    auto raw = rawValue(key, name);
    if (!raw || raw->rfind(kDwordPrefix, 0) == 0)
        return std::nullopt;
    // The size test matters for a value that is one single quote: the same character would be both
    // front and back.
    if (raw->size() >= 2 && raw->front() == '"' && raw->back() == '"')
        return raw->substr(1, raw->size() - 2);
    return raw; // a hand-written value without quotes
}

std::optional<DWORD> RegistryStore::getDword(std::string_view key, std::string_view name) const
{
    auto raw = rawValue(key, name);
    if (!raw || raw->rfind(kDwordPrefix, 0) != 0)
        return std::nullopt;
    std::string digits = raw->substr(kDwordPrefix.size());
    // One to eight hex digits always fit a DWORD. The check also keeps out the signs, blanks and
    // "0x" that strtoul would accept. "dword:10" gives 16.
    if (digits.empty() || digits.size() > 8 ||
        digits.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos)
        return std::nullopt;
    return static_cast<DWORD>(std::strtoul(digits.c_str(), nullptr, 16));
}

bool RegistryStore::deleteValue(std::string_view key, std::string_view name)
{
    auto canonical = canonical_key(key);
    // The value is looked up first so that deleting a missing one gives false without touching the
    // file.
    if (!canonical || !valid_value_name(name) || !rawValue(*canonical, name))
        return false;
    std::string field = value_key(name);
    return ProfileCache::instance().modify(m_file.string(), [&](ProfileDocument& doc)
                                           { return doc.removeKey(*canonical, field); });
}

} // namespace platform

namespace
{

using platform::RegistryStore;

// Opened keys by handle; the predefined roots are always open.
class KeyTable
{
  public:
    // One table for the process, since a handle may be opened in one thread and used in another.
    static KeyTable& instance()
    {
        static KeyTable table;
        return table;
    }

    // Predefined roots are matched by number and have no entry in m_keys, so they need no lock.
    // The path is returned as a copy and stays usable when another thread closes the handle.
    std::optional<std::string> path(HKEY key)
    {
        auto value = reinterpret_cast<std::uintptr_t>(key);
        switch (value)
        {
        case 0x80000000:
            return "HKEY_CLASSES_ROOT";
        case 0x80000001:
            return "HKEY_CURRENT_USER";
        case 0x80000002:
            return "HKEY_LOCAL_MACHINE";
        case 0x80000003:
            return "HKEY_USERS";
        case 0x80000005:
            return "HKEY_CURRENT_CONFIG";
        default:
            break;
        }
        std::lock_guard lock(m_mutex);
        auto it = m_keys.find(value);
        if (it == m_keys.end())
            return std::nullopt;
        return it->second;
    }

    // Each call takes a new number, even for a path that is already open, so each handle is closed
    // on its own. The first is 0x30008, and a closed number is not handed out again.
    HKEY open(std::string path)
    {
        std::lock_guard lock(m_mutex);
        m_next += 8;
        m_keys.emplace(m_next, std::move(path));
        return reinterpret_cast<HKEY>(m_next);
    }

    // False for a root as well as for an unknown handle; RegCloseKey tells the two apart.
    bool close(HKEY key)
    {
        std::lock_guard lock(m_mutex);
        return m_keys.erase(reinterpret_cast<std::uintptr_t>(key)) != 0;
    }

  private:
    // Guards m_next and m_keys.
    std::mutex m_mutex;
    std::uintptr_t m_next = 0x30000;
    std::unordered_map<std::uintptr_t, std::string> m_keys;
};

// A null or empty subKey means the key itself. An unknown handle and an unusable path both give an
// empty result, so callers that must tell them apart check the handle first.
std::optional<std::string> sub_path(HKEY key, LPCSTR subKey)
{
    auto base = KeyTable::instance().path(key);
    if (!base)
        return std::nullopt;
    if (!subKey || !*subKey)
        return RegistryStore::canonical_key(*base);
    return RegistryStore::canonical_key(*base + "\\" + subKey);
}

// Copies a value with the Win32 size rules.
LONG copy_data(const void* bytes, DWORD size, LPBYTE data, LPDWORD dataSize)
{
    if (!dataSize)
        return data ? ERROR_INVALID_PARAMETER : ERROR_SUCCESS;
    // The caller's room has to be read before the needed size replaces it. With 2 bytes of room
    // for a 4-byte number the caller gets ERROR_MORE_DATA and a size of 4; with no buffer it gets
    // just the size.
    DWORD room = *dataSize;
    *dataSize = size;
    if (!data)
        return ERROR_SUCCESS;
    if (room < size)
        return ERROR_MORE_DATA;
    std::memcpy(data, bytes, size);
    return ERROR_SUCCESS;
}

// Sets the type before copying, so a caller whose buffer is too small still learns it. A "dword:"
// value whose digits do not parse is reported as not found.
LONG query(const RegistryStore& store, const std::string& key, const std::string& name, LPDWORD type,
           LPBYTE data, LPDWORD dataSize)
{
    auto kind = store.valueType(key, name);
    if (!kind)
        return ERROR_FILE_NOT_FOUND;
    if (*kind == RegistryStore::ValueType::Dword)
    {
        auto value = store.getDword(key, name);
        if (!value)
            return ERROR_FILE_NOT_FOUND;
        if (type)
            *type = REG_DWORD;
        DWORD number = *value;
        return copy_data(&number, sizeof number, data, dataSize);
    }
    // The type and the text are read in separate lookups; the fallback covers a value that changes
    // in between.
    auto text = store.getString(key, name).value_or("");
    if (type)
        *type = REG_SZ;
    // The closing null counts as data: "abc" has size 4.
    return copy_data(text.c_str(), static_cast<DWORD>(text.size() + 1), data, dataSize);
}

// On input the size includes the closing null, on success it does not: "abc" needs room for 4 and
// reports 3. When the room is too small the needed 4 is reported and the buffer is left alone.
LONG copy_name(const std::string& name, LPSTR buffer, LPDWORD size)
{
    if (!buffer || !size)
        return ERROR_INVALID_PARAMETER;
    if (*size < name.size() + 1)
    {
        *size = static_cast<DWORD>(name.size() + 1);
        return ERROR_MORE_DATA;
    }
    std::memcpy(buffer, name.c_str(), name.size() + 1);
    *size = static_cast<DWORD>(name.size());
    return ERROR_SUCCESS;
}

} // namespace

// The result is cleared first, so a failed call leaves a null handle. Exceptions end here, as in
// the other calls below, because they must not reach a C caller.
extern "C" LONG RegOpenKeyExA(HKEY key, LPCSTR subKey, DWORD, REGSAM, PHKEY result)
{
    if (!result)
        return ERROR_INVALID_PARAMETER;
    try
    {
        *result = nullptr;
        // Checked apart from sub_path(), which could not tell a bad handle from a bad path.
        if (!KeyTable::instance().path(key))
            return ERROR_INVALID_HANDLE;
        auto path = sub_path(key, subKey);
        if (!path || !RegistryStore::current().keyExists(*path))
            return ERROR_FILE_NOT_FOUND;
        *result = KeyTable::instance().open(*path);
        return ERROR_SUCCESS;
    }
    catch (...)
    {
        return ERROR_INVALID_PARAMETER;
    }
}

extern "C" LONG RegCreateKeyExA(HKEY key, LPCSTR subKey, DWORD, LPSTR, DWORD, REGSAM, void*, PHKEY result,
                                LPDWORD disposition)
{
    if (!result)
        return ERROR_INVALID_PARAMETER;
    try
    {
        *result = nullptr;
        if (!KeyTable::instance().path(key))
            return ERROR_INVALID_HANDLE;
        auto path = sub_path(key, subKey);
        if (!path)
            return ERROR_INVALID_PARAMETER;
        RegistryStore store = RegistryStore::current();
        // Asked before creating, since afterwards the key exists either way and the disposition
        // could not be told.
        bool existed = store.keyExists(*path);
        if (!existed && !store.createKey(*path))
            return ERROR_ACCESS_DENIED;
        if (disposition)
            *disposition = existed ? REG_OPENED_EXISTING_KEY : REG_CREATED_NEW_KEY;
        *result = KeyTable::instance().open(*path);
        return ERROR_SUCCESS;
    }
    catch (...)
    {
        return ERROR_INVALID_PARAMETER;
    }
}

extern "C" LONG RegCloseKey(HKEY key)
{
    try
    {
        if (KeyTable::instance().close(key))
            return ERROR_SUCCESS;
        // Roots are not in the table, so closing one erases nothing yet succeeds. A handle closed
        // a second time is no longer known and gives ERROR_INVALID_HANDLE.
        return KeyTable::instance().path(key) ? ERROR_SUCCESS : ERROR_INVALID_HANDLE;
    }
    catch (...)
    {
        return ERROR_INVALID_HANDLE;
    }
}

extern "C" LONG RegQueryValueExA(HKEY key, LPCSTR name, LPDWORD, LPDWORD type, LPBYTE data, LPDWORD dataSize)
{
    try
    {
        auto path = KeyTable::instance().path(key);
        if (!path)
            return ERROR_INVALID_HANDLE;
        // A null name means the default value, just like an empty one.
        return query(RegistryStore::current(), *path, name ? name : "", type, data, dataSize);
    }
    catch (...)
    {
        return ERROR_INVALID_PARAMETER;
    }
}

extern "C" LONG RegSetValueExA(HKEY key, LPCSTR name, DWORD, DWORD type, const BYTE* data, DWORD dataSize)
{
    try
    {
        auto path = KeyTable::instance().path(key);
        if (!path)
            return ERROR_INVALID_HANDLE;
        RegistryStore store = RegistryStore::current();
        bool stored = false;
        if (type == REG_SZ)
        {
            const char* text = reinterpret_cast<const char*>(data);
            // Stops at the first null or at dataSize, whichever comes first, so the text need not
            // be terminated. Null data stores an empty string.
            std::string value = text ? std::string(text, strnlen(text, dataSize)) : std::string();
            stored = store.setString(*path, name ? name : "", value);
        }
        else if (type == REG_DWORD)
        {
            // A number must be exactly one DWORD. It is copied out with memcpy because the
            // caller's bytes need not be aligned.
            if (!data || dataSize != sizeof(DWORD))
                return ERROR_INVALID_PARAMETER;
            DWORD value = 0;
            std::memcpy(&value, data, sizeof value);
            stored = store.setDword(*path, name ? name : "", value);
        }
        else
        {
            return ERROR_INVALID_PARAMETER;
        }
        // Whatever the store refuses ends up here, for instance a name with '=' or text with a
        // line break.
        return stored ? ERROR_SUCCESS : ERROR_ACCESS_DENIED;
    }
    catch (...)
    {
        return ERROR_INVALID_PARAMETER;
    }
}

extern "C" LONG RegDeleteValueA(HKEY key, LPCSTR name)
{
    try
    {
        auto path = KeyTable::instance().path(key);
        if (!path)
            return ERROR_INVALID_HANDLE;
        return RegistryStore::current().deleteValue(*path, name ? name : "") ? ERROR_SUCCESS
                                                                             : ERROR_FILE_NOT_FOUND;
    }
    catch (...)
    {
        return ERROR_INVALID_PARAMETER;
    }
}

extern "C" LONG RegDeleteKeyA(HKEY key, LPCSTR subKey)
{
    // Unlike in RegOpenKeyExA, an empty subKey is an error, so a handle's own key is not deleted
    // by leaving the name out.
    if (!subKey || !*subKey)
        return ERROR_INVALID_PARAMETER;
    try
    {
        if (!KeyTable::instance().path(key))
            return ERROR_INVALID_HANDLE;
        auto path = sub_path(key, subKey);
        RegistryStore store = RegistryStore::current();
        if (!path || !store.keyExists(*path))
            return ERROR_FILE_NOT_FOUND;
        // The key is known to exist, so a refusal now means a root, a key with subkeys or a change
        // that was not made.
        return store.deleteKey(*path) ? ERROR_SUCCESS : ERROR_ACCESS_DENIED;
    }
    catch (...)
    {
        return ERROR_INVALID_PARAMETER;
    }
}

extern "C" LONG RegEnumKeyExA(HKEY key, DWORD index, LPSTR name, LPDWORD nameSize, LPDWORD, LPSTR, LPDWORD,
                              void*)
{
    try
    {
        auto path = KeyTable::instance().path(key);
        if (!path)
            return ERROR_INVALID_HANDLE;
        // The list is built anew on each call. Deleting a subkey moves later ones down by one, so
        // a caller that deletes while it enumerates should go from the highest index down or stay
        // at 0.
        auto names = RegistryStore::current().subkeys(*path);
        if (index >= names.size())
            return ERROR_NO_MORE_ITEMS;
        return copy_name(names[index], name, nameSize);
    }
    catch (...)
    {
        return ERROR_INVALID_PARAMETER;
    }
}

extern "C" LONG RegEnumValueA(HKEY key, DWORD index, LPSTR name, LPDWORD nameSize, LPDWORD, LPDWORD type,
                              LPBYTE data, LPDWORD dataSize)
{
    try
    {
        auto path = KeyTable::instance().path(key);
        if (!path)
            return ERROR_INVALID_HANDLE;
        RegistryStore store = RegistryStore::current();
        auto names = store.valueNames(*path);
        if (index >= names.size())
            return ERROR_NO_MORE_ITEMS;
        // The name goes out first, so when the data buffer turns out too small the name and its
        // size are already filled in.
        LONG result = copy_name(names[index], name, nameSize);
        if (result != ERROR_SUCCESS)
            return result;
        // When just the name is wanted the value is not read, so an entry whose number does not
        // parse can still be listed.
        if (!type && !data && !dataSize)
            return ERROR_SUCCESS;
        return query(store, *path, names[index], type, data, dataSize);
    }
    catch (...)
    {
        return ERROR_INVALID_PARAMETER;
    }
}
