// Every way a scanner gets its serial number is one step: what its page holds not saved yet goes into the
// named record, the placeholder's record this program holds is set aside and let go, and the files its tests
// kept while another program held that record are filed under the named scanner.
#include "PageDiagnosticBench.h"

#include "shell/SessionDiagnostic.h"

#include "testsupport/Files.h"

#include "platform/durable_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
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
    // A disc's copy of a scanner's record as another PC wrote it, its tests judged by juge.
    std::string DisqueDe(const std::string& serie, const std::function<void(CDiagnosticManager&)>& juge)
    {
        CDiagnosticManager ailleurs(nullptr, bench.op);
        ailleurs.Donne_NumeroSerie(COMPOSANT_SCANNER)->Affecte_Texte(serie);
        juge(ailleurs);
        const std::string disque = bench.r.File("cd/Scanner_" + serie + ".txt");
        fs::create_directories(fs::path(disque).parent_path());
        fs::rename(FichierDe(serie), disque);
        fs::remove_all(fs::path(FichierDe(serie)).parent_path());
        return disque;
    }
    // A verdict with every figure of the test at that value, as a procedure ends.
    static void Juge(CDiagnostic& test, bool accepte, double valeur)
    {
        for (int i = 0; i < test.Donne_Mesures().Donne_Nombre(); ++i)
            *test.Donne_Mesures().Donne_pValeur(i) = valeur;
        if (accepte)
            test.SetStateAccepted(true);
        else
            test.SetStateRejected(true);
    }
    // The first test after Lamp that measures figures.
    int TestAvecMesures()
    {
        for (int id = TEST_LAMP + 1; id < NB_DIAGNOSTICS; ++id)
            if (Moteur().Donne_Diagnostic(id)->Donne_Mesures().Donne_Nombre() > 0)
                return id;
        return -1;
    }
    // The lock every save of that serial takes, made a folder: its saves fail until it is a file again.
    std::string BloqueSauvegardes(const std::string& serie)
    {
        const std::string verrou = bench.r.File(std::string(CDiagnosticManager::DOSSIER_DIAGNOSTICS) +
                                                "/.Scanner_" + serie + ".lock");
        fs::remove(verrou);
        fs::create_directory(verrou);
        return verrou;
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

// A page on the placeholder serial whose Lamp was judged with its figures loads another PC's disc of its
// scanner: once named, the page and the record keep the Lamp's figures, and the disc's own figures too.
TEST_F(RecordNamingTest, ALoadThatNamesAScannerKeepsEveryFigure)
{
    Montre(true);
    const int mesure = TestAvecMesures();
    ASSERT_GT(mesure, 0);
    ASSERT_GT(Moteur().Donne_Diagnostic(TEST_LAMP)->Donne_Mesures().Donne_Nombre(), 0);
    const std::string nomMesure = Moteur().Donne_Diagnostic(mesure)->Donne_Nom();
    Juge(*Moteur().Donne_Diagnostic(TEST_LAMP), true, 12.0);
    const std::string disque =
        DisqueDe("07-12-0050", [&](CDiagnosticManager& m) { Juge(*m.Donne_Diagnostic(mesure), true, 3.5); });

    ASSERT_TRUE(Moteur().LoadDiagnosticFile(nullptr, disque, false));
    ASSERT_EQ(Moteur().Donne_NumeroSerieScanner(), "07-12-0050");
    EXPECT_EQ(Moteur().Donne_Diagnostic(TEST_LAMP)->Donne_Mesures().Donne_Valeur(0), 12.0);
    EXPECT_EQ(Moteur().Donne_Diagnostic(mesure)->Donne_Mesures().Donne_Valeur(0), 3.5);
    EXPECT_NE(De("07-12-0050")["Lamp"].find(";12.000000;"), std::string::npos) << De("07-12-0050")["Lamp"];
    EXPECT_NE(De("07-12-0050")[nomMesure].find(";3.500000;"), std::string::npos)
        << De("07-12-0050")[nomMesure];
}

// The disc's Lamp Rejected is older than the page's Lamp Good, saved by the program that holds the
// placeholder's record or "(not saved)" by one kept away from it: the Load that names the scanner keeps the
// page's, in the record too, and says so.
TEST_F(RecordNamingTest, ALoadThatNamesAScannerKeepsThePagesLaterVerdict)
{
    for (const bool tenuAilleurs : {true, false})
    {
        SCOPED_TRACE(tenuAilleurs ? "kept away" : "holding the record");
        const std::string serie = tenuAilleurs ? "07-12-0051" : "07-12-0050";
        Montre(true);
        const std::string disque = DisqueDe(serie, [](CDiagnosticManager& m)
                                            { m.Donne_Diagnostic(TEST_LAMP)->SetStateRejected(true); });
        Attend();
        auto b = tenuAilleurs ? std::make_unique<Programme>(bench) : nullptr;
        CDiagnosticManager& page = b ? b->manager : Moteur();
        page.Donne_Diagnostic(TEST_LAMP)->SetStateAccepted(true);
        ASSERT_EQ(page.Donne_Diagnostic(TEST_LAMP)->EstNonSauve(), tenuAilleurs);
        boites.shown.clear();

        ASSERT_TRUE(page.LoadDiagnosticFile(nullptr, disque, false));
        EXPECT_TRUE(page.Donne_Diagnostic(TEST_LAMP)->IsAccepted());
        EXPECT_EQ(Etat(De(serie), "Lamp"), "Accepted");
        EXPECT_EQ(Dites("These tests kept a later result than the file loaded holds:\n  Lamp"), 1);
    }
}

// A named page whose save failed has Lamp "(not saved)"; the technician corrects the serial (or types the
// placeholder back): the change waits until Lamp is saved in its own record, and is told; once the record can
// be written, Lamp is saved there and the page moves on.
TEST_F(RecordNamingTest, TheIdentityDialogSavesAPagesVerdictsBeforeItChangesItsSerial)
{
    for (const char* autre : {"07-12-0043", NON_IDENTIFIE})
    {
        SCOPED_TRACE(autre);
        const std::string serie = std::string(autre) == NON_IDENTIFIE ? "07-12-0044" : "07-12-0042";
        Montre(true);
        Identifie(serie);
        const std::string verrou = BloqueSauvegardes(serie);
        Moteur().Donne_Diagnostic(TEST_LAMP)->SetStateAccepted(true);
        ASSERT_EQ(Moteur().Donne_Diagnostic(TEST_LAMP)->TexteEtatAffiche(), "Good (not saved)");
        boites.shown.clear();

        Identifie(autre);
        EXPECT_EQ(Moteur().Donne_NumeroSerieScanner(), serie);
        EXPECT_EQ(Moteur().Donne_Diagnostic(TEST_LAMP)->TexteEtatAffiche(), "Good (not saved)");
        EXPECT_EQ(Dites("The serial number is not changed: the results of scanner " + serie), 1);

        fs::remove(verrou);
        Identifie(autre);
        EXPECT_EQ(Moteur().Donne_NumeroSerieScanner(), autre);
        EXPECT_EQ(Etat(De(serie), "Lamp"), "Accepted");
        EXPECT_NE(Etat(De(autre), "Lamp"), "Accepted");
    }
}

// The folder a test keeps its files in exists when it is handed out, a kept-away program's own as well.
TEST_F(RecordNamingTest, TheFolderATestIsGivenExists)
{
    Montre(true);
    Programme b(bench);
    for (CDiagnosticManager* page : {&Moteur(), &b.manager})
    {
        CDiagnostic& encodeur = *page->Donne_Diagnostic(TEST_LAMP);
        EXPECT_TRUE(fs::is_directory(encodeur.GetResultFolder())) << encodeur.GetResultFolder();
        EXPECT_TRUE(encodeur.GardeTexte(encodeur.GetResultFileName("Encoder.txt"), "graph", false));
    }
    ASSERT_EQ(Dossiers("Scanner_99-99-9999_kept_away_").size(), 1u);
}

// The program holding the placeholder's record names its scanner: the named record's folder gets the Lamp's
// picture with the verdict, and the record set aside keeps its own.
TEST_F(RecordNamingTest, TheOwnersFilesGoWithTheVerdictsTheNamedRecordTakes)
{
    Montre(true);
    CDiagnostic& lampe = *Moteur().Donne_Diagnostic(TEST_LAMP);
    ASSERT_TRUE(lampe.GardeTexte(lampe.GetResultFileName("Lamp.jpg"), "picture", false));
    lampe.SetStateAccepted(true);

    Identifie("07-12-0042");
    const fs::path dossier = fs::path(FichierDe("07-12-0042")).parent_path();
    EXPECT_EQ(Etat(De("07-12-0042"), "Lamp"), "Accepted");
    EXPECT_EQ(testsupport::read_file(dossier / "Scanner_07-12-0042_Lamp.jpg"), "picture");
    ASSERT_EQ(MisDeCote().size(), 1u);
    EXPECT_EQ(testsupport::read_file(MisDeCote().front() / "Scanner_99-99-9999_Lamp.jpg"), "picture");
}

// A named record that holds a later Lamp keeps its own picture: the placeholder's older one is not filed over
// it.
TEST_F(RecordNamingTest, ANamedRecordsLaterVerdictKeepsItsOwnFiles)
{
    Programme b(bench);
    CDiagnostic& lampeB = *b.manager.Donne_Diagnostic(TEST_LAMP);
    ASSERT_TRUE(lampeB.GardeTexte(lampeB.GetResultFileName("Lamp.jpg"), "older", false));
    lampeB.SetStateRejected(true);
    Attend();
    {
        Montre(true);
        Identifie("07-12-0042");
        CDiagnostic& lampe = *Moteur().Donne_Diagnostic(TEST_LAMP);
        ASSERT_TRUE(lampe.GardeTexte(lampe.GetResultFileName("Lamp.jpg"), "later", false));
        lampe.SetStateAccepted(true);
    }
    bench.op.edition = [](CScannerIdentity& identite, std::string&)
    {
        identite.Donne_NumeroSerie(COMPOSANT_SCANNER)->Affecte_Texte("07-12-0042");
        return true;
    };
    b.manager.EditIdentity();
    const fs::path dossier = fs::path(FichierDe("07-12-0042")).parent_path();
    EXPECT_EQ(Etat(De("07-12-0042"), "Lamp"), "Accepted");
    EXPECT_EQ(testsupport::read_file(dossier / "Scanner_07-12-0042_Lamp.jpg"), "later");
}

// A program kept away from the placeholder's record runs Cal Save: it is told why nothing is saved, the test
// gets no verdict, and the record named later holds none of it.
TEST_F(RecordNamingTest, AKeptAwayProgramsSaveTestSaysWhyAndRecordsNothing)
{
    constexpr int TEST_CAL_SAVE = 130;
    Montre(true);
    Programme b(bench);
    CDiagnostic& sauvegarde = *b.manager.Donne_Diagnostic(TEST_CAL_SAVE);
    boites.shown.clear();
    sauvegarde.Sauvegarde(nullptr);
    EXPECT_EQ(Dites("The results are not saved: another program on this PC is testing a scanner not yet "
                    "identified"),
              1);
    EXPECT_TRUE(sauvegarde.IsUnknown());
    EXPECT_FALSE(sauvegarde.EstNonSauve());

    bench.op.edition = [](CScannerIdentity& identite, std::string&)
    {
        identite.Donne_NumeroSerie(COMPOSANT_SCANNER)->Affecte_Texte("07-12-0043");
        return true;
    };
    b.manager.EditIdentity();
    EXPECT_EQ(Etat(De("07-12-0043"), "Cal Save"), "Unknown");
    EXPECT_EQ(De("07-12-0043")["Cal Save"].find("Rejected"), std::string::npos);
}

// A program kept away from the placeholder's record ended before its scanner was named, its folder left
// behind: nothing says which scanner it tested, so the next naming tells the technician where it is, once,
// and the files stay where they are.
TEST_F(RecordNamingTest, AFolderLeftByAProgramThatEndedUnnamedIsToldAtTheNextNaming)
{
    const fs::path laisse = bench.r.File(std::string(CDiagnosticManager::DOSSIER_DIAGNOSTICS) +
                                         "/Scanner_99-99-9999_kept_away_999999999_1797577996253");
    fs::create_directories(laisse);
    testsupport::write_file((laisse / "Scanner_99-99-9999_Lamp.jpg").string(), "left");
    Montre(true);
    boites.shown.clear();
    Identifie("07-12-0042");
    EXPECT_EQ(Dites("were left in\n  " + laisse.string()), 1);
    EXPECT_EQ(testsupport::read_file((laisse / "Scanner_99-99-9999_Lamp.jpg").string()), "left");

    boites.shown.clear();
    Identifie("07-12-0043");
    Identifie(NON_IDENTIFIE);
    Identifie("07-12-0044");
    EXPECT_EQ(Dites("were left in"), 0) << "told once a run";
}

} // namespace nommage_record
