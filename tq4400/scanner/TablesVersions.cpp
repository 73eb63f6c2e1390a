/*
 * Builds the two constant tables of expected versions, one for the driver's files and one for the
 * scanner's modules. Library rows look their version up by name in the build's own list, while
 * constants files and modules carry literal four-part numbers. The rows are filled by function
 * calls during static initialisation, so initialisers in other source files must not count on
 * them.
 */
#include "scanner/TablesVersions.h"

#include <cstring>

#include "scanner/VersionsBibliotheques.h"

namespace
{

// The version the build gives a library (the JPEG library's is libjpeg-turbo's own).
NumeroVersion VersionConstruite(const char* nom)
{
    // This name is answered before the list is searched, so an entry of the same name there would
    // have no effect.
    if (std::strcmp(nom, "ijl15.dll") == 0)
        return NumeroVersion::Lit(VERSION_JPEG);
    for (const SVersionBibliotheque& v : VERSIONS_BIBLIOTHEQUES)
        if (std::strcmp(v.nom, nom) == 0)
            return NumeroVersion::Lit(v.version);
    // The match is exact and case-sensitive; a name found nowhere gives a default NumeroVersion
    // instead of an error.
    return {};
}

NumeroVersion V(int a, int b, int c, int d)
{
    return NumeroVersion{{a, b, c, d}};
}

} // namespace

const SVersionAttendue VERSIONS_FICHIERS[] = {
    {"discwriter.dll", VersionConstruite("discwriter.dll"), false, -1},
    {"rasterlib.dll", VersionConstruite("rasterlib.dll"), true, -1},
    {"rasterfx.dll", VersionConstruite("rasterfx.dll"), true, -1},
    {"filmmag.dll", VersionConstruite("filmmag.dll"), true, -1},
    {"pixelops.dll", VersionConstruite("pixelops.dll"), true, -1},
    {"toolbase.dll", VersionConstruite("toolbase.dll"), true, -1},
    {"xspk.dll", VersionConstruite("xspk.dll"), true, -1},
    {"fseg.dll", VersionConstruite("fseg.dll"), true, -1},
    {"filmcode.dll", VersionConstruite("filmcode.dll"), true, -1},
    {"ijl15.dll", VersionConstruite("ijl15.dll"), true, -1},
    {"magtrack.dll", VersionConstruite("magtrack.dll"), true, -1},
    {"Constantes/tq4400data.cst", V(4, 0, 6, 0), true, -2},
    {"Constantes/IDR_HR_NEW.cst", V(1, 0, 2, 0), true, -2},
    {"Constantes/IDR_HR_USED.cst", V(1, 0, 2, 0), true, -2},
    {"Constantes/IDR_MR_NEW.cst", V(1, 0, 2, 0), true, -2},
    {"Constantes/IDR_MR_USED.cst", V(1, 0, 2, 0), true, -2},
    {"Constantes/MXR_HR_NEW.cst", V(1, 0, 2, 0), true, -2},
    {"Constantes/MXR_HR_USED.cst", V(1, 0, 2, 0), true, -2},
    {"Constantes/MXR_MR_NEW.cst", V(1, 0, 2, 0), true, -2},
    {"Constantes/MXR_MR_USED.cst", V(1, 0, 2, 0), true, -2},
};
// Counted here because the header declares the array without a size; adding a row updates it.
const std::size_t NB_VERSIONS_FICHIERS = sizeof VERSIONS_FICHIERS / sizeof VERSIONS_FICHIERS[0];

// Each row pairs the expected version with a pointer to member, so one loop can read the matching
// field of any configuration record. The codes are distinct but do not follow the row order, so
// keep each code with its module when moving rows.
const SVersionModule VERSIONS_FIRMWARES[] = {
    {{"Flash", V(5, 0, 0, 0), false, -8}, &SConfigurationTq4400::Flash},
    {{"ACEX", V(5, 0, 2, 0), true, -4}, &SConfigurationTq4400::ACEX},
    {{"MAX", V(5, 0, 0, 0), false, -7}, &SConfigurationTq4400::MAX},
    {{"Motor", V(26, 0, 0, 0), true, -5}, &SConfigurationTq4400::Motor},
    {{"Filter", V(40, 0, 0, 0), true, -6}, &SConfigurationTq4400::Filter},
    {{"FC_120", V(27, 0, 0, 0), true, -9}, &SConfigurationTq4400::FC_120},
    {{"FC_135", V(27, 0, 0, 0), true, -10}, &SConfigurationTq4400::FC_135},
    {{"FC_APS", V(37, 0, 0, 0), true, -11}, &SConfigurationTq4400::FC_APS},
    {{"FC_DIA", V(17, 0, 0, 0), true, -12}, &SConfigurationTq4400::FC_DIA},
    {{"TQ44RAM", V(3, 1, 3, 0), true, -3}, &SConfigurationTq4400::TQ44RAM},
};
const std::size_t NB_VERSIONS_FIRMWARES = sizeof VERSIONS_FIRMWARES / sizeof VERSIONS_FIRMWARES[0];
