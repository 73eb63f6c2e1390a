#pragma once

#include "diag/Diagnostic.h"
#include "diag/DiagnosticPageManager.h"
#include "diag/HistoireRecord.h"
#include "diag/ReserveCopies.h"
#include "diag/TablesDiagnostic.h"
#include "shell/DiagnosticReportSource.h"

#include "measure/LensAdjustment.h"
#include "measure/MeasureSeries.h"
#include "shell/ScannerIdentity.h"
#include "shell/SessionDiagnostic.h"

#include "platform/durable_file.h"
#include "platform/message_box.h"
#include "platform/win_types.h"

#include <array>
#include <filesystem>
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
    // The record of the scanners not yet identified (the placeholder serial's).
    std::string Donne_FichierNonIdentifie() const;
    // Where this program's tests keep their files: the record's folder, or while the program keeps away from
    // another's record of a scanner not yet identified, a folder of its own filed under its scanner's once
    // named.
    std::string Donne_DossierResultats() override;
    // A disc of the results is written only of a record this program holds; otherwise the technician is told.
    bool PeutGraverResultats() override;
    // The Save test's results saved or copied out only from a record this program holds; otherwise the
    // technician is told why.
    bool PeutSauverResultats();
    // A file (or a results folder) a test kept with its verdict: for this run, and named in its folder's
    // index for the runs after.
    void RetientFichierTest(int test, const std::string& chemin);
    // A test run that records nothing: it shows again what its record holds.
    void RendLigneEnregistree(CDiagnostic& test);
    // The pages of one run share one (the program's); a manager alone keeps its own.
    void Affecte_Session(CSessionDiagnostic* session) { m_pSession = session ? session : &m_SessionPropre; }

    std::string Donne_NumeroSerieScanner() const;
    std::string Donne_NumeroSerie135() const;
    std::string Donne_NumeroSerieAps() const;
    std::string Donne_NumeroSerie120() const;
    std::string Donne_NumeroSerieSlide() const;

    // The whole diagnostic file as it is written: a test being run or judged keeps the line its record holds.
    std::string ContenuFichierDiagnostic();
    // Under the record's lock: the file is read, what the technician changed since the page last read or
    // wrote it (a verdict, a Reset, an invalidation, the identity, the operator) is written over it, and
    // every other line is taken from the file as it stands; no time is compared. The page then shows what was
    // written. False when nothing was written; the file on disk is then the previous one, the results it
    // lacks show "(not saved)", and the technician is told the fault once. An own file that is there but
    // cannot be read is never written over; an empty one holds nothing and is. The record of a scanner not
    // yet identified is written only by the program that holds it.
    bool SaveDiagnosticFile() override;
    // The fault of a save in the technician's words: "a folder stands in its place", "the file is
    // read-only", "the disk is full"..., from the errno of the failure (0: none) and the file error's cause.
    static std::string DefautEnClair(const std::string& chemin, int erreur, int cause);
    // The same for a rewrite of the file that failed at one of its steps.
    static std::string DefautEcriture(const std::string& chemin, const platform::RewriteFault& defaut);
    // An empty path asks the operator for the file; false, with nothing changed, when nothing was loaded.
    // The file's serial's record takes the file's identity and operator, and each of its verdicts where the
    // record holds no verdict or an older one; the technician is told which tests kept a later result.
    bool LoadDiagnosticFile(HWND fenetre, const std::string& chemin, bool restaureReglages) override;
    // The first call opens the scanner's record: a page built again in this run keeps the identity and
    // operator of the page before; otherwise the flash copy names the scanner. The record is read as it
    // stands; the flash copy's line of a test is taken where it is strictly later than the record's, and its
    // identity and operator where it records the later verdicts. A flash copy of another scanner is left
    // out. A record of a scanner not yet identified is asked about before it is taken, and is left alone
    // when another program holds it. A later call merges the flash copy the same way. Nothing is written.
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
            // There and empty: it holds nothing (a cut before its first write).
            VIDE,
            // There, but unreadable, or without a line of a diagnostic file.
            ILLISIBLE,
        };
        eEtat etat = ABSENT;
        // The file error's cause when unreadable.
        int cause = 0;
        std::string chemin;
        std::string contenu;
        std::unordered_map<std::string, std::string> lignes;
        SHistoireRecord histoire;
    };

    // One write of a record under its lock, with whatever else the same hold must cover.
    struct SEcriture
    {
        std::string chemin;
        // Other records whose locks are held too (a record that gets its scanner's name).
        std::vector<std::string> autres;
        // How the page takes the file as it stands before the write.
        std::function<void(const SFichierLu&)> fusion;
        // Under the locks once written.
        std::function<void()> apres;
        // What the page takes instead when the record is another program's (a scanner not yet identified).
        std::function<void()> sansRecord;
        // A write that goes out as a copy (to the scanner's flash): its bytes, the write listed as copied.
        std::string* copie = nullptr;
    };

    // The tests listed in a section of the topic file, with their ids; unknown names are warned.
    std::vector<int> TestsSection(const std::string& fichier, int section) const;
    // "name;version": the key a test's line is found by.
    static std::string CleTest(const CDiagnostic& test);
    // The line a file holds for a test; empty for none.
    static std::string LigneDe(const SFichierLu& fichier, const CDiagnostic& test);
    // "CFileStatus Status failed on %s (%s)", an Error of origin "ScanDiag".
    static void TraceEchecFichier(const std::string& nom, int cause);
    SFichierLu LitFichierDiagnostic(const std::string& chemin) const;
    // The same for an own record: one kept apart counts as absent, an empty one is traced once and counts as
    // absent. The caller holds its lock.
    SFichierLu LitFichierPropre(const std::string& chemin);
    // The same under the record's lock; one that cannot be read is said.
    SFichierLu LitRecord(const std::string& chemin);
    // The page is on the placeholder serial, whose record this program may not hold (another program holds
    // it, or its lock cannot be taken).
    bool EstTenuAilleurs();
    // Whether the page's record is this program's to read and write: not kept apart, and not another
    // program's record of a scanner not yet identified.
    bool EstRecordDuProgramme();
    // The page's own record so read; absent when it is not this program's (kept apart, or another program's
    // record of a scanner not yet identified).
    SFichierLu LitRecordDeLaPage();
    // Traced each time, told to the technician once per file.
    void SignaleFichierIllisible(const std::string& chemin, int cause);
    // The lines of tests this catalogue does not know (another version's), in the file's order: a save keeps
    // them.
    std::vector<std::string> LignesInconnues(const SFichierLu& fichier) const;

    // ---- what the page holds of its record
    // Opens a record: identity, operator and every test as the file holds them, the figures measured on
    // another scanner cleared. What the page holds is then what it read.
    void OuvreRecord(const SFichierLu& fichier);
    // The identity, operator and every test's line the page holds are what its record holds now.
    void RetientRecord();
    void RetientLignes();
    // The verdicts the page before in this run could not save, on this page as changes still to save.
    void ReprendNonSauvees(const std::map<int, std::string>& lignes);
    void LitResultats(const SFichierLu& fichier);
    // A file of another serial clears the figures measured on the scanner before, unless the caller has made
    // the page that serial's already.
    void LitIdentiteEtOperateur(const SFichierLu& fichier, bool effaceAutreScanner = true);
    // A test being run or judged is no change: its verdict is to come.
    static bool EstEnCours(const CDiagnostic& test);
    // The technician changed it since the page last read or wrote its record.
    bool EstChange(const CDiagnostic& test) const;
    // Taken from a copy from outside and not yet written.
    bool EstCopieEnAttente(const CDiagnostic& test) const;
    // A save's merge: the page takes the file's line of every test and identity field it did not change,
    // and of a copy's line that the file now holds later. True when a test took a line.
    bool PrendDuFichier(const SFichierLu& fichier);
    // The flash copy's lines that are strictly later than the page's, taken and written at the next save.
    bool FusionneCopie(const SFichierLu& copie);
    // Everything of the copy is in the record already: a copy the record made at or below its count, or one
    // of another history it merged before. Such a copy is not merged again: its times would undo what the
    // record ordered by its lock since.
    static bool EstDansRecord(const SFichierLu& record, const SFichierLu& copie);
    // The flash copy merged by its times where the record does not hold it already, and remembered as merged
    // with the next write. False when nothing was taken.
    bool ReprendCopie(const SFichierLu& record, const SFichierLu& copie);
    // What a named page changed of its own record is saved there before the page opens another serial's
    // record (a Load, the identity dialog): never carried into that one, never dropped. False, the technician
    // told why (refus) and what to do once saved (ensuite), when it cannot be saved.
    bool SauveAvantAutreRecord(const std::string& refus, const std::string& ensuite);
    // A Load: the copy's verdicts where the record (what the page changed over the file as it stands, or the
    // page whole once it has just been merged into the record) holds none or an older one; the names of the
    // tests that kept a later result.
    std::vector<std::string> FusionneChargement(const SFichierLu& copie, const SFichierLu& record,
                                                bool selonLaPage = false);
    static std::string LitOperateur(const SFichierLu& fichier);
    // The last end time a file's lines record, 0 for none.
    std::time_t DerniereHeureFin(const SFichierLu& fichier) const;

    // ---- writing
    // The record's lock and those of the others, taken in one order; the folder created, the cut temporaries
    // cleared, the file read and merged, written, the settings copied beside it, then the after step.
    // Empty, or the fault in the technician's words.
    std::string Ecrit(const SEcriture& ecriture);
    // The same for the page's record as the technician's operations write it: a record kept apart, or another
    // program's record of a scanner not yet identified, is not written. A fault is told once and what is not
    // saved marked; false then. Boxes wait for MontreAvis.
    bool Enregistre(const SEcriture& ecriture);
    // The folder and those missing above it made, each flushed into its parent: empty, or the fault.
    std::string CreeDossierDurable(const std::filesystem::path& dossier);
    // "its lock file <path> cannot be taken: <fault>".
    static std::string DefautVerrou(const std::string& verrou, int erreur);
    // The settings files from one folder to another, each read whole and rewritten under its own lock, the
    // temporaries a cut copy left cleared under it; a failed read or copy is traced and copies nothing.
    void CopieReglages(const std::string& de, const std::string& vers);
    // Traced, told once per file and fault, the results no file holds marked; false.
    bool EchecSauvegarde(const std::string& chemin, const std::string& defaut);
    // Each test that differs from what its record holds, not being run, is marked "(not saved)".
    void MarqueNonSauves();
    // A box waits until every lock is left: another program's save never waits for the technician.
    void Avise(const std::string& texte, UINT type = MB_OK);
    void MontreAvis();

    // ---- the record of a scanner not yet identified
    // Whether this program may read and write it; otherwise why not is said once (or the lock's fault given).
    bool PeutTenirNonIdentifie(std::string* defaut = nullptr);
    void DitNonIdentifieAilleurs();
    // Whether the results recorded under the placeholder serial are this scanner's; only the ones the flash
    // copy does not hold already are asked about.
    bool EstRecordNonIdentifieDuScanner(const SFichierLu& propre, const SFichierLu& flash);
    // That record's result folder moved aside under a name that says so, never written again; its new path,
    // empty when it could not be moved (it is then kept apart for the run). The caller holds its lock.
    std::string MetDeCoteSousVerrou(const std::string& fichier);
    std::string MetDeCote(const std::string& fichier);
    // A record of a scanner not yet identified that could not be moved aside (its lock or its rename failed).
    void GardeAPart(const std::string& fichier, int erreur);
    // A folder whose entries changed flushed to the disk; a failure is traced and told once.
    bool SynchroniseDossier(const std::filesystem::path& dossier);
    void RameneRecordMisDeCote();
    // The one step by which the scanner held under the placeholder serial gets the name of identite (the
    // identity dialog, the flash copy, a Load of its own file): in one hold of both records' locks the
    // placeholder's results go into that serial's record by their times (what the technician changed since
    // wins), then the placeholder's record is set aside and a program kept away from it files its tests'
    // files from its own folder into the serial's. prendIdentite gives the page the identity and operator
    // from the serial's record as read; ensuite runs last in the same hold, on that record as read.
    bool NommeScanner(CScannerIdentity& identite, const std::function<void(const SFichierLu&)>& prendIdentite,
                      const SFichierLu* flash, const std::function<void(const SFichierLu&)>& ensuite = {});
    void NommeParCopieFlash(const SFichierLu& flash);
    // The files this program's tests kept in its own folder while kept away, into the named record's folder;
    // the caller holds that record's lock. reprises: by test, the verdict's line the record takes from the
    // page, empty where it takes none.
    void ClasseDossierAttente(const std::filesystem::path& dossierRecord,
                              const std::vector<std::string>& reprises);
    // How ClasseFichiers files a folder's test files.
    struct SClassement
    {
        // Moved, or copied when the source keeps its own.
        bool deplace = false;
        // A file nothing names goes where the named folder has none of that name.
        bool sansTest = true;
        // A file the named folder has already is replaced.
        bool ecrase = true;
        // Only files the index dates as kept by the very run of the verdict taken.
        bool memeRun = false;
        // The scanner name the source's files begin with; the placeholder's when empty.
        std::string prefixe;
    };
    // The test files of a folder of the placeholder's record, into the named record's folder under the
    // serial's name: a file goes with its test's verdict (by this run, or the folder's index, which names the
    // run that kept it) where the named record takes that verdict (reprises: by test, the verdict's line the
    // record takes, empty where none). Each through the rewrite under its lock. The number left behind.
    int ClasseFichiers(const std::filesystem::path& source, const std::filesystem::path& dossierRecord,
                       const std::vector<std::string>& reprises, const SClassement& comment);
    // The placeholder's folders set aside, newest first (misDeCote, when given, before them).
    std::vector<std::filesystem::path> DossiersMisDeCote(const std::string& misDeCote);
    // The files of the verdicts the named record takes from the page (reprises) that the page had back
    // without them: from the newest folder set aside whose record holds that very verdict, else from the
    // folder of a scanner named since whose index names that very run; only files an index names.
    void ClasseFichiersMisDeCote(const std::filesystem::path& dossierRecord,
                                 const std::vector<std::string>& reprises);
    // The folders of programs that kept away from the placeholder's record and ended before their scanner was
    // named: nothing says which scanner they were on, so each is told once, not filed.
    void DitDossiersAttenteLaisses(const std::filesystem::path& dossierRecord);
    // The placeholder's page took verdicts from its flash copy with no record of its own: the copy brings
    // no files, the folder set aside (misDeCote first, then the newest) whose record holds that copy, or one
    // of its verdicts as it stands, keeps them. Copied into the page's folder, they go with the verdicts.
    void PrendFichiersDeLaCopie(const SFichierLu& flash, const std::string& misDeCote);
    bool RestaureEtatInitial(SFichierLu flash);
    bool OuvreEtatInitial(SFichierLu flash);
    bool ReprendCopieFlash(const SFichierLu& flash);
    void RetientIdentite() { m_pSession->Retient(*this, m_strOperateur); }
    // The identity the dialog gave; when the record of the serial typed comes back, its own identity with
    // what the technician changed in the dialog (from avant to saisie) on top.
    void PrendIdentite(CScannerIdentity& avant, CScannerIdentity& saisie, const SFichierLu& record);
    // The lock every writer of a result folder takes, beside it.
    static std::string VerrouResultats(const std::string& fichier);
    // A test cleared by what the identity dialog changed: Unknown as of now, so that no older copy brings
    // its verdict back.
    void Invalide(CDiagnostic& test);
    // The test without result, advice nor times, shown so: what a file that has no line of it holds.
    static void Efface(CDiagnostic& test);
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
    // Each test's line, the identity's lines and the operator as the page last read or wrote them of its
    // record, and the lines taken from a copy not yet written.
    std::array<std::string, NB_DIAGNOSTICS> m_LignesEnregistrees;
    std::array<std::string, NB_DIAGNOSTICS> m_LignesCopiees;
    std::vector<std::string> m_IdentiteEnregistree;
    std::string m_strOperateurEnregistre;
    // The record's history as the page last wrote it, the copies merged since and not yet written, and the
    // lines of tests another version knows, kept as the file held them.
    SHistoireRecord m_Histoire;
    // Each with the digest of the record it was merged against (empty: none).
    std::vector<std::pair<SFichierLu, std::string>> m_CopiesReprises;
    std::vector<std::string> m_LignesInconnues;
    std::vector<std::pair<std::string, UINT>> m_Avis;
    DiagOperator& m_Operateur;
    CTableProcedures m_Procedures;
    CTableEvaluations m_EvaluationsPrescan;
    CTableEvaluations m_EvaluationsScan;
    CAnalysisManager* m_pAnalyse = nullptr;
};
