#pragma once

#include "scanner/ResultatCalibration.h"
#include "scanner/TamponAcquisition.h"

#include <cstdint>
#include <string>
#include <vector>

class CGestionDonnees;
class CMeasureImage;

// One fixed acquisition of CCD lines with explicit timings and gains (set 0 of its parameter
// block), and the conversion of its lines into measure images.
class CBufferAcquisition
{
  public:
    static constexpr int PREMIERE_LIGNE = 30;
    static constexpr int NB_LIGNES = 50;

    CBufferAcquisition(int resolution, int typePasseVue);

    int Donne_Resolution() const { return m_nResolution; }
    int Donne_TypePasseVue() const { return m_nTypePasseVue; }
    int Donne_PremiereLigne() const { return m_nPremiereLigne; }
    int Donne_NbLignes() const { return m_nNbLignes; }
    const std::string& Donne_Nom() const { return m_strNom; }
    ResultatCalibration& Donne_Parametres() { return m_Parametres; }
    const ResultatCalibration& Donne_Parametres() const { return m_Parametres; }
    TamponAcquisition& Donne_Buffer() { return m_Buffer; }
    const TamponAcquisition& Donne_Buffer() const { return m_Buffer; }
    int Donne_PixelsParLigne() const { return m_nPixelsParLigne; }
    int* Donne_pPixelsParLigne() { return &m_nPixelsParLigne; }
    void LibereBuffer() { TamponAcquisition().swap(m_Buffer); }

    // Set 0: the parameter set's motor set-points for the record's resolution and carrier, and
    // these timings and gains.
    void Prepare(const CGestionDonnees& gestion, const TimingsCCD& timings, const GainsADC& gains);

    // The image becomes pixels-per-line wide and (line count - first line) high, read from the
    // first line on: 'R', 'G' or 'V', 'B' the packed colours, 'A' their sum, 'I' the infrared
    // bytes (either case); another letter leaves it sized and unfilled. False, the image left
    // empty, when the pixels per line are out of the line's range or the buffer is too short.
    bool Remplit(CMeasureImage& image, char lettre) const;

  private:
    int m_nResolution;
    int m_nTypePasseVue;
    int m_nPremiereLigne = PREMIERE_LIGNE;
    int m_nNbLignes = NB_LIGNES;
    TamponAcquisition m_Buffer;
    std::string m_strNom = "Diag-";
    ResultatCalibration m_Parametres;
    int m_nPixelsParLigne = 0;
};
