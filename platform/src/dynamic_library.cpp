/*
 * Loads shared objects by Windows-style names, first as the movable owner DynamicLibrary, then
 * through LoadLibraryA, GetProcAddress and FreeLibrary. A name is turned into a plain file name,
 * looked up in known folders by load() or in one checked folder by loadFrom(), and both end in
 * open(), which calls dlopen. For the C calls ModuleTable keeps each loaded library under a
 * made-up number that serves as its HMODULE.
 */
#include "platform/dynamic_library.h"

#include "platform/handles.h"
#include "platform/paths.h"

#include <dlfcn.h>
#include <filesystem>
#include <memory>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>
#include <unordered_map>

namespace platform
{
namespace
{

// The suffix must already be in lower case, as only the text's letters are folded, and only A to
// Z.
bool ends_with_nocase(std::string_view text, std::string_view suffix)
{
    if (text.size() < suffix.size())
        return false;
    for (std::size_t i = 0; i < suffix.size(); ++i)
    {
        char a = text[text.size() - suffix.size() + i];
        if (a >= 'A' && a <= 'Z')
            a = static_cast<char>(a - 'A' + 'a');
        if (a != suffix[i])
            return false;
    }
    return true;
}

// Only the user or root may have put the entry there or be able to change it.
bool trusted(const std::filesystem::path& path, bool folder, std::string& why)
{
    struct stat info
    {
    };
    if (::stat(path.c_str(), &info) != 0)
    {
        why = "cannot find " + path.string();
        return false;
    }
    if (folder ? !S_ISDIR(info.st_mode) : !S_ISREG(info.st_mode))
    {
        why = path.string() + (folder ? " is not a folder" : " is not a file");
        return false;
    }
    if (info.st_uid != ::getuid() && info.st_uid != 0)
    {
        why = path.string() + " belongs to another user";
        return false;
    }
    // Mode 0775 is refused for its group write bit, 0755 passes.
    if (info.st_mode & (S_IWGRP | S_IWOTH))
    {
        why = path.string() + " is writable by others";
        return false;
    }
    return true;
}

} // namespace

std::optional<std::string> DynamicLibrary::file_name_for(std::string_view name)
{
    if (name.empty() || name.find_first_of("/\\") != std::string_view::npos || name == "." || name == "..")
        return std::nullopt;
    if (ends_with_nocase(name, ".dll"))
    {
        name.remove_suffix(4);
        if (name.empty())
            return std::nullopt;
        return "lib" + std::string(name) + ".so";
    }
    if (name.find('.') == std::string_view::npos)
        return "lib" + std::string(name) + ".so";
    return std::string(name);
}

DynamicLibrary::~DynamicLibrary()
{
    unload();
}

// The source's handle is set to null, or both destructors would close the same library.
DynamicLibrary::DynamicLibrary(DynamicLibrary&& other) noexcept
    : m_handle(other.m_handle), m_error(std::move(other.m_error)), m_loadedAs(std::move(other.m_loadedAs))
{
    other.m_handle = nullptr;
}

DynamicLibrary& DynamicLibrary::operator=(DynamicLibrary&& other) noexcept
{
    // Without this check a self-move would unload the library and keep its dead handle.
    if (this != &other)
    {
        unload();
        m_handle = other.m_handle;
        m_error = std::move(other.m_error);
        m_loadedAs = std::move(other.m_loadedAs);
        other.m_handle = nullptr;
    }
    return *this;
}

// Any library loaded before is dropped first, even if the new name is then refused.
bool DynamicLibrary::load(std::string_view name)
{
    unload();
    m_error.clear();
    auto file = file_name_for(name);
    if (!file)
    {
        m_error = "refused library name \"" + std::string(name) + "\"";
        return false;
    }
    // When neither folder has the file, the bare name goes to dlopen, which then searches by the
    // system's own rules. The program's folder comes before the library folder.
    std::string target = *file;
    for (const auto& folder : {program_folder(), library_folder()})
    {
        std::error_code ec;
        if (std::filesystem::is_regular_file(folder / *file, ec))
        {
            target = (folder / *file).string();
            break;
        }
    }
    return open(target);
}

// Stricter than load(): one absolute folder, no fallback, and both folder and file must pass the
// owner and mode checks on their resolved paths.
bool DynamicLibrary::loadFrom(const std::filesystem::path& folder, std::string_view name)
{
    unload();
    m_error.clear();
    auto file = file_name_for(name);
    if (!file)
    {
        m_error = "refused library name \"" + std::string(name) + "\"";
        return false;
    }
    if (!folder.is_absolute())
    {
        m_error = "refused relative folder \"" + folder.string() + "\"";
        return false;
    }
    std::error_code ec;
    const auto realFolder = std::filesystem::canonical(folder, ec);
    if (ec)
    {
        m_error = "cannot find folder " + folder.string();
        return false;
    }
    if (!trusted(realFolder, true, m_error))
        return false;
    // A link in the folder may only lead to another file of the same folder.
    const auto realFile = std::filesystem::canonical(realFolder / *file, ec);
    if (ec)
    {
        m_error = "cannot find " + (realFolder / *file).string();
        return false;
    }
    // Both sides are canonical, so comparing the parents is enough to catch a link that leads
    // elsewhere, a subfolder included.
    if (realFile.parent_path() != realFolder)
    {
        m_error = "refused " + (realFolder / *file).string() + ": it leads out of its folder";
        return false;
    }
    if (!trusted(realFile, false, m_error))
        return false;
    return open(realFile.string());
}

// Both loaders call unload() first, so a failure here leaves no handle and an empty m_loadedAs.
bool DynamicLibrary::open(const std::string& target)
{
    // RTLD_NOW resolves undefined functions at once, so a missing one fails the load, not a later
    // call. RTLD_LOCAL keeps the symbols out of the lookups of libraries loaded afterwards.
    m_handle = ::dlopen(target.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!m_handle)
    {
        const char* why = ::dlerror();
        m_error = why ? why : "cannot load " + target;
        return false;
    }
    m_loadedAs = target;
    return true;
}

void DynamicLibrary::unload()
{
    if (m_handle)
        ::dlclose(m_handle);
    m_handle = nullptr;
    m_loadedAs.clear();
}

// The address is good only until the library is unloaded.
void* DynamicLibrary::symbol(const char* name) const
{
    if (!m_handle || !name)
        return nullptr;
    return ::dlsym(m_handle, name);
}

namespace
{

class ModuleTable
{
  public:
    static ModuleTable& instance()
    {
        static ModuleTable table;
        return table;
    }

    HMODULE add(std::unique_ptr<DynamicLibrary> library)
    {
        std::lock_guard lock(m_mutex);
        // Numbers only go up, the first being 0x10010, so a handle already freed does not come to
        // mean another library.
        m_next += 16;
        m_modules.emplace(m_next, std::move(library));
        return reinterpret_cast<HMODULE>(m_next);
    }

    void* symbol(HMODULE module, const char* name)
    {
        // Held during the lookup too, so remove() on another thread cannot unload the library in
        // the middle of it.
        std::lock_guard lock(m_mutex);
        auto it = m_modules.find(reinterpret_cast<std::uintptr_t>(module));
        return it == m_modules.end() ? nullptr : it->second->symbol(name);
    }

    bool remove(HMODULE module)
    {
        // Declared before the lock guard, hence destroyed after it: the library's own unload code
        // may then call back into this table without a deadlock.
        std::unique_ptr<DynamicLibrary> doomed; // unloaded outside the lock
        std::lock_guard lock(m_mutex);
        auto it = m_modules.find(reinterpret_cast<std::uintptr_t>(module));
        if (it == m_modules.end())
            return false;
        doomed = std::move(it->second);
        m_modules.erase(it);
        return true;
    }

  private:
    std::mutex m_mutex;
    std::uintptr_t m_next = 0x10000;
    std::unordered_map<std::uintptr_t, std::unique_ptr<DynamicLibrary>> m_modules;
};

} // namespace
} // namespace platform

// Each successful call gives a new handle, even for the same library. dlopen counts its users, so
// the code stays loaded until every handle is freed.
extern "C" HMODULE LoadLibraryA(LPCSTR name)
{
    if (!name)
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    try
    {
        auto library = std::make_unique<platform::DynamicLibrary>(name);
        if (!library->loaded())
        {
            SetLastError(ERROR_MOD_NOT_FOUND);
            return nullptr;
        }
        return platform::ModuleTable::instance().add(std::move(library));
    }
    catch (...)
    {
        return nullptr;
    }
}

extern "C" FARPROC GetProcAddress(HMODULE module, LPCSTR name)
{
    if (!module || !name)
        return nullptr;
    try
    {
        return reinterpret_cast<FARPROC>(platform::ModuleTable::instance().symbol(module, name));
    }
    catch (...)
    {
        return nullptr;
    }
}

extern "C" BOOL FreeLibrary(HMODULE module)
{
    try
    {
        if (platform::ModuleTable::instance().remove(module))
            return TRUE;
    }
    catch (...)
    {
    }
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
}
