#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "calibration/CalculsCalibration.h"
#include "link/GainsADC.h"
#include "link/TimingsCCD.h"
#include "scanner/ResultatCalibration.h"
#include "scanner/TravailleurScanner.h"
#include "toolbase/Chrono.h"

class CGestionDonnees;
class CMoyenneLignesCCD;
class CScannerTq4400;

// Calibration of the CCD acquisition chain for the film carrier in place: ADC offsets on the
// target black level, the exposure sets and their passage densities, the film window on the CCD
// line, the dark (DSNU) and gain (PRNU) tables of every resolution and the white reference. Every
// result goes into the scanner's parameter set. One object serves one attempt of the calibration
// pass; each step answers true on success and traces its failure.
class CScannerTq4400Calibration : public ICalibrationScanner
{
  public:
    // Binning index 0 is the middle prescan mask 8, index 1 the high prescan mask 4.
    static constexpr int NB_BINNINGS = 2;

    explicit CScannerTq4400Calibration(CScannerTq4400* scanner);
    ~CScannerTq4400Calibration() override;

    CScannerTq4400Calibration(const CScannerTq4400Calibration&) = delete;
    CScannerTq4400Calibration& operator=(const CScannerTq4400Calibration&) = delete;

    bool Calibre(int typePasseVue) override;
    bool CalibreCourte(int typePasseVue) override;
    void TraceResultats() override;

    // ---- steps, in the order of the long calibration
    bool CalibrationNoirApproximatif();
    bool CalibrationDecalageHauteur();
    bool CalibrationSetReduit();
    bool CalibrationDsnu();
    bool CalibrationDensitePassageSetReduitVersSets();
    bool CalibrationPrnu();
    bool CalibrationPrnuRGB();
    bool CalibrationPrnuIR();
    bool CalibrationDensiteTheorique0Virtuel();

    // ---- operations the steps share
    void PrepareDensites(int typePasseVue);
    // filtre 0 light through, 1 light path closed; lampe 0 the media's voltage, 1 12000 mV.
    bool ConditionEclairage(int filtre, int lampe);
    bool AcquisitionSommes12bits(int sommes[3], int resolution, std::uint32_t periode,
                                 const TimingsCCD& valeurs, const GainsADC* gains, int succesRequis,
                                 int essais);
    // Per-pixel mean line of a fixed acquisition of set -1 (reduced), 0 or 1 of the record.
    bool AcquisitionMoyenneLignesCCD(int masque, const ResultatCalibration& resultat, int set,
                                     CMoyenneLignesCCD& moyenne, bool sauveBitmap);
    static int MasqueResolution(int i) { return 1 << i; }

    bool AjusteTempsIntegrationSetReduit(int masque, TimingsCCD& timings, std::uint32_t periode, int cible);
    ResultatCalibration CalculeResultatSets(int binning, int masqueScan,
                                            const std::array<std::uint32_t, 3>& temps);
    bool RechercheFenetrePVSurCCD(const CMoyenneLignesCCD& moyenne, int hauteur, int& decalage);

    int Donne_TypeCalibration() const { return m_TypeCalibration; }
    int Donne_TypePasseVue() const { return m_TypePasseVue; }
    // Sign-magnitude code of a binning, a period set (0 base, 1 double) and a channel.
    std::uint16_t Donne_OffsetADC(int binning, int periode, int canal) const;
    TripletADC Donne_OffsetsADC(int binning, int periode) const;
    const CChrono& Donne_Chrono() const { return m_Chrono; }

  private:
    bool AcquisitionNoirReduitMoyenneLignesCCD(int masque, const ResultatCalibration& resultat);
    bool AcquisitionNoirMoyenneLignesCCD(int masque, const ResultatCalibration& resultat);
    bool CalculDensitesPassageCalcul();
    bool CalculDensitesPassageMesure();
    bool CalculDensitesPassageMixte();
    // Both measured-density procedures: the lighting, then for each supported binning the reduced set's
    // mean line over the log LUT, handed to mesure (binning, mask, result, pixels of the line, that line).
    using MesureBinning = std::function<bool(int, int, ResultatCalibration&, int, const CMoyenneLignesCCD&)>;
    bool MesureDensitesPassage(const char* texteEchecReduit, const MesureBinning& mesure);
    // The mean line of an exposure set over the log LUT of its DSNU table; texteEchec traces a failed
    // acquisition.
    bool MoyenneSetSurLutLog(int masque, const ResultatCalibration& resultat, int nbPixels, int set,
                             CMoyenneLignesCCD& moyenne, const char* texteEchec);
    bool CalculDensiteDePassageEntreSet(const CMoyenneLignesCCD& set, const CMoyenneLignesCCD& reduit,
                                        TripletReel& densites);
    bool VerifieDensiteNegatif(const TripletReel& densitesSet0);
    bool LutLogNoir(const std::uint32_t* noir, int nbPixels);
    bool EstSupportee(int masque);
    void TraceIncoherenceBlanc(int nbPixels, const std::uint32_t* prnu, const std::uint32_t* noir);
    void EcritFichierFenetre(const SFenetreFilm& fenetre, int hauteur);
    void EcritFichierPrnuIR(int nbPixels, const std::vector<std::uint32_t>& sommes,
                            const std::uint16_t* table);
    void TraceResultat(const ResultatCalibration& resultat, const char* classe, int set);

    CScannerTq4400* m_pScanner;
    CGestionDonnees* m_pGestionDonnees;
    int m_TypePasseVue = 0;
    std::array<int, NB_BINNINGS> m_MasquesPrescan{8, 4};
    int m_TypeCalibration = 1;
    CChrono m_Chrono;
    int m_SeuilSetReduit;
    int m_SeuilRepliSetReduit;
    std::array<unsigned long, 3> m_SeuilsRepliPositif;
    int m_CibleSetReduit;
    int m_CibleSetReduitVOffset;
    int m_CibleSetNormal;
    int m_CibleSetOver;
    int m_CibleNiveauNoir;
    std::uint16_t m_OffsetsADC[NB_BINNINGS][2][3] = {};
};

// Type of calibration named by the constants file: "MEASURE" 0, "CALCULATION" 1, "MIXTE" 2
// (exact case); anything else 1.
int TypeCalibration(const std::string& texte);
