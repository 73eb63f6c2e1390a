#pragma once

#include "merixorb/MerixOrb.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

// One image of the current film.
struct SImageOrbel
{
    SInfosImageOrbel Infos{};
    SResultatImageOrbel Resultat{};
    SCorrectionImageOrbel Corrections{};
    // The converted planes the pixel pointer refers to, when the bridge converted them:
    // shared with an engine operation that still reads them.
    std::shared_ptr<std::vector<std::uint16_t>> pCopie;
    std::uint8_t bProprietaire = 0;
};

// What the module object and its kernel share: the names, the processing parameters and
// the images of the current film. An engine operation that outlives its caller's wait
// still finds them, so both hold it; the lock guards every field.
struct SDonneesOrbel
{
    std::mutex Verrou;
    std::string DossierTravail;
    std::string NomImagette = "OrbelThumbnail";
    std::string DossierImpression;
    std::string NomRendu = "OrbelRendered";
    std::string DossierPartenaire;
    std::string RacineTravail;
    SParametresTraitementOrbel Parametres{};
    std::vector<SImageOrbel> Images; // ascending image id
    // Counts the emptyings of the list: results of an analysis started before one are stale.
    std::uint64_t Cycle = 0;

    void VideImages()
    {
        Images.clear();
        ++Cycle;
    }
    SImageOrbel* Image(std::int32_t id)
    {
        for (auto& image : Images)
            if (image.Infos.IdImage == id)
                return &image;
        return nullptr;
    }
};

// The processing parameters with wide copies of the four folder strings they point to,
// owned by whoever holds the snapshot.
struct SParametresLarges
{
    std::u16string DossierTravail;
    std::u16string NomImagette;
    std::u16string DossierImpression;
    std::u16string NomRendu;
    SParametresTraitementOrbel Parametres{};

    explicit SParametresLarges(const SDonneesOrbel& donnees);
    SParametresLarges(const SParametresLarges&) = delete;
    SParametresLarges& operator=(const SParametresLarges&) = delete;
};
