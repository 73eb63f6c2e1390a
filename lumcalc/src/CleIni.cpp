/*
 * Builds numbered INI keys and section names, treating null text as empty, and tests whether a
 * file exists.
 */
#include "CleIni.h"

#include "platform/paths.h"

#include <cstring>
#include <filesystem>
#include <system_error>

namespace lumcalc
{

std::string FormateCle(const char* format, int n)
{
    std::string cle = format ? format : "";
    const std::size_t position = cle.find("%d");
    if (position == std::string::npos)
        return cle;
    return cle.replace(position, 2, std::to_string(n));
}

std::string SectionNumerotee(const char* nom, int n)
{
    return std::string(nom ? nom : "") + std::to_string(n);
}

bool FichierExiste(const char* path)
{
    if (!path || !*path)
        return false;
    // With an error code, a path that cannot be examined gives false instead of throwing; a
    // directory gives false too.
    std::error_code erreur;
    return std::filesystem::is_regular_file(platform::normalise_separators(path), erreur);
}

} // namespace lumcalc
