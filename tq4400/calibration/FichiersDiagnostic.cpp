#include "calibration/FichiersDiagnostic.h"

#include <filesystem>
#include <system_error>

#include "platform/paths.h"

std::string CheminDiagnostic(const std::string& nom)
{
    const std::string dossier = platform::join_path(platform::data_root().string(), "Logs");
    std::error_code erreur;
    std::filesystem::create_directories(dossier, erreur); // a folder that cannot be made fails the open later
    return platform::join_path(dossier, nom);
}
