// The diagnostic file is the one record of its scanner: every save merges what the file holds and writes it
// back under a lock, a record goes to no other scanner, and a verdict that is not saved is said at once.
#include "PageDiagnosticBench.h"

#include "diag/DiagnosticPage.h"

#include "shell/SerialNumber.h"
#include "shell/SessionDiagnostic.h"

#include "testsupport/Files.h"
#include "testsupport/TempFolder.h"

#include "platform/message_box.h"
#include "platform/profile.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace
{

constexpr int TEST_FIRMWARE = 7;
constexpr int TEST_SUPPLY = 8;
constexpr int TEST_LAMP = 11;
constexpr int TEST_CCD_BLUE = 14;
constexpr const char* NON_IDENTIFIE = "99-99-9999";

class RecordBench : public PageBench, public ::testing::Test
{
  protected:
    bool Existe(const std::string& serie) const { return fs::exists(FichierDe(serie)); }
    // A manager of a program of its own whose scanner is known by its serial.
    static void Nomme(CDiagnosticManager& m, const std::string& serie)
    {
        m.Donne_NumeroSerie(COMPOSANT_SCANNER)->Affecte_Texte(serie);
    }
};

// ---- the placeholder's record once the scanner is named

enum class Nomme
{
    ParLeDialogue,
    ParLaCopieFlash,
};

class NamedPlaceholderTest : public RecordBench, public ::testing::WithParamInterface<Nomme>
{
};

// Scanner A, not yet identified, records a verdict, then gets its name; the next new scanner B, started
// without a flash copy, is asked nothing and starts with no verdict.
TEST_P(NamedPlaceholderTest, ItsResultsGoToTheNamedScannerAndAreNeverOfferedToTheNextOne)
{
    if (GetParam() == Nomme::ParLaCopieFlash)
    {
        // A's flash copy names it; the program starts while the flash is busy.
        Montre(true);
        Identifie("07-12-0042");
        SauveEnFlash();
        Redemarre();
        bench.r.Sim().SetFlashBusy(true);
    }
    Montre(true);
    ASSERT_EQ(Moteur().Donne_NumeroSerieScanner(), NON_IDENTIFIE);
    Attend();
    Alimentation(true);
    ASSERT_TRUE(Lance(Moteur(), TEST_SUPPLY).IsAccepted());
    ASSERT_EQ(Etat(Lignes(FichierDe(NON_IDENTIFIE)), "Power Supply"), "Accepted");
    const std::string ecrit = testsupport::read_file(FichierDe(NON_IDENTIFIE));

    if (GetParam() == Nomme::ParLeDialogue)
    {
        Identifie("07-12-0042");
    }
    else
    {
        bench.r.Sim().SetFlashBusy(false);
        ASSERT_TRUE(page->OnKillActive());
        ASSERT_TRUE(page->OnSetActive());
    }
    ASSERT_EQ(Moteur().Donne_NumeroSerieScanner(), "07-12-0042");
    EXPECT_EQ(Etat(Lignes(FichierDe("07-12-0042")), "Power Supply"), "Accepted");
    EXPECT_FALSE(Existe(NON_IDENTIFIE)) << "set aside as a No sets it aside";
    const std::vector<fs::path> deCote = MisDeCote();
    ASSERT_EQ(deCote.size(), 1u);
    EXPECT_EQ(testsupport::read_file(deCote[0] / "Scanner_99-99-9999.txt"), ecrit);

    // Scanner B: a new scanner, its flash never set up.
    Redemarre();
    bench.r.Sim().SetFlashBlank();
    boites.shown.clear();
    Montre(true);
    EXPECT_TRUE(Questions().empty());
    EXPECT_EQ(Moteur().Donne_NumeroSerieScanner(), NON_IDENTIFIE);
    EXPECT_TRUE(Moteur().Donne_Diagnostic(TEST_SUPPLY)->IsUnknown());
}

INSTANTIATE_TEST_SUITE_P(Ways, NamedPlaceholderTest,
                         ::testing::Values(Nomme::ParLeDialogue, Nomme::ParLaCopieFlash),
                         [](const ::testing::TestParamInfo<Nomme>& info)
                         { return info.param == Nomme::ParLeDialogue ? "ByTheDialog" : "ByAFlashCopy"; });

// Enter, or a box that ends without a click, answers the question with its default button: No. Only an
// explicit Yes takes another scanner's results.
TEST_F(RecordBench, TheQuestionsDefaultButtonKeepsTheResultsAside)
{
    Montre(true);
    Alimentation(true);
    ASSERT_TRUE(Lance(Moteur(), TEST_SUPPLY).IsAccepted());

    Redemarre();
    boites.reponseNonIdentifie = 0;
    boites.shown.clear();
    Montre(true);
    ASSERT_EQ(Questions().size(), 1u);
    for (const auto& [texte, type] : boites.shown)
        if (texte == Questions()[0])
        {
            EXPECT_EQ(type & MB_DEFMASK, MB_DEFBUTTON2);
            EXPECT_EQ(platform::default_answer(type), IDNO);
        }
    EXPECT_TRUE(Moteur().Donne_Diagnostic(TEST_SUPPLY)->IsUnknown());
    EXPECT_EQ(MisDeCote().size(), 1u);
}

// ---- two managers, one file

// Two programs on one scanner's record: each save writes what its page changed over the file as it stands,
// and each page then shows what the file holds.
TEST_F(RecordBench, TwoManagersSavingInTurnLoseNoVerdict)
{
    CDiagnosticManager a(bench.scanner.get(), bench.op);
    CDiagnosticManager b(bench.scanner.get(), bench.op);
    Nomme(a, "07-12-0042");
    Nomme(b, "07-12-0042");
    a.Donne_Diagnostic(TEST_SUPPLY)->SetStateAccepted(true);
    Attend();
    b.Donne_Diagnostic(TEST_LAMP)->SetStateAccepted(true);
    Attend();
    a.Donne_Diagnostic(TEST_FIRMWARE)->SetStateRejected(true);

    const std::map<std::string, std::string> lignes = Lignes(FichierDe("07-12-0042"));
    EXPECT_EQ(Etat(lignes, "Power Supply"), "Accepted");
    EXPECT_EQ(Etat(lignes, "Lamp"), "Accepted");
    EXPECT_EQ(Etat(lignes, "Check Firmware"), "Rejected");
    EXPECT_TRUE(b.Donne_Diagnostic(TEST_SUPPLY)->IsAccepted()) << "the page shows what the file holds";
    EXPECT_TRUE(a.Donne_Diagnostic(TEST_LAMP)->IsAccepted());
}

// Two writers saving at once, each judging its own test again and again within one second: the file at its
// path is always one whole save, no save fails, and each writer's last verdict is there at the end.
TEST_F(RecordBench, TwoWritersAtOnceNeverMixTheFileNorLoseAVerdict)
{
    CDiagnosticManager a(nullptr, bench.op);
    CDiagnosticManager b(nullptr, bench.op);
    Nomme(a, "07-12-0042");
    Nomme(b, "07-12-0042");
    ASSERT_TRUE(a.SaveDiagnosticFile());
    const std::string fichier = a.Donne_FichierDiagnostic();
    constexpr int TOURS = 150;
    std::atomic<int> echecs{0};
    std::atomic<bool> fini{false};
    const auto ecrivain = [&](CDiagnosticManager& m, int test)
    {
        for (int tour = 0; tour < TOURS; ++tour)
        {
            CDiagnostic& t = *m.Donne_Diagnostic(test);
            if (tour % 2 == 0)
                t.SetStateAccepted(false);
            else
                t.SetStateRejected(false);
            echecs += m.SaveDiagnosticFile() ? 0 : 1;
        }
    };
    std::vector<std::string> melanges;
    std::thread lecteur(
        [&]
        {
            while (!fini)
            {
                const std::string lu = testsupport::read_file(fichier);
                int resultats = 0;
                for (const std::string& ligne : testsupport::split_lines(lu))
                    resultats += ligne.find(";'") != std::string::npos;
                if (!lu.starts_with("Scanbench_version;") || resultats != NB_DIAGNOSTICS)
                    melanges.push_back(lu);
            }
        });
    std::thread premier(ecrivain, std::ref(a), TEST_SUPPLY);
    std::thread second(ecrivain, std::ref(b), TEST_LAMP);
    premier.join();
    second.join();
    fini = true;
    lecteur.join();

    EXPECT_EQ(echecs, 0);
    EXPECT_TRUE(melanges.empty()) << melanges.size() << " readings were not one whole save";
    const std::map<std::string, std::string> lignes = Lignes(fichier);
    EXPECT_EQ(Etat(lignes, "Power Supply"), "Rejected");
    EXPECT_EQ(Etat(lignes, "Lamp"), "Rejected");
    for (const auto& entree : fs::directory_iterator(fs::path(fichier).parent_path()))
        if (!platform::is_profile_lock(entree.path()))
        {
            EXPECT_EQ(entree.path().extension(),
                      entree.path().filename() == "Scanner_07-12-0042.txt" ? ".txt" : ".ini")
                << "no temporary file left: " << entree.path();
        }
}

// A save cut short leaves its temporary file: it is no record, and the next save clears it.
TEST_F(RecordBench, ATemporaryFileLeftByACutIsClearedAtTheNextSave)
{
    CDiagnosticManager& m = Montre(true);
    m.Donne_Diagnostic(TEST_SUPPLY)->SetStateAccepted(true);
    const fs::path dossier = fs::path(FichierDe(NON_IDENTIFIE)).parent_path();
    const std::vector<fs::path> laisses = {dossier / ".Scanner_99-99-9999.txt.0123456789abcdef.tmp",
                                           dossier / "Scanner_99-99-9999.txt.tmp"};
    for (const fs::path& laisse : laisses)
        testsupport::write_file(laisse.string(), "Scanbench_version;5.0.14\nPower Supply;'1-1-1;Rejec");
    const std::string avant = testsupport::read_file(FichierDe(NON_IDENTIFIE));

    Montre(true);
    EXPECT_TRUE(Moteur().Donne_Diagnostic(TEST_SUPPLY)->IsAccepted()) << "the record, not the cut save";
    Attend();
    Moteur().Donne_Diagnostic(TEST_LAMP)->SetStateAccepted(true);
    for (const fs::path& laisse : laisses)
        EXPECT_FALSE(fs::exists(laisse)) << laisse;
    EXPECT_EQ(Etat(Lignes(FichierDe(NON_IDENTIFIE)), "Power Supply"), "Accepted");
    EXPECT_NE(testsupport::read_file(FichierDe(NON_IDENTIFIE)), avant);
}

// ---- a verdict that is not saved

struct CasNonSauve
{
    const char* name;
    std::function<void(const std::string&)> laisse;
    const char* defaut;
};

const CasNonSauve CAS_NON_SAUVES[] = {
    {"AFolderInItsPlace", [](const std::string& chemin) { fs::create_directories(chemin); },
     "a folder stands in its place"},
    {"ReadOnly",
     [](const std::string& chemin)
     {
         testsupport::write_file(chemin, "Scanbench_version;5.0.14\nOperator;tech8\n");
         fs::permissions(chemin, fs::perms::owner_read | fs::perms::group_read);
     },
     "the file is read-only"},
};

class UnsavedVerdictTest : public RecordBench, public ::testing::WithParamInterface<CasNonSauve>
{
};

// A batch of verdicts none of which can be written: the technician is told once, in plain words naming the
// file and the fault, and no verdict shows as recorded; once the file can be written the next save records
// them all.
TEST_P(UnsavedVerdictTest, ItIsSaidOnceAndNotShownAsRecorded)
{
    const CasNonSauve& c = GetParam();
    const std::string fichier = FichierDe("07-12-0042");
    Montre(true);
    Identifie("07-12-0042");
    std::error_code erreur;
    fs::remove_all(fichier, erreur);
    c.laisse(fichier);
    boites.shown.clear();

    for (int id : {TEST_FIRMWARE, TEST_LAMP})
        Moteur().Donne_Diagnostic(id)->SetStateAccepted(true);
    // Run from the page: the list's ticks are drawn again at its end.
    Alimentation(true);
    ASSERT_TRUE(Lance(Moteur(), TEST_SUPPLY).IsAccepted());
    for (const MemoryWindow::Line& ligne : fenetre.lines)
        EXPECT_FALSE(ligne.checked) << ligne.text << " is shown ticked";

    std::vector<std::string> dites;
    for (const std::string& boite : boites.Texts())
        if (boite.find("not saved") != std::string::npos)
            dites.push_back(boite);
    ASSERT_EQ(dites.size(), 1u) << "once, not once per test";
    EXPECT_NE(dites[0].find("Results not saved in " + fichier + ": " + c.defaut + "."), std::string::npos)
        << dites[0];
    for (int id : {TEST_FIRMWARE, TEST_SUPPLY, TEST_LAMP})
    {
        const CDiagnostic& test = *Moteur().Donne_Diagnostic(id);
        EXPECT_TRUE(test.IsAccepted());
        EXPECT_TRUE(test.EstNonSauve()) << test.Donne_Nom();
        EXPECT_FALSE(test.EstCoche()) << test.Donne_Nom();
        EXPECT_EQ(test.TexteEtatAffiche(), "Good (not saved)");
    }

    // The technician clears the fault: the next verdict records the three before it.
    fs::permissions(fichier, fs::perms::owner_all, erreur);
    fs::remove_all(fichier, erreur);
    Attend();
    Moteur().Donne_Diagnostic(TEST_CCD_BLUE)->SetStateAccepted(true);
    const std::map<std::string, std::string> lignes = Lignes(fichier);
    for (const char* nom : {"Check Firmware", "Power Supply", "Lamp"})
        EXPECT_EQ(Etat(lignes, nom), "Accepted") << nom;
    EXPECT_FALSE(Moteur().Donne_Diagnostic(TEST_SUPPLY)->EstNonSauve());
}

INSTANTIATE_TEST_SUITE_P(Faults, UnsavedVerdictTest, ::testing::ValuesIn(CAS_NON_SAUVES),
                         [](const ::testing::TestParamInfo<CasNonSauve>& info) { return info.param.name; });

// The faults the technician reads, from what the system says of the failure.
TEST(UnsavedVerdictWordsTest, EachFaultInPlainWords)
{
    testsupport::TempFolder dossier("record");
    const std::string absent = dossier.file("absent.txt");
    EXPECT_EQ(CDiagnosticManager::DefautEnClair(absent, ENOSPC, 13), "the disk is full");
    EXPECT_EQ(CDiagnosticManager::DefautEnClair(absent, EDQUOT, 1), "the disk is full");
    EXPECT_EQ(CDiagnosticManager::DefautEnClair(absent, EROFS, 5), "the disk is read-only");
    EXPECT_EQ(CDiagnosticManager::DefautEnClair(absent, EIO, 10), "There was a hardware error.");
    const std::string zeros = dossier.file("zeros.txt");
    testsupport::write_file(zeros, std::string(64, '\0'));
    EXPECT_EQ(CDiagnosticManager::DefautEnClair(zeros, 0, 14),
              "the file holds no diagnostic record (it may have been cut short)");
}

// ---- what the dialog and a load bring

// A serial with no record starts with no figures either: nothing measured on the scanner before goes into
// the new file.
TEST_F(RecordBench, ANewSerialsFileHoldsNoFigureOfTheScannerBefore)
{
    Montre(true);
    Identifie("07-12-0042");
    Alimentation(true);
    ASSERT_TRUE(Lance(Moteur(), TEST_SUPPLY).IsAccepted());
    ASSERT_EQ(Lignes(FichierDe("07-12-0042")).at("Power Supply").find(";5v;0.000000;"), std::string::npos);

    Identifie("07-12-0043");
    const std::string ligne = Lignes(FichierDe("07-12-0043")).at("Power Supply");
    EXPECT_NE(ligne.find(";nbr Measures;4;5v;0.000000;8v;0.000000;17v;0.000000;24v;0.000000;"),
              std::string::npos)
        << ligne;
    for (int i = 0; i < Moteur().Donne_Diagnostic(TEST_SUPPLY)->Donne_Mesures().Donne_Nombre(); ++i)
        EXPECT_EQ(Moteur().Donne_Diagnostic(TEST_SUPPLY)->Donne_Mesures().Donne_Valeur(i), 0.0);
}

// What the technician did not change in the dialog keeps what the record holds: the operator too. A new
// program, its scanner not yet identified, names it: the record's operator comes with it.
TEST_F(RecordBench, ReidentifyingKeepsTheRecordsOperator)
{
    Montre(true);
    bench.op.edition = [](CScannerIdentity& identite, std::string& operateur)
    {
        identite.Donne_NumeroSerie(COMPOSANT_SCANNER)->Affecte_Texte("07-12-0042");
        operateur = "tech8";
        return true;
    };
    Moteur().EditIdentity();
    Redemarre();
    bench.r.Sim().SetFlashBlank();
    Montre(true);
    ASSERT_EQ(Moteur().Donne_NomOperateur(), "");

    Identifie("07-12-0042");
    EXPECT_EQ(Moteur().Donne_NomOperateur(), "tech8");
    EXPECT_NE(testsupport::read_file(FichierDe("07-12-0042")).find("\nOperator;tech8\n"), std::string::npos);
}

// A copy of 0042's file on a disc, loaded: it goes into 0042's own file, so that a rebuild and a restart
// show it and the next verdict keeps it.
TEST_F(RecordBench, ALoadedRecordHoldsAcrossARebuildAndARestart)
{
    Montre(true);
    Identifie("07-12-0042");
    Alimentation(true);
    ASSERT_TRUE(Lance(Moteur(), TEST_SUPPLY).IsAccepted());
    const std::string disque = bench.r.File("cd/Scanner_07-12-0042.txt");
    fs::create_directories(fs::path(disque).parent_path());
    fs::copy_file(FichierDe("07-12-0042"), disque);
    // This PC holds no record of the scanner.
    std::error_code erreur;
    fs::remove_all(fs::path(FichierDe("07-12-0042")).parent_path(), erreur);

    Montre(false);
    ASSERT_TRUE(Moteur().Donne_Diagnostic(TEST_SUPPLY)->IsUnknown());
    bench.op.fichier = disque;
    static_cast<CDiagnosticPageProd&>(*page).OnLoad();
    ASSERT_TRUE(Moteur().Donne_Diagnostic(TEST_SUPPLY)->IsAccepted());
    EXPECT_EQ(Etat(Lignes(FichierDe("07-12-0042")), "Power Supply"), "Accepted");

    Montre(true);
    EXPECT_EQ(Moteur().Donne_NumeroSerieScanner(), "07-12-0042");
    EXPECT_TRUE(Moteur().Donne_Diagnostic(TEST_SUPPLY)->IsAccepted()) << "after the rebuild";
    Attend();
    Moteur().Donne_Diagnostic(TEST_LAMP)->SetStateAccepted(true);
    EXPECT_EQ(Etat(Lignes(FichierDe("07-12-0042")), "Power Supply"), "Accepted");
    Redemarre();
    Montre(true);
    Identifie("07-12-0042");
    EXPECT_TRUE(Moteur().Donne_Diagnostic(TEST_SUPPLY)->IsAccepted()) << "after a restart";
}

// A line of the older form, without its times: a test that holds no verdict takes it, and the next save
// keeps it.
TEST_F(RecordBench, AnOlderLineWithoutTimesIsTakenByATestWithoutVerdict)
{
    const std::string fichier = FichierDe(NON_IDENTIFIE);
    fs::create_directories(fs::path(fichier).parent_path());
    testsupport::write_file(fichier,
                            "Scanbench_version;5.0.14\nOperator;tech8\n"
                            "Power Supply;'1-1-1;Accepted;OK;nbr Measures;4;5v;5.0;8v;8.0;17v;17.0;24v;"
                            "24.0;\n");
    CDiagnosticManager m(nullptr, bench.op);
    m.Donne_Diagnostic(TEST_LAMP)->SetStateAccepted(true);
    EXPECT_TRUE(m.Donne_Diagnostic(TEST_SUPPLY)->IsAccepted());
    const std::map<std::string, std::string> lignes = Lignes(fichier);
    EXPECT_EQ(Etat(lignes, "Power Supply"), "Accepted");
    EXPECT_EQ(Etat(lignes, "Lamp"), "Accepted");
}

// ---- what outlives the pages

// A record kept apart (declined, but it could not be moved aside) stays apart after a rebuild: never shown,
// never written over.
TEST_F(RecordBench, ARecordKeptApartStaysApartAfterARebuild)
{
    Montre(true);
    Alimentation(true);
    ASSERT_TRUE(Lance(Moteur(), TEST_SUPPLY).IsAccepted());
    const std::string fichier = FichierDe(NON_IDENTIFIE);
    const std::string ecrit = testsupport::read_file(fichier);
    session->Protege(fichier, 5);

    Montre(true);
    EXPECT_TRUE(Moteur().Donne_Diagnostic(TEST_SUPPLY)->IsUnknown()) << "not shown";
    Moteur().Donne_Diagnostic(TEST_LAMP)->SetStateAccepted(true);
    EXPECT_EQ(testsupport::read_file(fichier), ecrit) << "never written over";
}

// The placeholder serial the technician typed back holds across a rebuild: the flash copy of the serial left
// does not replace it.
TEST_F(RecordBench, APlaceholderTypedBackIsNotReplacedByTheFlashCopy)
{
    Montre(true);
    Identifie("07-12-0042");
    SauveEnFlash();
    Identifie(NON_IDENTIFIE);
    ASSERT_EQ(Moteur().Donne_NumeroSerieScanner(), NON_IDENTIFIE);

    Montre(true);
    EXPECT_EQ(Moteur().Donne_NumeroSerieScanner(), NON_IDENTIFIE);
}

} // namespace
