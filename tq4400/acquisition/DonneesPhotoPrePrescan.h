#pragma once

#include <string>

#include "acquisition/BandeBrute.h"
#include "acquisition/DonneesPhoto.h"
#include "scanner/DxCode.h"

struct SDxCode;

// The pass over the film edge before a 135 or APS prescan: a window over the edge where the DX
// barcode or the APS film identification is printed, read as one strip and decoded. The record
// goes to the manager (and to the scanner's film record for APS); the strip stays with the scan
// process.
class CDonneesPhotoPrePrescan : public CDonneesPhoto
{
  public:
    CDonneesPhotoPrePrescan(CScannerTq4400* scanner, CManagerDonneesPhoto* manager);
    ~CDonneesPhotoPrePrescan() override;

    bool Initialise() override;
    bool ReInitialise() override { return Initialise(); }
    bool EnvoieParametresSCSI() override;
    bool InitPhotoAvantLecture() override;
    bool TraitementDonnees() override;
    void EtatDonnees(::EtatDonnees& etat) override;
    void LectureDonnees(::EtatDonnees& etat) override;

    // The edge window into the photo's parameters; false without a film carrier.
    bool FenetreDX();
    // Decodes the strip's edge code (135 and APS); a decoder failure leaves the record as far as it
    // was filled.
    DxCode DecodeBande(const SDescripteurImage& bande, int typePasseVue) const;
    // The decoder's result in the driver's record, field by field.
    static DxCode ConvertitCode(const SDxCode& code);

  private:
    void PasseDX();

    // The edge strip's raw words as the blocks come in.
    CBandeBrute m_Bande;
};
