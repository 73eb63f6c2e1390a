/*
 * Exercises the manager's test lists, which come from topic files, and its save to the scanner's
 * flash. Each case builds its own DiagBench, edits the bench's constant files or its simulated
 * scanner, then drives bench.Manager() and reads the page lines, the message boxes or the log. The
 * login manager is a shared instance, so a case that rewrites the login file releases it and
 * selects the login again before using the manager. The flash cases first save the diagnostic
 * file, which raises the flag that a good flash save clears.
 */
#include "DiagBench.h"

#include "diag/TablesDiagnostic.h"
#include "testsupport/Files.h"
#include "toolbase/IniLecture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

namespace
{

// The topic file of the bench's scanner model for a login's internal name.
void EcritSujets(DiagBench& bench, const std::string& login, const std::string& texte)
{
    bench.r.Write("Constantes/Logins/" + bench.Manager().Donne_Modele() + "-" + login + ".cst", texte);
}

// Gives the production login the topic filter, as a site's own login file may.
void ProductionFiltre(DiagBench& bench)
{
    const std::string logins = bench.r.File("Constantes/Logins/Login.cst");
    std::string texte = testsupport::read_file(logins);
    const std::size_t prod = texte.find("[LOGIN_2_DEFINITION]");
    // The search starts at the production section, so the same key in an earlier login is left as
    // it is. If the key were missing, replace would throw at npos and the test would fail instead
    // of running unfiltered.
    const std::string cle = "DiagTopicFiltering=0";
    texte.replace(texte.find(cle, prod), cle.size(), "DiagTopicFiltering=1");
    bench.r.Write("Constantes/Logins/Login.cst", texte);
    // The order matters: write the file, release the instance, then select the login, so that the
    // selection works from the edited text.
    CLoginManager::Libere();
    CLoginManager::Donne_Instance()->SelectionneLogin("prod", "", bench.r.dialogs);
}

// Keeps the page's own order and any duplicates, so comparing with a vector also checks the order
// and how often a test was added.
std::vector<int> TestsListes(const DiagBench& bench)
{
    std::vector<int> ids;
    for (const auto& [id, texte] : bench.page.testLines)
        ids.push_back(id);
    return ids;
}

// Test 31 is of topic 1 (135), 68 of topic 2 (APS), 52 of topic 1.
constexpr const char* SUJETS_135_APS = "[GENERAL]\nTopicFiltering=1\n"
                                       "[SETTINGS]\neTst_APS_Encoder=\neTst_135_Encoder=\neCal_135_Encoder=\n"
                                       "[CHECK]\neCal_APS_Encoder=\n";

} // namespace

TEST(DiagnosticTopicTest, FillingFollowsTheLoginAndCountingTheFile)
{
    struct Cas
    {
        const char* login; // tec does not filter, prod is made to
        const char* interne;
        int section;
        int theme;
        std::vector<int> listes;
        int compte;
    };
    // The lists follow the lines of the topic file, not the ids: 68, 31, 52. With topic 1 the
    // technician still sees all three, but the count is 2, as 31 and 52 are of that topic; with
    // topic 2 it is 1. Production sees just the tests counted. Section 3 holds one APS test, hence
    // 0 for topic 1, and section 5 is absent from the file, which gives an empty list.
    const Cas cas[] = {
        {"tec", "Technician", 2, 1, {68, 31, 52}, 2}, {"tec", "Technician", 3, 1, {80}, 0},
        {"tec", "Technician", 2, 2, {68, 31, 52}, 1}, {"tec", "Technician", 5, 1, {}, 0},
        {"prod", "Production", 2, 1, {31, 52}, 2},    {"prod", "Production", 2, 2, {68}, 1},
    };
    for (const Cas& c : cas)
    {
        SCOPED_TRACE(std::string(c.login) + " section " + std::to_string(c.section));
        DiagBench bench(c.login);
        if (std::string(c.login) == "prod")
            ProductionFiltre(bench);
        EcritSujets(bench, c.interne, SUJETS_135_APS);
        bench.Manager().Affecte_Categorie(c.section);
        bench.Manager().Affecte_Theme(c.theme);
        bench.Manager().FillTestList();
        EXPECT_EQ(TestsListes(bench), c.listes);
        EXPECT_EQ(bench.Manager().CountTopicTests(c.section), c.compte);
        EXPECT_TRUE(bench.r.Boxes().empty());
    }
}

// The production page has no topic buttons: its login must not filter, or the tests of the carriers and
// the closing "Save" its topic file lists would never show.
TEST(DiagnosticTopicTest, TheShippedProductionLoginListsEveryTestOfItsTopicFile)
{
    DiagBench bench("prod");
    bench.Manager().Affecte_Categorie(2);
    bench.Manager().FillTestList();
    const std::vector<int> listes = TestsListes(bench);
    // Test 130 is the one test of topic 5 and 52 is of topic 1, so a list filtered on a single
    // topic could not hold both.
    for (const int id : {130, 52})
        EXPECT_NE(std::find(listes.begin(), listes.end(), id), listes.end()) << id;
    EXPECT_TRUE(bench.r.Boxes().empty());
}

// The technician's page shows the auto tests and the settings: the colour control is one of his auto tests,
// so the quantification it measures against is among his settings.
TEST(DiagnosticTopicTest, TheShippedTechnicianPageOffersTheQuantificationOfHisColourControl)
{
    constexpr int CONTROLE = 56;
    constexpr int QUANTIFICATION = 264;
    DiagBench bench("tec");
    for (const auto& [categorie, id] : {std::pair{0, CONTROLE}, std::pair{2, QUANTIFICATION}})
    {
        // Filling appends to the page, so the lines of the previous category are removed first;
        // otherwise they could satisfy the search for the second one.
        bench.page.testLines.clear();
        bench.Manager().Affecte_Categorie(categorie);
        bench.Manager().FillTestList();
        const std::vector<int> listes = TestsListes(bench);
        EXPECT_NE(std::find(listes.begin(), listes.end(), id), listes.end()) << id;
    }
    EXPECT_TRUE(bench.r.Boxes().empty());
}

// Every section of the shipped diagnostic constants is a test's: a section named otherwise is never read.
TEST(DiagnosticConstantsTest, EveryShippedSectionIsATestsSection)
{
    DiagBench bench("tec");
    std::vector<std::string> sections;
    // Collects the section name of each test. The check runs one way: a test may have no section
    // in the file, but a section must belong to a test.
    for (int id = 0; id < NB_DIAGNOSTICS; ++id)
        sections.push_back(bench.Test(id).Donne_NomSection());
    CIniLecture constantes(bench.Manager().Donne_FichierConstantes().c_str());
    ASSERT_TRUE(constantes.RechercheSections());
    // Without any section the loop below would pass without checking anything.
    ASSERT_GT(constantes.Donne_NbSection(), 0);
    for (int n = 0; n < constantes.Donne_NbSection(); ++n)
        EXPECT_NE(std::find(sections.begin(), sections.end(), constantes.Donne_Section(n)), sections.end())
            << constantes.Donne_Section(n);
}

TEST(DiagnosticTopicTest, AnUnknownNameIsWarnedAtEachFillAndAMissingFileListsNothing)
{
    DiagBench bench("tec");
    std::filesystem::remove(bench.Manager().Donne_FichierSujets());
    bench.Manager().Affecte_Categorie(2);
    bench.Manager().FillTestList();
    // A missing file empties the list quietly. The exact list of boxes at the end of the test
    // shows that no message was raised here.
    EXPECT_TRUE(bench.page.testLines.empty());
    EXPECT_FALSE(bench.Manager().EstCategorieDisponible(2));

    EcritSujets(bench, "Technician", "[SETTINGS]\neNoSuchTest=\neTst_135_Encoder=\n");
    const std::string fichier = bench.Manager().Donne_FichierSujets();
    bench.Manager().FillTestList();
    bench.Manager().FillTestList();
    // Test 31 appears twice because two fills ran without clearing the page. The unknown name adds
    // no line, and it does not stop the valid name after it from being listed.
    EXPECT_EQ(TestsListes(bench), (std::vector<int>{31, 31}));
    const std::string avertissement = "Unknown eNoSuchTest declared in " + fichier;
    EXPECT_EQ(bench.r.Boxes(), (std::vector<std::string>{avertissement, avertissement}));
}

TEST(DiagnosticTopicTest, ALoginNameThatIsNoPlainFileNameGivesNoTopicFile)
{
    // The first four are a directory reference or contain a path separator, and must give an empty
    // path. "R&D" is the counterexample: an unusual character alone does not make the name
    // unusable in a file name.
    for (const char* interne : {"..", ".", "a/b", "a\\b", "R&D"})
    {
        SCOPED_TRACE(interne);
        DiagBench bench("tec");
        const std::string logins = bench.r.File("Constantes/Logins/Login.cst");
        std::string texte = testsupport::read_file(logins);
        // 23 is the length of "InternalName=Technician", so exactly that text is replaced.
        texte.replace(texte.find("InternalName=Technician"), 23, std::string("InternalName=") + interne);
        bench.r.Write("Constantes/Logins/Login.cst", texte);
        CLoginManager::Libere();
        CLoginManager::Donne_Instance()->SelectionneLogin("tec", "", bench.r.dialogs);
        const bool simple = std::string(interne) == "R&D";
        EXPECT_EQ(bench.Manager().Donne_FichierSujets().empty(), !simple);
    }
}

TEST(DiagnosticTopicTest, TheListOpensOnTheFirstSectionTheTopicFileGivesTestsTo)
{
    struct Cas
    {
        const char* nom;
        const char* sujets; // null: no topic file
        int section;
    };
    // In the third case the auto test section does hold a test, but one of topic 135, which is not
    // the current topic. With the file's filter on, that section counts as empty and the list
    // opens on section 5.
    const Cas cas[] = {
        {"an empty auto test section is passed over", "[AUTOTEST]\n[PRESETTINGS]\neTst_Gen_Firmware=\n", 1},
        {"the checks only", "[CHECK]\neChk_Gen_Firmware=\n", 3},
        {"the file's filter keeps the current topic",
         "[GENERAL]\nTopicFiltering=1\n[AUTOTEST]\neTst_135_Batch_AutoTst=\n[DEBUG]\neDbg_Dev=\n", 5},
        {"no file keeps the settings", nullptr, 2},
    };
    for (const Cas& c : cas)
    {
        SCOPED_TRACE(c.nom);
        DiagBench bench("prod");
        const std::string fichier = bench.Manager().Donne_FichierSujets();
        // Removes the shipped file first, so that the null case really runs without one.
        std::filesystem::remove(fichier);
        if (c.sujets)
            EcritSujets(bench, "Production", c.sujets);
        // The opening section is chosen when a manager is built. The first manager was needed for
        // the path of the topic file, so it is dropped here and the next call builds one that
        // meets the new file.
        bench.manager.reset();
        EXPECT_EQ(bench.Manager().Donne_Categorie(), c.section);
    }
}

namespace
{

// Copies one flash file to a local file and returns its bytes. A failed read returns a marker text
// instead, which lets a caller check that a number is absent.
std::string LitFlash(DiagBench& bench, int numero)
{
    const std::string chemin = bench.r.File("flash_" + std::to_string(numero));
    if (!bench.scanner->Flash_LitFichier(numero, chemin))
        return "<none>";
    return testsupport::read_file(chemin);
}

} // namespace

TEST(DiagnosticFlashTest, AGoodSaveWritesTheDataAndStateFilesAndClearsTheChangedFlag)
{
    DiagBench bench("tec");
    bench.Serial();
    // The 135 encoder is calibrated but its carrier has no serial number: its file stays out.
    bench.Test(52).SetStateAccepted(false);
    bench.Manager().Donne_NumeroSerie(COMPOSANT_PASSEVUE_135)->Affecte_Texte("00-00-0000");
    ASSERT_TRUE(bench.Manager().SaveDiagnosticFile());
    EXPECT_TRUE(bench.Manager().EstFichierDiagnosticSauve());
    bench.r.Sim().SetFlashFile(3, {1, 2, 3}); // a finished write: the flash can take a new one

    ASSERT_TRUE(bench.Manager().SaveFilesToFlash(&bench.page));
    // The log shows bare file names, so the directory is stripped before comparing.
    const std::string etat = std::filesystem::path(bench.Manager().Donne_FichierDiagnostic()).filename();
    EXPECT_EQ(bench.page.LogTexts(),
              (std::vector<std::string>{"Erasing flash...", "Erasing OK !", "Copying file tq4400data.ini...",
                                        "File tq4400data.ini OK !", "Copying file " + etat + "...",
                                        "File " + etat + " OK !"}));
    // A good save clears the flag; saving the diagnostic file again, at the end of the test,
    // raises it once more.
    EXPECT_FALSE(bench.Manager().EstFichierDiagnosticSauve());
    EXPECT_EQ(LitFlash(bench, 0), testsupport::read_file(bench.r.File("Tq4400/tq4400data.ini")));
    EXPECT_EQ(LitFlash(bench, 128), testsupport::read_file(bench.Manager().Donne_FichierDiagnostic()));
    EXPECT_EQ(LitFlash(bench, 1), "<none>");

    bench.Manager().SaveDiagnosticFile();
    EXPECT_TRUE(bench.Manager().EstFichierDiagnosticSauve());
}

TEST(DiagnosticFlashTest, AFailureFailsTheSaveWithOrWithoutADisplay)
{
    struct Cas
    {
        const char* nom;
        bool affichage;
        std::uint8_t commande; // the status command that fails: the erase, or the second file's open
        // How many commands of this code pass before one fails. With 1 on the open command, the
        // data file opens normally and the state file is the one that fails.
        std::uint32_t saut;
        const char* erreur;
    };
    const Cas cas[] = {
        {"erase shown", true, 0xB3, 0, "Error while erasing !"},
        {"erase silent", false, 0xB3, 0, nullptr},
        {"state file shown", true, 0xB0, 1, "Error on "},
        {"state file silent", false, 0xB0, 1, nullptr},
    };
    for (const Cas& c : cas)
    {
        SCOPED_TRACE(c.nom);
        DiagBench bench("tec");
        bench.Serial();
        // Raises the flag and writes the state file that the flash save has to copy.
        ASSERT_TRUE(bench.Manager().SaveDiagnosticFile());
        bench.r.Sim().SetFlashFile(3, {1, 2, 3});
        bench.r.Sim().FailCommandAfter(0x1003, c.commande, c.saut);
        EXPECT_FALSE(bench.Manager().SaveFilesToFlash(c.affichage ? &bench.page : nullptr));
        // The flag must survive a failure, with or without a display, so the save still counts as
        // pending.
        EXPECT_TRUE(bench.Manager().EstFichierDiagnosticSauve());
        if (c.erreur)
        {
            ASSERT_FALSE(bench.page.log.empty());
            // rfind from position 0 tests for a prefix: the last line must start with the expected
            // text, and what follows it is free.
            EXPECT_EQ(bench.page.LogTexts().back().rfind(c.erreur, 0), 0u) << bench.page.LogTexts().back();
        }
        // The log is checked in all four cases, as it is the one trace left when no page is given.
        EXPECT_NE(bench.r.Log().find("failed"), std::string::npos);
    }
}

TEST(DiagnosticFlashTest, ABusyFlashIsLeftAloneAndTheSaveIsOfferedAgain)
{
    DiagBench bench("tec");
    bench.Serial();
    ASSERT_TRUE(bench.Manager().SaveDiagnosticFile());
    // Known old content, read back later to show that the refused save neither erased nor replaced
    // the file.
    bench.r.Sim().SetFlashFile(128, {'o', 'l', 'd'});
    bench.r.Sim().SetFlashBusy(true);
    ASSERT_TRUE(bench.scanner->Flash_EtatEcritureOk()) << "the exit's own check lets a busy flash through";
    // Forgets the commands sent so far, so the loop below judges those of the refused save.
    bench.r.Sim().ClearReceived();

    EXPECT_FALSE(bench.Manager().SaveFilesToFlash(&bench.page));
    // The refusal comes before the first progress line, so not even the erase is announced.
    EXPECT_TRUE(bench.page.log.empty());
    EXPECT_TRUE(bench.Manager().EstFichierDiagnosticSauve()) << "the exit keeps offering the save";
    for (const std::string& commande : bench.r.Sim().ReceivedText())
        for (const char* flash : {"CTL B1 ", "STA B3 ", "STA B0 "}) // reset, erase, open
            EXPECT_NE(commande.rfind(flash, 0), 0u) << commande;

    bench.r.Sim().SetFlashBusy(false);
    // Read before the second save, which is expected to replace this content.
    EXPECT_EQ(LitFlash(bench, 128), "old");
    EXPECT_TRUE(bench.Manager().SaveFilesToFlash(&bench.page)) << "once the write has ended";
    EXPECT_FALSE(bench.Manager().EstFichierDiagnosticSauve());
}
