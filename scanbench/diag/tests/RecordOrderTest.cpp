// Within one scanner's record the order is the lock's, not the clock's: a save writes what its page changed
// and takes the rest from the file. Copies from outside the record (the flash copy, a disc) are merged by
// their times, each as its purpose asks, and a record of a scanner not yet identified is one program's.
#include "PageDiagnosticBench.h"

#include "diag/DiagnosticPage.h"

#include "shell/SessionDiagnostic.h"

#include "testsupport/Files.h"

#include "platform/durable_file.h"
#include "platform/message_box.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace fs = std::filesystem;

// Named apart: the tests of one folder are compiled in batches.
namespace ordre_record
{

constexpr int TEST_FIRMWARE = 7;
constexpr int TEST_SUPPLY = 8;
constexpr int TEST_LAMP = 11;
constexpr int TEST_CCD_BLUE = 14;
constexpr const char* NON_IDENTIFIE = "99-99-9999";

// Every box is shown with no record's lock held: another program's save never waits for the technician.
class BoitesHorsVerrou : public platform::MessageBoxService
{
  public:
    BoitesHorsVerrou(platform::MessageBoxService& suite, fs::path diagnostics)
        : m_suite(suite), m_diagnostics(std::move(diagnostics))
    {
    }
    int show(std::string_view text, std::string_view caption, UINT type) override
    {
        std::error_code erreur;
        for (fs::directory_iterator entree(m_diagnostics, erreur), fin; !erreur && entree != fin;
             entree.increment(erreur))
        {
            const std::string nom = entree->path().filename().string();
            // The placeholder's owner lock is held for as long as its scanner is not identified.
            if (!nom.ends_with(".lock") || nom.find(".owner.") != std::string::npos)
                continue;
            const platform::ExclusiveFileLock essai(entree->path(), platform::ExclusiveFileLock::Wait::No);
            if (essai.busy())
                sousVerrou.push_back(std::string(text) + " [" + nom + "]");
        }
        return m_suite.show(text, caption, type);
    }

    std::vector<std::string> sousVerrou;

  private:
    platform::MessageBoxService& m_suite;
    fs::path m_diagnostics;
};

class RecordOrderTest : public PageBench, public ::testing::Test
{
  protected:
    void TearDown() override
    {
        EXPECT_TRUE(horsVerrou.sousVerrou.empty())
            << horsVerrou.sousVerrou.size()
            << " box(es) shown under a lock, the first: " << horsVerrou.sousVerrou.front();
    }
    static std::string Fin(const std::string& ligne)
    {
        const std::size_t debut = ligne.find(";Endtime;") + 9;
        return ligne.substr(debut, ligne.find(';', debut) - debut);
    }

    BoitesHorsVerrou horsVerrou{boites, bench.r.File(CDiagnosticManager::DOSSIER_DIAGNOSTICS)};
    platform::ScopedInstall<platform::MessageBoxService, platform::install_message_box> horsVerrouInstalle{
        &horsVerrou};
};

// ---- within one record

// The PC's clock ten minutes fast, then set right: the technician's new verdict is the one recorded, though
// it is dated before the one it replaces. A second program's page that read the record before keeps it too.
TEST_F(RecordOrderTest, APagesNewVerdictIsWrittenAfterTheClockWentBack)
{
    Montre(true);
    Identifie("07-12-0042");
    CDiagnosticManager autre(nullptr, bench.op);
    autre.Donne_NumeroSerie(COMPOSANT_SCANNER)->Affecte_Texte("07-12-0042");
    bench.r.clock.shiftWallTime(std::chrono::minutes(10));
    Alimentation(true);
    ASSERT_TRUE(Lance(Moteur(), TEST_SUPPLY).IsAccepted());
    autre.Donne_Diagnostic(TEST_FIRMWARE)->SetStateAccepted(true);
    ASSERT_TRUE(autre.Donne_Diagnostic(TEST_SUPPLY)->IsAccepted());

    bench.r.clock.shiftWallTime(-std::chrono::minutes(10));
    Attend();
    Alimentation(false);
    const CDiagnostic& test = Lance(Moteur(), TEST_SUPPLY);
    ASSERT_TRUE(test.IsRejected());
    EXPECT_EQ(test.TexteEtatAffiche(), "Bad ");
    EXPECT_FALSE(test.EstNonSauve());
    EXPECT_EQ(Etat(De("07-12-0042"), "Power Supply"), "Rejected");
    EXPECT_EQ(Dites("not saved"), 0);

    autre.Donne_Diagnostic(TEST_LAMP)->SetStateAccepted(true);
    EXPECT_EQ(Etat(De("07-12-0042"), "Power Supply"), "Rejected");
    EXPECT_TRUE(autre.Donne_Diagnostic(TEST_SUPPLY)->IsRejected()) << "its page shows what it wrote";
    EXPECT_EQ(Etat(De("07-12-0042"), "Lamp"), "Accepted");
    EXPECT_EQ(Etat(De("07-12-0042"), "Check Firmware"), "Accepted");
}

// A Reset saved, then the next start: the serial typed before the flash copy answers keeps the Reset's dated
// lines, and the older flash copy brings nothing back; neither does a second program's page that never read
// the record.
TEST_F(RecordOrderTest, AResetIsNotUndoneByAnOlderFlashCopyNorByAPageThatNeverReadIt)
{
    Montre(true);
    Identifie("07-12-0042");
    Alimentation(true);
    ASSERT_TRUE(Lance(Moteur(), TEST_SUPPLY).IsAccepted());
    SauveEnFlash();
    Attend();
    Moteur().ResetAndSaveResults();
    const std::string apresReset = De("07-12-0042").at("Power Supply");
    ASSERT_EQ(Etat(De("07-12-0042"), "Power Supply"), "Unknown");
    ASSERT_FALSE(Fin(apresReset).empty());

    Redemarre();
    bench.r.Sim().SetFlashBusy(true);
    Montre(true);
    Identifie("07-12-0042");
    EXPECT_EQ(De("07-12-0042").at("Power Supply"), apresReset) << "the Reset's line keeps its time";

    bench.r.Sim().SetFlashBusy(false);
    ASSERT_TRUE(page->OnKillActive());
    ASSERT_TRUE(page->OnSetActive());
    EXPECT_TRUE(Moteur().Donne_Diagnostic(TEST_SUPPLY)->IsUnknown()) << "the older flash copy brings it back";
    Attend();
    Moteur().Donne_Diagnostic(TEST_LAMP)->SetStateAccepted(true);
    EXPECT_EQ(De("07-12-0042").at("Power Supply"), apresReset);

    CDiagnosticManager autre(nullptr, bench.op);
    autre.Donne_NumeroSerie(COMPOSANT_SCANNER)->Affecte_Texte("07-12-0042");
    autre.Donne_Diagnostic(TEST_FIRMWARE)->SetStateAccepted(true);
    EXPECT_EQ(De("07-12-0042").at("Power Supply"), apresReset);
    EXPECT_EQ(Etat(De("07-12-0042"), "Lamp"), "Accepted");
    EXPECT_EQ(Etat(De("07-12-0042"), "Check Firmware"), "Accepted");
}

// A settings copy and a record save cut short leave their temporaries beside the record: the next save
// clears them, and a disc of the folder never holds one.
TEST_F(RecordOrderTest, TheTemporariesACutLeftBesideTheRecordAreCleared)
{
    Montre(true);
    Identifie("07-12-0042");
    const fs::path dossier = fs::path(FichierDe("07-12-0042")).parent_path();
    const std::vector<fs::path> laisses = {dossier / ".tq4400data.ini.0123456789abcdef.tmp",
                                           dossier / ".Cod135.ini.fedcba9876543210.tmp",
                                           dossier / ".Scanner_07-12-0042.txt.00112233aabbccdd.tmp"};
    for (const fs::path& laisse : laisses)
    {
        testsupport::write_file(laisse.string(), "[CUT");
        EXPECT_TRUE(platform::is_transient_file(laisse)) << laisse;
    }
    Moteur().Donne_Diagnostic(TEST_LAMP)->SetStateAccepted(true);
    for (const fs::path& laisse : laisses)
        EXPECT_FALSE(fs::exists(laisse)) << laisse;
    for (const char* nom : CDiagnosticManager::FICHIERS_DRIVER)
        EXPECT_TRUE(fs::is_regular_file(dossier / nom)) << nom;
}

// Each fault in what failed: a lock that cannot be taken names the lock file; a test being run shows only
// that it runs.
TEST_F(RecordOrderTest, EachFaultIsToldAsWhatFailed)
{
    Montre(true);
    Identifie("07-12-0042");
    const std::string verrou =
        bench.r.File(std::string(CDiagnosticManager::DOSSIER_DIAGNOSTICS) + "/.Scanner_07-12-0042.lock");
    fs::remove(verrou);
    fs::create_directory(verrou);
    boites.shown.clear();
    CDiagnostic& firmware = *Moteur().Donne_Diagnostic(TEST_FIRMWARE);
    firmware.SetStateAccepted(true);
    EXPECT_EQ(Dites("Results not saved in " + FichierDe("07-12-0042") + ": its lock file " + verrou +
                    " cannot be taken: a folder stands in its place."),
              1);
    EXPECT_EQ(firmware.TexteEtatAffiche(), "Good (not saved)");
    firmware.SetState(CDiagnostic::ETAT_EN_COURS, false);
    EXPECT_EQ(firmware.TexteEtatAffiche(), "Run.");
}

TEST(RecordWriteWordsTest, EachStepsFaultInPlainWords)
{
    using platform::RewriteStep;
    const struct
    {
        RewriteStep step;
        int erreur;
        const char* mots;
    } cas[] = {
        {RewriteStep::Check, EACCES, "the file is read-only"},
        {RewriteStep::Create, EACCES, "its folder cannot be written"},
        {RewriteStep::Create, ENOSPC, "the disk is full"},
        {RewriteStep::Write, EFBIG, "the disk is full"},
        {RewriteStep::Write, EROFS, "the disk is read-only"},
        {RewriteStep::Flush, EIO, "the file could not be written to the disk (There was a hardware error.)"},
        {RewriteStep::Replace, EPERM,
         "the system will not let the file be replaced (The file could not be accessed.)"},
        {RewriteStep::Replace, EISDIR, "a folder stands in its place"},
        {RewriteStep::FlushFolder, EIO,
         "its folder could not be flushed to the disk (There was a hardware error.)"},
    };
    for (const auto& c : cas)
        EXPECT_EQ(CDiagnosticManager::DefautEcriture("/nowhere/record.txt", {c.erreur, c.step}), c.mots)
            << static_cast<int>(c.step) << " " << c.erreur;
}

// ---- copies from outside the record

// A disc's copy in the older form without times: the record's later verdict stays and the technician is told
// which; a test the record holds no verdict of takes the copy's, still undated.
TEST_F(RecordOrderTest, ALoadKeepsTheRecordsLaterVerdictsAndSaysWhich)
{
    Montre(true);
    Identifie("07-12-0042");
    Alimentation(false);
    ASSERT_TRUE(Lance(Moteur(), TEST_SUPPLY).IsRejected());
    std::string copie = testsupport::read_file(FichierDe("07-12-0042"));
    for (const char* nom : {"Power Supply", "Lamp"})
    {
        const std::size_t debut = copie.find("\n" + std::string(nom) + ";'") + 1;
        const std::size_t etat = copie.find(';', copie.find(";'", debut) + 2);
        copie.replace(etat, copie.find('\n', debut) - etat, ";Accepted;OK;nbr Measures;0;");
    }
    const std::string disque = bench.r.File("cd/Scanner_07-12-0042.txt");
    testsupport::write_file(disque, copie);
    boites.shown.clear();

    ASSERT_TRUE(Moteur().LoadDiagnosticFile(nullptr, disque, false));
    const std::map<std::string, std::string> lignes = De("07-12-0042");
    EXPECT_EQ(Etat(lignes, "Power Supply"), "Rejected");
    EXPECT_EQ(Etat(lignes, "Lamp"), "Accepted");
    EXPECT_NE(lignes.at("Lamp").find(";StartTime;;Endtime;;"), std::string::npos) << "undated it stays";
    EXPECT_TRUE(Moteur().Donne_Diagnostic(TEST_SUPPLY)->IsRejected());
    EXPECT_TRUE(Moteur().Donne_Diagnostic(TEST_LAMP)->IsAccepted());
    ASSERT_EQ(Dites("kept a later result"), 1);
    for (const std::string& boite : boites.Texts())
        if (boite.find("kept a later result") != std::string::npos)
        {
            EXPECT_NE(boite.find("Power Supply"), std::string::npos);
            EXPECT_EQ(boite.find("Lamp"), std::string::npos);
        }
}

// The copy is the technician's way back from an unwanted Reset: its verdicts come back, are written, and are
// in the record by the time the box asks for the reset of the scanner.
TEST_F(RecordOrderTest, ALoadAfterAResetBringsTheCopysVerdictsBack)
{
    Montre(true);
    Identifie("07-12-0042");
    for (int id : {TEST_FIRMWARE, TEST_SUPPLY, TEST_LAMP})
        Moteur().Donne_Diagnostic(id)->SetStateAccepted(true);
    const std::string disque = bench.r.File("cd/Scanner_07-12-0042.txt");
    fs::create_directories(fs::path(disque).parent_path());
    fs::copy_file(FichierDe("07-12-0042"), disque);
    Attend();
    Moteur().ResetAndSaveResults();
    ASSERT_EQ(Etat(De("07-12-0042"), "Lamp"), "Unknown");

    std::string lorsDeLaBoite;
    boites.answers.push_back(
        {IDOK, [&] { lorsDeLaBoite = testsupport::read_file(FichierDe("07-12-0042")); }});
    ASSERT_TRUE(Moteur().LoadDiagnosticFile(nullptr, disque, true));
    ASSERT_EQ(Dites("'Reset + Program All' is REQUIRED"), 1);
    const std::map<std::string, std::string> lignes = De("07-12-0042");
    for (int id : {TEST_FIRMWARE, TEST_SUPPLY, TEST_LAMP})
    {
        const CDiagnostic& test = *Moteur().Donne_Diagnostic(id);
        EXPECT_TRUE(test.IsAccepted()) << test.Donne_Nom();
        EXPECT_TRUE(test.EstCoche()) << test.Donne_Nom();
        EXPECT_EQ(Etat(lignes, test.Donne_Nom()), "Accepted") << test.Donne_Nom();
        EXPECT_NE(lorsDeLaBoite.find("\n" + test.Donne_Nom() + ";'"), std::string::npos);
    }
    EXPECT_EQ(lorsDeLaBoite, testsupport::read_file(FichierDe("07-12-0042")));
}

// A record kept apart (declined, but it could not be moved aside) is never written, by a Load either.
TEST_F(RecordOrderTest, ALoadNeverWritesARecordKeptApart)
{
    Montre(true);
    Moteur().Donne_Diagnostic(TEST_SUPPLY)->SetStateAccepted(true);
    const std::string fichier = FichierDe(NON_IDENTIFIE);
    const std::string disque = bench.r.File("cd/Scanner_99-99-9999.txt");
    fs::create_directories(fs::path(disque).parent_path());
    fs::copy_file(fichier, disque);
    Attend();
    Moteur().Donne_Diagnostic(TEST_LAMP)->SetStateAccepted(true);
    const std::string ecrit = testsupport::read_file(fichier);
    session->Protege(fichier, 5);

    ASSERT_TRUE(Moteur().LoadDiagnosticFile(nullptr, disque, false));
    EXPECT_EQ(testsupport::read_file(fichier), ecrit);
}

// ---- one program per record of a scanner not yet identified

// Two new units side by side on one PC, each on a program of its own: the second is asked nothing about the
// first one's record and is told once why its verdicts wait; naming each scanner files each verdict under
// its own serial only. The second keeps away from that record for its whole run, after the first is named.
TEST_F(RecordOrderTest, TwoNewScannersOnTwoProgramsKeepTheirVerdictsApart)
{
    Montre(true);
    Alimentation(true);
    ASSERT_TRUE(Lance(Moteur(), TEST_SUPPLY).IsAccepted());
    const std::string nonIdentifie = FichierDe(NON_IDENTIFIE);
    const std::string ecritParA = testsupport::read_file(nonIdentifie);
    boites.shown.clear();

    CDiagnosticManager b(nullptr, bench.op);
    b.RestoreScannerState(nullptr, "");
    EXPECT_EQ(Dites("Do they belong to this scanner ?"), 0) << "asked about the other program's record";
    const std::string tenuAilleurs = "Another program on this PC is testing a scanner not yet identified";
    EXPECT_EQ(Dites(tenuAilleurs), 1);
    b.Donne_Diagnostic(TEST_LAMP)->SetStateAccepted(true);
    b.Donne_Diagnostic(TEST_FIRMWARE)->SetStateRejected(true);
    EXPECT_EQ(Dites(tenuAilleurs), 1) << "once";
    EXPECT_EQ(b.Donne_Diagnostic(TEST_LAMP)->TexteEtatAffiche(), "Good (not saved)");
    EXPECT_EQ(b.Donne_Diagnostic(TEST_FIRMWARE)->TexteEtatAffiche(), "Bad (not saved)");
    EXPECT_FALSE(b.Donne_Diagnostic(TEST_LAMP)->EstCoche());
    EXPECT_EQ(testsupport::read_file(nonIdentifie), ecritParA) << "written by the second program";
    EXPECT_TRUE(MisDeCote().empty());
    EXPECT_TRUE(Moteur().Donne_Diagnostic(TEST_SUPPLY)->EstCoche());
    EXPECT_TRUE(Moteur().Donne_Diagnostic(TEST_LAMP)->IsUnknown()) << "the first shows the second's verdict";

    Identifie("07-12-0042");
    b.Donne_Diagnostic(TEST_CCD_BLUE)->SetStateAccepted(true);
    EXPECT_FALSE(fs::exists(nonIdentifie)) << "the second program keeps away once the first let it go";
    EXPECT_TRUE(b.Donne_Diagnostic(TEST_CCD_BLUE)->EstNonSauve());
    bench.op.edition = [](CScannerIdentity& identite, std::string&)
    {
        identite.Donne_NumeroSerie(COMPOSANT_SCANNER)->Affecte_Texte("07-12-0043");
        return true;
    };
    b.EditIdentity();

    const std::map<std::string, std::string> a = De("07-12-0042");
    const std::map<std::string, std::string> deB = De("07-12-0043");
    EXPECT_EQ(Etat(a, "Power Supply"), "Accepted");
    EXPECT_EQ(Etat(a, "Lamp"), "Unknown");
    EXPECT_EQ(Etat(a, "Check Firmware"), "Unknown");
    EXPECT_EQ(Etat(deB, "Lamp"), "Accepted");
    EXPECT_EQ(Etat(deB, "Check Firmware"), "Rejected");
    EXPECT_EQ(Etat(deB, "Power Supply"), "Unknown");
    EXPECT_EQ(Etat(deB, b.Donne_Diagnostic(TEST_CCD_BLUE)->Donne_Nom()), "Accepted");
    EXPECT_FALSE(b.Donne_Diagnostic(TEST_LAMP)->EstNonSauve());
}

// The verdicts a program keeps away from another's record cannot be saved until its scanner is named: a
// page built again (the User / S.U. switch) still shows them and saves them then.
TEST_F(RecordOrderTest, AVerdictNotYetSavedOutlivesARebuildOfItsPage)
{
    CDiagnosticManager premier(nullptr, bench.op);
    premier.RestoreScannerState(nullptr, "");
    premier.Donne_Diagnostic(TEST_SUPPLY)->SetStateAccepted(true);
    ASSERT_EQ(Etat(Lignes(FichierDe(NON_IDENTIFIE)), "Power Supply"), "Accepted");

    Montre(true);
    Moteur().Donne_Diagnostic(TEST_LAMP)->SetStateAccepted(true);
    ASSERT_TRUE(Moteur().Donne_Diagnostic(TEST_LAMP)->EstNonSauve());
    Montre(true);
    EXPECT_TRUE(Moteur().Donne_Diagnostic(TEST_LAMP)->IsAccepted());
    EXPECT_EQ(Moteur().Donne_Diagnostic(TEST_LAMP)->TexteEtatAffiche(), "Good (not saved)");
    EXPECT_TRUE(Moteur().Donne_Diagnostic(TEST_SUPPLY)->IsUnknown()) << "the other program's verdict";

    Identifie("07-12-0043");
    EXPECT_EQ(Etat(De("07-12-0043"), "Lamp"), "Accepted");
    EXPECT_EQ(Etat(De("07-12-0043"), "Power Supply"), "Unknown");
    EXPECT_FALSE(Moteur().Donne_Diagnostic(TEST_LAMP)->EstNonSauve());
    EXPECT_EQ(Etat(Lignes(FichierDe(NON_IDENTIFIE)), "Lamp"), "Unknown");
}

// The second program's technician would have answered No (Enter) to the question: he is not asked, and the
// first program's live record stays where its page shows it.
TEST_F(RecordOrderTest, TheSecondProgramNeverSetsTheFirstOnesRecordAside)
{
    Montre(true);
    Alimentation(true);
    ASSERT_TRUE(Lance(Moteur(), TEST_SUPPLY).IsAccepted());
    boites.reponseNonIdentifie = IDNO;

    CDiagnosticManager b(nullptr, bench.op);
    b.RestoreScannerState(nullptr, "");
    EXPECT_TRUE(MisDeCote().empty());
    EXPECT_EQ(Etat(Lignes(FichierDe(NON_IDENTIFIE)), "Power Supply"), "Accepted");
    Attend();
    Moteur().Donne_Diagnostic(TEST_LAMP)->SetStateAccepted(true);
    EXPECT_FALSE(Moteur().Donne_Diagnostic(TEST_LAMP)->EstNonSauve());
    EXPECT_EQ(Etat(Lignes(FichierDe(NON_IDENTIFIE)), "Lamp"), "Accepted");
}

} // namespace ordre_record
