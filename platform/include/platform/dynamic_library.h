#pragma once

#include "platform/win_types.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace platform
{

// A shared library loaded by its Windows name, unloaded when the object goes.
// "X.dll" (or "X" alone) means "libX.so"; other names are taken as they are.
// The file is looked for in the program's folder first, then in the suite's
// library folder, then on the system's library path. A name holding a path
// separator is refused, so a name from a settings file can never reach outside
// those places.
class DynamicLibrary
{
  public:
    DynamicLibrary() = default;
    explicit DynamicLibrary(std::string_view name) { load(name); }
    ~DynamicLibrary();
    DynamicLibrary(DynamicLibrary&& other) noexcept;
    DynamicLibrary& operator=(DynamicLibrary&& other) noexcept;
    DynamicLibrary(const DynamicLibrary&) = delete;
    DynamicLibrary& operator=(const DynamicLibrary&) = delete;

    // Unloads what was loaded before; false (with error()) when not found or refused.
    bool load(std::string_view name);
    // A plug-in from one trusted folder and nowhere else: the folder must be absolute
    // (its real path is used), the file must lie in it, and both must belong to the
    // user or root and be writable by neither group nor others.
    bool loadFrom(const std::filesystem::path& folder, std::string_view name);
    void unload();
    bool loaded() const { return m_handle != nullptr; }

    // The address of an exported symbol, or null.
    void* symbol(const char* name) const;
    template <class F> F function(const char* name) const { return reinterpret_cast<F>(symbol(name)); }

    const std::string& error() const { return m_error; }
    // What was handed to the loader: a full path or the bare file name.
    const std::string& loadedAs() const { return m_loadedAs; }

    // The file name a library name stands for; nothing for a refused name.
    static std::optional<std::string> file_name_for(std::string_view name);

  private:
    bool open(const std::string& target);

    void* m_handle = nullptr;
    std::string m_error;
    std::string m_loadedAs;
};

} // namespace platform

// The Win32-shaped calls. Handles are checked: freeing an unknown module is refused.
struct HINSTANCE__;
using HMODULE = HINSTANCE__*;
using FARPROC = void (*)();

extern "C" HMODULE LoadLibraryA(LPCSTR name);
extern "C" FARPROC GetProcAddress(HMODULE module, LPCSTR name);
extern "C" BOOL FreeLibrary(HMODULE module);
