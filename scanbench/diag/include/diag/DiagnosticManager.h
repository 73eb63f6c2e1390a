#pragma once

#include "diag/Diagnostic.h"
#include "diag/DiagnosticPageManager.h"
#include "diag/ReserveCopies.h"
#include "diag/TablesDiagnostic.h"
#include "shell/DiagnosticReportSource.h"

#include "measure/LensAdjustment.h"
#include "measure/MeasureSeries.h"
#include "shell/ScannerIdentity.h"
#include "shell/SessionDiagnostic.h"

#include "platform/win_types.h"

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

class CAnalysisManager;
class CGestionDonnees;
class CDiagnosticInterface;
class CScannerTq4400;
class DiagOperator;

// What a kind's procedure runs once the start condition holds. Later
// procedures are registered by kind; a kind without one ends "Not Yet
// implemented".
class CTableProcedures
{
  public:
    using Procedure = std::function<void(CDiagnostic&)>;

    void Enregistre(int genre, Procedure procedure) { m_Procedures[genre] = std::move(procedure); }
    // Null when the kind has none.
    const Procedure* Donne(int genre) const;

  private:
    std::map<int, Procedure> m_Procedures;
};

// The evaluations of the acquisition road by test id: what the prescan end
// runs for the tests that need the prescan only, and what the scan end runs.
// Later procedures are registered by test id; a test the road names without
// one ends "Not Yet implemented".
class CTableEvaluations
{
  public:
    using Evaluation = std::function<LRESULT(CDiagnostic&, HWND)>;

    void Enregistre(int test, Evaluation evaluation) { m_Evaluations[test] = std::move(evaluation); }
    // Null when the test has none.
    const Evaluation* Donne(int test) const;

  private:
    std::map<int, Evaluation> m_Evaluations;
};

// The 310 tests of one diagnostic page and what belongs to the scanner's
// diagnosis as a whole: its identity (the manager is that identity), the
// operator, the diagnostic file and the driver settings copied beside it.
// Everything runs on the GUI thread.
class CDiagnosticManager : public CScannerIdentity,
                           public CDiagnosticPageManager,
                           public CDiagnosticReportSource
{
  public:
    static constexpr const char* DOSSIER_DIAGNOSTICS = "Diagnostics";
    // The driver settings kept beside the diagnostic file, in copy order.
    static constexpr std::array<const char*, 5> FICHIERS_DRIVER = {
        "tq4400data.ini", "Cod135.ini", "CodAPS.ini", "Cod120.ini", "CodMountedSlide.ini"};
    // APS photo heights (scan high resolution): the shipped settings' one, and the extra one 64 lines
    // taller. The CCD window follows the height from its start: a window of 1872 pixels ends before the
    // APS picture's far side, and the RGB/IR crosses on it are not found.
    static constexpr int HAUTEUR_APS_NORMALE = 2496;
    static constexpr int HAUTEUR_APS_EXTRA = HAUTEUR_APS_NORMALE + 64;
    static constexpr int ETAPES_SERIE_OBJECTIF = 49;

    // The scanner may be null; without a known model the operator is asked.
    CDiagnosticManager(CScannerTq4400* scanner, DiagOperator& operateur);
    ~CDiagnosticManager() override;
    CDiagnosticManager(const CDiagnosticManager&) = delete;
    CDiagnosticManager& operator=(const CDiagnosticManager&) = delete;

    void SetInterface(CDiagnosticInterface* interface) override;
    void SetScanner(CScannerTq4400* scanner);
    CScannerTq4400* Donne_Scanner() const { return m_pScanner; }
    DiagOperator& Donne_Operateur() { return m_Operateur; }
    CTableProcedures& Donne_Procedures() { return m_Procedures; }
    CTableEvaluations& Donne_EvaluationsPrescan() { return m_EvaluationsPrescan; }
    CTableEvaluations& Donne_EvaluationsScan() { return m_EvaluationsScan; }
    // The analysis whose callbacks every prescan takes: the program's, or a test's own.
    CAnalysisManager* Donne_AnalysisManager() const { return m_pAnalyse; }
    void Affecte_AnalysisManager(CAnalysisManager* analyse) { m_pAnalyse = analyse; }
    // The blocks the tests' catches copy the driver's photos into, made ahead off the driver's threads.
    CReserveCopies& Donne_ReserveCopies() { return m_ReserveCopies; }

    // Null outside 0..309.
    CDiagnostic* Donne_Diagnostic(int id) const;
    // -1 for an unknown catalogue name.
    int Donne_IdDiagnostic(const std::string& nomCatalogue) const;
    // "<root>/Diagnostics/"; "./" without a manager.
    static std::string Donne_DiagnosticFolder(const CDiagnosticManager* manager);
    std::string Donne_DiagnosticFolder() const override { return m_strDossier; }
    // The diagnostic constants file, read by every run.
    const std::string& Donne_FichierConstantes() const { return m_strFichierConstantes; }
    std::string BuildDiagnosticPath(const std::string& nom) const { return m_strDossier + nom; }
    // "<diagnostic folder><scanner name>/": a scanner's result folder.
    static std::string DossierResultats(const std::string& dossierDiagnostic, CScannerIdentity& identite);
    // "<its result folder><scanner name>.txt": a scanner's own diagnostic file.
    static std::string CheminFichierDiagnostic(const std::string& dossierDiagnostic,
                                               CScannerIdentity& identite);
    std::string Donne_FichierDiagnostic() { return CheminFichierDiagnostic(m_strDossier, *this); }
    // The pages of one run share one (the program's); a manager alone keeps its own.
    void Affecte_Session(CSessionDiagnostic* session) { m_pSession = session ? session : &m_SessionPropre; }

    std::string Donne_NumeroSerieScanner() const;
    std::string Donne_NumeroSerie135() const;
    std::string Donne_NumeroSerieAps() const;
    std::string Donne_NumeroSerie120() const;
    std::string Donne_NumeroSerieSlide() const;

    // The whole diagnostic file as it is written.
    std::string ContenuFichierDiagnostic();
    // Under the result folder's lock: the verdicts the file records later than the page come into it first,
    // then the whole record is written back. False when nothing was written; the file on disk is then the
    // previous one, the results it lacks show "(not saved)", and the technician is told the fault once. An
    // own file that is there but cannot be read is never written over.
    bool SaveDiagnosticFile() override;
    // The fault of a save in the technician's words: "the file is empty", "a folder stands in its place",
    // "the file is read-only", "the disk is full"..., from the errno of the failure (0: none) and the file
    // error's cause.
    static std::string DefautEnClair(const std::string& chemin, int erreur, int cause);
    // An empty path asks the operator for the file; false, with nothing changed, when nothing was loaded.
    // What was loaded is saved into its serial's own file by the restore's rule.
    bool LoadDiagnosticFile(HWND fenetre, const std::string& chemin, bool restaureReglages) override;
    // The first call settles the scanner's identity and results. A page built again in this run keeps the
    // identity and operator of the page before; otherwise the flash copy names the scanner. The newer of
    // the flash copy and the scanner's own file (by the last end time each records; on equal times the own
    // file, of which the copy is then a snapshot) gives the identity, the operator and the results; a test
    // the other one ended later takes its line from there. A flash copy of another scanner is left out.
    // A record of a scanner not yet identified is asked about before it is taken. A later call merges the
    // flash copy into the results held, each test keeping its latest verdict. Nothing is written.
    bool RestoreScannerState(HWND fenetre, const std::string& copieFlash) override;
    // Every test Unknown, without any time; nothing saved.
    void ResetResults() override;
    // The technician's Reset: every test Unknown as of now, saved, so that no older copy brings a verdict
    // back.
    void ResetAndSaveResults() override;
    void UpdateBatchStates();
    void EditIdentity() override;
    void UpdateIniFiles() override;
    void FreeTestImages();
    // A test claims the lens series: another owner finds the lens and half-turn series cleared.
    void SelectLensSeries(int id);
    double GetLensPosition() const;
    // The series the sharpness and barcode lens sheets show and fill, one value a screw position,
    // and the lens and wedge computation the lens tests share.
    CMeasureSeriesSharp& Donne_SerieObjectif() { return m_SerieObjectif; }
    CMeasureSeriesSharp& Donne_SerieDemiTour() { return m_SerieDemiTour; }
    CMeasureSeriesSharp& Donne_SerieDeuxTours() { return m_SerieDeuxTours; }
    CMeasureSeriesColored& Donne_SerieCodeBarreHaut() { return m_SerieCodeBarreHaut; }
    CMeasureSeriesColored& Donne_SerieCodeBarreBas() { return m_SerieCodeBarreBas; }
    CLensAdjustment& Donne_ReglageObjectif() { return m_ReglageObjectif; }
    void SetApsExtraHeight(bool extra);

    int Donne_TestCourant() const override { return m_nTestCourant; }
    void Affecte_TestCourant(int test) override { m_nTestCourant = test; }
    int Donne_ThemeCourant() const { return m_nThemeCourant; }
    void Affecte_ThemeCourant(int theme) { m_nThemeCourant = theme; }
    int Donne_SectionCourante() const { return m_nSectionCourante; }
    void Affecte_SectionCourante(int section) { m_nSectionCourante = section; }
    const std::string& Donne_NomOperateur() const { return m_strOperateur; }
    void Affecte_NomOperateur(const std::string& nom) { m_strOperateur = nom; }
    const std::string& Donne_Modele() const { return m_strModele; }
    bool EstEtatChange() const { return m_pSession->EstEtatChange(); }
    void Affecte_EtatChange(bool change) { m_pSession->Affecte_EtatChange(change); }
    int Donne_ProprietaireSerieObjectif() const { return m_nProprietaireSerieObjectif; }
    // The lens series' current step: 24 is the reference position.
    int Donne_EtapeSerieObjectif() const { return m_SerieObjectif.Donne_IndexCourant(); }
    void Affecte_EtapeSerieObjectif(int etape) { m_SerieObjectif.Affecte_IndexCourant(etape); }

    // ---- the diagnostic page's side
    CDiagnosticPageTest* Donne_Test(int test) override { return Donne_Diagnostic(test); }
    int Donne_Categorie() const override { return m_nSectionCourante; }
    void Affecte_Categorie(int categorie) override { m_nSectionCourante = categorie; }
    void Affecte_Theme(int theme) override { m_nThemeCourant = theme; }
    CScannerIdentity& Donne_Identite() override { return *this; }
    std::string Donne_TexteScanner() const override { return Donne_NumeroSerieScanner(); }
    std::string Donne_TexteOperateur() const override { return m_strOperateur; }
    void RestoreAcquisitionSetting(bool pourDiagnostics) override;

    // ---- the printed report: the identity, then the two lines of every test
    // On the printer the operator chooses; nothing when he chooses none.
    void PrintDiagnosticFile();
    std::string Donne_LigneEntete(int test) override;
    std::string Donne_LigneResultat(int test) override;
    void MesureColonnes(int test, const std::string& ligne, int* largeurs, int nombre) override;

    // ---- topics of the current login: "<root>/Constantes/Logins/<model>-<login>.cst"
    // Empty when the login's internal name is not a plain file name.
    std::string Donne_FichierSujets() const;
    // The tests of the current section the login's filter keeps, in the file's order.
    void FillTestList() override { FillTopicTests(); }
    void FillTopicTests();
    // The tests of a section the file's own "TopicFiltering" keeps.
    int CountTopicTests(int section) const;
    bool EstCategorieDisponible(int categorie) const override { return CountTopicTests(categorie) > 0; }

    // ---- scanner state in flash
    // An encoder file kept with the scanner's state: its flash file number and its name among the
    // driver's files.
    struct SFichierCodeur
    {
        int numero;
        const char* nom;
    };
    // The carriers' encoder files whose calibration is Accepted and whose carrier has a serial number.
    std::vector<SFichierCodeur> Donne_FichiersCodeurs() const;
    bool EstFichierDiagnosticSauve() const override { return EstEtatChange(); }
    // The settings files and the diagnostic file into the scanner's flash; false on any
    // failure, and the changed flag then stays set.
    bool SaveFilesToFlash(CDiagnosticInterface* affichage) override;

  private:
    // A diagnostic file read whole, its result lines by key (the last one of a key).
    struct SFichierLu
    {
        enum eEtat
        {
            ABSENT,
            LU,
            // There, but unreadable, empty or without a line of a diagnostic file.
            ILLISIBLE,
        };
        eEtat etat = ABSENT;
        // The file error's cause when unreadable.
        int cause = 0;
        std::string chemin;
        std::string contenu;
        std::unordered_map<std::string, std::string> lignes;
    };

    // The tests listed in a section of the topic file, with their ids; unknown names are warned.
    std::vector<int> TestsSection(const std::string& fichier, int section) const;
    // "name;version": the key a test's line is found by.
    static std::string CleTest(const CDiagnostic& test);
    // "CFileStatus Status failed on %s (%s)", an Error of origin "ScanDiag".
    static void TraceEchecFichier(const std::string& nom, int cause);
    SFichierLu LitFichierDiagnostic(const std::string& chemin) const;
    // The same; an own file that cannot be read is said and then counts as absent.
    SFichierLu LitFichierPropre(const std::string& chemin);
    // Traced each time, told to the technician once per file.
    void SignaleFichierIllisible(const std::string& chemin, int cause);
    // Identity, operator and every test's line of a file read, as a load takes them.
    void ChargeContenu(const SFichierLu& fichier);
    void LitResultats(const SFichierLu& fichier);
    // Whether a test takes a file's line: see FusionneResultats.
    bool PrendLigne(const CDiagnostic& test, const std::string& ligne) const;
    // The tests whose line in the file records a later verdict than the one held take it.
    void FusionneResultats(const SFichierLu& fichier);
    static std::string LitOperateur(const SFichierLu& fichier);
    // The last end time a file's lines record, 0 for none.
    std::time_t DerniereHeureFin(const SFichierLu& fichier) const;
    // The one of the two that records the later verdict.
    const SFichierLu& PlusRecent(const SFichierLu& propre, const SFichierLu& flash) const;
    bool RestaureEtatInitial(SFichierLu flash);
    bool ReprendCopieFlash(const SFichierLu& flash);
    // The flash copy names the scanner held under the placeholder serial: its record and its own file's come
    // back, each test keeping its latest verdict.
    void IdentifieParCopieFlash(const SFichierLu& flash);
    // Whether the results recorded under the placeholder serial are this scanner's; only the ones the flash
    // copy does not hold already are asked about.
    bool EstRecordNonIdentifieDuScanner(const SFichierLu& propre, const SFichierLu& flash);
    // That record's result folder moved aside under a name that says so, never written again; its new path,
    // empty when it could not be moved (it is then kept apart for the run).
    std::string MetDeCote(const std::string& fichier);
    // The placeholder's results were saved under a real serial: its record is set aside.
    void RecordNomme(const std::string& fichierNonIdentifie);
    void MetDeCoteNonIdentifie(const std::string& fichierNonIdentifie);
    void RameneRecordMisDeCote();
    void RetientIdentite() { m_pSession->Retient(*this, m_strOperateur); }
    // The identity the dialog gave; when the record of the serial typed comes back, its own identity with
    // what the technician changed in the dialog (from avant to saisie) on top.
    void PrendIdentite(CScannerIdentity& avant, CScannerIdentity& saisie, const SFichierLu& record);
    // The lock every writer of a result folder takes, beside it.
    static std::string VerrouResultats(const std::string& fichier);
    // Temporary files a save cut short left; the caller holds the lock.
    void NettoieTemporaires(const std::string& chemin);
    // Empty when written, else the fault in the technician's words.
    std::string EcritFichierDiagnostic(const std::string& chemin);
    // Read, merge, write and settings copies under the folder's lock; empty, or the fault.
    std::string EnregistreSousVerrou(const std::string& chemin, CGestionDonnees* donnees);
    // Traced, told once per file and fault, the results no file holds marked; false.
    bool EchecSauvegarde(const std::string& chemin, const std::string& defaut);
    // Each test's line as a file holds it now: a test differing from it after a failed save is marked.
    void RetientLignesEnregistrees();
    void MarqueNonSauves();
    void CopieReglages(const std::string& de, const std::string& vers);
    // Every series cleared, the lens series back on its reference position.
    void EffaceSeries();
    void EffaceSeriesObjectif();
    void InvalideCondition(int condition);

    int m_nTestCourant = 0;
    int m_nThemeCourant = 0;
    std::string m_strOperateur;
    int m_nSectionCourante = 2;
    // Outlives the tests, whose catches take its blocks.
    CReserveCopies m_ReserveCopies;
    std::array<std::unique_ptr<CDiagnostic>, NB_DIAGNOSTICS> m_Tests;
    std::string m_strDossier;
    std::string m_strFichierConstantes;
    CMeasureSeriesSharp m_SerieObjectif;
    CMeasureSeriesSharp m_SerieDemiTour;
    CMeasureSeriesSharp m_SerieDeuxTours;
    CMeasureSeriesColored m_SerieCodeBarreHaut;
    CMeasureSeriesColored m_SerieCodeBarreBas;
    CLensAdjustment m_ReglageObjectif;
    CScannerTq4400* m_pScanner = nullptr;
    int m_nProprietaireSerieObjectif = -1;
    std::map<std::string, int> m_Index;
    std::string m_strModele = "Unknown";
    CSessionDiagnostic m_SessionPropre;
    CSessionDiagnostic* m_pSession = &m_SessionPropre;
    // The first restore ran: the identity and results are the page's own from then on.
    bool m_bEtatRepris = false;
    // Each test's line as the last save or restore left it in a file.
    std::array<std::string, NB_DIAGNOSTICS> m_LignesEnregistrees;
    DiagOperator& m_Operateur;
    CTableProcedures m_Procedures;
    CTableEvaluations m_EvaluationsPrescan;
    CTableEvaluations m_EvaluationsScan;
    CAnalysisManager* m_pAnalyse = nullptr;
};
