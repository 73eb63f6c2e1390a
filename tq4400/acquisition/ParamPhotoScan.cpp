/*
 * Decides whether a photo can extend an acquisition, from the cheapest test to the film positions.
 * The acquisition number and the IR window are not compared.
 */
#include "acquisition/ParamPhotoScan.h"

#include <cstddef>
#include <cstdlib>
#include <cstring>

bool SontCompatibles(const SParamPhotoScan& dernier, const SParamPhotoScan& candidat)
{
    if (std::abs(dernier.nIndexPhoto - candidat.nIndexPhoto) > 1)
        return false;
    if (dernier.bAcquisitionBande != candidat.bAcquisitionBande ||
        dernier.nMasqueResolution != candidat.nMasqueResolution)
        return false;
    // Gains, timings and set-points: everything from the gains to the end of the record.
    constexpr std::size_t debut = offsetof(SParamPhotoScan, m_GainsADC);
    // A byte comparison is enough because the record is 33 packed words; a field added after the
    // gains joins the test by itself.
    if (std::memcmp(reinterpret_cast<const char*>(&dernier) + debut,
                    reinterpret_cast<const char*>(&candidat) + debut, sizeof(SParamPhotoScan) - debut) != 0)
        return false;
    // Positions are compared as the scanner's unsigned words.
    const auto finDernier = static_cast<std::uint32_t>(dernier.Fenetre[CANAL_RGB].dwFin);
    const auto debutDernier = static_cast<std::uint32_t>(dernier.Fenetre[CANAL_RGB].dwDebut);
    const auto finCandidat = static_cast<std::uint32_t>(candidat.Fenetre[CANAL_RGB].dwFin);
    const auto debutCandidat = static_cast<std::uint32_t>(candidat.Fenetre[CANAL_RGB].dwDebut);
    // Windows may touch but not overlap: after 1000 to 2000, direction 0 accepts a start of 2000
    // and refuses 1999.
    if (dernier.m_ConsignesPV.dwDirection == 0)
        return finDernier <= debutCandidat;
    return finCandidat <= debutDernier;
}
