#pragma once

#include <string>

#include "acquisition/DonneesPhotoScanIR.h"
#include "scanner/TableauCodeur.h"

// The scan of an encoder calibration film: acquired like an infrared scan over a narrow band of
// the line, it writes the encoder records of its block to four text files and gives no image.
class CDonneesPhotoScanCodeur : public CDonneesPhotoScanIR
{
  public:
    static constexpr const char* FICHIER_TOPS = "CalCod_tops.txt";
    static constexpr const char* FICHIER_RGB = "CalCod_rgb.txt";
    static constexpr const char* FICHIER_IR = "CalCod_ir.txt";
    static constexpr const char* FICHIER_INFOS = "CalCod_Infos.txt";

    CDonneesPhotoScanCodeur(CScannerTq4400* scanner, CManagerDonneesPhoto* manager, const CSpkManager* spk);

    bool Initialise() override;
    bool TraitementDonnees() override;
    const TableauCodeur& Donne_InfosCodeur() const { return m_Infos; }

    // Computes the carrier's encoder coefficients from the four files and writes its encoder
    // file; 0, or the calibration's result code.
    static int CalibreCodeur(CScannerTq4400& scanner);
    // Where the four files are written and read: the calibrations' diagnostic folder.
    static std::string CheminFichier(const char* nom);

  private:
    TableauCodeur m_Infos{0, 0, 1};
};
