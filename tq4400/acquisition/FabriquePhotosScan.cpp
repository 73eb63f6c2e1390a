/*
 * Creates the photo object of one scan request, then gives it the names, document index and
 * acquisition number that the scan kinds share. A linked slide photo also receives a pointer to
 * the photo the manager holds last, so the first of a pair must already be in the manager when the
 * second is requested.
 */
#include "acquisition/FabriquePhotosScan.h"

#include "acquisition/DonneesPhotoScanCodeur.h"
#include "acquisition/DonneesPhotoScanIRDiapo.h"
#include "acquisition/ManagerDonneesPhoto.h"
#include "scanner/ScannerTq4400.h"

std::unique_ptr<CDonneesPhoto> FabriquePhotoScan(CScannerTq4400& scanner, CManagerDonneesPhoto& manager,
                                                 const SPhotoDemandee& demande, const CSpkManager* spk)
{
    std::unique_ptr<CDonneesPhotoScan> photo;
    switch (demande.type)
    {
    case eTypePhoto::Scan:
        photo = std::make_unique<CDonneesPhotoScan>(&scanner, &manager);
        break;
    case eTypePhoto::ScanIR:
        photo = std::make_unique<CDonneesPhotoScanIR>(&scanner, &manager, spk);
        break;
    case eTypePhoto::ScanIRDiapo:
    {
        const CDonneesPhotoScanIRDiapo* lien = nullptr;
        // Stays null when the manager is empty or its last photo is not a ScanIRDiapo. A linked
        // request then fails, while an unlinked one goes on with no link.
        if (demande.liee && manager.Donne_NbPhotos() > 0)
            lien = dynamic_cast<const CDonneesPhotoScanIRDiapo*>(
                manager.Donne_Photo(manager.Donne_NbPhotos() - 1));
        if (demande.liee && !lien)
            return nullptr;
        photo = std::make_unique<CDonneesPhotoScanIRDiapo>(&scanner, &manager, spk, lien);
        break;
    }
    case eTypePhoto::ScanCodeur:
        photo = std::make_unique<CDonneesPhotoScanCodeur>(&scanner, &manager, spk);
        break;
    default:
        return nullptr;
    }
    // Named from the names the scan took at its start.
    photo->Affecte_NomsScan(scanner.Donne_NomsScan());
    photo->Affecte_Index(demande.indexDocument);
    photo->Affecte_NumeroAcquisition(demande.ordre);
    return photo;
}
