/*
 * Gives the tests a table of typed function pointers into a library opened at run time. A
 * LoadedLibrary opens the file and owns the handle, and bindSpk looks up each entry point through
 * it and fills an SpkApi. The pointers are valid only while that LoadedLibrary lives, so it must
 * outlast the table and any context made through it. Check loaded() before binding, since a failed
 * open is not reported in any other way.
 */
#pragma once
// A defect-removal library loaded the way the driver loads it: by path, with
// its SPK_* entry points bound by name. Each load keeps its own symbols, so two
// libraries that export the same names can sit side by side.

#include "spk/SpkInterface.h"

#include <dlfcn.h>

#include <string>

namespace spktest
{

// The types come from the interface header without linking to it. Each member name must equal the
// exported name without its SPK_ prefix, because bindSpk builds the lookup string from it.
struct SpkApi
{
    decltype(&SPK_create_context) create_context = nullptr;
    decltype(&SPK_destroy_context) destroy_context = nullptr;
    decltype(&SPK_find_and_remove_defects) find_and_remove_defects = nullptr;
    decltype(&SPK_get_defect_count) get_defect_count = nullptr;
    decltype(&SPK_get_defect_pixels) get_defect_pixels = nullptr;
    decltype(&SPK_get_defect_size) get_defect_size = nullptr;
    decltype(&SPK_set_FC_type) set_FC_type = nullptr;
    decltype(&SPK_set_callback) set_callback = nullptr;
    decltype(&SPK_set_config_file_path) set_config_file_path = nullptr;
    decltype(&SPK_set_correct_grain) set_correct_grain = nullptr;
    decltype(&SPK_set_film_aging) set_film_aging = nullptr;
    decltype(&SPK_set_media_type) set_media_type = nullptr;
    decltype(&SPK_set_resolution) set_resolution = nullptr;
    decltype(&SPK_set_result_image) set_result_image = nullptr;
    decltype(&SPK_verify_context) verify_context = nullptr;
};

class LoadedLibrary
{
  public:
    // RTLD_NOW resolves all functions at once, so an unresolved one fails the load and not a later
    // call.
    explicit LoadedLibrary(const std::string& path) : m_handle(::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL))
    {
    }
    ~LoadedLibrary()
    {
        if (m_handle)
            ::dlclose(m_handle);
    }
    // A copy would close the same handle a second time.
    LoadedLibrary(const LoadedLibrary&) = delete;
    LoadedLibrary& operator=(const LoadedLibrary&) = delete;

    bool loaded() const { return m_handle != nullptr; }
    template <class F> F symbol(const char* name) const
    {
        // Null for an unknown name as well as for a library that failed to load.
        return m_handle ? reinterpret_cast<F>(::dlsym(m_handle, name)) : nullptr;
    }

  private:
    void* m_handle;
};

// Binds all fifteen names; false when one is missing.
inline bool bindSpk(const LoadedLibrary& library, SpkApi& api)
{
// For create_context this looks up "SPK_create_context". The return leaves bindSpk itself, so
// after false the table is only partly filled.
#define SPK_BIND(name)                                                                                       \
    api.name = library.symbol<decltype(api.name)>("SPK_" #name);                                             \
    if (!api.name)                                                                                           \
        return false;
    SPK_BIND(create_context)
    SPK_BIND(destroy_context)
    SPK_BIND(find_and_remove_defects)
    SPK_BIND(get_defect_count)
    SPK_BIND(get_defect_pixels)
    SPK_BIND(get_defect_size)
    SPK_BIND(set_FC_type)
    SPK_BIND(set_callback)
    SPK_BIND(set_config_file_path)
    SPK_BIND(set_correct_grain)
    SPK_BIND(set_film_aging)
    SPK_BIND(set_media_type)
    SPK_BIND(set_resolution)
    SPK_BIND(set_result_image)
    SPK_BIND(verify_context)
#undef SPK_BIND
    return true;
}

} // namespace spktest
