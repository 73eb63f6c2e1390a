#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>

#include <unistd.h>

// The set-up of a run on a simulated film that the road benchmarks share: a data root of its own laid out
// from the repository's data (TQ4400_ROOT), and the repository's film profiles (TQ4400_FILMS); removed
// at the end.
class FilmRun
{
  public:
    FilmRun()
    {
        namespace fs = std::filesystem;
        std::string pattern = (fs::temp_directory_path() / "film-run-XXXXXX").string();
        m_folder = ::mkdtemp(pattern.data());
        fs::create_directories(Root());
        for (const char* folder : {"Tq4400", "Constantes", "Parametres"})
            fs::copy(Repository() / "data" / folder, Root() / folder, fs::copy_options::recursive);
        ::setenv("TQ4400_ROOT", Root().c_str(), 1);
        ::setenv("TQ4400_FILMS", Films().c_str(), 1);
    }
    ~FilmRun()
    {
        std::error_code error;
        std::filesystem::remove_all(m_folder, error);
    }
    FilmRun(const FilmRun&) = delete;
    FilmRun& operator=(const FilmRun&) = delete;

    static std::filesystem::path Repository() { return TQ_SOURCE_DIR; }
    static std::filesystem::path Films() { return Repository() / "data" / "sim"; }
    // The profile of a film of the repository ("135-neg-36").
    static std::filesystem::path Film(const std::string& name) { return Films() / (name + ".film"); }
    std::filesystem::path Root() const { return m_folder / "root"; }
    std::filesystem::path Output() const { return m_folder / "out"; }

  private:
    std::filesystem::path m_folder;
};
