/*
 * Builds the photo object for one request: the prescan and cutter kinds are created here, while
 * the four scan kinds go to FabriquePhotoScan together with the scanner's SpkManager.
 */
#include "acquisition/FabriquePhotos.h"

#include "acquisition/DonneesPhotoDecoupeur.h"
#include "acquisition/DonneesPhotoPrePrescan.h"
#include "acquisition/DonneesPhotoPrescan.h"
#include "acquisition/FabriquePhotosScan.h"
#include "scanner/ScannerTq4400.h"

std::unique_ptr<CDonneesPhoto> FabriquePhotosTq4400(CScannerTq4400& scanner, CManagerDonneesPhoto& manager,
                                                    const SPhotoDemandee& photo)
{
    switch (photo.type)
    {
    case eTypePhoto::PrePrescan:
        return std::make_unique<CDonneesPhotoPrePrescan>(&scanner, &manager);
    case eTypePhoto::Prescan:
        return std::make_unique<CDonneesPhotoPrescan>(&scanner, &manager);
    case eTypePhoto::Scan:
    case eTypePhoto::ScanIR:
    case eTypePhoto::ScanIRDiapo:
    case eTypePhoto::ScanCodeur:
        return FabriquePhotoScan(scanner, manager, photo, scanner.Donne_SpkManager());
    // Both cutter kinds use one class; the last argument, photo.manuel or photo.positions, picks
    // the constructor and so the way of cutting.
    case eTypePhoto::Decoupeur:
        return std::make_unique<CDonneesPhotoDecoupeur>(&scanner, &manager, photo.manuel);
    case eTypePhoto::DecoupeurPositions:
        return std::make_unique<CDonneesPhotoDecoupeur>(&scanner, &manager, photo.positions);
    }
    // Reached by a type that no case lists, so callers must test for null.
    return nullptr;
}
