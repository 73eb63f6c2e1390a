#pragma once

#include "platform/last_error.h"
#include "platform/win_types.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform
{

// Registry keys and values kept in an INI file: one section per key, named
// by its full path ("HKEY_CURRENT_USER\Software\..."), one line per value.
// Strings are stored quoted ("text"), DWORDs as dword:0000002a, the unnamed
// value under "@". Names compare without case, as the registry's do.
//
// The file is $TQ4400_REGISTRY when set, else tq4400/registry.ini under
// $XDG_CONFIG_HOME (or ~/.config); set_path overrides both for the process.
// Every change goes through the profile engine, so concurrent writers from
// several processes lose nothing.
class RegistryStore
{
  public:
    enum class ValueType
    {
        String,
        Dword
    };

    explicit RegistryStore(std::filesystem::path file);

    static std::filesystem::path default_path();
    // Overrides the file for the whole process; nothing goes back to the default.
    static void set_path(std::optional<std::filesystem::path> file);
    // The store at the current path.
    static RegistryStore current();

    const std::filesystem::path& file() const { return m_file; }

    // A key path starts with a root name (HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE,
    // HKEY_CLASSES_ROOT, HKEY_USERS, HKEY_CURRENT_CONFIG); anything else is refused.
    bool createKey(std::string_view key);
    // A key exists when created or when a key below it exists.
    bool keyExists(std::string_view key) const;
    // Like RegDeleteKey: false when the key is missing or still has subkeys.
    bool deleteKey(std::string_view key);
    std::vector<std::string> subkeys(std::string_view key) const;
    std::vector<std::string> valueNames(std::string_view key) const;

    bool setString(std::string_view key, std::string_view name, std::string_view value);
    bool setDword(std::string_view key, std::string_view name, DWORD value);
    std::optional<ValueType> valueType(std::string_view key, std::string_view name) const;
    // Nothing when the value is missing or of the other type.
    std::optional<std::string> getString(std::string_view key, std::string_view name) const;
    std::optional<DWORD> getDword(std::string_view key, std::string_view name) const;
    bool deleteValue(std::string_view key, std::string_view name);

    // The canonical form of a key path (root upper-case, single '\'), or nothing when refused.
    static std::optional<std::string> canonical_key(std::string_view key);

  private:
    std::optional<std::string> rawValue(std::string_view key, std::string_view name) const;
    bool storeValue(std::string_view key, std::string_view name, const std::string& text);

    std::filesystem::path m_file;
};

} // namespace platform

// The Win32-shaped calls over the current store.
struct HKEY__;
using HKEY = HKEY__*;
using PHKEY = HKEY*;
using REGSAM = DWORD;
using LPBYTE = BYTE*;
using LPDWORD = DWORD*;

inline const HKEY HKEY_CLASSES_ROOT = reinterpret_cast<HKEY>(std::uintptr_t{0x80000000});
inline const HKEY HKEY_CURRENT_USER = reinterpret_cast<HKEY>(std::uintptr_t{0x80000001});
inline const HKEY HKEY_LOCAL_MACHINE = reinterpret_cast<HKEY>(std::uintptr_t{0x80000002});
inline const HKEY HKEY_USERS = reinterpret_cast<HKEY>(std::uintptr_t{0x80000003});
inline const HKEY HKEY_CURRENT_CONFIG = reinterpret_cast<HKEY>(std::uintptr_t{0x80000005});

inline constexpr DWORD REG_NONE = 0;
inline constexpr DWORD REG_SZ = 1;
inline constexpr DWORD REG_DWORD = 4;
inline constexpr DWORD REG_CREATED_NEW_KEY = 1;
inline constexpr DWORD REG_OPENED_EXISTING_KEY = 2;
inline constexpr REGSAM KEY_READ = 0x20019;
inline constexpr REGSAM KEY_WRITE = 0x20006;
inline constexpr REGSAM KEY_ALL_ACCESS = 0xF003F;

extern "C" LONG RegOpenKeyExA(HKEY key, LPCSTR subKey, DWORD options, REGSAM access, PHKEY result);
extern "C" LONG RegCreateKeyExA(HKEY key, LPCSTR subKey, DWORD reserved, LPSTR keyClass, DWORD options,
                                REGSAM access, void* security, PHKEY result, LPDWORD disposition);
extern "C" LONG RegCloseKey(HKEY key);
// REG_SZ sizes count the terminating null; a short buffer gives ERROR_MORE_DATA and the size needed.
extern "C" LONG RegQueryValueExA(HKEY key, LPCSTR name, LPDWORD reserved, LPDWORD type, LPBYTE data,
                                 LPDWORD dataSize);
// REG_SZ and REG_DWORD only.
extern "C" LONG RegSetValueExA(HKEY key, LPCSTR name, DWORD reserved, DWORD type, const BYTE* data,
                               DWORD dataSize);
extern "C" LONG RegDeleteValueA(HKEY key, LPCSTR name);
extern "C" LONG RegDeleteKeyA(HKEY key, LPCSTR subKey);
extern "C" LONG RegEnumKeyExA(HKEY key, DWORD index, LPSTR name, LPDWORD nameSize, LPDWORD reserved,
                              LPSTR keyClass, LPDWORD classSize, void* lastWriteTime);
extern "C" LONG RegEnumValueA(HKEY key, DWORD index, LPSTR name, LPDWORD nameSize, LPDWORD reserved,
                              LPDWORD type, LPBYTE data, LPDWORD dataSize);
