#include "ReglagesCorrections.h"

#include "rasterfx/CorrectCoul.h"

#include "platform/paths.h"

namespace rasterfx
{

std::string fichier_parametres_corrections()
{
    return platform::join_path(platform::join_path(platform::data_root().string(), "Parametres"),
                               "Corrections.ini");
}

std::string fichier_constantes_corrections()
{
    return platform::join_path(platform::join_path(platform::data_root().string(), "Constantes"),
                               "Corrections.cst");
}

bool initialise_corrections()
{
    try
    {
        return CCorrectCoul::Initialise(fichier_parametres_corrections().c_str(),
                                        fichier_constantes_corrections().c_str());
    }
    catch (...)
    {
        // A data root that cannot be resolved leaves the built-in settings.
        return false;
    }
}

namespace
{

// The library's load step: the settings are read before any caller can apply a correction.
struct ChargementBibliotheque
{
    ChargementBibliotheque() { initialise_corrections(); }
};

const ChargementBibliotheque chargement;

} // namespace

} // namespace rasterfx
