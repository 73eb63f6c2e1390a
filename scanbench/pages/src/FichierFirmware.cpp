/*
 * Resolves the path of a HEX file against a root folder and, after a failed load, finds the likely
 * reason. The checks run from the path to the file to the scanner, so the first one that fails
 * gives the message.
 */
#include "pages/FichierFirmware.h"

#include "link/FichierHex.h"
#include "scanner/ScannerTq4400.h"

#include "platform/paths.h"

#include <filesystem>
#include <system_error>

std::string CheminSousRacine(const std::string& chemin, const std::string& racine)
{
    if (chemin.empty() || racine.empty())
        return chemin;
    // Absolute paths bypass the root; "./fw/a.hex" loses its "./" and is joined to the root.
    std::string normalise = platform::normalise_separators(chemin);
    if (std::filesystem::path(normalise).is_absolute())
        return normalise;
    while (normalise.rfind("./", 0) == 0)
        normalise.erase(0, 2);
    return platform::join_path(racine, normalise);
}

std::string RaisonEchecChargement(const std::string& chemin, const CScannerTq4400* scanner)
{
    std::error_code erreur;
    if (!std::filesystem::exists(chemin, erreur))
        return "File not found: " + chemin;
    if (!std::filesystem::is_regular_file(chemin, erreur))
        return "Not a file: " + chemin;
    CFichierHex fichier;
    if (!fichier.Charge(chemin.c_str()))
        return "Not a valid HEX file: " + chemin + " (" + fichier.Donne_Erreur() + ")";
    if (!scanner || !scanner->EstOuvert())
        return "No scanner";
    return "The scanner did not take the file " + chemin;
}
