#pragma once

#include "platform/Point.h"
#include "platform/Rect.h"

#include <memory>
#include <string>

class CDib;
class CGestionDonnees;
class CScannerTq4400;

// What a registration run stored: the offsets are the parameter set's new values, 0 when nothing
// was stored.
struct SResultatCalibrationRGBIR
{
    bool bSucces = false;
    int nStatus = 0;
    int nFastScanOffset = 0;
    int nSlowScanOffset = 0;
};

// How far the infrared image of a photo lies from its colour image, measured on the cross marker
// of the calibration film: the colour scan (JPEG) and the driver's infrared bitmap of the same
// photo, both at half the full resolution.
class CCalRGBIR
{
  public:
    static constexpr int SUCCES = 1;
    static constexpr int RGB_ABSENTE = -1;
    static constexpr int RGB_INVALIDE = -2;
    static constexpr int IR_ABSENTE = -3;
    static constexpr int IR_INVALIDE = -4;
    static constexpr int MARQUEUR_RGB = -10;
    static constexpr int MARQUEUR_IR = -11;
    static constexpr int HORS_LIMITE_FAST = -20;
    static constexpr int HORS_LIMITE_SLOW = -21;
    static constexpr int HORS_LIMITES = -22;

    explicit CCalRGBIR(std::string fichierIni);
    virtual ~CCalRGBIR() = default;

    void Affecte_TypePasseVue(int type) { m_nTypePasseVue = type; }
    void Affecte_Images(std::string rgb, std::string ir);
    // The limits of the offsets; null: no limit.
    void Affecte_GestionDonnees(CGestionDonnees* donnees) { m_pGestionDonnees = donnees; }

    int Calcule();
    int Donne_FastScanOffset() const { return m_nFastScanOffset; }
    int Donne_SlowScanOffset() const { return m_nSlowScanOffset; }

    // The search window of the carrier in half-resolution pixels, from the settings file.
    CRect FenetreRecherche() const;
    // The byte of the pixels (0 blue, 1 green, 2 red) that varies most in the zone.
    static int DonneComposante(const CDib& image, const CRect& zone);
    // The marker's centre in an 8-bit image within the zone, rows counted from the top; false when
    // the zone is too small or nothing scores above 0.
    static bool ChercheMarqueur(const CDib& image, CRect zone, CPoint& point);
    // The zone kept 10 pixels inside an image of that size; false when under 20 pixels either way.
    static bool ValideZone(CRect& zone, int largeur, int hauteur);
    int VerifieOffsets() const;

  private:
    std::string m_strFichierIni;
    int m_nTypePasseVue = 0;
    std::string m_strImageRGB;
    std::string m_strImageIR;
    int m_nFastScanOffset = 0;
    int m_nSlowScanOffset = 0;
    CGestionDonnees* m_pGestionDonnees = nullptr;
};

// Measures on the two images and adds the offsets found to the scanner's stored ones (in memory).
std::unique_ptr<SResultatCalibrationRGBIR> LanceCalibrationRGBIR(CScannerTq4400* scanner,
                                                                 const std::string& fichierIni,
                                                                 const std::string& imageRGB,
                                                                 const std::string& imageIR);
// The same for a carrier type and a parameter set known to the caller.
std::unique_ptr<SResultatCalibrationRGBIR> LanceCalibrationRGBIR(int typePasseVue, CGestionDonnees* donnees,
                                                                 const std::string& fichierIni,
                                                                 const std::string& imageRGB,
                                                                 const std::string& imageIR);
std::string Donne_MessageCalibrationRGBIR(int status);
