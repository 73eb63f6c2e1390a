/*
 * Keeps one diagnostic per id for the connected scanner, with what the tests share: the scanner's
 * identity, the screw-turn series of the lens and bar code adjustments, and the result folder. The
 * constructor fills the test table before anything walks it. Verdicts carry an end time that
 * decides between copies of a record, so clearing a test also has to settle its times. Batch
 * states are derived from their sub-tests, so UpdateBatchStates has to run after verdicts change
 * in bulk. EditIdentity ties these together: the dialog works on a copy, a changed serial opens
 * another record, and the dialog's changes are then written over it.
 */
#include "diag/DiagnosticManager.h"

#include "diag/DiagOperator.h"
#include "procedures/ProceduresDiagnostic.h"

#include "runtime/SmartVersion.h"
#include "runtime/Tracer.h"
#include "scanner/CheminsDonnees.h"
#include "scanner/GestionDonnees.h"
#include "scanner/Lamp.h"
#include "scanner/ScannerTq4400.h"
#include "shell/ScanBenchApp.h"
#include "shell/SerialNumber.h"
#include "shell/VersionNumber.h"
#include "toolbase/Fichier.h"
#include "toolbase/Ini.h"

#include "platform/clock.h"
#include "platform/message_box.h"
#include "platform/paths.h"

#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

namespace
{

constexpr int DOCUMENT_APS = 2; // the inserted carrier as the scanner names documents
// An id is the test's index in m_Tests. These ids are looked up and dereferenced without a null
// check, so they must stay below NB_DIAGNOSTICS.
constexpr int TEST_SHARP_COEFFG_ADJUST = 38;
constexpr int TEST_PRE_SHARP = 35;
constexpr int TEST_SHARP_COEFFG = 46;

// Resolution masks of the parameter set.
constexpr int MASQUE_SCAN_HR = 1;
constexpr int MASQUE_SCAN_MR = 2;
constexpr int MASQUE_PRESCAN_HR = 4;
constexpr int MASQUE_PRESCAN_MR = 8;
// The APS index for the size and timing tables. It is not DOCUMENT_APS, which is compared with the
// scanner's document type; the two numbers differ and must not be swapped.
constexpr int TYPE_APS = 1;

constexpr const char* TEXTE_LECTURE_SEULE = "This file is ReadOnly ! Unprotect it for editing...";

bool FichierLectureSeule(const std::string& fichier)
{
    // The error_code overload keeps a failed query from throwing. A missing file or a failed query
    // counts as writable, so a record that does not exist yet does not block editing.
    std::error_code erreur;
    const auto etat = std::filesystem::status(fichier, erreur);
    return !erreur && std::filesystem::exists(etat) &&
           (etat.permissions() & std::filesystem::perms::owner_write) == std::filesystem::perms::none;
}

const char* TexteModeleInconnu()
{
    // The wording is tied to the constructor's test of the answer: IDNO gives "TQ4400", any other
    // answer "TQ4400 Pro".
    return "Chose scanner model\nYES: Tq4400 Pro\nNO : Tq4400";
}

// The steps of a screw turned by 1/parts of a turn, demi steps each way: every whole and half turn
// carries its turn count, the middle one is the reference.
std::string PasDeTour(int demi, int parts)
{
    std::string texte;
    for (int i = -demi; i <= demi; ++i)
    {
        char pas[48];
        const char* sens = i < 0 ? "ccw" : "cw";
        // The order of the cases matters: 0 is also a multiple of parts, and a whole turn is also
        // a multiple of half a turn. With parts = 8, i = 8 gives "+8/8 cw (+1T)" and i = 12 gives
        // "+12/8 cw (+1.5T)". The half-turn case writes its sign apart because for i = -4 the
        // division yields 0, which would lose the minus of -0.5T.
        if (i == 0)
            std::snprintf(pas, sizeof pas, " 0       (ref)   ;");
        else if (i % parts == 0)
            std::snprintf(pas, sizeof pas, "%+d/%d %-3s (%+dT)  ;", i, parts, sens, i / parts);
        else if (parts % 2 == 0 && i % (parts / 2) == 0)
            std::snprintf(pas, sizeof pas, "%+d/%d %-3s (%c%d.5T);", i, parts, sens, i < 0 ? '-' : '+',
                          std::abs(i) / parts);
        else
            std::snprintf(pas, sizeof pas, "%+d/%d %-3s        ;", i, parts, sens);
        texte += pas;
    }
    return texte;
}

// Five labels in half-turn steps, each closed by a semicolon like those of PasDeTour, with the
// reference in the middle.
constexpr const char* PAS_DEMI_TOURS =
    " -1   ccw (-1T)   ; -1/2 ccw (-0.5T) ;  0       (ref)   ; +1/2 cw  (+0.5T) ; +1   cw  (+1T)   ;";
constexpr const char* PAS_DEUX_TOURS = " -2   T ccw ; -1.5   ccw ; -1   T ccw ; -0.5   ccw ;  0         ; "
                                       "+0.5   cw  ; +1   T cw  ; +1.5   cw  ; +2   T cw  ;";
// A COLORREF holds blue, green and red from the high byte down; only the middle byte is set here,
// so both are pure greens.
constexpr COLORREF VERT_FONCE = 0x008200;
constexpr COLORREF VERT = 0x00FF00;

} // namespace

// Returns a pointer into the table, not a copy, or null when the kind has no entry.
const CTableProcedures::Procedure* CTableProcedures::Donne(int genre) const
{
    const auto trouvee = m_Procedures.find(genre);
    return trouvee == m_Procedures.end() ? nullptr : &trouvee->second;
}

// Null means that no evaluation is registered for this test; callers have to check.
const CTableEvaluations::Evaluation* CTableEvaluations::Donne(int test) const
{
    const auto trouvee = m_Evaluations.find(test);
    return trouvee == m_Evaluations.end() ? nullptr : &trouvee->second;
}

// The tests are created without a scanner and get it from SetScanner once the table is full. A
// null scanner is accepted: the model is then asked for instead of read.
CDiagnosticManager::CDiagnosticManager(CScannerTq4400* scanner, DiagOperator& operateur)
    : m_strDossier(platform::join_path(platform::data_root().string(), DOSSIER_DIAGNOSTICS) + "/"),
      m_strFichierConstantes(
          platform::join_path(platform::data_root().string(), "Constantes/scanbench_diag.cst")),
      m_SerieObjectif(PasDeTour(ETAPES_SERIE_OBJECTIF / 2, 8).c_str(), true),
      m_SerieDemiTour(PAS_DEMI_TOURS, true), m_SerieDeuxTours(PAS_DEUX_TOURS, true),
      m_SerieCodeBarreHaut(PasDeTour(16, 4).c_str(), true),
      m_SerieCodeBarreBas(PasDeTour(16, 4).c_str(), true), m_Operateur(operateur)
{
    m_SerieCodeBarreHaut.Affecte_NomCourbe(1, "Top Dx Distance");
    m_SerieCodeBarreHaut.Affecte_CouleurCourbe(1, VERT_FONCE);
    m_SerieCodeBarreBas.Affecte_NomCourbe(1, "Bottom Dx Distance");
    m_SerieCodeBarreBas.Affecte_CouleurCourbe(1, VERT);
    for (int id = 0; id < NB_DIAGNOSTICS; ++id)
    {
        m_Tests[static_cast<std::size_t>(id)] = std::make_unique<CDiagnostic>(id, nullptr, this, this);
        // The name leads back to the id for Donne_IdDiagnostic. Two tests with the same name would
        // leave only the later id reachable.
        m_Index[m_Tests[static_cast<std::size_t>(id)]->Donne_NomCatalogue()] = id;
    }
    EnregistreProcedures(*this);
    RetientRecord();
    SetScanner(scanner);
    if (CScanBenchApp* application = CScanBenchApp::Donne_Instance())
        m_pAnalyse = &application->Donne_AnalysisManager();
    std::error_code erreur;
    // A failure here does not throw and does not stop the construction.
    std::filesystem::create_directories(m_strDossier, erreur);
    // No test owns the lens series yet, so the first SelectLensSeries with a real id starts from
    // cleared series.
    m_nProprietaireSerieObjectif = -1;

    if (scanner)
        m_strModele = scanner->Donne_Description();
    // The comparison is exact, upper case included; a description spelled otherwise leads to the
    // question.
    if (m_strModele != "TQ4400" && m_strModele != "TQ4400 Pro")
        m_strModele = platform::message_box(TexteModeleInconnu(), "", MB_YESNO | MB_ICONQUESTION) == IDNO
                          ? "TQ4400"
                          : "TQ4400 Pro";
    // The list opens on the first section the login's topic file gives tests to.
    for (int section = 0; section < NB_CATEGORIES; ++section)
        if (CountTopicTests(section) > 0)
        {
            // Stopping at the first match gives the lowest section number with tests. If no
            // section has tests, the member keeps its initial value.
            m_nSectionCourante = section;
            break;
        }
}

CDiagnosticManager::~CDiagnosticManager() = default;

void CDiagnosticManager::SetInterface(CDiagnosticInterface* interface)
{
    for (auto& test : m_Tests)
        test->SetDiagnosticInterface(interface);
}

// The manager's pointer and those of the tests change together, so that no test goes on using the
// previous scanner.
void CDiagnosticManager::SetScanner(CScannerTq4400* scanner)
{
    m_pScanner = scanner;
    for (auto& test : m_Tests)
        test->SetScanner(scanner);
}

CDiagnostic* CDiagnosticManager::Donne_Diagnostic(int id) const
{
    // Ids outside the table give null, which also covers the -1 that Donne_IdDiagnostic returns
    // for an unknown name.
    if (id < 0 || id >= NB_DIAGNOSTICS)
        return nullptr;
    return m_Tests[static_cast<std::size_t>(id)].get();
}

int CDiagnosticManager::Donne_IdDiagnostic(const std::string& nomCatalogue) const
{
    const auto trouve = m_Index.find(nomCatalogue);
    return trouve == m_Index.end() ? -1 : trouve->second;
}

std::string CDiagnosticManager::Donne_DiagnosticFolder(const CDiagnosticManager* manager)
{
    // Both results end in a slash, so a file name can be appended directly.
    return manager ? manager->m_strDossier : std::string("./");
}

std::string CDiagnosticManager::Donne_NumeroSerieScanner() const
{
    return Donne_NumeroSerie(COMPOSANT_SCANNER)->Donne_Texte();
}

std::string CDiagnosticManager::Donne_NumeroSerie135() const
{
    return Donne_NumeroSerie(COMPOSANT_PASSEVUE_135)->Donne_Texte();
}

std::string CDiagnosticManager::Donne_NumeroSerieAps() const
{
    return Donne_NumeroSerie(COMPOSANT_PASSEVUE_APS)->Donne_Texte();
}

std::string CDiagnosticManager::Donne_NumeroSerie120() const
{
    return Donne_NumeroSerie(COMPOSANT_PASSEVUE_120)->Donne_Texte();
}

std::string CDiagnosticManager::Donne_NumeroSerieSlide() const
{
    return Donne_NumeroSerie(COMPOSANT_PASSEVUE_DIAPO)->Donne_Texte();
}

// The times go too: a test without a verdict must not keep the date of one, which would outweigh a later
// verdict of another copy of the file.
void CDiagnosticManager::Efface(CDiagnostic& test)
{
    test.Reset();
    test.Affecte_HeureDebut(0);
    test.Affecte_HeureFin(0);
    test.UpdateInterface(false);
}

void CDiagnosticManager::ResetResults()
{
    for (auto& test : m_Tests)
        Efface(*test);
}

// Not saved, a Reset would last only until the next restore brought the file's verdicts back.
void CDiagnosticManager::ResetAndSaveResults()
{
    ResetResults();
    const std::time_t maintenant = std::chrono::system_clock::to_time_t(platform::current_clock().wallTime());
    // Efface has just set the end times to 0. Dating the reset now lets it outweigh older verdicts
    // kept in other copies of the file.
    for (auto& test : m_Tests)
        test->Affecte_HeureFin(maintenant);
    UpdateBatchStates();
    SaveDiagnosticFile();
}

// A rejected sub-test outweighs an unfinished one, and only a batch with neither is accepted: one
// rejected and one unknown give rejected, one accepted and one running give unknown. Tests are
// taken in id order, so a batch that contained another batch would see its new state only if that
// one had the lower id.
void CDiagnosticManager::UpdateBatchStates()
{
    for (auto& test : m_Tests)
    {
        const CDiagBatch* batch = test->Donne_Batch();
        if (!batch)
            continue;
        bool incomplet = false;
        bool echec = false;
        for (int position = 0; position < batch->Donne_NbSousTests(); ++position)
        {
            const CDiagnostic* sousTest = Donne_Diagnostic(batch->Donne_SousTest(position));
            if (!sousTest)
                continue;
            // A sub-test in the qualify state has no final verdict, so it holds the batch back
            // like one that is running or was not run.
            if (sousTest->IsUnknown() || sousTest->IsRunning() || sousTest->IsQualify())
                incomplet = true;
            else if (sousTest->IsRejected())
                echec = true;
        }
        test->StoreState(echec       ? CDiagnostic::ETAT_REJETE
                         : incomplet ? CDiagnostic::ETAT_INCONNU
                                     : CDiagnostic::ETAT_ACCEPTE);
        test->UpdateInterface(false);
    }
    // The loop refreshes batches only; the current test gets its refresh here, after them.
    if (CDiagnostic* courant = Donne_Diagnostic(m_nTestCourant))
        courant->UpdateInterface(false);
}

void CDiagnosticManager::FreeTestImages()
{
    for (auto& test : m_Tests)
        test->ReleaseImages();
}

void CDiagnosticManager::EffaceSeriesObjectif()
{
    m_SerieObjectif.Reset();
    // PasDeTour lists the steps from -ETAPES_SERIE_OBJECTIF / 2 upwards, so this index is the one
    // labelled 0 (ref). It is set after Reset so that the series starts from the reference.
    m_SerieObjectif.Affecte_IndexCourant(ETAPES_SERIE_OBJECTIF / 2);
    m_SerieDemiTour.Reset();
}

void CDiagnosticManager::EffaceSeries()
{
    EffaceSeriesObjectif();
    m_SerieDeuxTours.Reset();
    m_SerieCodeBarreHaut.Reset();
    m_SerieCodeBarreBas.Reset();
}

void CDiagnosticManager::SelectLensSeries(int id)
{
    // Lens steps are relative to the test that recorded them, so a new owner starts from empty
    // series while the same test selected again keeps its points. EditIdentity passes -1 to leave
    // them without an owner.
    if (id != m_nProprietaireSerieObjectif)
        EffaceSeriesObjectif();
    m_nProprietaireSerieObjectif = id;
}

double CDiagnosticManager::GetLensPosition() const
{
    // Used when neither test below has a dated verdict: the offset of the series' current step
    // stands for the position.
    double position = m_SerieObjectif.Donne_DecalageCourant();
    std::time_t derniere = 0;
    // On equal end times the first one looked at keeps its place.
    for (int id : {TEST_SHARP_COEFFG_ADJUST, TEST_PRE_SHARP})
    {
        CDiagnostic* test = Donne_Diagnostic(id);
        // Starting from 0 with a strict comparison leaves out a test whose end time was cleared.
        // With end times 100 and 200 the second test's LensPos is returned.
        if (!test->IsUnknown() && test->Donne_HeureFin() > derniere)
        {
            derniere = test->Donne_HeureFin();
            position = test->GetMeasure("LensPos");
        }
    }
    return position;
}

void CDiagnosticManager::SetApsExtraHeight(bool extra)
{
    CGestionDonnees* donnees = m_pScanner ? m_pScanner->Donne_GestionDonnees() : nullptr;
    if (!donnees)
        return;
    const int hauteurCourante = donnees->Donne_TaillePhoto(MASQUE_SCAN_HR, TYPE_APS).dwHauteur;
    // Nothing is written when the height is already in the wanted mode, which also avoids a
    // needless calibration. HAUTEUR_APS_EXTRA has to be a multiple of 8, or the rounded height
    // stored below would not be recognised here.
    if ((hauteurCourante == HAUTEUR_APS_EXTRA) == extra)
        return;
    // Rounding down to a multiple of 8 makes the divisions by 2 and 8 below exact: 1003 would
    // become 1000, then 500 and 125.
    const int h = (extra ? HAUTEUR_APS_EXTRA : HAUTEUR_APS_NORMALE) / 8 * 8;
    const std::array<std::pair<int, int>, 4> hauteurs = {{{MASQUE_SCAN_HR, h},
                                                          {MASQUE_SCAN_MR, h / 2},
                                                          {MASQUE_PRESCAN_HR, h / 8},
                                                          {MASQUE_PRESCAN_MR, h / 8}}};
    for (const auto& [masque, hauteur] : hauteurs)
    {
        // The size is read, changed and written back so that its other fields survive.
        TaillePhoto taille = donnees->Donne_TaillePhoto(masque, TYPE_APS);
        taille.dwHauteur = hauteur;
        donnees->Affecte_TaillePhoto(masque, TYPE_APS, taille);
    }
    for (int masque : {MASQUE_SCAN_HR, MASQUE_PRESCAN_HR, MASQUE_SCAN_MR, MASQUE_PRESCAN_MR})
    {
        TimingsCCD timings = donnees->Donne_TimingsCCD(masque, TYPE_APS);
        // All four resolutions take the full h here, not the reduced heights used above. With
        // dwHBlankD = 20 and h = 1000, dwHBlankF becomes 1020 and dwLenF 1028.
        timings.dwHBlankF = timings.dwHBlankD + static_cast<std::uint32_t>(h);
        timings.dwLenF = timings.dwHBlankF + 8;
        donnees->Affecte_TimingsCCD(masque, TYPE_APS, timings);
    }
    // The new height concerns the scanner at once only if an APS document is in place; for other
    // documents no calibration is forced.
    if (m_pScanner->Donne_TypeDocument() == DOCUMENT_APS)
        m_pScanner->ForceCalibration(true);
}

void CDiagnosticManager::Invalide(CDiagnostic& test)
{
    // Unlike Efface, which zeroes the times, this dates the invalidation, so that an older verdict
    // in another copy does not win over it.
    test.Affecte_HeureFin(std::chrono::system_clock::to_time_t(platform::current_clock().wallTime()));
    test.SetStateUnknown();
}

void CDiagnosticManager::InvalideCondition(int condition)
{
    for (auto& test : m_Tests)
        if (test->Donne_Condition() == condition)
            Invalide(*test);
}

// Works on a copy of the identity and puts it in force only after the dialog is confirmed and the
// target record has proved usable. Three paths follow: the same serial, a first real serial
// replacing the placeholder, which keeps the verdicts, and a change to another serial, which
// replaces the page's results with that serial's record.
void CDiagnosticManager::EditIdentity()
{
    // What the technician and the scanner change, on top of a record that comes back.
    CScannerIdentity avant;
    // Taken before the versions are read below, so versions that differ on the scanner count as
    // changes too.
    avant = *this;
    std::array<std::uint8_t, 52> config{};
    // A missing scanner or a failed read does not end the edit; the dialog then shows the versions
    // already held.
    if (!m_pScanner || !m_pScanner->GEN_Config(config.data()))
    {
        TraceError(GetTracer(), "ScanDiag", __FILE__, __LINE__, "GEN_Config() failed");
        platform::message_box("Unable to Read Max and Flash version", "", MB_OK);
    }
    else
    {
        const auto version = [&](std::size_t octet)
        {
            // The two bytes after the version pair hold the build number; memcpy reads them
            // whatever their alignment. version(2) thus uses bytes 2 to 5 and version(10) bytes 10
            // to 13.
            std::uint16_t build = 0;
            std::memcpy(&build, config.data() + octet + 2, sizeof build);
            return std::string(CSmartVersion(config[octet], config[octet + 1], build).Donne_Texte());
        };
        Donne_NumeroVersion(COMPOSANT_FLASH)->Affecte_Version(version(2));
        Donne_NumeroVersion(COMPOSANT_MAX)->Affecte_Version(version(10));
    }

    // Checked before the dialog opens, so that nothing is typed that could not be saved.
    if (FichierLectureSeule(Donne_FichierDiagnostic()))
    {
        platform::message_box(TEXTE_LECTURE_SEULE, "", MB_OK);
        return;
    }

    CScannerIdentity copie;
    copie = *this;
    const std::string operateurAvant = m_strOperateur;
    std::string operateur = m_strOperateur;
    // On cancel only the versions read above remain changed.
    if (!m_Operateur.EditeIdentite(copie, operateur))
        return;

    const auto serie = [](const CScannerIdentity& identite, int composant)
    { return identite.Donne_NumeroSerie(composant)->Donne_Texte(); };
    const std::string serieAvant = serie(*this, COMPOSANT_SCANNER);
    const std::string serieSaisie = serie(copie, COMPOSANT_SCANNER);
    const bool serieChangee = serieSaisie != serieAvant;
    // Pairs each carrier with the condition its tests depend on, so a new serial for one carrier
    // clears that carrier's tests alone.
    const std::array<std::pair<int, int>, 4> passesVues = {
        {{COMPOSANT_PASSEVUE_135, CDiagnostic::CONDITION_PASSE_VUE_135},
         {COMPOSANT_PASSEVUE_120, CDiagnostic::CONDITION_PASSE_VUE_120},
         {COMPOSANT_PASSEVUE_APS, CDiagnostic::CONDITION_PASSE_VUE_APS},
         {COMPOSANT_PASSEVUE_DIAPO, CDiagnostic::CONDITION_PASSE_VUE_DIAPO}}};
    // What the dialog changed clears the tests that depend on it, dated, on the page as it stands.
    const auto invalide = [&](CScannerIdentity& reference)
    {
        if (copie.m_CoinActuel != reference.m_CoinActuel ||
            copie.m_DistanceCcdFilm != reference.m_DistanceCcdFilm ||
            copie.m_DistanceCcdObjectif != reference.m_DistanceCcdObjectif)
        {
            Invalide(*Donne_Diagnostic(TEST_SHARP_COEFFG));
            Invalide(*Donne_Diagnostic(TEST_SHARP_COEFFG_ADJUST));
        }
        for (const auto& [composant, condition] : passesVues)
            if (serie(copie, composant) != serie(reference, composant))
                InvalideCondition(condition);
    };
    const auto prendOperateur = [&](const SFichierLu& record)
    {
        // An operator typed in the dialog wins, and so does the present one when no record was
        // read; otherwise the name stored in the record is taken.
        if (operateur != operateurAvant || record.etat != SFichierLu::LU)
            m_strOperateur = operateur;
        else
            m_strOperateur = LitOperateur(record);
    };

    if (serieChangee && serieAvant == CSerialNumber::TEXTE_DEFAUT)
    {
        // The scanner held under the placeholder serial got its name: its verdicts go into that serial's
        // record with the placeholder's record set aside, in one hold of both.
        TraceInfo(GetTracer(), "ScanDiag", __FILE__, __LINE__,
                  "Diags du scanner non identifie repris sous %s", serieSaisie.c_str());
        invalide(avant);
        m_pSession->Affecte_SerieSaisie(true);
        NommeScanner(
            copie,
            [&](const SFichierLu& record)
            {
                PrendIdentite(avant, copie, record);
                prendOperateur(record);
            },
            nullptr);
        return;
    }
    SFichierLu record;
    // The present page is saved before its results are dropped. If that fails, the edit ends with
    // the serial unchanged.
    if (serieChangee && !SauveAvantAutreRecord("The serial number is not changed", "change it"))
        return;
    if (serieChangee)
    {
        // The placeholder typed back at once: the record this run moved aside when the scanner got its name
        // is the one it means.
        if (serieSaisie == CSerialNumber::TEXTE_DEFAUT)
            RameneRecordMisDeCote();
        // Another serial's record is opened as it stands; this page's results never go into it.
        const std::string cheminRecord = CheminFichierDiagnostic(m_strDossier, copie);
        const bool tenuAilleurs = serieSaisie == CSerialNumber::TEXTE_DEFAUT && !PeutTenirNonIdentifie();
        if (!tenuAilleurs && !m_pSession->Protection(cheminRecord))
        {
            {
                // The lock covers the read only and is released before a message box can wait for
                // the technician.
                const platform::ExclusiveFileLock verrou(VerrouResultats(cheminRecord));
                record = LitFichierPropre(cheminRecord);
            }
            if (record.etat == SFichierLu::ILLISIBLE)
            {
                SignaleFichierIllisible(record.chemin, record.cause);
                MontreAvis();
                return;
            }
            if (FichierLectureSeule(record.chemin))
            {
                platform::message_box(TEXTE_LECTURE_SEULE, "", MB_OK);
                return;
            }
        }
        TraceInfo(GetTracer(), "ScanDiag", __FILE__, __LINE__, "Reset des diag car scanner ID changed");
        // Every exit that gives up the change lies above this line; from here on the old page is
        // gone.
        ResetResults();
        // Another scanner: none of the figures measured on this one go with it.
        for (auto& test : m_Tests)
            test->EffaceMesures();
        EffaceSeries();
        m_ReglageObjectif.Reset();
        SelectLensSeries(-1);
        LitResultats(record);
        UpdateBatchStates();
        // What the page holds is the record as read: the dialog's changes are written over it.
        if (record.etat == SFichierLu::LU)
        {
            LitIdentiteEtOperateur(record);
            RetientRecord();
            // The position is in turns and the series in eighths around its middle: 0.5 turn gives
            // 4 steps past the middle, -1 turn gives 8 before it. It is computed after
            // LitResultats because it comes from the record's tests.
            Affecte_EtapeSerieObjectif(static_cast<int>(GetLensPosition() * 8 + ETAPES_SERIE_OBJECTIF / 2));
        }
        else
        {
            RetientLignes();
            // No record was read, so there is no stored identity or operator to compare with.
            m_IdentiteEnregistree.clear();
            m_strOperateurEnregistre.clear();
        }
        m_pSession->Affecte_SerieSaisie(true);
    }
    // This has to follow LitResultats, which would otherwise bring back the verdicts being
    // cleared.
    invalide(avant);
    PrendIdentite(avant, copie, record);
    prendOperateur(record);
    SaveDiagnosticFile();
    RetientIdentite();
}

void CDiagnosticManager::UpdateIniFiles()
{
    for (const char* nom : FICHIERS_DRIVER)
    {
        CFichier fichier(CheminDonneesDriver(nom));
        // Write protection is lifted first, because the serials and timings below are written into
        // driver files.
        fichier.Affecte_LectureSeule(false);
    }
    const std::string donnees = CheminDonneesDriver("tq4400data.ini");
    CIni ini(donnees.c_str());
    ini.Affecte(Donne_NumeroSerieScanner().c_str(), "SN", "SCANNER", donnees.c_str());
    const struct
    {
        const char* section;
        const char* fichier;
        std::string serie;
    } passesVues[] = {
        {"FC135", "Cod135.ini", Donne_NumeroSerie135()},
        {"FC120", "Cod120.ini", Donne_NumeroSerie120()},
        {"FCAPS", "CodAPS.ini", Donne_NumeroSerieAps()},
        {"FCSLIDE", "CodMountedSlide.ini", Donne_NumeroSerieSlide()},
    };
    for (const auto& passeVue : passesVues)
    {
        ini.Affecte(passeVue.serie.c_str(), "SN", passeVue.section, donnees.c_str());
        const std::string codeur = CheminDonneesDriver(passeVue.fichier);
        // Each carrier's serial goes into the common data file and into the carrier's own file,
        // under the same section name.
        ini.Affecte(passeVue.serie.c_str(), "SN", passeVue.section, codeur.c_str());
    }
    const std::array<std::pair<const char*, int>, 4> minuteries = {{{"SECONDS_PREHEAT", 20},
                                                                    {"SECONDS_SHUTDOWN", 1800},
                                                                    {"SECONDS_FAN_IDLE_PERIOD", 30},
                                                                    {"SECONDS_FAN_IDLE_ON", 30}}};
    for (const auto& [cle, valeur] : minuteries)
        ini.Affecte(valeur, cle, "LAMP", donnees.c_str());
    // The same four values as in the table above, in the same order, given to the lamp directly; a
    // change to one has to be made in both places.
    CLamp::Affecte_Timings(20, 1800, 30, 30);
}
