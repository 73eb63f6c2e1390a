#pragma once

#include "acquisition/DonneesPhotoScanIR.h"

// A mounted slide scanned twice with infrared defect removal: the first pass (no link) gives the
// colour data and is never treated; the second, linked to it, takes its colour data over its own
// and goes on with its infrared data, so each frame gives one photo.
class CDonneesPhotoScanIRDiapo : public CDonneesPhotoScanIR
{
  public:
    CDonneesPhotoScanIRDiapo(CScannerTq4400* scanner, CManagerDonneesPhoto* manager, const CSpkManager* spk,
                             const CDonneesPhotoScanIRDiapo* lien);

    bool TraitementDonnees() override;
    const CDonneesPhotoScanIRDiapo* Donne_Lien() const { return m_pLien; }

  private:
    const CDonneesPhotoScanIRDiapo* m_pLien;
};
