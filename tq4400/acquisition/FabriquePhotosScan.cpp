#include "acquisition/FabriquePhotosScan.h"

#include "acquisition/DonneesPhotoScan.h"
#include "acquisition/ManagerDonneesPhoto.h"

std::unique_ptr<CDonneesPhoto> FabriquePhotoScan(CScannerTq4400& scanner, CManagerDonneesPhoto& manager,
                                                 const SPhotoDemandee& demande,
                                                 [[maybe_unused]] const CSpkManager* spk)
{
    std::unique_ptr<CDonneesPhotoScan> photo;
    switch (demande.type)
    {
    case eTypePhoto::Scan:
        photo = std::make_unique<CDonneesPhotoScan>(&scanner, &manager);
        break;
    default:
        return nullptr;
    }
    photo->Affecte_Index(demande.indexDocument);
    photo->Affecte_NumeroAcquisition(demande.ordre);
    return photo;
}
