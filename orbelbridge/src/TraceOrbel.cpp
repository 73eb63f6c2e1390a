/*
 * Builds one trace line, its origin in front when the level has one, and hands it to the shared
 * log writer after making sure the folder exists.
 */
#include "TraceOrbel.h"

#include "platform/paths.h"
#include "toolbase/LogFichier.h"

#include <filesystem>

namespace
{

constexpr int TAILLE_MAX_MO = 10;

const char* origine(int level)
{
    switch (level)
    {
    case 0:
    case 1:
        return "ORBEL Interne (OrbelBridge)";
    case 2:
        return "ORBEL Externe (MerixOrb)";
    case 3:
        return "ORBEL Toolkit Conversion d'images";
    default:
        return nullptr;
    }
}

} // namespace

std::string FichierTraceOrbel()
{
    return (platform::data_root() / "Logs" / "OrbelBridge.log").string();
}

void TraceOrbel(const std::string& text, int level)
{
    const std::filesystem::path fichier = FichierTraceOrbel();
    std::error_code erreur;
    // The error_code overload keeps a folder that cannot be made from throwing into the engine
    // step being traced; the error itself is not looked at.
    std::filesystem::create_directories(fichier.parent_path(), erreur);
    std::string ligne;
    if (const char* source = origine(level))
    {
        ligne = source;
        ligne += " : ";
    }
    ligne += text;
    LogFichier(fichier.string(), ligne, true, TAILLE_MAX_MO);
}
