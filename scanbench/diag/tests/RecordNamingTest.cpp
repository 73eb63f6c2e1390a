// Every way a scanner gets its serial number is one step: what its page holds not saved yet goes into the
// named record, the placeholder's record this program holds is set aside and let go, and the files its tests
// kept while another program held that record are filed under the named scanner.
#include "PageDiagnosticBench.h"

#include "shell/SessionDiagnostic.h"

#include "testsupport/Files.h"

#include "platform/durable_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace fs = std::filesystem;

// Named apart: the tests of one folder are compiled in batches.
namespace nommage_record
{

constexpr int TEST_FIRMWARE = 7;
constexpr int TEST_SUPPLY = 8;
constexpr int TEST_LAMP = 11;
constexpr const char* NON_IDENTIFIE = "99-99-9999";

class RecordNamingTest : public PageBench, public ::testing::Test
{
  protected:
    // A disc's copy of a scanner's record, as another PC wrote it.
    std::string CopieDisque(const std::string& serie, int accepte)
    {
        CDiagnosticManager ailleurs(nullptr, bench.op);
        ailleurs.Donne_NumeroSerie(COMPOSANT_SCANNER)->Affecte_Texte(serie);
        ailleurs.Donne_Diagnostic(accepte)->SetStateAccepted(true);
        const std::string disque = bench.r.File("cd/Scanner_" + serie + ".txt");
        fs::create_directories(fs::path(disque).parent_path());
        fs::rename(FichierDe(serie), disque);
        fs::remove_all(fs::path(FichierDe(serie)).parent_path());
        return disque;
    }
    // The folders of the diagnostic folder whose names begin so.
    std::vector<fs::path> Dossiers(const std::string& debut) const
    {
        std::vector<fs::path> dossiers;
        for (const auto& entree :
             fs::directory_iterator(bench.r.File(CDiagnosticManager::DOSSIER_DIAGNOSTICS)))
            if (entree.is_directory() && entree.path().filename().string().starts_with(debut))
                dossiers.push_back(entree.path());
        return dossiers;
    }
    // Another program of this PC on a new scanner, shown its page.
    struct Programme
    {
        explicit Programme(DiagBench& bench) : manager(nullptr, bench.op)
        {
            manager.Affecte_Session(&session);
            manager.RestoreScannerState(nullptr, "");
        }
        CSessionDiagnostic session;
        CDiagnosticManager manager;
    };
};

// The second program on a new scanner, its Lamp not saved, loads its own scanner's disc: the Lamp goes into
// that serial's record with the disc's verdicts, and the first program's record stays as it was.
TEST_F(RecordNamingTest, ALoadThatNamesAScannerKeptAwayKeepsItsVerdictsNotSaved)
{
    Montre(true);
    Moteur().Donne_Diagnostic(TEST_SUPPLY)->SetStateAccepted(true);
    const std::string nonIdentifie = testsupport::read_file(FichierDe(NON_IDENTIFIE));
    const std::string disque = CopieDisque("07-12-0043", TEST_FIRMWARE);
    Programme b(bench);
    b.manager.Donne_Diagnostic(TEST_LAMP)->SetStateAccepted(true);
    ASSERT_EQ(b.manager.Donne_Diagnostic(TEST_LAMP)->TexteEtatAffiche(), "Good (not saved)");

    ASSERT_TRUE(b.manager.LoadDiagnosticFile(nullptr, disque, false));
    EXPECT_EQ(b.manager.Donne_NumeroSerieScanner(), "07-12-0043");
    EXPECT_TRUE(b.manager.Donne_Diagnostic(TEST_LAMP)->IsAccepted());
    EXPECT_FALSE(b.manager.Donne_Diagnostic(TEST_LAMP)->EstNonSauve());
    EXPECT_EQ(Etat(De("07-12-0043"), "Lamp"), "Accepted");
    EXPECT_EQ(Etat(De("07-12-0043"), "Check Firmware"), "Accepted");
    EXPECT_EQ(Etat(De("07-12-0043"), "Power Supply"), "Unknown");
    EXPECT_EQ(testsupport::read_file(FichierDe(NON_IDENTIFIE)), nonIdentifie);
}

// The program holding the placeholder's record names its scanner by loading its disc: the record is set
// aside and let go at once, so a third program on a new scanner is not kept away, and asks about nothing.
TEST_F(RecordNamingTest, ALoadThatNamesTheOwnersScannerLetsThePlaceholderGo)
{
    Montre(true);
    Moteur().Donne_Diagnostic(TEST_SUPPLY)->SetStateAccepted(true);
    const std::string disque = CopieDisque("07-12-0042", TEST_FIRMWARE);
    ASSERT_TRUE(Moteur().LoadDiagnosticFile(nullptr, disque, false));
    EXPECT_EQ(Etat(De("07-12-0042"), "Power Supply"), "Accepted");
    EXPECT_EQ(Etat(De("07-12-0042"), "Check Firmware"), "Accepted");
    EXPECT_FALSE(fs::exists(FichierDe(NON_IDENTIFIE)));
    EXPECT_EQ(MisDeCote().size(), 1u);
    boites.shown.clear();

    Programme c(bench);
    c.manager.Donne_Diagnostic(TEST_LAMP)->SetStateAccepted(true);
    EXPECT_FALSE(c.manager.Donne_Diagnostic(TEST_LAMP)->EstNonSauve());
    EXPECT_EQ(Etat(Lignes(FichierDe(NON_IDENTIFIE)), "Lamp"), "Accepted");
    EXPECT_EQ(Dites("not yet identified"), 0);
}

// A named scanner's page whose save failed loads another scanner's disc: the file is not loaded, the
// technician is told, and the verdict not saved stays on the page.
TEST_F(RecordNamingTest, ALoadWhosePreSaveFailedKeepsThePagesChanges)
{
    Montre(true);
    Identifie("07-12-0042");
    const std::string disque = CopieDisque("07-12-0050", TEST_FIRMWARE);
    const std::string verrou =
        bench.r.File(std::string(CDiagnosticManager::DOSSIER_DIAGNOSTICS) + "/.Scanner_07-12-0042.lock");
    fs::remove(verrou);
    fs::create_directory(verrou);
    Moteur().Donne_Diagnostic(TEST_LAMP)->SetStateAccepted(true);
    ASSERT_TRUE(Moteur().Donne_Diagnostic(TEST_LAMP)->EstNonSauve());
    boites.shown.clear();

    EXPECT_FALSE(Moteur().LoadDiagnosticFile(nullptr, disque, false));
    EXPECT_EQ(Moteur().Donne_NumeroSerieScanner(), "07-12-0042");
    EXPECT_EQ(Moteur().Donne_Diagnostic(TEST_LAMP)->TexteEtatAffiche(), "Good (not saved)");
    EXPECT_EQ(Dites("The file is not loaded"), 1);

    fs::remove(verrou);
    Moteur().Donne_Diagnostic(TEST_SUPPLY)->SetStateRejected(true);
    EXPECT_EQ(Etat(De("07-12-0042"), "Lamp"), "Accepted");
}

// Two programs on two new scanners: the second keeps its tests' files in a folder of its own, never in the
// first one's record folder; its disc is refused with a word until its scanner is named, and then its files
// are filed under that serial.
TEST_F(RecordNamingTest, AProgramKeptAwayKeepsItsFilesApartUntilNamed)
{
    Montre(true);
    CDiagnostic& lampeA = *Moteur().Donne_Diagnostic(TEST_LAMP);
    // As a procedure does before it keeps its files.
    fs::create_directories(lampeA.GetResultFolder());
    ASSERT_TRUE(lampeA.GardeTexte(lampeA.GetResultFileName("Lamp.txt"), "A", false));
    lampeA.SetStateAccepted(true);
    const fs::path dossierA = fs::path(FichierDe(NON_IDENTIFIE)).parent_path();
    ASSERT_EQ(testsupport::read_file(dossierA / "Scanner_99-99-9999_Lamp.txt"), "A");

    Programme b(bench);
    CDiagnostic& lampeB = *b.manager.Donne_Diagnostic(TEST_LAMP);
    fs::create_directories(lampeB.GetResultFolder());
    ASSERT_TRUE(lampeB.GardeTexte(lampeB.GetResultFileName("Lamp.txt"), "B", false));
    lampeB.SetStateAccepted(true);
    EXPECT_EQ(testsupport::read_file(dossierA / "Scanner_99-99-9999_Lamp.txt"), "A")
        << "B wrote in A's folder";
    ASSERT_EQ(Dossiers("Scanner_99-99-9999_kept_away_").size(), 1u);
    boites.shown.clear();
    EXPECT_FALSE(b.manager.PeutGraverResultats());
    EXPECT_EQ(Dites("No disc of this scanner's results yet"), 1);

    Identifie("07-12-0042");
    bench.op.edition = [](CScannerIdentity& identite, std::string&)
    {
        identite.Donne_NumeroSerie(COMPOSANT_SCANNER)->Affecte_Texte("07-12-0043");
        return true;
    };
    b.manager.EditIdentity();
    const fs::path dossierB = fs::path(FichierDe("07-12-0043")).parent_path();
    EXPECT_EQ(testsupport::read_file(dossierB / "Scanner_07-12-0043_Lamp.txt"), "B");
    EXPECT_TRUE(Dossiers("Scanner_99-99-9999_kept_away_").empty());
    EXPECT_EQ(Etat(De("07-12-0043"), "Lamp"), "Accepted");
    EXPECT_TRUE(b.manager.PeutGraverResultats());
    ASSERT_EQ(MisDeCote().size(), 1u);
    EXPECT_EQ(testsupport::read_file(MisDeCote().front() / "Scanner_99-99-9999_Lamp.txt"), "A");
}

// Results under the placeholder serial that are not this scanner's, whose lock cannot be taken: they are not
// moved aside without it, but kept apart, never shown nor written, and the technician is told.
TEST_F(RecordNamingTest, ARecordNotMovedAsideWithoutItsLockIsKeptApart)
{
    {
        // A program of earlier, ended since.
        CDiagnosticManager autre(nullptr, bench.op);
        autre.Donne_Diagnostic(TEST_SUPPLY)->SetStateAccepted(true);
    }
    const std::string ecrit = testsupport::read_file(FichierDe(NON_IDENTIFIE));
    const std::string verrou =
        bench.r.File(std::string(CDiagnosticManager::DOSSIER_DIAGNOSTICS) + "/.Scanner_99-99-9999.lock");
    fs::remove(verrou);
    fs::create_directory(verrou);
    boites.reponseNonIdentifie = IDNO;
    boites.shown.clear();

    Montre(true);
    EXPECT_TRUE(MisDeCote().empty());
    EXPECT_TRUE(Moteur().Donne_Diagnostic(TEST_SUPPLY)->IsUnknown());
    EXPECT_EQ(Dites("CFileStatus Status failed on " + FichierDe(NON_IDENTIFIE)), 1);
    Moteur().Donne_Diagnostic(TEST_LAMP)->SetStateAccepted(true);
    EXPECT_EQ(testsupport::read_file(FichierDe(NON_IDENTIFIE)), ecrit);
}

} // namespace nommage_record
