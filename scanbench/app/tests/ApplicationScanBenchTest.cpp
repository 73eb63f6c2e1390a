#include "app/ApplicationScanBench.h"
#include "app/BarreOnglets.h"
#include "app/LanceScanBench.h"
#include "app/MonSheet.h"

#include "diag/DiagnosticPageManager.h"
#include "diag/DiagnosticPageVue.h"
#include "shell/DiagnosticSauvegarde.h"
#include "shell/LoginManager.h"
#include "shell/PropertyPageSizable.h"
#include "shell/QtPaintingWait.h"
#include "shell/ScanBenchApp.h"
#include "shell/SerialNumber.h"
#include "shell/TablePages.h"

#include "ScanBenchRoot.h"

#include "scanner/GestionDonnees.h"
#include "scanner/ScannerTq4400.h"
#include "viewtest/GrabToPng.h"

#include <QApplication>
#include <QCloseEvent>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QWidget>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>

namespace
{

// Compared character for character with the boxes recorded during a test, so it has to follow the
// program's wording exactly.
const std::string kQuestion = "Do you want really want to quit ScanBench ?";

// A page that says which code built it.
std::unique_ptr<QWidget> TestPage(int code)
{
    // The name is what Codes parses later: code 28 gives "page28", and dropping the first four
    // characters leaves 28.
    auto page = std::make_unique<QWidget>();
    page->setObjectName(QString("page%1").arg(code));
    return page;
}

CFabriquePages EveryPage()
{
    CFabriquePages fabrique;
    // The code is captured by value because the maker runs long after the loop variable is gone.
    for (int code = 0; code < NB_CODES_PAGES; ++code)
        fabrique.Enregistre(code, [code] { return TestPage(code); });
    return fabrique;
}

std::vector<int> Codes(CMonSheet& sheet)
{
    std::vector<int> codes;
    for (int i = 0; i < sheet.GetPageCount(); ++i)
        codes.push_back(sheet.GetPage(i)->objectName().mid(4).toInt());
    return codes;
}

// Members are destroyed in reverse order: the windows go first, then the application they were
// built on, then the factory, the two records and the root that supplies the dialogs. Reordering
// the fields would break that chain.
class MainSheet : public ::testing::Test
{
  protected:
    // This body runs before the members are destroyed, so the login manager is released while the
    // application and its windows still exist.
    ~MainSheet() override { CLoginManager::Libere(); }

    // The application started for the login, its windows prepared.
    CApplicationScanBench& Start(const std::string& login)
    {
        app = std::make_unique<CScanBenchApp>(r.dialogs);
        EXPECT_TRUE(app->Prepare({"Login=" + login, "Language=english"}));
        // Forgets the boxes shown while the application prepared itself, so that a test comparing
        // the recorded boxes sees just its own.
        r.box.clear();
        windows = std::make_unique<CApplicationScanBench>(*app, fabrique);
        windows->Prepare();
        return *windows;
    }

    ScanBenchRoot r;
    // What stand-in pages record: kept longer than the windows, whose end closes the pages still shown.
    std::vector<int> activated;
    std::vector<int> closed;
    CFabriquePages fabrique = EveryPage();
    std::unique_ptr<CScanBenchApp> app;
    std::unique_ptr<CApplicationScanBench> windows;
};

TEST_F(MainSheet, ShowsTheLoginsPagesWithTheirCaptions)
{
    CMonSheet& sheet = Start("tec").Donne_Feuille();
    // The order is checked as well as the content: code 28 stands at index 1 and code 2 at index
    // 2, which the caption check below and the switch test further down rely on.
    EXPECT_EQ(Codes(sheet), (std::vector<int>{0, 28, 2, 4, 1, 26, 19, 22, 15, 16, 17, 18, 27}));
    // A doubled ampersand is how Qt writes a literal one in a tab's text; a single one would mark
    // a shortcut letter.
    EXPECT_EQ(sheet.Donne_Onglets().Donne_Texte(1), "Status && Log");
    EXPECT_EQ(sheet.windowTitle().toStdString(), app->Donne_Titre());
    EXPECT_TRUE(sheet.Donne_BoutonOK().isHidden());
    EXPECT_EQ(sheet.Donne_BoutonClose().text(), "Close");
    EXPECT_EQ(CMonSheet::IdBouton(sheet.Donne_BoutonClose()), 1);
    // tec is a super user: the switch is offered.
    EXPECT_FALSE(sheet.Donne_BoutonCancel().isHidden());
    EXPECT_EQ(sheet.Donne_BoutonCancel().text(), "User / S.U.");
    EXPECT_EQ(CMonSheet::IdBouton(sheet.Donne_BoutonCancel()), 1383);
    sheet.resize(900, 600);
    sheet.show();
    EXPECT_FALSE(viewtest::grab_to_png(sheet).empty());
}

TEST_F(MainSheet, ListsAreTakenAsTheyComeAndMissingPageClassesAddNothing)
{
    // Written before Start so that the login is read from this list. It names three pages, but the
    // factory below makes codes 22 and 27 alone, so StatusPage, code 28, drops out without leaving
    // a gap.
    r.Write("Constantes/Logins/Login.cst", "[LOGIN_0_DEFINITION]\nLoginName=a\nDisplayName=A\n"
                                           "[LOGIN_0_PAGES]\nMotorPage=\nStatusPage=\nDebugPage=\n"
                                           "[LOGIN_1_DEFINITION]\nLoginName=b\nDisplayName=B\n");
    fabrique = CFabriquePages();
    fabrique.Enregistre(22, [] { return TestPage(22); });
    fabrique.Enregistre(27, [] { return TestPage(27); });
    EXPECT_EQ(Codes(Start("a").Donne_Feuille()), (std::vector<int>{22, 27}));
    EXPECT_TRUE(windows->Donne_Feuille().Donne_BoutonCancel().isHidden()) << "not a super user";
    // The windows were built on the first application, which the second Start replaces, so they
    // are taken down first.
    windows.reset();
    // Login b has a definition but no section of pages.
    EXPECT_EQ(Codes(Start("b").Donne_Feuille()), std::vector<int>{}) << "an empty list gives an empty sheet";
}

TEST_F(MainSheet, TheSuperUserSwitchRebuildsThePagesBothWays)
{
    CApplicationScanBench& w = Start("tec");
    CMonSheet& sheet = w.Donne_Feuille();
    sheet.resize(640, 480);
    sheet.show();
    const auto userPages = Codes(sheet);
    const int heightBefore = sheet.height();
    const int rowsBefore = sheet.Donne_Onglets().Donne_NbRangees();
    // A QPointer turns null when its object is destroyed, which tells a deleted page from one
    // merely taken out of the sheet.
    QPointer<QWidget> firstUserPage = sheet.GetPage(0);

    sheet.Donne_BoutonCancel().click();
    EXPECT_TRUE(app->EstSuperUtilisateur());
    const auto set = PagesSuperUtilisateur();
    // The super-user pages must come in the very order of the set, not just be the same codes.
    EXPECT_EQ(Codes(sheet), std::vector<int>(set.begin(), set.end()));
    EXPECT_EQ(sheet.GetActiveIndex(), 0);
    // The switch leaves the final-save flag set, whereas the plain confirmed close tested further
    // down leaves it false.
    EXPECT_TRUE(app->Donne_Scanner()->Donne_GestionDonnees()->EstSauvegardeFinale());
    // Removed pages are closed.
    EXPECT_EQ(w.Donne_Pages().size(), set.size());
    EXPECT_TRUE(firstUserPage.isNull());
    const int rowHeight = sheet.Donne_Onglets().Donne_HauteurRangee();
    // The sheet grows or shrinks by exactly the tab rows gained or lost, leaving the page area its
    // height: going from two rows to three would add one row height.
    EXPECT_EQ(sheet.height() - heightBefore,
              (sheet.Donne_Onglets().Donne_NbRangees() - rowsBefore) * rowHeight);

    // The same button leads back, and the height must return to its first value, so no rounding or
    // drift builds up over a round trip.
    sheet.Donne_BoutonCancel().click();
    EXPECT_FALSE(app->EstSuperUtilisateur());
    EXPECT_EQ(Codes(sheet), userPages);
    EXPECT_EQ(sheet.height(), heightBefore);
    EXPECT_EQ(w.Donne_Pages().size(), userPages.size());
}

// A page that counts what the sheet tells it and says when it is closed.
class PageProbe : public CPropertyPageMsg, public CDiagnosticSauvegarde
{
  public:
    // The vectors are held by reference and written to from the destructor, so they must outlive
    // the page.
    PageProbe(int code, std::vector<int>& activated, std::vector<int>& closed)
        : m_Code(code), m_Activated(activated), m_Closed(closed)
    {
        setObjectName(QString("page%1").arg(code));
    }
    // Closing is recorded at destruction, so a page that was only hidden or removed would not
    // count as closed.
    ~PageProbe() override { m_Closed.push_back(m_Code); }
    bool OnSetActive() override
    {
        m_Activated.push_back(m_Code);
        return true;
    }
    // With false, the page reports no save pending; the diagnostics test further down expects true
    // when the exit is to offer one.
    bool EstFichierDiagnosticSauve() const override { return false; }
    void UpdateIniFiles() override {}
    bool SaveFilesToFlash(CDiagnosticInterface*) override { return true; }

  private:
    int m_Code;
    std::vector<int>& m_Activated;
    std::vector<int>& m_Closed;
};

TEST_F(MainSheet, TheSwitchClosesTheLeavingPagesAndActivatesOnlyTheFirstNewOne)
{
    fabrique = CFabriquePages();
    // The code is copied, as it changes with the loop, while the two records are reached by
    // reference so that all pages write to the same lists.
    for (int code = 0; code < NB_CODES_PAGES; ++code)
        fabrique.Enregistre(code, [&, code] { return std::make_unique<PageProbe>(code, activated, closed); });
    CApplicationScanBench& w = Start("tec");
    CMonSheet& sheet = w.Donne_Feuille();
    sheet.show();
    const auto userPages = Codes(sheet);
    // Starts the switch from a page in the middle, where removing pages one by one could make a
    // neighbour active for a moment.
    sheet.SetActivePage(2);
    ASSERT_EQ(Codes(sheet)[2], 2) << "the technician's diagnostics";
    // Drops the activations caused by opening the sheet and by the move to index 2.
    activated.clear();

    sheet.Donne_BoutonCancel().click();
    const auto set = PagesSuperUtilisateur();
    EXPECT_EQ(activated, std::vector<int>{set[0]}) << "no leaving page is made active on the way";
    // Both lists are sorted because the order in which pages close is not part of the rule; each
    // leaving page has to appear exactly once.
    std::vector<int> closedSorted = closed;
    std::vector<int> userSorted = userPages;
    std::sort(closedSorted.begin(), closedSorted.end());
    std::sort(userSorted.begin(), userSorted.end());
    EXPECT_EQ(closedSorted, userSorted) << "every leaving page is closed at once";
    EXPECT_TRUE(r.Boxes().empty()) << "nothing is asked";
    // The object answering for the save follows the sheet: the super-user set brings diagnostic
    // page 3, and the way back restores page 2.
    EXPECT_EQ(dynamic_cast<QWidget*>(app->Donne_DiagnosticSauvegarde())->objectName(), "page3");

    activated.clear();
    closed.clear();
    sheet.Donne_BoutonCancel().click();
    EXPECT_EQ(activated, std::vector<int>{userPages[0]});
    EXPECT_EQ(closed.size(), set.size());
    EXPECT_EQ(w.Donne_Pages().size(), userPages.size());
    EXPECT_EQ(dynamic_cast<QWidget*>(app->Donne_DiagnosticSauvegarde())->objectName(), "page2");
    EXPECT_TRUE(r.Boxes().empty());
}

TEST_F(MainSheet, AClosedDiagnosticPageNoLongerAnswersForTheSave)
{
    // SuperUser=1 makes the switch available to this login, whose single page is the technician's
    // diagnostics.
    r.Write("Constantes/Logins/Login.cst", "[LOGIN_0_DEFINITION]\nLoginName=a\nDisplayName=A\nSuperUser=1\n"
                                           "[LOGIN_0_PAGES]\nDiagnosticTecPage=\n");
    fabrique = CFabriquePages();
    fabrique.Enregistre(2, [&] { return std::make_unique<PageProbe>(2, activated, closed); });
    CApplicationScanBench& w = Start("a");
    ASSERT_NE(app->Donne_DiagnosticSauvegarde(), nullptr);
    w.Donne_Feuille().Donne_BoutonCancel().click();
    EXPECT_EQ(w.Donne_Feuille().GetPageCount(), 0) << "the super-user set has no page of this factory";
    // The page with code 2 has been destroyed and nothing replaced it, so the application must
    // hold null rather than a pointer to the dead page.
    EXPECT_EQ(app->Donne_DiagnosticSauvegarde(), nullptr);
}

// The switch is pressed on the running program: its sheet's own loop goes on with the new pages.
TEST_F(MainSheet, TheSuperUserSwitchKeepsTheRunningSheetOpen)
{
    CApplicationScanBench& w = Start("tec");
    CMonSheet& sheet = w.Donne_Feuille();
    bool shownAfterSwitch = false;
    // Armed before Execute blocks, it fires inside the sheet's loop. The second timer runs only if
    // that loop is still going after the switch; it then ends the run with 7, a result Execute
    // would not give had the switch itself ended the loop.
    QTimer::singleShot(0, &sheet,
                       [&]
                       {
                           sheet.Donne_BoutonCancel().click();
                           QTimer::singleShot(0, &sheet,
                                              [&]
                                              {
                                                  shownAfterSwitch = sheet.isVisible() && sheet.isEnabled();
                                                  sheet.done(7);
                                              });
                       });
    EXPECT_EQ(w.Execute(), 7);
    EXPECT_TRUE(app->EstSuperUtilisateur());
    EXPECT_TRUE(shownAfterSwitch);
}

// While the pages change, the wait box paints and nothing else runs: a timer due meanwhile fires once the
// new pages are there.
TEST_F(MainSheet, TheSuperUserSwitchRunsNoTimerWhileThePagesChange)
{
    QtPaintingWait painting;
    CApplicationScanBench& w = Start("tec");
    CMonSheet& sheet = w.Donne_Feuille();
    sheet.show();
    // Stays at -1 if the inner timer never fires, which cannot be mistaken for a page count.
    int pagesAtTick = -1;
    QTimer::singleShot(0, &sheet,
                       [&]
                       {
                           // A timer, not a queued call: Qt's queued calls cannot be held for later.
                           QTimer::singleShot(1, &sheet,
                                              [&]
                                              {
                                                  pagesAtTick = sheet.GetPageCount();
                                                  sheet.done(7);
                                              });
                           sheet.Donne_BoutonCancel().click();
                       });
    // Ends a stuck run with 8 instead of hanging, so the check for 7 fails cleanly.
    QTimer::singleShot(5000, &sheet, [&] { sheet.done(8); });
    EXPECT_EQ(w.Execute(), 7);
    ASSERT_TRUE(app->EstSuperUtilisateur());
    EXPECT_EQ(pagesAtTick, static_cast<int>(PagesSuperUtilisateur().size()));
}

TEST_F(MainSheet, EveryCloseRouteAsksOnceAndCancelKeepsTheSheet)
{
    CMonSheet& sheet = Start("tec").Donne_Feuille();
    sheet.show();
    // One answer is queued for each route. The comparison with three copies of the question proves
    // that no route asks twice or skips the question.
    r.box.queueAnswer(IDCANCEL);
    sheet.Donne_BoutonClose().click();
    r.box.queueAnswer(IDCANCEL);
    sheet.FermetureSysteme();
    r.box.queueAnswer(IDCANCEL);
    // QWidget::close returns false when the close event is refused, so the sheet stays up.
    EXPECT_FALSE(sheet.close()) << "the close box, Alt+F4";
    EXPECT_EQ(r.Boxes(), std::vector<std::string>(3, kQuestion));
    EXPECT_TRUE(sheet.isVisible());

    r.box.queueAnswer(IDOK);
    EXPECT_TRUE(sheet.close());
    EXPECT_FALSE(sheet.isVisible());
    // The three refused attempts and the confirmed one make four boxes.
    EXPECT_EQ(r.Boxes().size(), 4u);
    EXPECT_FALSE(app->Donne_Scanner()->Donne_GestionDonnees()->EstSauvegardeFinale());
}

TEST_F(MainSheet, AWholeRunEndsWithTheConfirmedClose)
{
    const CFabriquePages none;
    // Queued ahead, since the question comes up while LanceScanBench is blocking.
    r.box.queueAnswer(IDOK);
    std::string title;
    // The sheet is created inside LanceScanBench and out of the test's reach, so the timer looks
    // for it among the top-level widgets. It fires once, and finds the sheet only if it is already
    // visible by then.
    QTimer::singleShot(0,
                       [&]
                       {
                           for (QWidget* w : QApplication::topLevelWidgets())
                               if (auto* sheet = qobject_cast<CMonSheet*>(w); sheet && sheet->isVisible())
                               {
                                   // Copied now because the sheet no longer exists once the run
                                   // has returned.
                                   title = sheet->windowTitle().toStdString();
                                   EXPECT_EQ(sheet->GetPageCount(), 0);
                                   EXPECT_FALSE(viewtest::grab_to_png(*sheet).empty());
                                   sheet->Donne_BoutonClose().click();
                               }
                       });
    EXPECT_EQ(LanceScanBench({"Login=tec", "Language=english"}, r.dialogs, none), 0);
    EXPECT_EQ(title, "TQ4400 A (AutoDetect) - SCANBENCH 5.0.14 for Technician (English help) ");
    EXPECT_EQ(r.Boxes(), std::vector<std::string>{kQuestion});
    EXPECT_THAT(r.Log(), ::testing::HasSubstr("Fin de l'appli"));
}

// A page that tells, as it goes, whether the application still had its scanner.
class ScannerWitness : public QWidget
{
  public:
    explicit ScannerWitness(bool& scannerAtEnd) : m_ScannerAtEnd(scannerAtEnd) {}
    ~ScannerWitness() override
    {
        // A missing application counts as a missing scanner, so the flag ends true only if both
        // were alive when the page was destroyed.
        const CScanBenchApp* app = CScanBenchApp::Donne_Instance();
        m_ScannerAtEnd = app && app->Donne_Scanner();
    }

  private:
    bool& m_ScannerAtEnd;
};

TEST_F(MainSheet, ThePagesGoBeforeTheScannerTheyHold)
{
    bool scannerAtEnd = false;
    CFabriquePages witness;
    // Code 0 is the first page of the tec login, so the witness really enters the sheet. The flag
    // starts false and would stay so if the page were never made.
    witness.Enregistre(0, [&] { return std::make_unique<ScannerWitness>(scannerAtEnd); });
    r.box.queueAnswer(IDOK);
    QTimer::singleShot(0,
                       []
                       {
                           for (QWidget* w : QApplication::topLevelWidgets())
                               if (auto* sheet = qobject_cast<CMonSheet*>(w); sheet && sheet->isVisible())
                                   sheet->Donne_BoutonClose().click();
                       });
    EXPECT_EQ(LanceScanBench({"Login=tec", "Language=english"}, r.dialogs, witness), 0);
    EXPECT_TRUE(scannerAtEnd);
}

// The "User / S.U." switch builds the diagnostic pages again: their managers take up the scanner's identity
// and the state still to be saved to flash from the run, not from the flash copy.
TEST_F(MainSheet, TheProgramsDiagnosticPagesShareTheRun)
{
    Start("tec");
    CScannerIdentity identite;
    // A serial number and an operator name that the test recognises again when the pages' managers
    // give them back.
    identite.Donne_NumeroSerie(COMPOSANT_SCANNER)->Affecte_Texte("07-12-0042");
    app->Donne_SessionDiagnostic().Retient(identite, "Ann");
    app->Donne_SessionDiagnostic().Affecte_EtatChange(true);
    const CFabriquePages programme = CFabriquePages::PagesScanBench();
    for (const int code : {2, 3})
    {
        const std::unique_ptr<QWidget> page = programme.Cree(code);
        auto* vue = qobject_cast<CDiagnosticPageVue*>(page.get());
        ASSERT_NE(vue, nullptr) << code;
        CDiagnosticPageManager& manager = vue->Donne_Page().Donne_Manager();
        EXPECT_TRUE(manager.EstFichierDiagnosticSauve()) << "the exit still offers the save";
        // Neither the serial number nor the operator's name is passed here, so the two texts
        // checked next come from the session filled above.
        manager.RestoreScannerState(nullptr, "");
        EXPECT_EQ(manager.Donne_TexteScanner(), "07-12-0042");
        EXPECT_EQ(manager.Donne_TexteOperateur(), "Ann");
    }
}

TEST_F(MainSheet, ARefusedCatalogueEndsTheRunWithAnErrorCode)
{
    // Without the catalogue the run ends before any sheet opens, so no timer is needed to close
    // one.
    std::filesystem::remove(r.File("Constantes/scanbench_diag.cst"));
    EXPECT_EQ(LanceScanBench({}, r.dialogs, fabrique), 1);
    EXPECT_EQ(r.Boxes(), std::vector<std::string>{"No scanbench_diag.cst file"});
}

TEST(TabBar, StacksRowsByWidthOrScrollsInOne)
{
    for (const bool oneRow : {false, true})
    {
        CBarreOnglets bar(oneRow);
        bar.resize(200, 100);
        for (int i = 0; i < 12; ++i)
            bar.AjouteOnglet(QString("Page number %1").arg(i));
        // Twelve captions cannot fit side by side in 200 pixels: the stacking bar must use at
        // least four rows, while the other keeps a single row.
        if (oneRow)
            EXPECT_EQ(bar.Donne_NbRangees(), 1);
        else
            EXPECT_GT(bar.Donne_NbRangees(), 3);
        // Removing a tab shifts the later ones down, so number 1 moves to index 0.
        bar.RetireOnglet(0);
        EXPECT_EQ(bar.Donne_Texte(0), "Page number 1");
    }
    // The limit is inclusive: a height of 600 still counts as the small screen, 601 does not.
    EXPECT_TRUE(CMonSheet::EstEcran800x600(QSize(800, 600)));
    EXPECT_FALSE(CMonSheet::EstEcran800x600(QSize(800, 601)));
}

} // namespace
