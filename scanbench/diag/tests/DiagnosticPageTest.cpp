/*
 * Drives a diagnostics page, in its production and technician forms, by calling its handlers
 * directly. Expectations are read from two records: the journal of calls kept by a recording
 * manager, and the control state kept by an in-memory window. A test first builds a page over a
 * fresh manager, then usually initialises and activates it, and empties the journal so that only
 * the calls of the step under test remain. The later tests put the page on a simulated scanner and
 * follow the diagnostic state from flash through a temporary copy to the manager, which must see
 * it once and leave no copy behind.
 */
#include "diag/DiagnosticPage.h"
#include "diag/DiagnosticManagerVide.h"

#include "DiagnosticPageDouble.h"
#include "DiagnosticPageWindow.h"
#include "ScanBenchRoot.h"

#include "diag/Diagnostic.h"
#include "graph/GraphModel.h"
#include "scanner/GestionDonnees.h"
#include "shell/SerialNumber.h"
#include "toolbase/NomFichierPortable.h"

#include "testsupport/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <unistd.h>
#include <vector>

namespace
{

using Manager = RecordingDiagnosticManager;
using P = CDiagnosticPage;
using Prod = CDiagnosticPageProd;
using Tec = CDiagnosticPageTec;

// A page of each kind over the recording manager, without a scanner unless a test opens one.
class DiagnosticPageTest : public ::testing::Test
{
  protected:
    // The page takes ownership of the manager, so the returned reference is good only until the
    // next MakeProd or MakeTec replaces the page. The window is not replaced: what an earlier page
    // wrote in it stays visible to a test that builds several pages in a loop.
    Manager& MakeProd(std::map<int, std::vector<int>> lists = {{2, {5, 7, 9}}, {4, {130, 11}}},
                      P::SContexte context = {})
    {
        auto manager = std::make_unique<Manager>(std::move(lists));
        Manager& recording = *manager;
        // A context whose folder is "." gets a fixed root, so that tests can expect full paths
        // such as /root/Help/Diagnostics/En/Topic 5.htm. Another folder, such as /data, is kept.
        if (context.dossier == ".")
            context.dossier = "/root";
        page = std::make_unique<Prod>(std::move(manager), context, window, "/root/Tq4400");
        return recording;
    }
    // Same ownership rule as MakeProd. The keys of the lists are categories and the values their
    // tests in line order, so category 0 lists tests 1 and 2.
    Manager& MakeTec(std::map<int, std::vector<int>> lists = {{0, {1, 2}}, {2, {40, 41}}})
    {
        auto manager = std::make_unique<Manager>(std::move(lists));
        Manager& recording = *manager;
        page = std::make_unique<Tec>(std::move(manager), P::SContexte{nullptr, false, 1, "/root"}, window);
        return recording;
    }
    // Init then activation, the journal emptied after.
    void Show(Manager& manager)
    {
        // ASSERT macros need a function returning void, and a failure here leaves only this
        // helper: the calling test goes on.
        ASSERT_TRUE(page->OnInitDialog());
        ASSERT_TRUE(page->OnSetActive());
        manager.journal.clear();
    }
    // An unchecked cast: valid only after MakeProd, as TecPage is only after MakeTec.
    Prod& ProdPage() { return static_cast<Prod&>(*page); }
    Tec& TecPage() { return static_cast<Tec&>(*page); }

    // Declared before the page, which is built on it, so that the page is destroyed first.
    MemoryWindow window;
    std::unique_ptr<P> page;
};

TEST_F(DiagnosticPageTest, ActivationRefreshesTheListAndSelectsLineZero)
{
    Manager& manager = MakeProd();
    ASSERT_TRUE(page->OnInitDialog());
    EXPECT_EQ(manager.display, page.get()) << "the tests draw on the page";
    EXPECT_TRUE(window.timers[P::ID_TIMER]);
    // Drops what initialisation recorded, so that the first entry checked below belongs to the
    // activation.
    manager.journal.clear();
    ASSERT_TRUE(page->OnSetActive());
    EXPECT_EQ(window.LineTexts(), (std::vector<std::string>{"Test 5", "Test 7", "Test 9"}));
    EXPECT_EQ(window.selection, 0);
    EXPECT_EQ(manager.current, 5);
    EXPECT_TRUE(page->EstAideAffichee()) << "a selected test shows its help";
    EXPECT_EQ(window.help, "/root/Help/Diagnostics/En/Topic 5.htm");
    ASSERT_FALSE(manager.journal.empty());
    EXPECT_EQ(manager.journal.front(), "fill 2");
    // Searched for anywhere in the journal: only the list's filling has a fixed place, at the
    // front.
    EXPECT_NE(std::find(manager.journal.begin(), manager.journal.end(), "update 5 title"),
              manager.journal.end());
}

TEST_F(DiagnosticPageTest, SelectingATestWhileTheResultsShowSwitchesToItsHelpAndRunSwitchesBack)
{
    Manager& manager = MakeProd();
    Show(manager);
    // Activation left the help showing, so this is a real change of pane, and it builds the chart.
    page->OnPane(false);
    EXPECT_FALSE(page->EstAideAffichee());
    ASSERT_NE(window.chart, nullptr);
    EXPECT_TRUE(window.checked[P::IDC_RESULTATS]);

    window.ListeSelectionne(1);
    manager.journal.clear();
    page->OnSelChangeListe();
    EXPECT_TRUE(page->EstAideAffichee());
    EXPECT_EQ(manager.current, 7);
    // The selected test takes the driver's notifications through the page window.
    EXPECT_NE(std::find(manager.journal.begin(), manager.journal.end(), "select 7"), manager.journal.end());
    EXPECT_EQ(manager.TestOf(7).selectWindow, window.handle);
    EXPECT_EQ(window.help, "/root/Help/Diagnostics/En/Topic 7.htm");
    EXPECT_EQ(window.chart, nullptr) << "the help takes the chart's place";
    EXPECT_FALSE(window.visible[P::IDC_CADRE_GRAPHE]);
    EXPECT_TRUE(window.checked[P::IDC_AIDE]);
    EXPECT_FALSE(window.checked[P::IDC_RESULTATS]);

    // A line left from before shows the order of the steps: had the log not been emptied there
    // would be two lines, and had it been emptied after the run there would be none.
    window.log = {"old line"};
    page->OnRun();
    EXPECT_FALSE(page->EstAideAffichee());
    EXPECT_TRUE(window.help.empty());
    ASSERT_NE(window.chart, nullptr);
    EXPECT_TRUE(window.visible[P::IDC_CADRE_GRAPHE]);
    EXPECT_EQ(manager.TestOf(7).runWindow, window.handle);
    EXPECT_EQ(window.log, std::vector<std::string>{"running 7"}) << "the log is emptied before the run";
}

TEST_F(DiagnosticPageTest, TheHelpIsInFrenchForFrenchHelpAndTheChartIsBuiltAsTheTestsExpectIt)
{
    Manager& manager = MakeProd({{2, {5}}}, P::SContexte{nullptr, false, 2, "/data"});
    // Set by hand because this test never activates the page, and so no line is selected for it.
    manager.current = 5;
    ASSERT_TRUE(page->OnInitDialog());
    ASSERT_NE(window.chart, nullptr);
    // The mask 0xB covers bits 0, 1 and 3, which must all be clear; bit 2 is left unchecked.
    EXPECT_EQ(window.chart->GetGraphMode() & 0xB, 0);
    EXPECT_EQ(window.chart->GetAxisFormat(AXIS_X)->GetName(), "X-Axis");
    page->OnPane(true);
    EXPECT_EQ(window.help, "/data/Help/Diagnostics/Fr/Topic 5.htm");
    page->OnPane(true);
    EXPECT_TRUE(page->EstAideAffichee()) << "the shown pane's button changes nothing";
    page->OnPane(false);
    EXPECT_FALSE(page->EstAideAffichee());
}

// Help opens on a page in either language, showing the limits of the root's constants as they stand:
// the pages the build wrote from other constants, or none at all, are written first.
TEST_F(DiagnosticPageTest, HelpShowsATestsPageWithTheLimitsOfTheRootsConstantsInEitherLanguage)
{
    testsupport::TempFolder root;
    const CDiagnostic lampe(11, nullptr, nullptr, nullptr);
    // The constants file must be in place before the help opens. The section name is taken from
    // the diagnostic itself, so the limit is found under the name the code looks for, and 17.25
    // must come out in the page as "17.25 V".
    root.write("Constantes/scanbench_diag.cst",
               "[" + lampe.Donne_NomSection() + "]\nMIN_CURVE_POINT2_MESURE=17.25\n");
    const std::string fichier = NomFichierPortable(lampe.Donne_Nom()) + ".htm";
    for (const auto& [langue, dossier, limites] :
         {std::tuple{1, "En", "<h2>Limits</h2>"}, std::tuple{2, "Fr", "<h2>Limites</h2>"}})
    {
        SCOPED_TRACE(dossier);
        // The page on disk starts without a limits heading, so finding one afterwards shows that
        // ShowHelp rewrote the file and did not merely open it.
        root.write(std::string("Help/Diagnostics/") + dossier + "/" + fichier, "<html>No limits</html>");
        MakeProd({{2, {5}}}, P::SContexte{nullptr, false, langue, root.path().string()});
        ASSERT_TRUE(page->OnInitDialog());
        // The help is asked for by the test's name, so test 11 needs no line in the list, which
        // holds only test 5.
        page->ShowHelp(lampe.Donne_Nom().c_str());
        const std::string chemin = root.file(std::string("Help/Diagnostics/") + dossier + "/" + fichier);
        EXPECT_EQ(window.help, chemin);
        // Read back from disk after ShowHelp, since the window records the path and not the
        // contents.
        std::ifstream entree(chemin);
        const std::string html((std::istreambuf_iterator<char>(entree)), std::istreambuf_iterator<char>());
        EXPECT_NE(html.find(limites), std::string::npos) << html;
        EXPECT_NE(html.find("<td>17.25 V</td>"), std::string::npos) << html;
    }
}

TEST_F(DiagnosticPageTest, WithoutTheHelpFrameShowHelpOnlySetsThePane)
{
    MakeProd();
    // Removed before the page is initialised, so that the frame is absent at whatever moment the
    // page asks for it.
    window.missing.insert(P::IDC_CADRE_AIDE);
    ASSERT_TRUE(page->OnInitDialog());
    page->ShowHelp("Topic");
    EXPECT_TRUE(page->EstAideAffichee());
    EXPECT_TRUE(window.checked[P::IDC_AIDE]);
    EXPECT_TRUE(window.help.empty());
}

// Both passes share one window, so the texts and the log are filled again in each. With two lines
// in the log, keeping leaves 2 and emptying leaves 0.
TEST_F(DiagnosticPageTest, ResetDisplayKeepsOrEmptiesTheLogAndClearsTheTestTexts)
{
    for (const bool keep : {true, false})
    {
        Manager& manager = MakeProd();
        Show(manager);
        page->ShowHelp("Topic");
        // All six texts are filled first: an untouched control would read as empty from the map,
        // and an empty text would then prove nothing.
        for (const int id :
             {P::IDC_TITRE, P::IDC_VERSION, P::IDC_ETAT, P::IDC_INSTRUCTION, P::IDC_RESULTAT, P::IDC_CONSEIL})
            window.texts[id] = "text";
        window.log = {"a", "b"};
        page->ResetDisplay(keep);
        EXPECT_FALSE(page->EstAideAffichee()) << keep;
        EXPECT_EQ(window.log.size(), keep ? 2u : 0u);
        for (const int id : {P::IDC_TITRE, P::IDC_VERSION, P::IDC_INSTRUCTION, P::IDC_RESULTAT})
            EXPECT_EQ(window.texts[id], "") << id;
        EXPECT_EQ(window.texts[P::IDC_ETAT], "text") << "state and advice stay";
        EXPECT_EQ(window.texts[P::IDC_CONSEIL], "text");
    }
}

TEST_F(DiagnosticPageTest, TheCarrierLabelNamesTheDocumentType)
{
    // Types 1 to 4 have a name. The values just outside, 0 and 5, and a negative one must give the
    // question marks instead.
    const std::map<int, std::string> labels = {{0, "???"},   {1, "135"}, {2, "APS"}, {3, "120"},
                                               {4, "Slide"}, {5, "???"}, {-1, "???"}};
    for (const auto& [type, label] : labels)
        EXPECT_EQ(CDiagnosticPage::TextePasseVue(type), label) << type;
    MakeProd();
    ASSERT_TRUE(page->OnInitDialog());
    EXPECT_EQ(window.texts[P::IDC_PASSE_VUE], "???") << "no scanner";
}

TEST_F(DiagnosticPageTest, TheProductionPageShowsTheCategoriesTheLoginMayUse)
{
    Manager& manager = MakeProd();
    // Categories 2 and 4 are open to the login, which shows buttons 1658 and 1661; the current
    // category 4 checks 1661 alone.
    manager.available = {2, 4};
    manager.category = 4;
    ASSERT_TRUE(page->OnInitDialog());
    const std::map<int, bool> shown = {
        {1871, false}, {1658, true}, {1659, false}, {1661, true}, {1660, false}};
    for (const auto& [id, visible] : shown)
    {
        EXPECT_EQ(window.visible[id], visible) << id;
        EXPECT_EQ(window.checked[id], id == 1661) << id;
    }
    EXPECT_EQ(window.texts[P::IDC_TEXTE_SCANNER], "Scanner 99-99-9999");
    EXPECT_EQ(window.texts[P::IDC_TEXTE_OPERATEUR], "Operator");
}

// One enable of the engine and the control it reaches on the production page.
struct EnableCase
{
    void (CDiagnosticInterface::*enable)(bool);
    int control;
    bool needsIdentity;
};

// Goes through 20 combinations: two gate states, two identities and five commands. With the gate
// closed to updates (false) and an invalid identity, Load is enabled and Save is not; with the
// gate true, none of the five is.
TEST_F(DiagnosticPageTest, FileAndIdentityCommandsFollowTheEngineOutsideTheUpdateGateAndAValidIdentity)
{
    const EnableCase cases[] = {{&CDiagnosticInterface::EnableLoad, Prod::IDC_LOAD, false},
                                {&CDiagnosticInterface::EnableSave, Prod::IDC_SAVE, true},
                                {&CDiagnosticInterface::EnableSaveCD, Prod::IDC_SAVE_CD, true},
                                {&CDiagnosticInterface::EnableEdit, Prod::IDC_EDIT, false},
                                {&CDiagnosticInterface::EnableReset, Prod::IDC_RESET, false}};
    for (const bool updateGate : {false, true})
        for (const bool validIdentity : {true, false})
            for (const EnableCase& c : cases)
            {
                // A new manager for each combination, because the invalid serial number is written
                // into the manager's own identity and would otherwise carry over.
                Manager& manager = MakeProd({{2, {5}}}, P::SContexte{nullptr, updateGate, 1, "/root"});
                if (!validIdentity)
                    manager.identity.Donne_NumeroSerie(COMPOSANT_SCANNER)->Affecte_Texte("00-00-0000");
                // Checks the setup itself: the expectations below mean nothing if 00-00-0000 were
                // taken as a valid number.
                ASSERT_EQ(manager.identity.EstValide(), validIdentity);
                (page.get()->*c.enable)(true);
                const bool expected = !updateGate && (validIdentity || !c.needsIdentity);
                EXPECT_EQ(window.enabled[c.control], expected)
                    << c.control << (updateGate ? " update gate" : "")
                    << (validIdentity ? "" : " invalid identity");
                (page.get()->*c.enable)(false);
                // Also prepares the next combination: the window is shared, so an enabled control
                // found there can only come from the new page's call.
                EXPECT_FALSE(window.enabled[c.control]);
            }
}

// Works on a page that has not been initialised: the enable calls act on the window directly. Run
// and Abort are given opposite values to show that each reaches its own control.
TEST_F(DiagnosticPageTest, TestSelectionEnablesTheCategoriesAndTheList)
{
    MakeProd();
    page->EnableTestSelection(false);
    for (const int id : Prod::IDC_CATEGORIES)
        EXPECT_FALSE(window.enabled[id]) << id;
    EXPECT_FALSE(window.enabled[P::IDC_LISTE]);
    page->EnableRun(true);
    page->EnableAbort(false);
    EXPECT_TRUE(window.enabled[P::IDC_RUN]);
    EXPECT_FALSE(window.enabled[P::IDC_ABORT]);
}

TEST_F(DiagnosticPageTest, TheDriversNotificationsAndTheLogsHelpRequestReachTheCurrentTest)
{
    Manager& manager = MakeProd();
    Show(manager);
    window.ListeSelectionne(2);
    page->OnSelChangeListe();
    manager.journal.clear();
    for (const UINT message :
         {0x8001u, 0x8002u, 0x8003u, 0x8004u, 0x8005u, 0x8006u, 0x8009u, 0x800Au, 0x0621u})
    {
        LRESULT result = 0;
        EXPECT_TRUE(page->OnMessage(message, 0xC002, 3, result)) << std::hex << message;
        // The result starts at 0, so 109 shows that the answer came back through the reference
        // parameter.
        EXPECT_EQ(result, 109);
        ASSERT_FALSE(manager.journal.empty());
        // Message and parameters are journalled in decimal: 0x8001 with 0xC002 and 3 gives "msg 9
        // 32769 49154 3", so both parameters arrive unchanged and in order.
        EXPECT_EQ(manager.journal.front(), "msg 9 " + std::to_string(message) + " 49154 3");
        manager.journal.clear();
    }
    // Numbers between and just after the accepted ones. The page must decline them and leave the
    // journal empty, so forwarding a whole range of messages would fail here.
    for (const UINT message : {0x8007u, 0x8008u, 0x800Bu})
    {
        LRESULT result = 0;
        EXPECT_FALSE(page->OnMessage(message, 1, 2, result)) << std::hex << message;
    }
    EXPECT_TRUE(manager.journal.empty());
}

TEST_F(DiagnosticPageTest, TheConfigurationDecodersLinesAndTheEnginesLogReachTheLog)
{
    Manager& manager = MakeProd();
    Show(manager);
    // The page is used through the decoder's interface, which is how the configuration lines reach
    // it; they share one log with the engine's lines.
    CScannerTq4400ConfigInterface& sink = *page;
    sink.AjouteLigne("Config.Versions.Protocol='2-0-0'");
    page->AddLogLineColour(10, 1, "FAILED");
    // Takes the place of "FAILED" and not of the configuration line before it, so two lines remain
    // out of three added.
    page->ReplaceLastLogLine("OK");
    EXPECT_EQ(window.log, (std::vector<std::string>{"Config.Versions.Protocol='2-0-0'", "OK"}));
}

TEST_F(DiagnosticPageTest, CheckMarksFollowTheTestsStatesNeverAClick)
{
    Manager& manager = MakeProd();
    Show(manager);
    manager.TestOf(7).acceptedOrUseless = true;
    window.lines[0].checked = true; // the operator's click
    page->OnCheckChangeListe();
    EXPECT_FALSE(window.lines[0].checked);
    EXPECT_TRUE(window.lines[1].checked);

    page->SetTestCheck(9, true);
    EXPECT_TRUE(window.lines[2].checked);
    page->SetTestCheck(300, true); // no line: nothing
    // A test without a line gives -1; test 9, third in the list, gives 2.
    EXPECT_EQ(page->SelectionneTest(300), -1);
    EXPECT_EQ(page->SelectionneTest(9), 2);
}

TEST_F(DiagnosticPageTest, AcceptAndRejectMarkTheCurrentTestsLineAndSetItsVerdict)
{
    Manager& manager = MakeProd();
    Show(manager);
    page->OnAccept();
    EXPECT_TRUE(window.lines[0].checked);
    page->OnReject();
    EXPECT_FALSE(window.lines[0].checked);
    page->OnInconnu();
    page->OnAbort();
    EXPECT_EQ(manager.journal, (std::vector<std::string>{"verdict 5 accepted", "verdict 5 rejected",
                                                         "verdict 5 unknown", "abort 5"}));
}

TEST_F(DiagnosticPageTest, SaveRunsTheSaveTestInTheSettingsAndReturnsToTheCategory)
{
    // The save test 130 is in category 2 while the page stands on category 4, so saving has to
    // change category and come back.
    Manager& manager = MakeProd({{2, {5, 130, 9}}, {4, {11}}});
    manager.category = 4;
    Show(manager);
    page->ShowHelp("Topic");
    ProdPage().OnSave();
    const auto& j = manager.journal;
    // Gives the position of a call's first occurrence, or the journal's size when it is absent.
    // The chain of comparisons ends with "category 4" below the size, which proves that all four
    // calls were made as well as their order.
    const auto at = [&](const std::string& call) { return std::find(j.begin(), j.end(), call) - j.begin(); };
    ASSERT_LT(at("category 2"), at("save 2"));
    ASSERT_LT(at("save 2"), at("run 130"));
    ASSERT_LT(at("run 130"), at("category 4"));
    EXPECT_LT(at("category 4"), static_cast<long>(j.size()));
    EXPECT_EQ(window.LineTexts(), std::vector<std::string>{"Test 11"});
    EXPECT_TRUE(window.checked[1661]);
    EXPECT_FALSE(window.checked[1658]);
}

// The first path is the driver folder given to the page's constructor; the second ends with the
// serial number of the manager's identity. The page only updates the ini file and hands the rest
// to the window, hence a single journal entry.
TEST_F(DiagnosticPageTest, SaveCDBurnsTheDriversFolderAndTheScannersResultFolder)
{
    Manager& manager = MakeProd();
    Show(manager);
    ProdPage().OnSaveCD();
    EXPECT_EQ(manager.journal, std::vector<std::string>{"update ini"});
    EXPECT_EQ(window.cdManager, &manager);
    EXPECT_EQ(window.cdKind, 3);
    EXPECT_EQ(window.cdLabel, "Tq4400Calib");
    EXPECT_EQ(window.cdPaths, (std::vector<std::string>{"/root/Tq4400", "/diag/Scanner_99-99-9999"}));
}

TEST_F(DiagnosticPageTest, LoadEditAndResetGoToTheManager)
{
    Manager& manager = MakeProd();
    Show(manager);
    // Called before the Save button is checked, because it is the load that must leave saving
    // enabled.
    ProdPage().OnLoad();
    EXPECT_EQ(manager.journal.front(), "load '' ask");
    EXPECT_TRUE(window.enabled[Prod::IDC_SAVE]);
    manager.journal.clear();
    ProdPage().OnEdit();
    EXPECT_EQ(manager.journal.front(), "edit");
    // Puts a line in the log so that its emptying by the reset can be seen. The journal is cleared
    // too, for the reset must be the first call recorded.
    window.log = {"line"};
    manager.journal.clear();
    ProdPage().OnReset();
    EXPECT_EQ(manager.journal.front(), "reset and save") << "the technician's Reset is recorded";
    EXPECT_TRUE(window.log.empty());
    EXPECT_EQ(window.selection, 0);
}

// Starts with topic 0 and category 0, hence tests 1 and 2. Moving to the settings changes the
// category to 2, which lists tests 40 and 41 and brings up the Save topic; choosing topic 3 then
// unchecks topic 0.
TEST_F(DiagnosticPageTest, TheTechnicianPageStartsOnTheScannerTopicsAutomaticTests)
{
    Manager& manager = MakeTec();
    ASSERT_TRUE(page->OnInitDialog());
    EXPECT_EQ(manager.topic, 0);
    EXPECT_EQ(manager.category, 0);
    EXPECT_TRUE(window.checked[Tec::IDC_THEMES[0]]);
    EXPECT_TRUE(window.checked[Tec::IDC_AUTO_TESTS]);
    EXPECT_FALSE(window.visible[Tec::IDC_THEMES[5]]) << "Save shows with the settings only";
    EXPECT_EQ(window.LineTexts(), (std::vector<std::string>{"Test 1", "Test 2"}));
    TecPage().OnReglages();
    EXPECT_EQ(manager.category, 2);
    EXPECT_TRUE(window.visible[Tec::IDC_THEMES[5]]);
    EXPECT_EQ(window.LineTexts(), (std::vector<std::string>{"Test 40", "Test 41"}));
    TecPage().OnTheme(3);
    EXPECT_EQ(manager.topic, 3);
    EXPECT_TRUE(window.checked[Tec::IDC_THEMES[3]]);
    EXPECT_FALSE(window.checked[Tec::IDC_THEMES[0]]);
}

TEST_F(DiagnosticPageTest, TheManagerWithoutTestsListsNothingAndDisablesTheEnginesCommands)
{
    // Built by hand because MakeProd always uses the recording manager. The manager receives its
    // own root, from which its diagnostics folder is derived.
    page = std::make_unique<Prod>(std::make_unique<CDiagnosticManagerVide>("/root"), P::SContexte{}, window,
                                  "/root/Tq4400");
    ASSERT_TRUE(page->OnInitDialog());
    ASSERT_TRUE(page->OnSetActive());
    EXPECT_TRUE(window.lines.empty());
    for (const int id : {P::IDC_RUN, P::IDC_ABORT, P::IDC_ACCEPT, P::IDC_REJECT, Prod::IDC_LOAD,
                         Prod::IDC_SAVE, Prod::IDC_SAVE_CD, Prod::IDC_EDIT, Prod::IDC_RESET})
        EXPECT_FALSE(window.enabled.at(id)) << id;
    for (const int id : Prod::IDC_CATEGORIES)
        EXPECT_FALSE(window.visible[id]) << id;
    EXPECT_EQ(page->Donne_Manager().Donne_DiagnosticFolder(), "/root/Diagnostics/");
    EXPECT_FALSE(page->Donne_Manager().SaveFilesToFlash(nullptr));
    page->OnPane(true); // no test: no help, no crash
    // Runs with no line selected, and so with no current test to start.
    page->OnRun();
}

// The page on the simulated scanner: the flash restore and the debug mask.
class DiagnosticPageScannerTest : public DiagnosticPageTest
{
  protected:
    // Waits for the carrier's greeting before a test begins, so that it does not mix with the
    // traffic a test records.
    DiagnosticPageScannerTest()
    {
        scanner = r.OpenScanner();
        r.WaitCarrierGreeting();
    }
    // The page borrows the scanner, and its data root is the simulated bench's temporary folder,
    // where the flash copies are written.
    Manager& MakeOnScanner()
    {
        return MakeProd({{2, {5}}}, P::SContexte{scanner.get(), false, 1, r.root.path().string()});
    }
    // The n-th flash copy this program made under the data root.
    std::string StateFile(int n = 1) const
    {
        // Rebuilds the name as base, process id and number joined by underscores, then the
        // extension. The process id keeps two programs on one data root apart, and the number
        // keeps apart the copies of one program.
        return r.File(std::string(P::FICHIER_ETAT_NOM) + "_" + std::to_string(::getpid()) + "_" +
                      std::to_string(n) + P::FICHIER_ETAT_EXTENSION);
    }
    // The flash copies left under the data root, and the locks of their rewrites.
    std::vector<std::string> StateFiles() const
    {
        std::vector<std::string> left;
        for (const auto& entry : std::filesystem::directory_iterator(r.root.path()))
        {
            const std::string name = entry.path().filename().string();
            // Matches the base name anywhere in the file name and not only at its start, so a file
            // that puts something before it is reported too. Subfolders are not searched.
            if (name.find(P::FICHIER_ETAT_NOM) != std::string::npos)
                left.push_back(name);
        }
        return left;
    }

    // Declared before the scanner, so that the scanner is destroyed while its simulated bench
    // still exists.
    ScanBenchRoot r;
    std::unique_ptr<CScannerTq4400> scanner;
};

TEST_F(DiagnosticPageScannerTest, TheFirstActivationRestoresTheStateFromFlashOnceWithoutAsking)
{
    const std::string state = "\"Test;1.1.1\";Accepted\n";
    // The state must be in flash before the page is activated, since the first activation is what
    // reads it.
    r.Sim().SetFlashFile(128, std::vector<std::uint8_t>(state.begin(), state.end()));
    Manager& manager = MakeOnScanner();
    ASSERT_TRUE(page->OnInitDialog());
    // Leaves only the activation's exchanges to be compared with the recorded traffic.
    r.ClearTraffic();
    ASSERT_TRUE(page->OnSetActive());
    EXPECT_TRUE(r.TrafficMatches("scanbench/diag", "diagnostic_state_restore.log"));
    EXPECT_EQ(window.flashTitles, std::vector<std::string>{P::TITRE_ATTENTE_FLASH});
    EXPECT_EQ(window.flash.lines,
              (std::vector<std::string>{"Retrieving file from flash...", "Updating diagnostic state..."}));
    EXPECT_EQ(window.flashClosed, 1);
    EXPECT_EQ(manager.restored, state);
    EXPECT_NE(std::find(manager.journal.begin(), manager.journal.end(), "restore '" + StateFile() + "'"),
              manager.journal.end())
        << "the copy, a file of this program's own, goes to the manager with the scanner's own file";
    EXPECT_EQ(StateFiles(), std::vector<std::string>{}) << "the copy is removed once read";
    EXPECT_TRUE(page->EstFlashRestaure());

    // Leaving the page and coming back must not open the wait dialog again: the count of titles
    // stays at 1.
    ASSERT_TRUE(page->OnKillActive());
    ASSERT_TRUE(page->OnSetActive());
    EXPECT_EQ(window.flashTitles.size(), 1u) << "once per page life";
}

TEST_F(DiagnosticPageScannerTest, AFailedReadLoadsTheScannersOwnFileOnlyAndIsNotTriedAgain)
{
    r.Sim().SetFlashFile(3, {1, 2, 3}); // a written flash without the state file
    Manager& manager = MakeOnScanner();
    ASSERT_TRUE(page->OnInitDialog());
    ASSERT_TRUE(page->OnSetActive());
    // The second message, about updating the state, must be missing, as no file came back to
    // update from. The dialog is closed all the same.
    EXPECT_EQ(window.flash.lines, std::vector<std::string>{"Retrieving file from flash..."});
    EXPECT_EQ(window.flashClosed, 1);
    EXPECT_EQ(StateFiles(), std::vector<std::string>{});
    for (const std::string& call : manager.journal)
        EXPECT_NE(call.substr(0, 4), "load") << call;
    EXPECT_EQ(std::count(manager.journal.begin(), manager.journal.end(), "restore ''"), 1);
    // A failed read still counts as the attempt made, so the second activation below leaves the
    // number of restores at 1.
    EXPECT_TRUE(page->EstFlashRestaure());
    ASSERT_TRUE(page->OnKillActive());
    ASSERT_TRUE(page->OnSetActive());
    EXPECT_EQ(std::count(manager.journal.begin(), manager.journal.end(), "restore ''"), 1);
}

TEST_F(DiagnosticPageScannerTest, ABusyFlashIsNotReadUntilItsWriteHasEnded)
{
    const std::string state = "state";
    r.Sim().SetFlashFile(128, std::vector<std::uint8_t>(state.begin(), state.end()));
    r.Sim().SetFlashBusy(true);
    // The driver's check answers true even while a write is in progress, so the page cannot rely
    // on it alone to know that the flash may be read.
    ASSERT_TRUE(scanner->Flash_EtatEcritureOk()) << "the driver's answer: the state is readable and not 0";
    Manager& manager = MakeOnScanner();
    ASSERT_TRUE(page->OnInitDialog());
    ASSERT_TRUE(page->OnSetActive());
    EXPECT_TRUE(window.flashTitles.empty());
    EXPECT_EQ(StateFiles(), std::vector<std::string>{});
    // Unlike a failed read, a busy flash does not use up the attempt: the flag stays false and a
    // later activation tries again.
    EXPECT_FALSE(page->EstFlashRestaure());
    // Meanwhile the scanner's own file comes back, once.
    EXPECT_EQ(std::count(manager.journal.begin(), manager.journal.end(), "restore ''"), 1);
    ASSERT_TRUE(page->OnKillActive());
    ASSERT_TRUE(page->OnSetActive());
    EXPECT_EQ(std::count(manager.journal.begin(), manager.journal.end(), "restore ''"), 1);

    r.Sim().SetFlashBusy(false);
    ASSERT_TRUE(page->OnKillActive());
    ASSERT_TRUE(page->OnSetActive());
    EXPECT_EQ(window.flashTitles.size(), 1u);
    EXPECT_EQ(manager.restored, state);
    // After the write has ended the copy is restored, as the last call. Its number is still 1: the
    // two activations on the busy flash used none.
    EXPECT_EQ(manager.journal.back(), "restore '" + StateFile() + "'");
    EXPECT_EQ(StateFiles(), std::vector<std::string>{});
}

// Two programs on one data root, each on its own scanner, restore at the same time: the other program's page
// reads its scanner's copy while this page's copy waits to be read. Each reads its own scanner's copy.
TEST(DiagnosticPageTwoProgramsTest, EachPageRestoresItsOwnScannersFlashCopy)
{
    ScanBenchRoot r({"running", "running"});
    const std::string states[2] = {"\"Test;1.1.1\";Accepted\n", "\"Test;2.2.2\";Rejected\n"};
    std::unique_ptr<CScannerTq4400> scanners[2];
    MemoryWindow windows[2];
    std::unique_ptr<P> pages[2];
    Manager* managers[2] = {};
    // Everything is doubled except the data root, which both pages share. The pages are declared
    // after the scanners and windows they use, so they are destroyed before them.
    for (std::size_t i = 0; i < 2; ++i)
    {
        scanners[i] = r.OpenScanner(i);
        r.WaitCarrierGreeting(i);
        r.Sim(i).SetFlashFile(P::FICHIER_FLASH_ETAT,
                              std::vector<std::uint8_t>(states[i].begin(), states[i].end()));
        auto manager = std::make_unique<Manager>(std::map<int, std::vector<int>>{{2, {5}}});
        managers[i] = manager.get();
        pages[i] = std::make_unique<Prod>(std::move(manager),
                                          P::SContexte{scanners[i].get(), false, 1, r.root.path().string()},
                                          windows[i], r.File("Tq4400"));
    }
    // Runs while the first manager is restoring, which places the second page's whole restore
    // inside the first one's without threads or timing. A failed ASSERT leaves only this lambda,
    // but the loop after the activations would still find page 1 not restored.
    managers[0]->whileRestoring = [&]
    {
        ASSERT_TRUE(pages[1]->OnInitDialog());
        ASSERT_TRUE(pages[1]->OnSetActive());
    };
    ASSERT_TRUE(pages[0]->OnInitDialog());
    ASSERT_TRUE(pages[0]->OnSetActive());
    for (std::size_t i = 0; i < 2; ++i)
    {
        EXPECT_TRUE(pages[i]->EstFlashRestaure()) << i;
        EXPECT_EQ(managers[i]->restored, states[i]) << i;
    }
    // Both pages run in this one process and share its id, so their copies must differ by
    // something else in the name.
    EXPECT_NE(managers[0]->journal.back(), managers[1]->journal.back()) << "a copy of each program's own";
    for (const auto& entry : std::filesystem::directory_iterator(r.root.path()))
        EXPECT_EQ(entry.path().filename().string().find(P::FICHIER_ETAT_NOM), std::string::npos)
            << entry.path() << " left";
}

TEST_F(DiagnosticPageScannerTest, TheDebugMaskSavedOnActivationIsWrittenBackOnDeactivation)
{
    Manager& manager = MakeOnScanner();
    CGestionDonnees* settings = scanner->Donne_GestionDonnees();
    ASSERT_NE(settings, nullptr);
    // Three values follow each other: 0x1234 is in force when the page is activated, 0x5678
    // replaces it during the visit, and 0x1234 must be back once the page is left.
    settings->Affecte_ModeDebug(0x1234);
    ASSERT_TRUE(page->OnInitDialog());
    ASSERT_TRUE(page->OnSetActive());
    settings->Affecte_ModeDebug(0x5678); // a test changed it
    manager.journal.clear();
    ASSERT_TRUE(page->OnKillActive());
    EXPECT_EQ(settings->Donne_ModeDebug(), 0x1234u);
    EXPECT_EQ(manager.journal, std::vector<std::string>{"acquisition back"});
    EXPECT_FALSE(window.timers[P::ID_TIMER]);
}

TEST_F(DiagnosticPageScannerTest, WithoutAScannerDeactivationOnlyReturns)
{
    // The fixture has opened a scanner, but MakeProd gives the page a context without one.
    // Deactivation then records no call and leaves the timer running.
    Manager& manager = MakeProd();
    Show(manager);
    ASSERT_TRUE(page->OnKillActive());
    EXPECT_TRUE(manager.journal.empty());
    EXPECT_TRUE(window.timers[P::ID_TIMER]);
}

} // namespace
