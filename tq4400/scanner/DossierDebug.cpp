/*
 * Returns the debug folder's path with a closing slash, even when creating the folder failed.
 */
#include "scanner/DossierDebug.h"

#include <filesystem>
#include <system_error>

#include "scanner/CheminsDonnees.h"

std::string DossierDebug()
{
    const std::string dossier = CheminDonneesDriver("Debug");
    std::error_code erreur;
    std::filesystem::create_directories(dossier, erreur);
    return dossier + "/";
}
