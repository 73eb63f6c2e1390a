#pragma once

#include "diag/DiagBatch.h"
#include "diag/DiagMedia.h"
#include "diag/DiagnosticPageManager.h"
#include "diag/ResultatsProcedures.h"

#include "measure/MeasureVector.h"
#include "runtime/SmartVersion.h"
#include "scanner/ScannerInterface.h"
#include "sensito/DiagLinearitySaturation.h"
#include "shell/SmartString.h"

#include "platform/Rect.h"
#include "platform/win_types.h"

#include <array>
#include <cstdint>
#include <ctime>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

class CBufferAcquisition;
struct ConsignesPV;
class CDiagnosticInterface;
class CDiagnosticManager;
class CFichierTexte;
class CIniLecture;
class CMeasureImage;
class CMeasureSeries;
class CMeasureSeriesColored;
class CMoyenneLignesCCD;
class CMoyenneLignesCCDIR;
struct ResultatCalibration;
class CScannerTq4400;
class CDibBorderFinder;
struct SOutilMesure;

// One diagnostic test: its definition from the catalogue and its kind, its
// state, verdict, measures and times, its line in the diagnostic file, and
// its run on the scanner. Everything runs on the GUI thread; the image
// catches are the scanner's and run on its threads.
class CDiagnostic : public CScannerInterface, public CDiagnosticPageTest
{
  public:
    enum eEtat
    {
        ETAT_INCONNU = 0,
        ETAT_EN_COURS = 1,
        ETAT_A_QUALIFIER = 2,
        ETAT_ACCEPTE = 3,
        ETAT_REJETE = 4,
        ETAT_INUTILE = 5,
    };
    enum eCondition
    {
        CONDITION_AUCUNE = 0,
        CONDITION_SANS_PASSE_VUE = 1,
        CONDITION_PASSE_VUE_QUELCONQUE = 2,
        CONDITION_PASSE_VUE_135 = 3,
        CONDITION_PASSE_VUE_APS = 4,
        CONDITION_PASSE_VUE_120 = 5,
        CONDITION_PASSE_VUE_DIAPO = 6,
    };
    static constexpr int NB_TABLES_PHOTOS = 6;
    static constexpr int NB_PHOTOS_TABLE = 100;
    static constexpr int COULEUR_PLAINE = 0;
    static constexpr int COULEUR_SUCCES = 3;
    static constexpr int COULEUR_ECHEC = 10;
    static constexpr const char* RESULTAT_SCANNER_PERDU = resultats::SCANNER_PERDU;

    CDiagnostic(int id, CDiagnosticInterface* interface, CDiagnosticManager* owner,
                CDiagnosticManager* manager);
    ~CDiagnostic() override;

    void Define(int categorie, int theme, int genre, const char* titre, int condition, int media,
                std::uint8_t extraHauteurAps);
    void SetProcedure(const std::string& titre, const char* version, int manuel, const std::string& entete);
    void SetMeasureHeader(const std::string& entete);
    // The measure of that name; an unknown name is traced, shown in a box,
    // and gives the vector's spare cell.
    double& GetMeasure(const char* nom);

    void SetDiagnosticInterface(CDiagnosticInterface* interface) { m_pInterface = interface; }
    void SetScanner(CScannerTq4400* scanner) { m_pScanner = scanner; }
    CDiagnosticInterface* Donne_Interface() const { return m_pInterface; }
    CScannerTq4400* Donne_Scanner() const { return m_pScanner; }
    CDiagnosticManager* Donne_Manager() const { return m_pManager; }

    // "<diagnostic folder>/<scanner name>/" and "<that folder><scanner name>_<suffix>".
    std::string GetResultFolder() const;
    std::string GetResultFileName(const std::string& suffixe) const;

    // ---- state, display and result line
    bool IsUnknown() const { return m_nEtat == ETAT_INCONNU; }
    bool IsRunning() const { return m_nEtat == ETAT_EN_COURS; }
    bool IsQualify() const { return m_nEtat == ETAT_A_QUALIFIER; }
    bool IsAccepted() const { return m_nEtat == ETAT_ACCEPTE; }
    bool IsRejected() const { return m_nEtat == ETAT_REJETE; }
    bool IsUseless() const { return m_nEtat == ETAT_INUTILE; }
    bool IsBatch() const { return m_pBatch != nullptr; }
    bool IsInBatch() const { return m_nBatchCourant != -1; }

    // A final state dates the end; a test that is not a batch has the batches
    // recomputed; save writes the diagnostic file.
    void SetState(int etat, bool sauve);
    void SetStateUnknown() { SetState(ETAT_INCONNU, false); }
    void SetStateRunning() { SetState(ETAT_EN_COURS, false); }
    void SetStateQualify() { SetState(ETAT_A_QUALIFIER, false); }
    void SetStateAccepted(bool sauve) { SetState(ETAT_ACCEPTE, sauve); }
    void SetStateRejected(bool sauve) { SetState(ETAT_REJETE, sauve); }
    void SetStateUseless(bool sauve) { SetState(ETAT_INUTILE, sauve); }
    // The batch recomputation's own setter: the state alone.
    void StoreState(int etat) { m_nEtat = etat; }
    void SetStateFromText(const std::string& texte);
    // Result, advice and state back to empty and Unknown, nothing else.
    void Reset();
    void UpdateInterface(bool montreTitre) override;
    void AddToTestList();
    void Abort(HWND fenetre) override;

    static const char* GetStateText(int etat);
    static const char* GetStateShortText(int etat);
    const char* GetStateText() const { return GetStateText(m_nEtat); }
    const char* GetStateShortText() const { return GetStateShortText(m_nEtat); }
    // The state as the page shows it, and whether its line is ticked.
    std::string TexteEtatAffiche() const;
    bool EstCoche() const override;

    // The test's line of the diagnostic file; false when the write failed.
    bool WriteResultLine(CFichierTexte& fichier);
    std::string FormatResultLine() const;
    // The test's line among the lines of a file read once (the last matching line wins).
    void ReadResultLine(const std::vector<std::string>& lignes);
    void ReadResultLine(CFichierTexte& fichier);
    // A line of this test as a record holds it, its times as written: a line of the older form without times
    // stays undated, and so older than any dated one, when one record takes it from another.
    void ReprendLigne(const std::string& ligne);
    // Whether the line is this test's (its name and version, quoted or not).
    bool EstLigneDuTest(const std::string& ligne) const;

    // ---- run
    void Run(HWND fenetre) override;
    // The operator's verdict from the page, saved.
    void SetVerdict(eVerdict verdict) override;
    // The driver's notifications and the page's help request (WM_USER+545).
    bool HandleMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& resultat) override;
    // The test's help page on its display.
    void ShowHelp() override;
    void Select(HWND page) override;
    void RunBatch(HWND fenetre);
    // 1 the medium is in, 0 the operator cancelled (the test is then Rejected).
    int CheckMedia();
    // The page's progress bar back to 0, as the kinds that start an acquisition leave it before their
    // first medium prompt.
    void ProgressionAZero();
    // 1 go on, 0 cancelled (Rejected), -1 the scanner did not answer.
    int CheckStartCondition();
    int CheckNoFilmCarrier() { return CheckCarrier(CONDITION_SANS_PASSE_VUE); }
    int CheckAnyFilmCarrier() { return CheckCarrier(CONDITION_PASSE_VUE_QUELCONQUE); }
    int CheckFilmCarrier135() { return CheckCarrier(CONDITION_PASSE_VUE_135); }
    int CheckFilmCarrierAPS() { return CheckCarrier(CONDITION_PASSE_VUE_APS); }
    int CheckFilmCarrier120() { return CheckCarrier(CONDITION_PASSE_VUE_120); }
    int CheckFilmCarrierSlide() { return CheckCarrier(CONDITION_PASSE_VUE_DIAPO); }
    // The two common endings of a run.
    void EndNotImplemented();
    void EndScannerLost();
    // Dispatches every pending message of this thread.
    static void PumpMessages();
    // The run's parameter reader on the test's section (null outside a run).
    CIniLecture* Donne_Parametres() const { return m_pParametres.get(); }

    // ---- bench tests without film
    // One fixed acquisition of 50 lines with these timings and gains; each image asked (non-null)
    // receives its channel of lines 30 to 49. 0, or -1 when an acquisition failed.
    int LaunchAcquisition(int resolution, int lenD, int hBlankD, int hBlankF, int lenF, int gainR, int gainG,
                          int gainB, int offsetR, int offsetG, int offsetB, int logR, int logG, int logB,
                          int logIR, int tgD, int tgF, CMeasureImage* rouge, CMeasureImage* vert,
                          CMeasureImage* bleu, CMeasureImage* infrarouge, CMeasureImage* somme);
    // One colour acquisition with the record's settings; the lines stay in the record.
    bool AcquisitionBufferRGB(CBufferAcquisition& acquisition);
    // The carrier's barcode LEDs: 0 when the test reached its verdict, -1 when a command failed.
    int TestCommandLeds();

    // ---- log, graph and pictures
    void Log(const std::string& texte, const char* fichier, int ligne);
    void LogWithColour(int couleur, const std::string& texte, const char* fichier, int ligne);
    void ResetDisplay(bool dansBatch);
    void SetGraphRange(double xMin, double xMax, double yMin, double yMax);
    int AddGraphCurve(const CMeasureVector* valeurs, COLORREF couleur, bool echelleAuto);
    // False without a display or picture, or when the JPEG cannot be written.
    bool SaveGraphPicture(const char* nom, const char* dossier);
    bool SaveMeasureImage(const CMeasureImage& image, const std::string& chemin);
    // 1 the switch stands at the expected position, 0 elsewhere, -1 unreadable.
    int CheckScsiSwitchPosition(int attendue, int& position);

    // ---- the test's own files beside the record: pictures, curves and dumps
    // Each keeps the whole file or leaves the earlier one as it was (an appended text is taken back); false
    // when the file is not kept, which the test then says.
    bool GardeJpeg(const std::string& chemin, const CDib& image);
    bool GardeBmp(const std::string& chemin, CDib& image);
    bool GardeTexte(const std::string& chemin, const std::string& texte, bool ajoute);
    // One "%.3lf" line a value, as the series' own file.
    bool GardeSerie(const std::string& chemin, const CMeasureVector& valeurs);
    // A file of the run that was not kept, with the errno of the failure (0 unknown): traced, and said in the
    // technician's words once per fault, on the page's log and after the result shown (on the batch running
    // the test too) until the next run.
    void FichierNonGarde(const std::string& chemin, int erreur);
    // A file of the run kept: it goes with this test's verdict. True.
    bool FichierGarde(const std::string& chemin);
    // The result text as the page shows it: the files the run could not keep follow it.
    std::string TexteResultatAffiche() const;

    // ---- film motor, encoders and slide carrier
    // Each returns 0 with its verdict set, -1 when a scanner command failed (the run then ends
    // with the lost scanner).
    int MotorIntensity();
    int IntensityCycling();
    int IntensityAllRes135() { return IntensityAllRes(0); }
    int IntensityAllResAPS() { return IntensityAllRes(1); }
    int IntensityAllRes120() { return IntensityAllRes(2); }
    int IntensityAllResDia() { return IntensityAllRes(3); }
    int IntensityAllRes(int porteur);
    int EncoderTest(HWND fenetre);
    // The slide carrier: its encoder test, the autofocus inertia (255 on any failure) and the
    // carriage and autofocus moves they are made of.
    int TestCodeurDiapo();
    int MesureInertieAutofocus(int repetitions, int positions);
    bool ZeroChariot();
    bool PositionneChariot(int position);
    bool PositionneAutofocus(int position);
    // One register of SPI device 0, 0 on failure.
    int LitRegistreSpi(int registre);
    // The transmission play: 0 done, 1 stopped by the operator, -1 a command failed.
    int MesureJeu(HWND fenetre);
    // The encoder file of test 52, 80, 104 or 126 in the folder: its 500 values and their peaks and waves.
    bool VerifieFichierCodeur(const std::string& dossier, int test);
    void AnalyseCodeur(int test, const std::vector<double>& valeurs, int& pics, int& ondes, bool affiche);
    // Every "cod<carrier>.ini" of the folder and its subfolders, whatever the letter case.
    bool ChercheFichiersCodeur(const std::string& dossier, const std::string& porteur, int test);
    int CalibrationAlgo();
    // The slide encoder calibration slots, merged into the slide carrier's encoder file.
    bool SauveCalibrationDiapo(int slot);
    bool FusionneCalibrationsDiapo();

    // ---- belt test and encoder calibration
    // Middle scan resolution, the set-points (the default record when null) with the letter's direction
    // ('R' backwards), then the motor on for 'F' or 'R' and off otherwise; -1, Rejected, on a failure.
    int StartMotor(char sens, const ConsignesPV* consignes);
    // The APS belt: the edges of the gate's band of light at 250 stops of the film drive; 0 Accepted,
    // -1 when a command or an acquisition failed.
    int TestBelt();
    // The driver's encoder calibration on the scan just made, then the carrier's encoder file checked; the
    // slide carrier's ten runs fill the calibration slots, merged after the last.
    LRESULT CheckEncoderCalibration(HWND fenetre);

    // ---- kept images
    void SetPhoto(int table, int index, CDib* image);
    CDib* GetPhoto(int table, int index) const;
    void SelectPhoto(int table, int index, bool selection);
    bool IsPhotoSelected(int table, int index) const;
    void ReleaseImages();

    // ---- positions measured on scans
    // One cross search: the finder holding the picture, the variant (0 a dark cross, otherwise a
    // bright one), the expected point and the rectangle (both moved by the operator's placing), the
    // found point, and the label and parent of the operator's sheet.
    struct SRechercheCroix
    {
        const CDibBorderFinder* chercheur = nullptr;
        int variante = 0;
        CPoint reference;
        CRect rectangle;
        CPoint trouve;
        bool trouvee = false;
        std::string libelle;
        HWND parent = nullptr;
    };
    // Searches until a cross is found or the operator gives up; without a cross the point is (0, 0).
    void FindCross(SRechercheCroix& recherche);
    // Both rectangles framed and both points crossed, saved as the picture of that kind (0 RGB,
    // 1 IR, 2 Prescan, 3 Scan) in the result folder; false when nothing was written.
    bool SaveCrossDetectionImage(const CDib& image, const CRect& rectangleA, CPoint pointA,
                                 const CRect& rectangleB, CPoint pointB, int genre);
    // The zone framed one pixel outside, saved for the pass (0 prescan, 1 scan); false otherwise.
    bool SaveMeanFilmZoneImage(const CDib& image, const CRect& zone, int photo, int passe);
    // The test's measurement tools, kept until its images are released; the catches add to them.
    void AjouteOutil(std::shared_ptr<SOutilMesure> outil);
    std::vector<std::shared_ptr<SOutilMesure>> Donne_Outils() const;
    void RetireOutil(const SOutilMesure* outil);
    // The sheet of that kind and caption over the test's tools, when it has any.
    void AfficheOutils(unsigned genre, const std::string& legende, HWND parent);
    // The automatic black-edge search on a scanned photo (driver's treatment thread).
    void ChercheBordsNoirs(const CDib* image, int index);

    // ---- plain fields
    int Donne_Id() const { return m_nId; }
    const std::string& Donne_NomCatalogue() const { return m_strNomCatalogue; }
    int Donne_Genre() const { return m_nGenre; }
    int Donne_Categorie() const { return m_nCategorie; }
    int Donne_Theme() const { return m_nTheme; }
    int Donne_Etat() const { return m_nEtat; }
    int Donne_Manuel() const { return m_nManuel; }
    int Donne_Condition() const { return m_nCondition; }
    CDiagMedia& Donne_Media() { return m_Media; }
    const CDiagMedia& Donne_Media() const { return m_Media; }
    const CDiagBatch* Donne_Batch() const { return m_pBatch.get(); }
    const CSmartVersion& Donne_Version() const { return m_Version; }
    const std::string& Donne_Nom() const { return m_strNom; }
    const std::string& Donne_NomSection() const { return m_strSection; }
    const std::string& Donne_Titre() const { return m_strTitre; }
    const std::string& Donne_Instructions() const { return m_strInstructions; }
    const std::string& Donne_Resultat() const { return m_strResultat; }
    const std::string& Donne_Conseil() const { return m_strConseil; }
    void Affecte_Resultat(const std::string& resultat) { m_strResultat = resultat; }
    void Affecte_Conseil(const std::string& conseil) { m_strConseil = conseil; }
    std::uint8_t Donne_ExtraHauteurAps() const { return m_nExtraHauteurAps; }
    int Donne_MediaDiapoRetenu() const { return m_nMediaDiapoRetenu; }
    void Affecte_MediaDiapoRetenu(int media) { m_nMediaDiapoRetenu = media; }
    int Donne_PrescanHauteResolution() const { return m_nPrescanHauteResolution; }
    void Affecte_PrescanHauteResolution(int valeur) { m_nPrescanHauteResolution = valeur; }
    int Donne_EtapeAcquisition() const { return m_nEtapeAcquisition; }
    void Affecte_EtapeAcquisition(int etape) { m_nEtapeAcquisition = etape; }
    int Donne_NbExecutions() const { return m_nNbExecutions; }
    void Affecte_NbExecutions(int nombre) { m_nNbExecutions = nombre; }
    int Donne_BatchCourant() const { return m_nBatchCourant; }
    void Affecte_BatchCourant(int batch) { m_nBatchCourant = batch; }
    CMeasureVector& Donne_Mesures() { return m_Mesures; }
    const CMeasureVector& Donne_Mesures() const { return m_Mesures; }
    const std::string& Donne_NomsMesures() const { return m_NomsMesures.Texte(); }
    // Every figure back to 0: the figures of another scanner's record never stay with this one.
    void EffaceMesures();
    // The state held is in no diagnostic file (a save failed since it was given): shown so, and never ticked,
    // until a save records it.
    bool EstNonSauve() const { return m_bNonSauve; }
    void Affecte_NonSauve(bool nonSauve);
    std::time_t Donne_HeureDebut() const { return m_HeureDebut; }
    std::time_t Donne_HeureFin() const { return m_HeureFin; }
    void Affecte_HeureDebut(std::time_t heure) { m_HeureDebut = heure; }
    void Affecte_HeureFin(std::time_t heure) { m_HeureFin = heure; }
    HWND Donne_Fenetre() const { return m_hFenetre; }
    int Donne_LargeurGraphe() const { return m_nLargeurGraphe; }
    int Donne_HauteurGraphe() const { return m_nHauteurGraphe; }
    // Measure objects the procedures make during a run, freed with the images.
    void GardeObjet(std::shared_ptr<void> objet) { m_vObjets.push_back(std::move(objet)); }

    // ---- line averages, linearity and saturation, film zone densities
    static constexpr int NB_MOYENNES_ZONE = 50;
    // A fixed line average of the colour channels, or of the infrared one, at a resolution code (1 high
    // scan, 2 middle scan, 3 high prescan, 4 middle prescan) after the leading lines; the picture, when
    // given, receives the kept lines. False when the acquisition failed or left no line to average.
    bool AcquisitionMoyenneLignesCCDRGB(int resolution, int nbLignes, int lignesIgnorees,
                                        const ResultatCalibration& parametres, int set,
                                        CMoyenneLignesCCD& moyenne, bool debug, CDib* image);
    bool AcquisitionMoyenneLignesCCDIR(int resolution, int nbLignes, int lignesIgnorees,
                                       const ResultatCalibration& parametres, int set,
                                       CMoyenneLignesCCDIR& moyenne, bool debug, CDib* image);
    // A packed sample less its black, field by field; an infrared level times factor / 512, at most 255.
    static std::uint32_t SoustraitNoir(std::uint32_t valeur, std::uint32_t noir);
    static std::uint8_t CompenseIR(std::uint8_t valeur, std::uint16_t facteur);
    // Zone means of a raw record (end bounds exclusive, kept inside the record); false or 0 when the
    // zone holds no value.
    static bool PackedZoneMeans(const std::uint32_t* valeurs, int parLigne, int lignes, int colonne,
                                int ligne, int colonneFin, int ligneFin, double& m1, double& m2, double& m3);
    static double PlaneZoneMean(int plan, const std::uint16_t* valeurs, int parLigne, int lignes, int colonne,
                                int ligne, int colonneFin, int ligneFin);
    // The compensation, from the minimum upward, whose averaged difference is the smallest for the channel.
    static int MeilleureCompensation(const std::vector<std::array<double, 3>>& table, int minimum, int canal);
    // The film zone settings: "scanbench.ini" [MEAN_FILM_ZONE] for test 294, the test's section otherwise.
    struct SReglagesZone
    {
        CRect zone;
        int photos = 0;
        int iterations = 4;
        int sauvePrescanRendu = 0;
        int sauvePrescanDensite = 0;
        int sauveScanRendu = 0;
        int sauveScanDensite = 0;
        int compensationMin = -2;
        int compensationMax = 4;
        std::string nomPrescan;
        std::string nomScanHR;
        std::string nomScanMR;
    };
    SReglagesZone LitReglagesZone() const;
    // Why settings cannot be measured; empty when they can.
    static std::string VerifieReglagesZone(const SReglagesZone& reglages, bool surEx);
    // A driver's dump name from a pattern of the settings: one index, the rest literal; empty when it
    // would leave the dump folder.
    static std::string NomDumpZone(const std::string& motif, int photo);
    // Kinds 95 and 67 before their acquisitions: false, the test refused, on unusable settings.
    bool DemarreZone(bool surEx);
    void DemarreSurEx();
    void DemarreLinearite();
    LRESULT MeanFilmZonePrescanEnded(HWND fenetre);
    LRESULT MeanFilmZoneScanEnded(HWND fenetre);
    LRESULT SurExPrescanEnded(HWND fenetre);
    LRESULT SurExScanEnded(HWND fenetre);
    LRESULT QuantifPrescanStep(HWND fenetre);
    LRESULT ControlPrescanStep(HWND fenetre);
    LRESULT QuantifScanStep(HWND fenetre);
    LRESULT ControlScanStep(HWND fenetre);
    // The raw catches of the measuring tests (driver's worker thread).
    void CatchRawDensites(bool scan, ALGImage* image, int index);
    // The set-up of kinds 68 and 69 from their linearity part.
    void PrepareKindLinearite(std::uint32_t& modeDebug, bool& spk, int& hauteResolution);
    // The raw zone means of a photo: prescan channels or scan planes 1 to 3.
    std::array<double, 3> MoyennesZone(bool scan, int photo) const;
    CDiagLinearitySaturationQuantif& Donne_Quantif() { return m_Quantif; }
    CDiagLinearitySaturationControl& Donne_Controle() { return m_Controle; }

  private:
    void LitLigne(const std::string& ligne, bool dateLesAnciennes);
    CDiagLinearitySaturationType& PrepareLinearite();
    void ZoneRawPrescan(const ALGImage* image, int index);
    void ZoneRawScan(const ALGImage* image, int index);
    void AjouteTexteZone(const char* fichier, int photo, const std::string& texte);
    void RenommeDumpZone(const std::string& motif, const std::string& dossier, int photo,
                         const std::string& nouveau);
    bool SauveZone(int regle, int iterations) const;
    void EchecImagePrescan();
    bool ZonePrescanPhoto(const SReglagesZone& reglages, int photo, bool surEx);
    void ZoneScanPhoto(const SReglagesZone& reglages, int photo, bool surEx);
    bool ChercheCroixLinearite(const CDib& image, const CRect& rectangle, const char* quoi, CPoint& trouve);
    LRESULT EtapePrescanLinearite(CDiagLinearitySaturationType& partie);
    LRESULT EtapeScanLinearite(CDiagLinearitySaturationType& partie, bool controle);
    // Stops the cycle (the film rewound or ejected) and goes on with suite when it has ended.
    void AbandonnePuis(std::function<void()> suite);

  public:
    // ---- sharpness, CoeffG and lens wedge
    // The scan-end evaluations of the sharpness target (kinds 30, 34, 36, 37) and of the 120 white
    // edge: the zones measured, the sheet shown, the verdict set; 0.
    LRESULT EvalueNettete(HWND fenetre);
    LRESULT EvalueBordBlanc(HWND fenetre);
    // The verdict texts and states from the tool's figures; test 38 and 46 steer their companions.
    void ConclusionNettete(const SOutilMesure& outil, bool milieuOk, bool hautBasOk, double facteur);
    // True when the larger figure times the accepted share exceeds their difference.
    bool EcartHautBasAccepte(double haut, double bas) const;
    // False when the APS scan at index 0 shows the target turned round (the film loaded the other way).
    bool VerifieOrientationAps() const;
    // Kind 35: the lens turns and the wedge from test 38's distances, shown to the operator; 0.
    int AjusteLentilleEtCale(HWND fenetre);
    // The manager's series a test's sheet shows, with its history flag and its sharpness option
    // (-1 for none); no series for a sheet without one.
    struct SSerieFeuille
    {
        CMeasureSeries* serie = nullptr;
        int historique = 0;
        int optionSharp = -1;
        // The barcode lens sheet: the bottom and top interfaces' series and the interfaces' height (mm).
        CMeasureSeriesColored* codeBarreBas = nullptr;
        CMeasureSeriesColored* codeBarreHaut = nullptr;
        double hauteurCodeBarre = 0.0;
    };
    SSerieFeuille Donne_SerieFeuille() const;

    // ---- acquisition road (GUI thread)
    // Sets the driver up for the test's kind and starts the prescan; a kind
    // without set-up returns after the common steps.
    void StartScanCycle();
    // The page's notifications WM_APP+1..+6, +9 and +10; false for another message.
    bool HandleNotification(UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT OnPrescanBegin(WPARAM, LPARAM) { return 0; }
    LRESULT OnPrescanDxEnded(WPARAM, LPARAM);
    LRESULT OnPrescanEnded(WPARAM, LPARAM);
    LRESULT OnScanBegin(WPARAM, LPARAM) { return 0; }
    LRESULT OnScanEnded(WPARAM, LPARAM);
    LRESULT OnScannerError(WPARAM code, LPARAM action);
    // Runs what a step left for the end of the cycle it stopped, if anything.
    LRESULT OnScanAborted(WPARAM, LPARAM);
    LRESULT OnFrameFinderStatus(WPARAM statut, LPARAM);
    // False (and the test failed, the film ejected) when the photo did not arrive.
    bool VerifyScanImage(int index);
    void LitSeuilsPistesMagnetiques(int& min3Lues, int& max2Lues, int& max1Lue, int& max0Lue, int& min3Bonnes,
                                    int& max2Bonnes, int& max1Bonne, int& max0Bonne);
    LRESULT QualifieImageIR(HWND fenetre);
    LRESULT VisualiseImages(HWND fenetre);
    LRESULT CycleEndurance(HWND fenetre);
    void AfficheMesures(HWND parent);
    // The test's two lines of the printed diagnostic file, fields separated by ';'.
    void FormatReport(std::string& entete, std::string& valeurs) const;
    // Log lines written by the catches, handed to the page (GUI thread).
    void VideLogsEnAttente();

    std::time_t Donne_FinEndurance() const { return m_FinEndurance; }
    void Affecte_FinEndurance(std::time_t fin) { m_FinEndurance = fin; }
    int Donne_CompteurSelectionEndurance() const { return m_nSelectionEndurance; }
    void Affecte_CompteurSelectionEndurance(int compteur) { m_nSelectionEndurance = compteur; }
    int Donne_CompensationCourante() const { return m_nCompensationCourante; }
    int Donne_CyclesEndurance() const { return m_nCyclesEndurance; }
    void Affecte_CyclesEndurance(int cycles) { m_nCyclesEndurance = cycles; }

    // An image the measurement sheet shows with a plain measurement tool; the image stays the table's.
    struct SImageMesure
    {
        std::string titre;
        CDib* image = nullptr;
    };
    const std::vector<SImageMesure>& Donne_ImagesMesure() const { return m_vImagesMesure; }
    // The sheet's kind and caption for the test; false for a test without sheet.
    static bool FeuilleMesures(int test, unsigned& genre, std::string& legende);

    // ---- CCD line and filter disk
    // An image of the test's measurement sheet, kept with the test's objects.
    void AjouteImageMesure(const std::string& titre, std::shared_ptr<CDib> image);

    // ---- the "Save" test: results and settings into the scanner's flash, or onto a removable medium
    // 1 when the identity is missing; the test's state tells the rest.
    int Sauvegarde(HWND fenetre);
    int SauvegardeFlash();
    // 0 after a copy attempt, 1 when the medium or a file was refused.
    int CopieDisquette();

    // ---- endurance, cartridge and CHP check
    // One reference cartridge of the APS CHP check, as the check expects it.
    struct SCartoucheChp
    {
        std::string fabricant;
        int fid1 = 0;
        int fid2 = 0;
        int nbVues = 0;
        int codage = 0; // non-zero optical, 0 magnetic
        std::string chp;
    };
    // The APS CHP check: its limits, its counters and its cartridges, the current one and its FID
    // (FID1 x 1000 + FID2).
    struct SVerificationChp
    {
        int nbCartouches = 0;
        int maxFidFaux = 0;
        int maxErreursPrescan = 0;
        int tauxChpFaux = 0;
        int maxCartouchesRejetees = 1;
        int pourcentVuesRejet = 50;
        int fidFaux = 0;
        int erreursPrescan = 0;
        int vuesComparees = 0;
        int vuesFausses = 0;
        int cartoucheCourante = 0;
        int fidAttendu = 0;
        int cartouchesRejetees = 0;
        std::vector<SCartoucheChp> cartouches;
    };
    SVerificationChp& Donne_VerificationChp() { return m_Chp; }
    // Asks for the next cartridge and its FID and starts its prescan, or after the last one writes
    // the summary and the verdict: 0, or -1 when the operator cancelled or no cartridge was inserted.
    int ChpCartridgeStep(HWND fenetre);
    // The CHP check of the cartridge just prescanned, then the next cartridge's step.
    LRESULT VerifieCodeBarreAps(HWND fenetre);

    // ---- 135 DX code and barcode lens
    static constexpr int NB_LECTURES_DX = 8;
    // The DX texts of the 135 DX check's reads, one a read.
    std::array<std::string, NB_LECTURES_DX>& Donne_TextesDx() { return m_TextesDx; }
    // The 135 DX check at a prescan end: the read kept, then the next read started or the verdict set; 0.
    LRESULT VerifieCodeDx(HWND fenetre);
    // The barcode lens check at a DX pass end: the first pass kept and the second asked for, then the
    // composed picture measured on the sheet and judged; 0.
    LRESULT VerifiePositionCodBarLens(HWND fenetre);

    // ---- photo table flags
    void ClearSelections(int table);
    int CountSelected(int table) const;
    // The k-th selected index, -1 when k is outside 0..count-1.
    int SelectedIndex(int table, int k) const;
    // The highest selected index, 0 when none is.
    int LastSelected(int table) const;

    // ---- image catches (driver's threads): copies into the photo tables
    void CatchFullPrePrescan(CDib* image) override;
    void CatchFullPrescan(CDib* image) override;
    void CatchBeforeDustRemoval(CDib* image, int position, int index) override;
    void CatchRawScanDib(CDib* image, int position, int index) override;
    void CatchRawPrescan(ALGImage* image, int index) override;
    void CatchRawScan(ALGImage* image, int index) override;
    void CatchAfterAE(CDib* image, int position, int index) override;
    void CatchIRRaw(CDib* image, int position, int index) override;
    void CatchIRBuilt(CDib* image, int position, int index) override;

  private:
    struct SPhoto
    {
        std::unique_ptr<CDib> image;
        bool selection = false;
    };

    // Null outside the tables.
    const SPhoto* Photo(int table, int index) const;
    SPhoto* Photo(int table, int index);
    int CheckCarrier(int condition);
    void RunProcedure();
    // True the first time the run meets that fault.
    bool RetientFichierNonGarde(const std::string& defaut, const std::string& nom);
    // The per-kind set-up; false for a kind without one.
    bool PrepareKind(CIniLecture& parametres);
    void PrepareCompensation(CIniLecture& parametres, int etape, int& hauteResolution, bool sommeFichiers);
    void LogPhotosAScanner();
    void LaunchPrescan();
    void ScanStep(int requis);
    // Starts the prescan or the scan (quoi), trying again while the scanner reports an error state; after the
    // last try the test is rejected "FAIL : <quoi> not ready" and the film ejected.
    void DemarreAvecEssais(const std::function<bool()>& demarre, const char* quoi);
    void FailAcquisition(const std::string& texte, bool conseil);
    void CheckMagneticTracks(int nbPhotos);
    void DisplayApsDx();
    void SelectEndurancePhotos(int nbPhotos, int requis);
    // Keeps a copy (turned by 90 degrees when asked, empty when asked) and queues the log line.
    void GardeCopie(int table, int index, const CDib* image, bool tourne, bool vide, const char* ligne);
    void LogDepuisThread(const std::string& texte);
    // The end of a linearity diagnostic's run (kinds 68 and 69, nothing for the others): its progress bar
    // closed; cancelled, the results folder it made removed while it holds no measure.
    void FinLinearite(bool annule);

    const int m_nId;
    std::string m_strNomCatalogue;
    int m_nGenre = 0;
    int m_nCategorie = 0;
    int m_nTheme = 0;
    int m_nEtat = ETAT_INCONNU;
    int m_nManuel = 0;
    int m_nCondition = 0;
    std::vector<std::vector<double>> m_CreneauxDiapo; // the slide encoder calibrations kept, by slot
    CDiagMedia m_Media;
    int m_nPrescanHauteResolution = 0;
    CSmartVersion m_Version{1, 1, 1};
    std::vector<std::shared_ptr<SOutilMesure>> m_vOutils;
    std::string m_strNom;
    std::string m_strSection;
    std::string m_strTitre;
    std::string m_strInstructions;
    // Raw zone means per photo, prescan channels then scan planes; written by the catches (guarded).
    std::array<std::array<double, NB_MOYENNES_ZONE>, 6> m_MoyennesZone{};
    // The over-exposure sweep: one row of averaged differences per compensation value.
    std::vector<std::array<double, 3>> m_TableCompensation;
    // What comes once a stopped cycle has ended (the driver takes no new prescan before).
    std::function<void()> m_SuiteApresAbandon;
    CDiagLinearitySaturationQuantif m_Quantif;
    CDiagLinearitySaturationControl m_Controle;
    SVerificationChp m_Chp;
    std::array<std::string, NB_LECTURES_DX> m_TextesDx;
    std::string m_strResultat;
    std::string m_strConseil;
    // The faults the run met keeping its files, in the technician's words, each with the files it cost.
    std::vector<std::pair<std::string, std::vector<std::string>>> m_FichiersNonGardes;
    std::uint8_t m_nExtraHauteurAps = 0;
    int m_nMediaDiapoRetenu = 0;
    // Guards the photo tables and the queued log lines: the catches write them on the driver's threads.
    mutable std::mutex m_VerrouPhotos;
    std::array<std::array<SPhoto, NB_PHOTOS_TABLE>, NB_TABLES_PHOTOS> m_Photos;
    std::vector<std::string> m_LogsEnAttente;
    std::time_t m_FinEndurance = 0;
    int m_nSelectionEndurance = 0;
    int m_nCyclesEndurance = 0;
    std::vector<SImageMesure> m_vImagesMesure;
    int m_nCompensationCourante = 0;
    std::array<double, 3> m_SommesCompensation{};
    std::vector<std::shared_ptr<void>> m_vObjets;
    int m_nEtapeAcquisition = 0;
    int m_nNbExecutions = 0;
    int m_nBatchCourant = -1;
    std::unique_ptr<CDiagBatch> m_pBatch;
    CDiagnosticInterface* m_pInterface = nullptr;
    CMeasureVector m_Mesures;
    CSmartString m_NomsMesures;
    std::time_t m_HeureDebut = 0;
    std::time_t m_HeureFin = 0;
    bool m_bNonSauve = false;
    HWND m_hFenetre = nullptr;
    CScannerTq4400* m_pScanner = nullptr;
    CDiagnosticManager* m_pOwner = nullptr;
    CDiagnosticManager* m_pManager = nullptr;
    std::unique_ptr<CIniLecture> m_pParametres;
    int m_nLargeurGraphe = 0;
    int m_nHauteurGraphe = 0;
};
