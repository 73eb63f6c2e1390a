/*
 * Exercises the diagnostic manager against real files in the bench's folders: saving and loading
 * results, restoring driver settings, editing the identity, and the values worked out from test
 * states. The fixture sets a serial number and an operator first, because a save is refused
 * without a valid identity and the file is named after the serial. Most cases then fill a few
 * tests, save, change the file or the state in memory, and check what a load or a second save
 * makes of it. Messages and traces are checked along with the results, since several failures show
 * up only there.
 */
#include "DiagBench.h"

#include "scanner/CheminsDonnees.h"
#include "scanner/GestionDonnees.h"

#include "shell/VersionNumber.h"

#include "testsupport/FileSizeLimit.h"

#include "platform/paths.h"
#include "platform/profile.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace fs = std::filesystem;

namespace
{

class DiagnosticManagerTest : public ::testing::Test
{
  protected:
    // The serial set here is the 07-12-0042 that the cases expect in file names and contents. A
    // derived fixture passes false to run without a scanner.
    explicit DiagnosticManagerTest(bool avecScanner = true) : bench("tec", avecScanner)
    {
        bench.Serial();
        bench.Manager().Affecte_NomOperateur("Jeanne");
    }

    CDiagnosticManager& M() { return bench.Manager(); }
    std::string File() { return M().Donne_FichierDiagnostic(); }
    // The result folder is asked of test 0, but it serves the whole manager: a save also puts its
    // copies of the driver files there.
    std::string Folder() { return M().Donne_Diagnostic(0)->GetResultFolder(); }
    static std::string Read(const std::string& path) { return testsupport::read_file(path); }

    // A few tests with something to keep: states, results, times and measures.
    void Fill()
    {
        // Covers a different kind of content with each test: 8 has a measure, a result and a start
        // time, 11 a rejection with its reason, 273 only a state.
        CDiagnostic& supply = bench.Test(8);
        supply.GetMeasure("8v") = 8.25;
        supply.Affecte_Resultat("OK");
        supply.SetStateAccepted(false);
        supply.Affecte_HeureDebut(1797150000);
        CDiagnostic& lamp = bench.Test(11);
        lamp.Affecte_Resultat("FAIL : 13v low");
        lamp.SetStateRejected(false);
        bench.Test(273).SetStateUseless(false);
    }

    DiagBench bench;
};

TEST_F(DiagnosticManagerTest, AFileWrittenLoadsBackIdentityOperatorStatesResultsTimesAndMeasures)
{
    Fill();
    ASSERT_TRUE(M().SaveDiagnosticFile());
    EXPECT_TRUE(M().EstEtatChange());
    const std::string text = Read(File());
    const std::vector<std::string> lines = testsupport::split_lines(text);
    // The layout is fixed here: the version line comes first, the serial line ends with a
    // semicolon while the operator line does not, and lines end with a bare line feed.
    ASSERT_EQ(lines.front(), "Scanbench_version;5.0.14");
    EXPECT_NE(text.find("\nScanner_SerialNumber;07-12-0042;\n"), std::string::npos);
    EXPECT_NE(text.find("\nOperator;Jeanne\n"), std::string::npos);
    EXPECT_EQ(text.find('\r'), std::string::npos);
    // A match of rfind at position 0 is a prefix test: the last line must begin with this text,
    // whatever follows it.
    EXPECT_EQ(lines.back().rfind("Debug Dev;'1-1-1;Unknown;", 0), 0u);
    EXPECT_EQ(fs::path(File()).filename(), "Scanner_07-12-0042.txt");
    for (const char* name : CDiagnosticManager::FICHIERS_DRIVER)
        EXPECT_EQ(Read(platform::join_path(Folder(), name)), Read(CheminDonneesDriver(name))) << name;

    // The working driver files are noted before the load so that the end of the test can show that
    // a load with false as its last argument leaves them alone.
    std::map<std::string, std::string> working;
    for (const char* name : CDiagnosticManager::FICHIERS_DRIVER)
        working[name] = Read(CheminDonneesDriver(name));
    // A second manager holds nothing of what Fill put into the first, so whatever matches below
    // was read from the file.
    CDiagnosticManager loaded(bench.scanner.get(), bench.op);
    ASSERT_TRUE(loaded.LoadDiagnosticFile(nullptr, File(), false));
    EXPECT_EQ(loaded.Donne_NumeroSerieScanner(), "07-12-0042");
    EXPECT_EQ(loaded.Donne_NomOperateur(), "Jeanne");
    for (int id = 0; id < NB_DIAGNOSTICS; ++id)
    {
        const CDiagnostic& a = *M().Donne_Diagnostic(id);
        const CDiagnostic& b = *loaded.Donne_Diagnostic(id);
        SCOPED_TRACE(a.Donne_Nom());
        EXPECT_EQ(b.Donne_Etat(), a.Donne_Etat());
        EXPECT_EQ(b.Donne_Resultat(), a.Donne_Resultat());
        EXPECT_EQ(b.Donne_HeureDebut(), a.Donne_HeureDebut());
        EXPECT_EQ(b.Donne_HeureFin(), a.Donne_HeureFin());
        // The formatted line takes in the measures too, so this one comparison covers what the
        // getters above leave out.
        EXPECT_EQ(b.FormatResultLine(), a.FormatResultLine());
    }
    EXPECT_EQ(loaded.Donne_Diagnostic(8)->Donne_Mesures().Donne_Valeur(1), 8.25);
    for (const char* name : CDiagnosticManager::FICHIERS_DRIVER)
        EXPECT_EQ(Read(CheminDonneesDriver(name)), working[name]) << name;
}

TEST_F(DiagnosticManagerTest, AnOlderFileWithoutItsVersionLineLoadsAfterTheWarning)
{
    Fill();
    ASSERT_TRUE(M().SaveDiagnosticFile());
    std::string text = Read(File());
    // Removes everything up to and including the first line feed, which is the version line and
    // nothing more.
    text.erase(0, text.find('\n') + 1);
    const std::string older = platform::join_path(bench.r.root.path().string(), "older.txt");
    testsupport::write_file(older, text);
    // The reset makes sure that the states checked below come from the file, and the emptied box
    // list leaves the warning as the only message to compare.
    M().ResetResults();
    bench.r.box.clear();
    ASSERT_TRUE(M().LoadDiagnosticFile(nullptr, older, false));
    EXPECT_EQ(bench.r.Boxes(),
              std::vector<std::string>{"this file was generated with Scanbench v2-6-7 (or older) !"});
    EXPECT_TRUE(bench.Test(8).IsAccepted());
    EXPECT_EQ(bench.Test(11).Donne_Resultat(), "FAIL : 13v low");
}

TEST_F(DiagnosticManagerTest, ACutOrAlteredFileLoadsWhatItHolds)
{
    Fill();
    ASSERT_TRUE(M().SaveDiagnosticFile());
    const std::string whole = Read(File());
    const std::string altered = platform::join_path(bench.r.root.path().string(), "altered.txt");
    // Unknown lines are ignored, the last line of a test wins, a line cut short reads what it holds.
    testsupport::write_file(altered,
                            whole + "garbage;;\n\n;'1-1-1;\nPower Supply;'1-1-1;Rejected;later;StartTime;;"
                                    "Endtime;;nbr Measures;4;5v;1.5;8v\nLamp;'1-1-4;Accep");
    // Each load is merged into the scanner's own file, whose verdicts here are later: without it, the page
    // shows what the file loaded holds.
    std::filesystem::remove(File());
    ASSERT_TRUE(M().LoadDiagnosticFile(nullptr, altered, false));
    // The file now holds two lines for Power Supply, Accepted from the save and Rejected from the
    // added text. The second one decides, and brings its result "later" and the 5v value 1.5 with
    // it.
    EXPECT_TRUE(bench.Test(8).IsRejected());
    EXPECT_EQ(bench.Test(8).Donne_Resultat(), "later");
    EXPECT_EQ(bench.Test(8).Donne_Mesures().Donne_Valeur(0), 1.5);
    // A name without its value stores nothing: the measure keeps what it held.
    EXPECT_EQ(bench.Test(8).Donne_Mesures().Donne_Valeur(1), 8.25);
    // The added Lamp line stops at "Accep", which is not a whole state. The test ends up Unknown
    // instead of keeping the Rejected of its earlier line.
    EXPECT_TRUE(bench.Test(11).IsUnknown());
    EXPECT_TRUE(bench.Test(273).IsUseless());

    // A file cut in the middle of its results: the tests after the cut stay reset.
    const std::string cut = platform::join_path(bench.r.root.path().string(), "cut.txt");
    // The 10 characters kept from the match are the line feed and "Debug Fro", so the text ends
    // inside a test's name. Test 273 is Useless in memory at this point, and finding it Unknown
    // afterwards shows that the load resets before it reads.
    testsupport::write_file(cut, whole.substr(0, whole.find("\nDebug Front Leds") + 10));
    std::filesystem::remove(File());
    ASSERT_TRUE(M().LoadDiagnosticFile(nullptr, cut, false));
    EXPECT_EQ(M().Donne_NumeroSerieScanner(), "07-12-0042");
    EXPECT_TRUE(bench.Test(8).IsAccepted());
    EXPECT_TRUE(bench.Test(273).IsUnknown());
}

TEST_F(DiagnosticManagerTest, AnEmptyPathAsksForTheFileAndACancelChangesNothing)
{
    Fill();
    // No file has been chosen for the request, which counts as a cancel.
    EXPECT_FALSE(M().LoadDiagnosticFile(nullptr, "", true));
    ASSERT_EQ(bench.op.fichiersDemandes.size(), 1u);
    // The request carries the starting path with its pattern, then pairs of description and
    // pattern separated by bars, closed by a double bar.
    EXPECT_EQ(bench.op.fichiersDemandes[0], M().Donne_DiagnosticFolder() +
                                                "Scanner_*-*-*.txt|Diagnostic files (Scanner_xx-xx-xxxx.txt)|"
                                                "Scanner_*-*-*.txt|All Files (*.*)|*.*||");
    EXPECT_TRUE(bench.Test(8).IsAccepted());

    // A file that cannot be opened changes nothing either: a page left reset would write every test
    // Unknown over the scanner's own file at its next verdict.
    bench.op.fichier = platform::join_path(bench.r.root.path().string(), "missing.txt");
    EXPECT_FALSE(M().LoadDiagnosticFile(nullptr, "", false));
    EXPECT_TRUE(bench.Test(8).IsAccepted());
    EXPECT_TRUE(bench.r.Traced("#ERR ScanDiag   CFileStatus Status failed on " + *bench.op.fichier +
                               " (The file could not be located.)"));
}

TEST_F(DiagnosticManagerTest, ARestoreCopiesTheKeptSettingsAndKeepsAWorkingFileWhoseCopyFails)
{
    ASSERT_TRUE(M().SaveDiagnosticFile());
    const std::string kept = platform::join_path(Folder(), "tq4400data.ini");
    // The kept copy gets a serial that the working file does not have. Finding 01-01-0001 there
    // after the load proves that the copy was made, and the flush comes first so that the load
    // finds the new number on disk.
    platform::profile_write(kept, "SCANNER", "SN", "01-01-0001");
    platform::profile_flush(kept);
    // Two ways for a copy to fail: Cod120.ini is missing, and a directory stands where CodAPS.ini
    // should be.
    fs::remove(platform::join_path(Folder(), "Cod120.ini"));
    fs::remove(platform::join_path(Folder(), "CodAPS.ini"));
    fs::create_directory(platform::join_path(Folder(), "CodAPS.ini"));
    const std::string cod120 = Read(CheminDonneesDriver("Cod120.ini"));
    const std::string codAps = Read(CheminDonneesDriver("CodAPS.ini"));
    bench.r.box.clear();

    // True here asks for the driver files to be restored as well. The load still succeeds when
    // some of the copies fail.
    ASSERT_TRUE(M().LoadDiagnosticFile(nullptr, File(), true));
    EXPECT_EQ(platform::profile_read(CheminFichierParametres(), "SCANNER", "SN").value_or(""), "01-01-0001");
    EXPECT_EQ(Read(CheminDonneesDriver("Cod120.ini")), cod120);
    EXPECT_EQ(Read(CheminDonneesDriver("CodAPS.ini")), codAps);
    EXPECT_TRUE(bench.r.Traced("Cod120.ini to " + CheminDonneesDriver("Cod120.ini") + " failed"));
    EXPECT_TRUE(bench.r.Traced("CodAPS.ini to " + CheminDonneesDriver("CodAPS.ini") + " failed"));
    // The failed copies are only traced. The single message is the one asking for the reset, shown
    // even though the restore was partial.
    EXPECT_EQ(bench.r.Boxes(),
              std::vector<std::string>{"'Reset + Program All' is REQUIRED\n\n(Click 'Reset + "
                                       "Program All' Button in 'Boot' page.)"});
}

// Writes beyond a few kilobytes fail from the kernel, as on a full disk.
using LimiteTailleFichier = testsupport::FileSizeLimit;

// Without a scanner: its worker's trace would cross the limit before the file does.
class DiagnosticManagerSansScannerTest : public DiagnosticManagerTest
{
  protected:
    DiagnosticManagerSansScannerTest() : DiagnosticManagerTest(false) {}
};

TEST_F(DiagnosticManagerSansScannerTest, AWriteFailingHalfWayLeavesThePreviousFileWhole)
{
    Fill();
    ASSERT_TRUE(M().SaveDiagnosticFile());
    const std::string before = Read(File());
    // Gives the next save something new to write; otherwise the last comparison could not tell the
    // new file from the old one.
    bench.Test(14).SetStateAccepted(false);
    {
        // The trace log stays below the limit: the failure's trace must reach it.
        ASSERT_LT(fs::file_size(GetTracer()->Donne_NomFichier()) + 4096, before.size() / 2);
        // Half the size of the earlier file is less than the new content needs, so the write
        // breaks off part way. The limit must end with this block, because the save after it has
        // to succeed.
        LimiteTailleFichier limite(before.size() / 2);
        EXPECT_FALSE(M().SaveDiagnosticFile());
    }
    EXPECT_EQ(Read(File()), before);
    EXPECT_FALSE(fs::exists(File() + ".tmp"));
    EXPECT_TRUE(bench.r.Traced("CFileStatus Status failed on " + File()));
    ASSERT_TRUE(M().SaveDiagnosticFile());
    EXPECT_NE(Read(File()), before);
}

TEST_F(DiagnosticManagerTest, AReadOnlyFileRefusesTheSaveAndKeepsContentAndMode)
{
    Fill();
    ASSERT_TRUE(M().SaveDiagnosticFile());
    const std::string before = Read(File());
    fs::permissions(File(), fs::perms::owner_read | fs::perms::group_read);
    // Cleared by hand, since a successful save leaves this flag true. It has to stay false when
    // the save is refused.
    M().Affecte_EtatChange(false);
    // With true the verdict tries to save by itself: no save is called here, yet the refusal is
    // expected in the trace.
    bench.Test(14).SetStateAccepted(true);
    EXPECT_FALSE(M().EstEtatChange());
    EXPECT_EQ(Read(File()), before);
    EXPECT_EQ(fs::status(File()).permissions(), fs::perms::owner_read | fs::perms::group_read);
    EXPECT_TRUE(
        bench.r.Traced("CFileStatus Status failed on " + File() + " (The file could not be accessed.)"));

    // A file that can be written keeps its mode when it is replaced.
    fs::permissions(File(), fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    // The earlier refusal leaves nothing behind that blocks a later save: giving the owner write
    // access back is enough.
    ASSERT_TRUE(M().SaveDiagnosticFile());
    EXPECT_EQ(fs::status(File()).permissions(),
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
}

TEST_F(DiagnosticManagerTest, AnIdentityThatIsNotValidSavesNothing)
{
    // The text has the shape of a serial number, but all zeros do not count as an identity.
    M().Donne_NumeroSerie(COMPOSANT_SCANNER)->Affecte_Texte("00-00-0000");
    EXPECT_FALSE(M().SaveDiagnosticFile());
    EXPECT_EQ(bench.r.Boxes(), std::vector<std::string>{"Scanner Identity is not OK !"});
}

struct CasEdition
{
    const char* nom;
    std::function<void(CScannerIdentity&)> edite;
    std::vector<int> invalides; // start conditions whose tests become Unknown; -1: every test
};

TEST_F(DiagnosticManagerTest, IdentityEditsInvalidateExactlyTheTestsOfWhatChanged)
{
    // The operator row has an empty edit and an empty list: changing the name alone must leave
    // every verdict in place. The scanner row is the opposite case and uses -1 for all tests.
    const CasEdition cas[] = {
        {"120 carrier",
         [](CScannerIdentity& i)
         { i.Donne_NumeroSerie(COMPOSANT_PASSEVUE_120)->Affecte_Texte("08-01-0002"); },
         {CDiagnostic::CONDITION_PASSE_VUE_120}},
        {"slide carrier",
         [](CScannerIdentity& i)
         { i.Donne_NumeroSerie(COMPOSANT_PASSEVUE_DIAPO)->Affecte_Texte("08-01-0002"); },
         {CDiagnostic::CONDITION_PASSE_VUE_DIAPO}},
        {"operator only", [](CScannerIdentity&) {}, {}},
        {"scanner",
         [](CScannerIdentity& i) { i.Donne_NumeroSerie(COMPOSANT_SCANNER)->Affecte_Texte("08-01-0002"); },
         {-1}},
    };
    for (const CasEdition& c : cas)
    {
        SCOPED_TRACE(c.nom);
        // Puts the serial back so that 08-01-0002 is a real change in the scanner row, whichever
        // rows ran before it.
        M().Donne_NumeroSerie(COMPOSANT_SCANNER)->Affecte_Texte("07-12-0042");
        // Every test starts from Accepted, so an Unknown found later was caused by the edit.
        // Batches are left out because their state is worked out from their sub-tests.
        for (int id = 0; id < NB_DIAGNOSTICS; ++id)
            if (!bench.Test(id).IsBatch())
                bench.Test(id).SetStateAccepted(false);
        // Plays the operator's part in the identity dialog: it changes the identity and the name
        // it is handed, and true confirms them. It refers to the current row, so it is set again
        // on each turn.
        bench.op.edition = [&](CScannerIdentity& identite, std::string& operateur)
        {
            c.edite(identite);
            operateur = "Paul";
            return true;
        };
        M().EditIdentity();
        EXPECT_EQ(M().Donne_NomOperateur(), "Paul");
        for (int id = 0; id < NB_DIAGNOSTICS; ++id)
        {
            const CDiagnostic& test = bench.Test(id);
            if (test.IsBatch())
                continue;
            // Only the first entry of the list is read, so a row naming two conditions would need
            // a change here. In the slide carrier row, a test is expected Unknown if its condition
            // is CONDITION_PASSE_VUE_DIAPO, and still Accepted otherwise.
            const bool invalide =
                !c.invalides.empty() && (c.invalides[0] == -1 || c.invalides[0] == test.Donne_Condition());
            EXPECT_EQ(test.IsUnknown(), invalide) << id;
        }
        // The edit writes the file itself, under a name that follows the serial now in force.
        EXPECT_TRUE(fs::exists(File()));
    }
}

TEST_F(DiagnosticManagerTest, ACancelledOrReadOnlyIdentityEditChangesNothing)
{
    // Changes the serial before refusing, so the test shows that edits reach the manager only when
    // the answer is true.
    bench.op.edition = [](CScannerIdentity& identite, std::string&)
    {
        identite.Donne_NumeroSerie(COMPOSANT_SCANNER)->Affecte_Texte("08-01-0002");
        return false;
    };
    M().EditIdentity();
    EXPECT_EQ(M().Donne_NumeroSerieScanner(), "07-12-0042");
    // The configuration's flash and MAX versions reach the identity on the way.
    EXPECT_NE(M().Donne_NumeroVersion(COMPOSANT_FLASH)->Donne_Texte(), "999-999-99999");

    ASSERT_TRUE(M().SaveDiagnosticFile());
    fs::permissions(File(), fs::perms::owner_read);
    M().EditIdentity();
    // Still 1 after two calls: the read-only file is noticed before the operator is asked for
    // anything.
    EXPECT_EQ(bench.op.identitesDemandees, 1);
    EXPECT_EQ(bench.r.Boxes().back(), "This file is ReadOnly ! Unprotect it for editing...");
}

TEST_F(DiagnosticManagerTest, TheApsExtraHeightChangesTheSettingsOnceAndGivesTheShippedHeightBack)
{
    CGestionDonnees& donnees = *bench.scanner->Donne_GestionDonnees();
    const int shipped = donnees.Donne_TaillePhoto(1, 1).dwHauteur;
    ASSERT_EQ(shipped, CDiagnosticManager::HAUTEUR_APS_NORMALE);
    const TimingsCCD timings = donnees.Donne_TimingsCCD(1, 1);

    M().SetApsExtraHeight(true);
    // The height follows the mask: whole for 1, half for 2, an eighth for both 4 and 8. The 64
    // extra lines thus become 32 for mask 2 and 8 for masks 4 and 8.
    const int extra = shipped + 64;
    EXPECT_EQ(donnees.Donne_TaillePhoto(1, 1).dwHauteur, extra);
    EXPECT_EQ(donnees.Donne_TaillePhoto(2, 1).dwHauteur, extra / 2);
    EXPECT_EQ(donnees.Donne_TaillePhoto(4, 1).dwHauteur, extra / 8);
    EXPECT_EQ(donnees.Donne_TaillePhoto(8, 1).dwHauteur, extra / 8);
    for (int masque : {1, 2, 4, 8})
    {
        const TimingsCCD t = donnees.Donne_TimingsCCD(masque, 1);
        // Unlike the photo heights, the timings use the undivided height for all four masks, and
        // the length always ends 8 past the blanking value.
        EXPECT_EQ(t.dwHBlankF, t.dwHBlankD + static_cast<std::uint32_t>(extra)) << masque;
        EXPECT_EQ(t.dwLenF, t.dwHBlankF + 8) << masque;
    }
    const TimingsCCD apres = donnees.Donne_TimingsCCD(1, 1);
    // Puts the old timings back while the height stays extended. The second call must leave them
    // as they are, which shows that an extension already in place is not applied again.
    donnees.Affecte_TimingsCCD(1, 1, timings);
    M().SetApsExtraHeight(true);
    EXPECT_EQ(donnees.Donne_TimingsCCD(1, 1).dwLenF, timings.dwLenF);

    // Brings back the timings that belong to the extended height, so that the return to the
    // shipped height starts from a matching pair.
    donnees.Affecte_TimingsCCD(1, 1, apres);
    M().SetApsExtraHeight(false);
    EXPECT_EQ(donnees.Donne_TaillePhoto(1, 1).dwHauteur, shipped);
    EXPECT_EQ(donnees.Donne_TaillePhoto(4, 1).dwHauteur, shipped / 8);
    EXPECT_EQ(donnees.Donne_TimingsCCD(1, 1).dwHBlankF,
              timings.dwHBlankD + static_cast<std::uint32_t>(shipped));
}

TEST_F(DiagnosticManagerTest, TheLensPositionIsTheLatestLensMeasureOrTheSeriesOwn)
{
    EXPECT_EQ(M().GetLensPosition(), 0.0);
    M().Affecte_EtapeSerieObjectif(28);
    // Without a lens measure the position comes from the series step, 8 steps to a unit with 24 as
    // zero: (28 - 24) / 8 = 0.5.
    EXPECT_EQ(M().GetLensPosition(), 0.5);

    CDiagnostic& adjust = bench.Test(38);
    CDiagnostic& preSharp = bench.Test(35);
    adjust.GetMeasure("LensPos") = -1.25;
    preSharp.GetMeasure("LensPos") = 2.0;
    adjust.StoreState(CDiagnostic::ETAT_ACCEPTE);
    preSharp.StoreState(CDiagnostic::ETAT_REJETE);
    // With equal end times test 38 wins over test 35. One second more is enough for test 35 to
    // take over, and its Rejected state does not count against it; only Unknown takes it out of
    // the choice.
    adjust.Affecte_HeureFin(1000);
    preSharp.Affecte_HeureFin(1000);
    EXPECT_EQ(M().GetLensPosition(), -1.25);
    preSharp.Affecte_HeureFin(1001);
    EXPECT_EQ(M().GetLensPosition(), 2.0);
    preSharp.StoreState(CDiagnostic::ETAT_INCONNU);
    EXPECT_EQ(M().GetLensPosition(), -1.25);

    // A load places the series on the position found.
    ASSERT_TRUE(M().SaveDiagnosticFile());
    ASSERT_TRUE(M().LoadDiagnosticFile(nullptr, File(), false));
    // The inverse of the step formula: -1.25 * 8 + 24 gives step 14.
    EXPECT_EQ(M().Donne_EtapeSerieObjectif(), static_cast<int>(-1.25 * 8 + 24));
}

TEST_F(DiagnosticManagerTest, UpdateIniFilesWritesTheSerialNumbersAndTheLampTimings)
{
    M().Donne_NumeroSerie(COMPOSANT_PASSEVUE_135)->Affecte_Texte("05-05-0135");
    M().Donne_NumeroSerie(COMPOSANT_PASSEVUE_APS)->Affecte_Texte("05-05-0001");
    // The serial has to reach this file although it is read-only, and the owner's write permission
    // is expected to be set afterwards.
    fs::permissions(CheminDonneesDriver("Cod135.ini"), fs::perms::owner_read);
    M().UpdateIniFiles();
    const std::string data = CheminFichierParametres();
    platform::profile_flush(data);
    EXPECT_EQ(platform::profile_read(data, "SCANNER", "SN").value_or(""), "07-12-0042");
    EXPECT_EQ(platform::profile_read(data, "FC135", "SN").value_or(""), "05-05-0135");
    EXPECT_EQ(platform::profile_read(data, "FCAPS", "SN").value_or(""), "05-05-0001");
    // Each carrier's serial is stored twice, in the common settings file and in the carrier's own
    // one, and both must agree.
    EXPECT_EQ(platform::profile_read(CheminDonneesDriver("Cod135.ini"), "FC135", "SN").value_or(""),
              "05-05-0135");
    EXPECT_EQ(platform::profile_read(CheminDonneesDriver("CodAPS.ini"), "FCAPS", "SN").value_or(""),
              "05-05-0001");
    EXPECT_NE((fs::status(CheminDonneesDriver("Cod135.ini")).permissions() & fs::perms::owner_write),
              fs::perms::none);
    for (const auto& [key, value] : std::map<std::string, std::string>{{"SECONDS_PREHEAT", "20"},
                                                                       {"SECONDS_SHUTDOWN", "1800"},
                                                                       {"SECONDS_FAN_IDLE_PERIOD", "30"},
                                                                       {"SECONDS_FAN_IDLE_ON", "30"}})
        EXPECT_EQ(platform::profile_read(data, "LAMP", key).value_or(""), value) << key;
}

struct CasBatch
{
    std::vector<int> etats; // of sub-tests 86, 87, 88
    int attendu;
};

TEST_F(DiagnosticManagerTest, ABatchIsRecomputedFromItsSubTests)
{
    using D = CDiagnostic;
    // A single rejection decides, even beside Unknown. Failing that, any state other than Accepted
    // or Useless makes the batch Unknown. Three Useless sub-tests still give an Accepted batch.
    const CasBatch cas[] = {
        {{D::ETAT_ACCEPTE, D::ETAT_ACCEPTE, D::ETAT_ACCEPTE}, D::ETAT_ACCEPTE},
        {{D::ETAT_INUTILE, D::ETAT_INUTILE, D::ETAT_INUTILE}, D::ETAT_ACCEPTE},
        {{D::ETAT_ACCEPTE, D::ETAT_INUTILE, D::ETAT_ACCEPTE}, D::ETAT_ACCEPTE},
        {{D::ETAT_ACCEPTE, D::ETAT_INCONNU, D::ETAT_ACCEPTE}, D::ETAT_INCONNU},
        {{D::ETAT_EN_COURS, D::ETAT_ACCEPTE, D::ETAT_ACCEPTE}, D::ETAT_INCONNU},
        {{D::ETAT_ACCEPTE, D::ETAT_A_QUALIFIER, D::ETAT_ACCEPTE}, D::ETAT_INCONNU},
        {{D::ETAT_INCONNU, D::ETAT_REJETE, D::ETAT_INCONNU}, D::ETAT_REJETE},
        {{D::ETAT_ACCEPTE, D::ETAT_ACCEPTE, D::ETAT_REJETE}, D::ETAT_REJETE},
    };
    for (const CasBatch& c : cas)
    {
        for (std::size_t i = 0; i < c.etats.size(); ++i)
            bench.Test(86 + static_cast<int>(i)).StoreState(c.etats[i]);
        bench.Test(85).Affecte_Resultat("kept");
        // Test 20 is none of the three sub-tests: batch 85 has to be up to date after a verdict on
        // any such test. Its result text is not touched, only its state.
        bench.Test(20).SetStateAccepted(false);
        EXPECT_EQ(bench.Test(85).Donne_Etat(), c.attendu);
        EXPECT_EQ(bench.Test(85).Donne_Resultat(), "kept");
        EXPECT_EQ(bench.page.checks[85], c.attendu == D::ETAT_ACCEPTE);
    }
}

TEST(DiagnosticManagerModelTest, TheModelComesFromTheDeviceOrTheOperatorsAnswer)
{
    {
        DiagBench bench("tec", true);
        // Called on its own so that a question asked while the manager is set up would show in the
        // next check.
        bench.Manager();
        EXPECT_TRUE(bench.r.Boxes().empty());
        EXPECT_EQ(bench.Manager().Donne_Modele(), bench.scanner->Donne_Description());
    }
    for (const int answer : {IDYES, IDNO})
    {
        DiagBench bench("tec", false);
        // The answer has to be waiting before the first call to Manager, because the model
        // question comes up without a scanner.
        bench.r.box.queueAnswer(answer);
        EXPECT_EQ(bench.Manager().Donne_Modele(), answer == IDNO ? "TQ4400" : "TQ4400 Pro");
        EXPECT_EQ(bench.r.Boxes(),
                  std::vector<std::string>{"Chose scanner model\nYES: Tq4400 Pro\nNO : Tq4400"});
    }
}

} // namespace
