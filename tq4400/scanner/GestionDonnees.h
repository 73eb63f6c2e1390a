/*
 * Keeps a scanner's settings, tuning constants, film carriers and calibration tables in one object
 * that the rest of the driver queries. Echange_INI drives the file traffic: a load reads the
 * settings file and then the constants file, while a save writes to the settings file alone.
 * Callers pass resolution masks and carrier types, which are turned into array indices on the way
 * in. Getters for structures return copies, whereas the table getters return raw pointers into
 * memory this object owns, so those pointers must not outlive it or be freed by the caller.
 */
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "carriers/ParamAcqIntensite.h"
#include "carriers/ParamPasseVue.h"
#include "link/ConsignesPV.h"
#include "link/GainsADC.h"
#include "link/TimingsCCD.h"
#include "scanner/ResultatCalibration.h"
#include "toolbase/Purify.h"

// Forward declarations are enough here because the INI classes appear only as reference parameters
// and CPasseVue only behind pointers. Since m_PasseVues holds unique_ptr to an incomplete type,
// the constructor and destructor must be defined where CPasseVue is complete.
class CIni;
class CIniBornee;
class CPasseVue;
class IServicesPasseVue;

// One entry of a resolution's black-level ring: the last entry's next is the first.
struct SNiveauNoir
{
    // Does not own its target: the entries live in the array held by m_TablesNiveauxNoir. In a
    // closed ring no link is null, so a walk has to stop when it is back at its starting entry.
    SNiveauNoir* pSuivant = nullptr;
    std::uint32_t dwValeur = 0; // packed PRNU word
};

// Three values R, G, B.
using TripletDouble = std::array<double, 3>;
using TripletInt = std::array<int, 3>;

// The driver's parameter set: every setting and tuning constant (loaded from the constants and
// settings files), the four film carriers, and the per-resolution tables calibration fills.
// Resolution masks 1, 2, 4, 8 select table index 0..3 (anything else 0); masks 1 and 4 form the
// high class, the others the middle class. Carrier types 0..3 select their carrier (anything else
// the 135 one). Large: always created on the heap.
class CGestionDonnees : public CPurify
{
  public:
    static constexpr int NB_RESOLUTIONS = 4;
    static constexpr int NB_PASSE_VUES = 4;
    // Also serves as the pixel bound for offsets read from the INI files. The 24000-word tables
    // below hold three times this number.
    static constexpr int NB_PIXELS_TABLE = 8000;
    // Sizes the scan offset table and is also the upper limit accepted for
    // NB_FRAMES_TO_APPLY_OFFSETS.
    static constexpr int NB_FRAMES_TABLE = 40;

    // The scanner whose carriers these are; not owned, and null for a parameter set serving no scanner.
    CGestionDonnees(IServicesPasseVue* services, const std::string& fichierConstantes,
                    const std::string& fichierParametres, bool sauveALaDestruction);
    // Can write the settings file when the final save flag is set, so the carriers must still be
    // alive at that point.
    ~CGestionDonnees() override;

    // The object is the sole owner of its carriers and black-level rings through unique_ptr
    // members, so it is passed by pointer or reference.
    CGestionDonnees(const CGestionDonnees&) = delete;
    CGestionDonnees& operator=(const CGestionDonnees&) = delete;

    // Loads both files (true) or saves the settings file (false).
    void Echange_INI(bool chargement);

    // Takes a mask, not an index. Passing index 2 by mistake is read as mask 2 and selects table
    // 1, and index 3 is no known mask and falls back to table 0.
    static int IndexResolution(int masque);
    static int IndexTypePasseVue(int type);
    // The carrier remains owned by m_PasseVues; the pointer is valid as long as this parameter
    // set.
    CPasseVue* Donne_PasseVue(int type) const;

    const std::string& Donne_FichierConstantes() const { return m_FichierConstantes; }
    const std::string& Donne_FichierParametres() const { return m_FichierParametres; }

    // Carrier tuning by resolution mask and carrier type.
    ParamDMA Donne_ParamDMA(int masque, int type) const;
    // The matching getter returns a copy, so changing one field means reading the structure,
    // editing the copy and passing it back here. The same holds for the other structures below.
    void Affecte_ParamDMA(int masque, int type, const ParamDMA& v);
    ConsignesPV Donne_ConsignesPV(int masque, int type) const;
    void Affecte_ConsignesPV(int masque, int type, const ConsignesPV& v);
    ParamDecoup Donne_Decoupage(int masque, int type) const;
    void Affecte_Decoupage(int masque, int type, const ParamDecoup& v);
    TimingsCCD Donne_TimingsCCD(int masque, int type) const;
    void Affecte_TimingsCCD(int masque, int type, const TimingsCCD& v);
    GainsADC Donne_GainsADC(int masque, int type) const;
    void Affecte_GainsADC(int masque, int type, const GainsADC& v);
    int Donne_Granularite(int masque, int type) const;
    void Affecte_Granularite(int masque, int type, int v);
    int Donne_NbLignes(int masque, int type) const;
    void Affecte_NbLignes(int masque, int type, int v);
    int Donne_NbPhotosATraiter(int masque, int type) const;
    int Donne_NbPhotosASauver(int masque, int type) const;
    IntMaxPrnu Donne_IntMaxPrnu(int masque, int type) const;
    void Affecte_IntMaxPrnu(int masque, int type, const IntMaxPrnu& v);
    TaillePhoto Donne_TaillePhoto(int masque, int type) const;
    void Affecte_TaillePhoto(int masque, int type, const TaillePhoto& v);

    // Carrier-wide values.
    int Donne_SlowScanOffset(int type) const;
    void Affecte_SlowScanOffset(int type, int v);
    int Donne_TransmissionPlay(int type) const;
    void Affecte_TransmissionPlay(int type, int v);
    int Donne_BarcodeTopPosition(int type) const;
    void Affecte_BarcodeTopPosition(int type, int v);
    int Donne_BarcodeBottomPosition(int type) const;
    void Affecte_BarcodeBottomPosition(int type, int v);
    bool Donne_UseBarcodePositions(int type) const;
    void Affecte_UseBarcodePositions(int type, bool v);
    int Donne_SeuilDetectionFilm135() const;
    int Donne_SeuilDetectionFilmAps() const;
    int Donne_SeuilDetectionFilm120() const;
    void Affecte_SeuilDetectionFilm135(int v);
    void Affecte_SeuilDetectionFilmAps(int v);
    void Affecte_SeuilDetectionFilm120(int v);
    int Donne_CentrageVertical135() const;
    int Donne_CentrageVerticalAps() const;
    int Donne_CentrageVertical120() const;
    // Each moves the carrier's line windows by the change, then keeps the new value.
    void Affecte_CentrageVertical135(int v);
    void Affecte_CentrageVerticalAps(int v);
    void Affecte_CentrageVertical120(int v);
    // The Pro copy on the Pro model (1), the standard one otherwise.
    ParamAcqIntensite Donne_ParamAcqIntensite(int type) const;
    void Affecte_ParamAcqIntensite(int type, const ParamAcqIntensite& v);

    // Calibration results and tables.
    int Donne_DeltaMoteur(int masque) const { return m_DeltaMoteur[IndexResolution(masque)]; }
    // Changes the value in memory only. The next load replaces it with DELTA_MOTEUR from the
    // constants file, and a save does not write it.
    void Affecte_DeltaMoteur(int masque, int v) { m_DeltaMoteur[IndexResolution(masque)] = v; }
    // There is one result per resolution class, not per mask, so masks 1 and 4 lead to the same
    // object, as do 2 and 8. A change made through the pointer is therefore seen by both masks.
    ResultatCalibration* Donne_ResultatCalibration(int masque) const;
    void Affecte_ResultatCalibration(int masque, const ResultatCalibration& resultat);
    // Whether a complete calibration has filled the results: a short one only refreshes them.
    bool Donne_ResultatsCalibres() const { return m_bResultatsCalibres; }
    int Donne_EtatCalibration(int masque) const;
    // Set 0 normal, 1 over (any other set reads set 0).
    TimingsCCD Donne_TimingsCalibres(int masque, int set) const;
    GainsADC Donne_GainsCalibres(int masque, int set) const;
    TripletInt Donne_CompensationPrescan(int masque) const;
    // Masks 1 and 4 set the high values, 2 and 8 the middle ones; other masks change nothing.
    void Affecte_CompensationPrescan(int masque, const TripletInt& v);
    // Points into a vector member. The caller has to stay within the 8000 words of its resolution,
    // as the pointer carries no length.
    std::uint32_t* Donne_TableNoirLigne(int masque);
    // Each resolution has 24000 words here, against 8000 for the black line table.
    std::uint32_t* Donne_TableCalibration(int masque);
    std::uint32_t* Donne_TableDsnu(int masque, int set);
    // Set 1 or 2; null for any other.
    std::uint16_t* Donne_TableCompensation16(int set);
    TripletDouble Donne_NiveauxNoir(int masque, int set) const;
    void Affecte_NiveauxNoir(int masque, int set, const TripletDouble& v);
    SNiveauNoir* Donne_TableNiveauxNoir(int masque) const;
    // Taking the unique_ptr by value makes the caller give up the array. Moving it does not move
    // the entries, so the pSuivant links inside remain valid. Pointers to the ring it replaces
    // must be dropped.
    void Affecte_TableNiveauxNoir(int masque, std::unique_ptr<SNiveauNoir[]> table);
    void RazCalibration();

    // The current densities are working values set at run time: they start at zero, and neither a
    // load nor a save touches them. The negative and positive densities below come from the
    // constants file.
    TripletDouble Donne_DensitesSaturationCourantes() const { return m_DensitesSaturationCourantes; }
    void Affecte_DensitesSaturationCourantes(const TripletDouble& v) { m_DensitesSaturationCourantes = v; }
    TripletDouble Donne_DensitesOffsetCourantes() const { return m_DensitesOffsetCourantes; }
    void Affecte_DensitesOffsetCourantes(const TripletDouble& v) { m_DensitesOffsetCourantes = v; }
    TripletDouble Donne_DensitesSaturationNegatif() const { return m_SaturationNegatif; }
    TripletDouble Donne_DensitesSaturationPositif() const { return m_SaturationPositif; }
    TripletDouble Donne_DensitesOffsetNegatif() const { return m_OffsetNegatif; }
    TripletDouble Donne_DensitesOffsetPositif() const { return m_OffsetPositif; }

    // Global values.
    TripletADC Donne_OffsetsADC() const { return m_OffsetsADC; }
    TripletADC Donne_GainsADCGlobaux() const { return m_GainsADCGlobaux; }
    const std::string& Donne_FichierFirmwareCPU() const { return m_FirmwareCPU; }
    const std::string& Donne_FichierFirmwareACEX() const { return m_FirmwareACEX; }
    int Donne_DelaiApresReset() const { return m_DelaiApresReset; }
    // Lasts until the next load, which reads APRES_RESET from the constants file again; a save
    // does not keep it.
    void Affecte_DelaiApresReset(int ms) { m_DelaiApresReset = ms; }
    int Donne_DelaiApresDoRam() const { return m_DelaiApresDoRam; }
    int Donne_DistanceCcdIR() const { return m_DistanceCcdIR; }
    void Affecte_DistanceCcdIR(int v) { m_DistanceCcdIR = v; }
    int Donne_FastScanOffset() const { return m_FastScanOffset; }
    // Unlike the infrared CCD distance above, this offset belongs to the settings file, so a save
    // keeps the new value.
    void Affecte_FastScanOffset(int v) { m_FastScanOffset = v; }
    int Donne_MaxFastScanOffset() const { return m_MaxFastScanOffset; }
    int Donne_MaxSlowScanOffset() const { return m_MaxSlowScanOffset; }
    double Donne_MaxEcartCoeffs() const { return m_MaxEcartCoeffs; }
    double Donne_MaxEcartCoeffsFinaux() const { return m_MaxEcartCoeffsFinaux; }
    double Donne_ProportionMinimum() const { return m_ProportionMinimum; }
    TimingsCCD Donne_TimingsAps() const { return m_TimingsAps; }
    int Donne_ResolutionAps() const { return m_ResolutionAps; }
    void Affecte_ResolutionAps(const TimingsCCD& timings, int resolution);
    // Three sets exist, numbered 0 to 2, one for each CONSIGNES_PV_APS_ section.
    ConsignesPVAps Donne_ConsignesPVAps(int index) const;
    void Affecte_ConsignesPVAps(int index, const ConsignesPVAps& v);
    int Donne_PositionParOptiqueAps() const { return m_PositionParOptiqueAps; }
    void Affecte_PositionParOptiqueAps(int v) { m_PositionParOptiqueAps = v; }
    int Donne_PWM0Aps() const { return m_PWM0Aps; }
    int Donne_KPwmAps() const { return m_KPwmAps; }
    int Donne_ValeurTable40(int index, int nbFrames) const;
    // Rebuilds the whole table from its values at frames 0, 18 and 35, as the settings file's keys do.
    void Affecte_OffsetsScan(int frame0, int frame18, int frame35);
    int Donne_MinimumSumGDynamic() const { return m_MinimumSumGDynamic; }
    // Read from the settings file at each call.
    int Donne_FilmLevelPercentAps() const;
    int Donne_MillivoltsNegatif() const { return m_MillivoltsNegatif; }
    int Donne_MillivoltsPositif() const;
    int Donne_ModeleScanner() const { return m_ModeleScanner; }
    void Affecte_ModeleScanner(int modele) { m_ModeleScanner = modele; }
    // True only when every requested bit is set, not just one of them. With a mask of 5, asking
    // for 4 gives true, but asking for 6 gives false because 5 & 6 is 4. Asking for 0 is true
    // whatever the mask.
    bool EstModeDebug(std::uint32_t bits) const { return (m_ModeDebug & bits) == bits; }
    std::uint32_t Donne_ModeDebug() const { return m_ModeDebug; }
    // Replaces the whole mask instead of adding bits. The value is not saved, and a load puts back
    // the one from the constants file.
    void Affecte_ModeDebug(std::uint32_t bits) { m_ModeDebug = bits; }
    // Whether every key is saved again when the parameter set is destroyed.
    void Affecte_SauvegardeFinale(bool sauve) { m_bSauveALaDestruction = sauve; }
    bool EstSauvegardeFinale() const { return m_bSauveALaDestruction; }

    const std::string& Donne_TypeCalibration() const { return m_TypeCalibration; }
    int Donne_QualiteJpeg() const { return m_QualiteJpeg; }
    bool EstForce120HR() const { return m_bForce120HR; }
    int Donne_SeuilSurDensite() const { return m_SeuilSurDensite; }
    int Donne_SeuilDsnu() const { return m_SeuilDsnu; }
    bool EstCorrectionDsnu() const { return m_bCorrectionDsnu; }
    bool EstCorrectionDsnuTous() const { return m_bCorrectionDsnuTous; }
    bool EstCycleDx() const { return m_bCycleDx; }
    // The barcode pass before a prescan: the service program's choice is kept in memory and written
    // at the next save; a value only loaded from the file is never written back.
    void Affecte_DetectionCodeBarrePrescan(bool passe)
    {
        m_bCycleDx = passe;
        // Lets the next save write CYCLE_DX. Without it the save skips the key, and a later load
        // clears it again.
        m_bCycleDxChoisi = true;
    }
    bool EstNouveauTraitementDx() const { return m_bNouveauTraitementDx; }
    int Donne_DxInterfaceMax() const { return m_DxInterfaceMax; }
    int Donne_DxInterfaceWin() const { return m_DxInterfaceWin; }
    std::uint32_t Donne_PeriodePresenceFilm() const { return m_PeriodePresenceFilm; }
    std::uint32_t Donne_TranchePresenceFilm() const { return m_TranchePresenceFilm; }
    bool EstCalculPrnu() const { return m_bCalculPrnu; }
    // In memory only: CALCUL_PRNU is read from the constants file at each load and is not written
    // back.
    void Affecte_CalculPrnu(bool calcul) { m_bCalculPrnu = calcul; }
    int Donne_FiltreOffset() const { return m_FiltreOffset; }
    int Donne_FiltreDelta() const { return m_FiltreDelta; }
    int Donne_FiltrePeriodeMoteur() const { return m_FiltrePeriodeMoteur; }
    // The three filter setters act until the next load, which restores the FILTRE_PARAMS values of
    // the constants file.
    void Affecte_OffsetFiltre(int offset) { m_FiltreOffset = offset; }
    void Affecte_DeltaFiltre(int delta) { m_FiltreDelta = delta; }
    void Affecte_PeriodeMoteurFiltre(int periode) { m_FiltrePeriodeMoteur = periode; }
    int Donne_DelaiLampeStable() const { return m_DelaiLampeStable; }
    // Class 0 middle, any other high.
    int Donne_TempsIntegrationIR(int classe) const { return classe == 0 ? m_TempsIRMoyen : m_TempsIRHaut; }
    int Donne_ToleranceFenetre() const { return m_ToleranceFenetre; }
    int Donne_LignesAcquisitionTotal() const { return m_LignesAcquisitionTotal; }
    int Donne_LignesAcquisitionRejetees() const { return m_LignesAcquisitionRejetees; }
    bool EstTensionPositiveSpecifique() const { return m_bTensionPositiveSpecifique; }
    const std::string& Donne_NomDllSpk() const { return m_NomDllSpk; }

    // Lamp stability test with light and in the dark.
    int Donne_StabLumiereEchantillonsReference() const { return m_StabLumiere.reference; }
    int Donne_StabLumiereEchantillonsMesure() const { return m_StabLumiere.mesure; }
    double Donne_StabLumiereEcartMax() const { return m_StabLumiere.ecartMax; }
    int Donne_StabObscuriteEchantillonsReference() const { return m_StabObscurite.reference; }
    int Donne_StabObscuriteEchantillonsMesure() const { return m_StabObscurite.mesure; }
    double Donne_StabObscuriteEcartMax() const { return m_StabObscurite.ecartMax; }

    // Calibration targets and thresholds of the constants file.
    int Donne_CibleNiveauNoir() const { return m_CibleNiveauNoir; }
    int Donne_CibleSetReduit() const { return m_CibleSetReduit; }
    int Donne_CibleSetReduitVOffset() const { return m_CibleSetReduitVOffset; }
    int Donne_CibleSetNormal() const { return m_CibleSetNormal; }
    int Donne_CibleSetOver() const { return m_CibleSetOver; }
    int Donne_SeuilSetReduit() const { return m_SeuilSetReduit; }
    int Donne_SeuilRepliSetReduit() const { return m_SeuilRepliSetReduit; }
    std::array<unsigned long, 3> Donne_SeuilsRepliPositif() const { return m_SeuilsRepliPositif; }

  private:
    // The members are set by position in the initialisers below, so {50, 5, 0.1} means 50
    // reference samples, 5 measured samples and a largest deviation of 0.1. Reordering the fields
    // would change those meanings.
    struct SStabilisation
    {
        int reference;
        int mesure;
        double ecartMax;
    };

    // Runs in both directions over the settings file, so a key added here is loaded and saved by
    // the same line.
    void EchangeParametres(bool chargement);
    void EchangeLampe(CIniBornee& bornee);
    void EchangeOffsetsFrames(CIni& ini, bool chargement);
    // Has no direction flag because the constants file is only read. It also makes the carriers
    // load their own keys.
    void ChargeConstantes();
    void ChargeCalibration(CIni& ini);
    void EchangeConsignesAps(CIni& ini, int k);
    void ReduitTractionAps();
    // Returns a modifiable reference from a const method, so that getters and setters can both go
    // through it. Constness of this object therefore does not protect the carrier parameters.
    CParamPasseVue& Parametres(int type) const;
    int ClasseResolution(int masque) const;

    std::string m_FichierConstantes;
    std::string m_FichierParametres;
    std::string m_FirmwareCPU;
    std::string m_FirmwareACEX;
    std::string m_TypeCalibration = "CALCULATION";
    int m_DelaiApresReset = 8000;
    int m_DelaiApresDoRam = 8000;
    // Has no initialiser here, so the constructor has to set it from its argument.
    bool m_bSauveALaDestruction;
    // Set by the service program's window thread, read by the acquisition threads.
    std::atomic<std::uint32_t> m_ModeDebug{0};
    int m_QualiteJpeg = 95;
    bool m_bForce120HR = false;
    // Owns the carriers. Load and save go through every slot without a null test, so all four must
    // be filled before Echange_INI runs. ReduitTractionAps looks for the APS carrier in slot 1.
    std::array<std::unique_ptr<CPasseVue>, NB_PASSE_VUES> m_PasseVues;
    std::array<int, NB_RESOLUTIONS> m_DeltaMoteur{};
    int m_SeuilSurDensite = 60;
    int m_SeuilDsnu = 50;
    TripletDouble m_DensitesSaturationCourantes{};
    TripletDouble m_DensitesOffsetCourantes{};
    // These defaults are written a second time in ChargeCalibration, where they apply to a missing
    // key. Change both places together.
    TripletDouble m_SaturationNegatif{0.18, 0.45, 0.6};
    TripletDouble m_SaturationPositif{};
    TripletDouble m_OffsetNegatif{0, 0.15, 0.3};
    TripletDouble m_OffsetPositif{};
    SStabilisation m_StabLumiere{50, 5, 0.1};
    SStabilisation m_StabObscurite{5, 2, 0.1};
    // Indexed by table index first, then by set, then by colour.
    std::array<std::array<TripletDouble, 2>, NB_RESOLUTIONS> m_NiveauxNoir{};
    std::array<std::unique_ptr<ResultatCalibration>, 2> m_Resultats; // 0 middle class, 1 high class
    bool m_bResultatsCalibres = false;
    // Rebuilt as a whole by Affecte_OffsetsScan. Only entries 0, 18 and 35 are saved, so a change
    // to another entry alone would be lost at the next load.
    std::array<int, NB_FRAMES_TABLE> m_OffsetsFrames{};
    int m_NbFramesOffsets = 23;
    int m_MinimumSumGDynamic = 5;
    TripletADC m_OffsetsADC{64, 64, 64};
    TripletADC m_GainsADCGlobaux{};
    std::uint32_t m_PeriodePresenceFilm = 750;
    std::uint32_t m_TranchePresenceFilm = 250;
    bool m_bCalculPrnu = true;
    std::vector<std::uint32_t> m_TablesNoirLigne;   // 4 x 8000
    std::vector<std::uint32_t> m_TablesCalibration; // 4 x 24000
    // 192000 words in all: four resolutions, two sets each, 24000 words per set.
    std::vector<std::uint32_t> m_TablesDsnu;        // 4 x 2 x 24000
    // Saved under the PRESCAN_MR keys, and the high class below under the PRESCAN_HR keys.
    TripletInt m_CompensationMoyenne{};
    TripletInt m_CompensationHaute{};
    // The order is reversed: set 2 starts at entry 0 and set 1 at entry 8000.
    std::vector<std::uint16_t> m_TablesCompensation16; // set 2, then set 1: 2 x 8000
    std::array<std::unique_ptr<SNiveauNoir[]>, NB_RESOLUTIONS> m_TablesNiveauxNoir;
    int m_DistanceCcdIR = 1500;
    int m_FastScanOffset = 0;
    int m_MaxFastScanOffset = 20;
    int m_MaxSlowScanOffset = 32;
    double m_MaxEcartCoeffs = 0.4;
    double m_MaxEcartCoeffsFinaux = 1.5;
    double m_ProportionMinimum = 0.66;
    int m_FiltreOffset = 44;
    int m_FiltreDelta = 50;
    int m_FiltrePeriodeMoteur = 120;
    // Held between 12000 and 23000 after each exchange with the settings file, as is the positive
    // voltage.
    int m_MillivoltsNegatif = 19000;
    int m_MillivoltsPositif = 15000;
    int m_DelaiLampeStable = 59;
    // Atomic so that it can be set and read from different threads. INI calls that need a plain
    // bool go through a local or load().
    std::atomic<bool> m_bCycleDx{true};
    // Tells a choice made while running from a value that merely came out of the file.
    bool m_bCycleDxChoisi = false;
    bool m_bNouveauTraitementDx = true;
    int m_DxInterfaceMax = 60;
    int m_DxInterfaceWin = 6;
    // Set 1 is the one ReduitTractionAps lowers after loading, so its two initial PWM values may
    // differ from those in the file.
    std::array<ConsignesPVAps, 3> m_ConsignesPVAps{};
    TimingsCCD m_TimingsAps;
    int m_ResolutionAps = 8;
    int m_PositionParOptiqueAps = 0;
    int m_PWM0Aps = 10;
    int m_KPwmAps = 1800;
    bool m_bCorrectionDsnu = true;
    bool m_bCorrectionDsnuTous = false;
    int m_CibleNiveauNoir = 75;
    int m_CibleSetReduit = 3000;
    int m_CibleSetReduitVOffset = 2500;
    int m_CibleSetNormal = 3800;
    int m_CibleSetOver = 7600;
    int m_SeuilSetReduit = 41;
    int m_SeuilRepliSetReduit = 361;
    // In the order R, G, B, matching the suffixes of the three INI keys.
    std::array<unsigned long, 3> m_SeuilsRepliPositif{2069, 1149, 819};
    int m_TempsIRMoyen = 4999;
    int m_TempsIRHaut = 9999;
    int m_ToleranceFenetre = 0;
    int m_LignesAcquisitionTotal = 30;
    int m_LignesAcquisitionRejetees = 10;
    bool m_bTensionPositiveSpecifique = false;
    // Not part of the INI exchange: Affecte_ModeleScanner is what gives it a value, and a reload
    // leaves it alone.
    int m_ModeleScanner = 0;
    long m_SecondesReposVentilateur = 30; // as the settings file holds them; the lamp gets 30 s
    long m_SecondesVentilateurAllume = 30;
    std::string m_NomDllSpk = "spk.dll";
};
