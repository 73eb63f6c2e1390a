/*
 * Builds the driver's paths by joining names onto the data root, which is asked for again at each
 * call; no path is stored.
 */
#include "scanner/CheminsDonnees.h"

#include "platform/paths.h"

std::string DossierDonneesDriver()
{
    return platform::join_path(platform::data_root().string(), "Tq4400");
}

std::string CheminDonneesDriver(const std::string& nom)
{
    return platform::join_path(DossierDonneesDriver(), nom);
}

std::string CheminFichierConstantes()
{
    return CheminDonneesDriver("Constantes/tq4400data.cst");
}

std::string CheminFichierParametres()
{
    return CheminDonneesDriver("tq4400data.ini");
}
