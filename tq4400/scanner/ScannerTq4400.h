#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "carriers/ServicesPasseVue.h"
#include "image/DescripteurImage.h"
#include "link/ScannerTq4400BasNiveau.h"
#include "platform/critical_section.h"
#include "runtime/ScannerTq4400StatusTextes.h"
#include "scanner/InterfaceAutoBalance.h"
#include "scanner/NomsImages.h"
#include "scanner/TamponAcquisition.h"
#include "scanner/TravailleurScanner.h"

class CDib;
class CGestionDonnees;
class CPasseVue;
class CPhotoPrescan;
class CScannerInterface;
class CSpkManager;
struct TimingsCCD;
struct GainsADC;
struct ResultatCalibration;
struct SEntreeFlash;

// The driver's scanner object: one per opened scanner, its own device link and command set. It
// owns the parameter set, the acquisition worker and the prescan's documents, keeps the pending
// GS error, and carries the operations behind the driver interface.
class CScannerTq4400 : public CScannerTq4400BasNiveau,
                       public CScannerTq4400StatusTextes,
                       public IServicesPasseVue
{
  public:
    static constexpr int PROTOCOLE_ATTENDU = 0x02000000;
    static constexpr std::size_t TAILLE_PARAMETRE_COURANT = 65536;
    static constexpr std::size_t TAILLE_CODE_BARRE = 72;

    // By local device name (empty: the first matching device), or by 1-based index into the last
    // enumeration. A device that cannot be opened leaves an object without worker or settings.
    CScannerTq4400(HWND fenetreClient, const char* nomDevice, SServicesScanner services = {});
    CScannerTq4400(HWND fenetreClient, int indexDevice, SServicesScanner services = {});
    ~CScannerTq4400() override;

    // ---- operations behind the driver interface
    int Donne_Resolution() override { return m_nResolution; }
    int Donne_TypeDocument() override;
    int Donne_Media() override { return m_ParametresCourants[2].second; }
    int Donne_TailleDocument() override { return m_ParametresCourants[3].first; }
    void Affecte_Resolution(int code) override { m_nResolution = code; }
    void ForceTypeDocument(bool force, int type) override;
    bool EstTypeDocumentForce() const { return m_bForceTypeDocument; }
    void Affecte_Media(int media) override { m_ParametresCourants[2].second = media; }
    void Affecte_TailleDocument(int taille) override { m_ParametresCourants[3].first = taille; }
    void Affecte_EtatSpk(bool utilise, BYTE qualite) override;
    bool ResetAndInit(const char* firmwareCpu, const char* firmwareLogique) override;
    // The pattern for the next scans: one running keeps naming its photos from the copy it took at its start.
    void Affecte_FormatNomImage(bool active, const char* format) override;
    // The host's pattern, taken only when, completed as Affecte_FormatNomImage completes it (a folder alone
    // names "scan%04d" in it), it holds one integer conversion and every photo a scan can give has a file
    // name under it; otherwise the reason is traced and the pattern in use kept.
    bool AccepteFormatNomImage(const char* format);
    bool ForceCalibration(bool force) override;
    bool Prescan(const _GIAInterface* analyse) override;
    bool Scan() override;
    bool AbortAndEject() override;
    int Donne_NbDocuments() override { return static_cast<int>(m_vPhotosPrescan.size()); }
    HGLOBAL Donne_DibPrescanDocument(int index, bool analyse) override;
    void Affecte_IndexPremierDocument(int premier) override;
    int Donne_IndexPremierDocument() const;
    const char* Donne_CheminImageScannee(int index) override;
    // The same path, under the pattern and first number as they stand, in a text of the caller's own.
    std::string CheminImageScannee(int index) const;
    // The image names as they stand: what the next scan takes.
    noms_images::SNomsScan Donne_NomsImages() const;
    // The names the last scan took at its start (null before the first): its photos are named from them.
    std::shared_ptr<const noms_images::SNomsScan> Donne_NomsScan() const;
    bool EstResolutionDisponible() override;
    bool Affecte_EtatSelection(int index, bool selectionne) override;
    bool Donne_Imprimabilite(int index) override;
    double Donne_ValeurPhotoPrescan(int index) override;
    int Donne_PresenceFilm(bool* present) override;
    int Donne_PresenceFilmSurPeriode(bool* present, HANDLE evenementArret) override;
    int Donne_PresenceCartouche(bool* present) override;
    int Donne_TypePasseVueEtErreur(int* type) override;
    int CheckConfigCode(bool global) override;
    STailleDib Donne_TailleTheoriqueDib(int code) override;
    int Donne_TailleDocumentDetectee() override { return m_ParametresCourants[3].second; }
    void GetBarCodeInfo(void* record44) override;
    void Donne_CodeBarreDocument(void* record28, int index) override;
    void Donne_DMinFilm(void* record12) override;
    CMTR_RawFrame* Donne_TrameMtrBrute(int index) override;
    CMTR_ProcessedFrame* Donne_TrameMtrTraitee(int index) override;
    bool Donne_DonneesMagnetiquesDocument(void* destination128, int index) override;
    int Donne_ParOptiqueAps(int index) override;
    void SetImageFramingOffset(int index, int offset) override;
    int GetImageFramingOffset(int index) override;
    bool RecalculateFraming(bool manuel) override;
    bool ControlScanner() override;
    // Creates the lamp object when missing and switches the lamp off.
    bool LampeOff();

    // ---- the carriers' services: the device commands they send, as the command set sends them
    bool MT_Control_Position(std::int32_t position) override;
    bool MT_Control_Eteint() override;
    bool MT_Status_TopMoteurCourant(std::int32_t* top) override;
    bool FC_Control_Ejecte() override;
    bool SPI_Control_EcritureReg(std::uint8_t module, std::uint32_t registre, std::uint32_t valeur) override;
    bool SPI_Control_LectureReg(std::uint8_t module, std::uint32_t registre) override;
    bool SPI_Status_LectureReg(std::uint8_t module, std::uint32_t registre, SRegistreSpi* resultat) override;
    bool DIA_Control_ZeroChariot() override;
    bool DIA_Control_DebutAutofocus(const void* parametres16) override;
    bool DIA_Control_PositionAutofocus(std::uint8_t position) override;
    bool DIA_Control_StopAutofocus() override;
    bool DIA_Control_ConsigneAutofocus(std::uint8_t consigne) override;
    bool DIA_Status_ZeroChariot(std::uint32_t* etat) override;
    bool DIA_Status_ZeroChariotInstanne(std::uint32_t* etat) override;
    bool DIA_Status_Autofocus(std::uint32_t* etat) override;
    bool DIA_Status_TailleAutofocus(std::uint32_t* taille) override;
    bool DIA_Status_NbLignesAutofocus(std::uint32_t* nbLignes) override;
    bool DIA_Status_PositionAutofocus(std::uint32_t* position) override;
    bool DIA_Status_ValeursAutofocus(std::uint32_t nbLignes, std::uint32_t* valeurs,
                                     std::uint32_t capacite) override;
    bool ADC_Control_Gains(std::uint8_t frontal, const void* gains24) override;
    bool CCD_Control_TimingRegs(TimingsCCD& timings) override;
    bool INT_Control_InfoAcq(const void* info20) override;
    bool INT_Control_Reinit(bool drapeau) override;
    bool GEN_Control_LBA(std::uint8_t canal, std::uint32_t adresseBloc) override;
    bool GEN_Status_LectureDataScan(void* tampon, std::uint32_t longueur, std::uint8_t flags) override;
    bool GEN_IR_Status_LectureDataScan(void* tampon, std::uint32_t longueur, std::uint8_t flags) override;
    int GEN_Donne_NbPixelsParLigne(const TimingsCCD& fenetre, int resolution) override;
    bool SRAM_Control_Ecriture_LutLogBaseInverse() override;
    bool EstModeDebug(std::uint32_t bits) const override;
    ParamAcqIntensite Donne_ParamAcqIntensite(int type) const override;
    TimingsCCD Donne_TimingsCalibres(int masque, int set) const override;
    GainsADC Donne_GainsCalibres(int masque, int set) const override;
    std::string Donne_DossierDebug() const override;

    // ---- GS error and warning model
    void HardwareErrorExist(SErreurScanner erreur) override;
    void HardwareWarningExist(SErreurScanner erreur) override;
    void SetGS_Error(int code, int action) override;
    int GetGS_Error() override { return m_nGSError; }
    virtual int GetGS_Action() { return m_nGSAction; }
    // 0xFFFF names the pending code; "[0x%04X] text".
    std::string GetGS_ErrorText(int code) const override;
    std::string GetGS_ActionText(int action) const override;
    std::string GetGS_WarningText(int warning) const override;
    std::string GetModeText(int mode) const override;
    std::string GetLedText(int led) const override;
    virtual void SetGS_Warning(int warning) { m_nGSWarning = warning; }
    virtual int GetGS_Warning() { return m_nGSWarning; }
    virtual bool IsGS_ErrorBlocking();
    bool GetScannerError(int* code, int* action);
    // Whether the scanner reports an error, read quietly; false when the read fails.
    bool Donne_EtatErreurScanner(bool* erreur);
    bool GetScannerErrorCorrected(bool* corrige);
    void PostError(int code, int action);

    // ---- object state
    CGestionDonnees* Donne_GestionDonnees() const { return m_pGestionDonnees.get(); }
    ITravailleurScanner* Donne_Travailleur() const { return m_pThread.get(); }
    // Waits for the worker's cycle to end; false when it still runs after a generous wait.
    bool AttendFinCycleTravailleur();
    // The defect-removal library, bound when the scanner was opened; null without a link.
    const CSpkManager* Donne_SpkManager() const { return m_pSpkManager.get(); }
    CPasseVue* Donne_PasseVueCourante() const { return m_pPasseVueCourante; }
    void Affecte_PasseVueCourante(CPasseVue* passeVue) { m_pPasseVueCourante = passeVue; }
    std::vector<std::unique_ptr<CPhotoPrescan>>& Donne_vPhotosPrescan() { return m_vPhotosPrescan; }
    CPhotoPrescan* Donne_PhotoPrescan(int index) const;
    int Donne_NbPhotosPrescan() const { return static_cast<int>(m_vPhotosPrescan.size()); }
    int Donne_ModeAcquisition() const override { return m_nModeAcquisition; }
    // 0 normal acquisitions, 1 encoder calibration, 2 RGB/IR offsets calibration.
    void Affecte_ModeCalibration(int mode) { m_nModeAcquisition = mode; }
    // The client's image catches (null unregisters); never owned. Read by the acquisition threads.
    void Affecte_ScannerInterface(CScannerInterface* interface) { m_pScannerInterface.store(interface); }
    CScannerInterface* Donne_ScannerInterface() const { return m_pScannerInterface.load(); }
    void Affecte_CycleDxEnCours(bool enCours) { m_bCycleDxEnCours = enCours; }
    bool EstCycleDxEnCours() const { return m_bCycleDxEnCours; }
    void Affecte_ResetEnCours(bool enCours);
    bool EstResetEnCours() const;
    bool EstInitialise() const { return m_bInitialise; }
    int Donne_ParametreCourant(int i) const;
    std::uint8_t* Donne_BufferParametreCourant(int i) const;
    void Affecte_ParametreCourant(int i, int valeur);
    const std::string& Donne_RapportReset() const { return m_strRapportReset; }
    bool Donne_bForceAPSEnBande() const { return m_bForceAPSEnBande; }
    void Affecte_bForceAPSEnBande(bool force) { m_bForceAPSEnBande = force; }
    const CInterfaceAutoBalance& Donne_InterfaceAnalyse() const { return m_InterfaceAnalyse; }
    // Cleared by the service program around tests that move the slide carriage by hand: the slide
    // carrier's insertion then leaves the carriage and the focus where they are.
    bool EstInitDiapoAutorisee() const override { return m_bInitDiapoAutorisee; }
    void Affecte_InitDiapoAutorisee(bool autorisee) { m_bInitDiapoAutorisee = autorisee; }
    // How far, in motor steps, the slide's window lies from the prescan's centre: measured by the
    // slide prescans of the centring calibrations (modes 3 and 4).
    int Donne_DecalageVertical() const { return m_nDecalageVertical; }
    int Donne_DecalageHorizontal() const { return m_nDecalageHorizontal; }
    void Affecte_DecalageVertical(int decalage) { m_nDecalageVertical = decalage; }
    void Affecte_DecalageHorizontal(int decalage) { m_nDecalageHorizontal = decalage; }
    void PostMessageClient(UINT message, WPARAM wParam, LPARAM lParam);

    // ---- settings and their rules
    int Donne_MasqueResolution() const;
    int Donne_MasqueResolutionAcquisition() const;
    void Affecte_TailleDocumentDetectee(int taille) { m_ParametresCourants[3].second = taille; }
    void Affecte_UtiliseSpk(bool utilise) override { m_bUtiliseSpk = utilise; }
    bool Donne_UtiliseSpk() const override { return m_bUtiliseSpk; }
    int Donne_QualiteSpk() const { return m_nQualiteSpk; }
    // The folder the photos' names fall in, as the settings stand.
    std::string Donne_RepertoireImages() const;
    bool EstResolutionSupportee(int type, int masque);
    void VerifieResolution120();
    STailleDib Donne_TailleParametres(int masque, int type);
    int Donne_NbPhotosEnMemoire(int masque, int type);

    // ---- carrier, presence, model
    int Donne_TypePasseVue();
    bool MesureSeuilDetectionFilm(int type, int* seuil);
    bool EstModelePro(bool* pro);

    // ---- flash files
    bool Flash_LitFichier(int index, const std::string& chemin);
    bool Flash_EcritFichier(int index, const std::string& chemin);
    bool Flash_EffaceFichiers();
    bool Flash_EcritFichiers(const std::vector<std::pair<int, std::string>>& fichiers);
    bool AttenteFinEcritureFlash();
    bool Flash_EtatEcritureOk();

    // ---- lamp, filter, fixed acquisitions, calibration pass
    bool Lamp_Set(std::uint32_t millivolt, bool infrarouge);
    bool Lamp_WaitSteady();
    bool CTL_LampeVoltage(int millivolt, bool force);
    bool CTL_LampeVoltageMedia(bool force) override;
    bool CTL_LampeVoltageCalibrationSetReduit();
    bool Affecte_EtatIR(bool infrarouge, bool force);
    bool Donne_EtatIR(bool* infrarouge);
    bool CTL_PositionFiltre(int position, bool init, bool attente);
    bool CTL_PositionFiltreMedia(bool init, bool attente) override;
    bool CTL_PositionFiltreObture(bool init, bool attente);
    // The step period of the filter disk's motor: the disk's speed.
    bool CTL_PeriodeFiltre(int periode);
    void ForcePositionFiltre() { m_bInitFiltre = true; }
    bool LectureGainsADC(const GainsADC& attendus);
    bool InitModeSimulation(int masque, std::uint32_t periodeLigne, const GainsADC* gains);
    bool LectureSommes12bits(const TimingsCCD& valeurs, int sommes[3]);
    bool AttenteStabilisationLampe(int nbReference, int nbMesure, double ecartMax, const char* nom);
    bool AcquisitionFixe(int canal, int masque, int nbLignes, const ResultatCalibration& resultat, int set,
                         int* pixelsParLigne, TamponAcquisition& tampon, bool sauve);
    bool CAL_Prescan2();
    int Donne_NbPixelsParLigne(int masque, int type);
    int Donne_ParamLutNoir() const { return 300; }
    int Donne_MasqueScan(int masquePrescan) const;
    bool EstLampeStable() const { return m_bLampeStable; }
    int Donne_PositionFiltre() const { return m_nPositionFiltre; }

    // ---- cycles and documents
    bool LancePrescan();
    bool Affecte_PositionsFrames(int nb, const std::int32_t* positions);
    void Affecte_BarCodeInfo(const void* record72);
    const SDescripteurImage* Donne_BufferPrescan() const;
    void Affecte_BufferPrescan(const SDescripteurImage* descripteur);
    std::unique_ptr<CDib> Donne_DibBandePrescan(bool analyse) const;
    void RenduPrescan(int index);
    static HGLOBAL CopieDibEnMemoireGlobale(const CDib* dib);
    const std::uint8_t* Donne_InfoAnalyse();
    bool Donne_EtatAnalyse();
    bool OuvreOrdreAnalyse();
    void Affecte_Progression(int valeur);
    void Affecte_DMinFilm(std::uint32_t rouge, std::uint32_t vert, std::uint32_t bleu);

  private:
    void InitialiseDonnees(SServicesScanner services);
    void TraceModeDebug() const;
    void LibereDocuments();
    // The common refusal of a start operation: a cycle running, or a scanner with an error.
    bool PeutDemarrer(const char* refus);
    // The file two selected documents would both be written to under these names, however their paths are
    // spelled, if any.
    std::optional<std::string> CheminCommunADeuxDocuments(const noms_images::SNomsScan& noms) const;
    // The pattern as it names the files: '/' separators, the working folder and "scan%04d" where it has none.
    static std::string MotifComplet(const char* format);
    // Why the photos of the scan to start could not all be written under these names, if so.
    std::optional<std::string> DefautNomsDuScan(const noms_images::SNomsScan& noms) const;
    void AjoutePhoto(SPhotoDemandee photo);
    bool AttenteFinMouvementFiltre();
    bool AttenteStandby();
    void Rapport(const char* format, ...) __attribute__((format(printf, 2, 3)));
    void RestaureFichiersFlash();
    void EcritFichiersSurcouple();

    std::unique_ptr<ITravailleurScanner> m_pThread;
    std::unique_ptr<CGestionDonnees> m_pGestionDonnees;
    std::unique_ptr<CSpkManager> m_pSpkManager;
    // Set and dropped by the worker's carrier watch while the host's thread reads it.
    std::atomic<CPasseVue*> m_pPasseVueCourante{nullptr};
    std::vector<std::unique_ptr<CPhotoPrescan>> m_vPhotosPrescan;
    SDescripteurImage m_BufferComplet{};
    // Entries 0 and 1: used count and a 64 KiB buffer; 2: forced document type and media;
    // 3: document size and detected document size. The worker's carrier watch reads the forced
    // type while the host's thread sets it.
    std::array<std::pair<std::atomic<int>, std::atomic<int>>, 4> m_ParametresCourants{};
    std::array<std::unique_ptr<std::uint8_t[]>, 2> m_BuffersCourants;
    std::atomic<bool> m_bForceCalibration{false};
    std::atomic<bool> m_bForceTypeDocument{false};
    bool m_bUtiliseSpk = false;
    int m_nQualiteSpk = 0;
    int m_nResolution = 3;
    int m_nPositionFiltre = 0;
    bool m_bInitFiltre = true;
    bool m_bResetEnCours = false;
    std::atomic<bool> m_bInitialise{false};
    // The image names as the host sets them, at any time from its thread: the whole pattern, the folder every
    // photo's name falls in (the pattern's folder part as formatted) and the first number; and the copy the
    // last scan took at its start, which its treatment and save threads name its photos from.
    mutable std::mutex m_VerrouNoms;
    bool m_bFormatNomImage = true;
    noms_images::SNomsScan m_Noms{.motif = "./scan%04d.jpg", .dossier = "./", .indexPremier = 0};
    std::shared_ptr<const noms_images::SNomsScan> m_pNomsScan;
    std::string m_strCheminImage;
    std::atomic<CScannerInterface*> m_pScannerInterface{nullptr};
    int m_nProgression = -1;
    std::array<std::uint32_t, 3> m_DMin{};
    CInterfaceAutoBalance m_InterfaceAnalyse;
    std::array<std::uint8_t, 4> m_FlagsAnalyse{};
    mutable std::mutex m_Mutex;
    // One cycle start at a time: two host threads, or the host and the worker's DX pass, would both find
    // the worker idle and fill its photo collection together. A critical section: the virtual clock
    // counts a thread waiting on it as blocked, so the holder's pauses do not wait for it in real time.
    platform::CriticalSection m_VerrouCycles;
    std::array<std::uint8_t, TAILLE_CODE_BARRE> m_BarCodeInfo{};
    int m_nMasqueResolutionPrescan = 8;
    std::atomic<bool> m_bCycleDxEnCours{false};
    std::atomic<int> m_nModeAcquisition{0};
    int m_nTypePasseVueCalibre = 0;
    bool m_bForceAPSEnBande = false;
    std::atomic<bool> m_bInitDiapoAutorisee{true};
    std::atomic<int> m_nDecalageVertical{0};
    std::atomic<int> m_nDecalageHorizontal{0};
    std::atomic<int> m_nGSError{0};
    std::atomic<int> m_nGSAction{0};
    std::atomic<int> m_nGSWarning{0};
    std::atomic<int> m_nDernierWarning{0};
    bool m_bLampeStable = false;
    std::string m_strRapportReset;
    SServicesScanner m_Services;
};
