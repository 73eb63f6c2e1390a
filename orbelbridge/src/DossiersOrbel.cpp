/*
 * Prepares owner-only folders for the engine and clears earlier results out of them by name.
 */
#include "DossiersOrbel.h"

#include <cerrno>
#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

namespace dossiers_orbel
{

bool PrepareDossierPrive(const std::filesystem::path& folder)
{
    if (folder.empty() || !folder.is_absolute())
        return false;
    std::error_code erreur;
    // An error here is left to mkdir, which fails when the parent is missing.
    if (folder.has_parent_path())
        std::filesystem::create_directories(folder.parent_path(), erreur);
    // An entry that already exists passes this step and is judged by lstat, which does not follow
    // a link.
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
        return false;
    struct stat info
    {
    };
    // A link put in its place could send the engine's files anywhere.
    if (::lstat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != ::getuid())
        return false;
    // A folder found at 0755 is tightened to 0700.
    return (info.st_mode & 0777) == 0700 || ::chmod(folder.c_str(), 0700) == 0;
}

std::filesystem::path CreeDossierTemporaire()
{
    std::error_code erreur;
    // mkdtemp replaces the six X in place and creates the folder with mode 0700.
    std::string modele = (std::filesystem::temp_directory_path(erreur) / "tq4400-orbel-XXXXXX").string();
    if (erreur || !::mkdtemp(modele.data()))
        return {};
    return modele;
}

void EffaceResultats(const std::filesystem::path& folder, const std::string& prefix,
                     const std::string& suffix)
{
    std::error_code erreur;
    for (const auto& entree : std::filesystem::directory_iterator(folder, erreur))
    {
        const std::string nom = entree.path().filename().string();
        // The length test keeps prefix and suffix from overlapping: with "ab" and "bc", the name
        // "abc" has 3 characters, fewer than 4, and stays.
        if (nom.size() < prefix.size() + suffix.size() || nom.compare(0, prefix.size(), prefix) != 0 ||
            nom.compare(nom.size() - suffix.size(), suffix.size(), suffix) != 0)
            continue;
        std::error_code e;
        if (entree.is_symlink(e) || !entree.is_regular_file(e))
            continue;
        std::filesystem::remove(entree.path(), e);
    }
}

} // namespace dossiers_orbel
