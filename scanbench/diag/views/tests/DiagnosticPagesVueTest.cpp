/*
 * Puts real diagnostic pages on screen over a recording manager and checks both what the page
 * shows and which calls reach that manager. Make builds the page, initialises it and activates it;
 * the tests then click controls by id through Button, or draw through the page's
 * CDiagnosticInterface as a running test would. Results are read from the manager's journal, the
 * visible pane, the log and grabbed pictures. The view owns the manager while the fixture keeps a
 * raw pointer to it, so Make has to come before Button or Journaled.
 */
#include "diag/Diagnostic.h"
#include "diag/DiagnosticHelpDlg.h"
#include "diag/DiagnosticPageVue.h"

#include "../../tests/DiagnosticPageDouble.h"

#include "graph/GraphFrame.h"
#include "graph/GraphWnd.h"
#include "measure/MeasureVector.h"
#include "rasterlib/Dib.h"
#include "shell/ControlId.h"
#include "shell/LogListBox.h"
#include "viewtest/GrabToPng.h"

#include "testsupport/TempFolder.h"

#include <QAbstractButton>
#include <QApplication>
#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QListWidget>
#include <QScreen>
#include <QTextBrowser>

#include <gtest/gtest.h>
#include <turbojpeg.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>

namespace
{

using Vue = CDiagnosticPageVue;
using P = CDiagnosticPage;

// A page of each kind on screen over the recording manager, its help pages in a temporary root.
class DiagnosticPagesVueTest : public ::testing::Test
{
  protected:
    // Takes test ids keyed by section number: {2, {5, 7, 9}} gives the production page three rows.
    // A second call replaces the page, so references to the earlier one dangle.
    Vue& Make(Vue::eGenre genre, std::map<int, std::vector<int>> lists)
    {
        auto manager = std::make_unique<RecordingDiagnosticManager>(std::move(lists));
        // The raw pointer has to be taken here, because the unique_ptr is empty once it has been
        // moved into the view.
        recording = manager.get();
        view = std::make_unique<Vue>(genre, std::move(manager),
                                     P::SContexte{nullptr, false, 1, root.path().string()},
                                     root.folder("Tq4400"));
        view->resize(1000, 700);
        view->show();
        // One-time initialisation comes before activation, which fills the list and selects its
        // first row. These are EXPECTs because gtest's fatal assertions compile only in functions
        // returning void.
        EXPECT_TRUE(view->InitialiseUneFois());
        EXPECT_TRUE(view->OnSetActive());
        return *view;
    }
    // The cast is unchecked, so the id must be that of a button.
    QAbstractButton* Button(int id) const { return static_cast<QAbstractButton*>(FindControl(*view, id)); }
    // Compares whole entries, so "run 7" is not satisfied by "run 70". Entries pile up until a
    // test clears the journal.
    bool Journaled(const std::string& call) const
    {
        return std::find(recording->journal.begin(), recording->journal.end(), call) !=
               recording->journal.end();
    }

    // Declared before the view so that it is destroyed after it: the folder still exists while the
    // page shuts down.
    testsupport::TempFolder root;
    // Not owned; valid as long as the view that holds the manager.
    RecordingDiagnosticManager* recording = nullptr;
    std::unique_ptr<Vue> view;
};

TEST_F(DiagnosticPagesVueTest, TheProductionPageSwitchesFromItsChartToTheSelectedTestsHelpAndBack)
{
    // Test 7 alone gets a help page. It is row 1 of {5, 7, 9}, so its heading must appear once
    // that row is selected.
    root.write("Help/Diagnostics/En/Topic 7.htm", "<html><body><h1>Lamp check</h1></body></html>");
    Vue& page = Make(Vue::eGenre::Production, {{2, {5, 7, 9}}});
    ASSERT_EQ(page.Donne_Liste()->count(), 3);
    EXPECT_EQ(page.Donne_Liste()->currentRow(), 0);
    EXPECT_EQ(static_cast<QLabel*>(FindControl(page, P::IDC_PASSE_VUE))->text(), "???");
    EXPECT_NE(page.Donne_Aide(), nullptr) << "the activation's selection shows the test's help";
    Button(P::IDC_RESULTATS)->click();
    ASSERT_NE(page.Donne_Graphe(), nullptr);
    // Chart and help take turns in the same place: the accessor of the pane that is not shown
    // returns null.
    EXPECT_EQ(page.Donne_Aide(), nullptr);
    EXPECT_TRUE(Button(P::IDC_RESULTATS)->isChecked());
    EXPECT_FALSE(viewtest::grab_to_png(page, "results").empty());

    page.Donne_Liste()->setCurrentRow(1); // the operator's choice
    EXPECT_EQ(recording->current, 7);
    ASSERT_NE(page.Donne_Aide(), nullptr);
    EXPECT_EQ(page.Donne_Graphe(), nullptr);
    EXPECT_TRUE(page.Donne_Aide()->Donne_Navigateur()->toPlainText().contains("Lamp check"));
    EXPECT_TRUE(Button(P::IDC_AIDE)->isChecked());
    EXPECT_FALSE(Button(P::IDC_RESULTATS)->isChecked());
    EXPECT_FALSE(viewtest::grab_to_png(page, "help").empty());

    // The click runs the test synchronously, so the journal, the swapped pane and the log can be
    // checked without handling events.
    Button(P::IDC_RUN)->click();
    EXPECT_TRUE(Journaled("run 7"));
    EXPECT_EQ(page.Donne_Aide(), nullptr);
    ASSERT_NE(page.Donne_Graphe(), nullptr);
    EXPECT_EQ(page.Donne_Log()->GetLineText(0), "running 7");
}

TEST_F(DiagnosticPagesVueTest, TheTechnicianPageShowsItsTopicsAndAMissingHelpPageSaysSo)
{
    Vue& page = Make(Vue::eGenre::Technicien, {{0, {1, 2}}, {2, {40}}});
    EXPECT_TRUE(Button(CDiagnosticPageTec::IDC_THEMES[0])->isChecked());
    EXPECT_TRUE(Button(CDiagnosticPageTec::IDC_AUTO_TESTS)->isChecked());
    // This theme button belongs to the settings section and stays hidden until that section is
    // opened further down.
    EXPECT_FALSE(Button(CDiagnosticPageTec::IDC_THEMES[5])->isVisible());
    Button(P::IDC_RESULTATS)->click();
    EXPECT_NE(page.Donne_Graphe(), nullptr);
    EXPECT_FALSE(viewtest::grab_to_png(page, "results").empty());

    Button(P::IDC_AIDE)->click();
    ASSERT_NE(page.Donne_Aide(), nullptr);
    const CDiagnosticHelpDlg& aide = *page.Donne_Aide();
    // No help file was written for this test, so the pane must say so in words instead of staying
    // blank.
    EXPECT_TRUE(aide.Donne_Navigateur()->toPlainText().startsWith("No help page for Topic"))
        << aide.Donne_Navigateur()->toPlainText().toStdString();
    // The browser leaves 20 pixels of the pane's width and 2 of its height free: a 500 by 400 pane
    // holds a 480 by 398 browser.
    EXPECT_EQ(aide.Donne_Navigateur()->geometry(), QRect(0, 0, aide.width() - 20, aide.height() - 2));
    EXPECT_FALSE(viewtest::grab_to_png(page, "help").empty());

    Button(CDiagnosticPageTec::IDC_REGLAGES)->click();
    EXPECT_TRUE(Button(CDiagnosticPageTec::IDC_THEMES[5])->isVisible());
    // The settings button switches the list from tests 1 and 2 to the ids filed under key 2, here
    // test 40 alone.
    ASSERT_EQ(page.Donne_Liste()->count(), 1);
    EXPECT_EQ(page.Donne_Liste()->item(0)->text(), "Test 40");
}

TEST_F(DiagnosticPagesVueTest, AnOperatorsClickOnACheckBoxIsUndoneAndTheLogsHelpReachesTheTest)
{
    Vue& page = Make(Vue::eGenre::Production, {{2, {5, 7}}});
    // Set after the list was filled, so row 1 can become checked only if the page reads the states
    // again.
    recording->TestOf(7).acceptedOrUseless = true;
    // Changes the item as a click on its box would. The page answers by restoring the boxes from
    // the tests' states: row 0 goes back to unchecked and row 1, never touched, becomes checked.
    page.Donne_Liste()->item(0)->setCheckState(Qt::Checked);
    EXPECT_EQ(page.Donne_Liste()->item(0)->checkState(), Qt::Unchecked);
    EXPECT_EQ(page.Donne_Liste()->item(1)->checkState(), Qt::Checked);

    // Drops the calls made by the activation, so that front() is the first one caused by the help
    // request.
    recording->journal.clear();
    emit page.Donne_Log()->helpRequested();
    ASSERT_FALSE(recording->journal.empty());
    // The message goes to test 5, the one selected at activation, and not to test 7.
    EXPECT_EQ(recording->journal.front(), "msg 5 " + std::to_string(P::WM_AIDE_LOG) + " 0 0");
}

TEST_F(DiagnosticPagesVueTest, TheExitsSaveCallsReachTheManager)
{
    Vue& page = Make(Vue::eGenre::Production, {{2, {5}}});
    // Going through QWidget makes the cast below a real run-time lookup, as for a caller that
    // knows the page only as a widget. From Vue itself it would be settled at compile time.
    QWidget& widget = page;
    auto* sauvegarde = dynamic_cast<CDiagnosticSauvegarde*>(&widget);
    ASSERT_NE(sauvegarde, nullptr);
    recording->journal.clear();
    EXPECT_TRUE(sauvegarde->EstFichierDiagnosticSauve());
    sauvegarde->UpdateIniFiles();
    EXPECT_TRUE(sauvegarde->SaveFilesToFlash(&page.Donne_Page()));
    // Comparing the whole journal checks the order too and rules out extra calls. The last entry
    // shows that the display pointer was passed on.
    EXPECT_EQ(recording->journal, (std::vector<std::string>{"saved?", "update ini", "flash with display"}));
}

TEST_F(DiagnosticPagesVueTest, TheChartTakesTheEnginesCurvesAndThePictureOfItself)
{
    Vue& page = Make(Vue::eGenre::Production, {{2, {5}}});
    // The chart must be showing before anything is drawn, since Donne_Graphe is null while the
    // help is up.
    Button(P::IDC_RESULTATS)->click();
    CMeasureVector values(3, 1.0);
    values.Affecte_Nom("Red");
    CDiagnosticInterface& display = page.Donne_Page();
    display.SetRange(10, 20, 0, 5);
    EXPECT_EQ(display.AddCurve(&values, 0x0000FF, false), 0);
    ASSERT_NE(page.Donne_Graphe()->GetCurve(0), nullptr);
    // The caller owns the returned picture, hence the unique_ptr.
    const std::unique_ptr<CDib> picture(display.CreateGraphDib(200, 100));
    ASSERT_NE(picture, nullptr);
    display.ClearCurves();
    EXPECT_EQ(page.Donne_Graphe()->GetCurve(0), nullptr);
    display.ShowProgress(true);
    EXPECT_TRUE(FindControl(page, P::IDC_PROGRESSION)->isVisible());
    EXPECT_NE(display.Donne_ProgressCtrl(), nullptr);
}

// A test shows and moves the bar from inside its own run, where only the display's immediate repaints reach
// the screen: the bar shows whole there, and the controls around it stay in place.
TEST_F(DiagnosticPagesVueTest, TheProgressBarOfARunningTestReachesTheScreenWhole)
{
    Vue& page = Make(Vue::eGenre::Production, {{2, {5}}});
    Button(P::IDC_RESULTATS)->click();
    // Lets the layout and first paint settle. No events are handled after this, so what reaches
    // the screen later comes from immediate repaints.
    QApplication::processEvents();
    QWidget* bar = FindControl(page, P::IDC_PROGRESSION);
    const QWidget* panes = FindControl(page, P::IDC_CADRE_GRAPHE)->parentWidget();
    const QRect placePanes = panes->geometry();

    CDiagnosticInterface& display = page.Donne_Page();
    display.ShowProgress(true);
    display.AddLogLine("Firmware update in progress...");
    EXPECT_EQ(panes->geometry(), placePanes) << "the bar's room is kept while it is hidden";
    // The bar's geometry is relative to its parent and is used here, and for cutting the screen
    // image, as page coordinates. That holds while the bar is a direct child of the page.
    ASSERT_TRUE(page.rect().contains(bar->geometry()));
    // Reads the pixels the window really shows, whereas bar->grab() renders the bar afresh; a
    // partly painted bar makes the two differ.
    const QImage screen = QGuiApplication::primaryScreen()->grabWindow(page.winId()).toImage();
    // Both images are brought to one format, because QImage compares images of different formats
    // as unequal.
    const QImage drawn = screen.copy(bar->geometry()).convertToFormat(QImage::Format_RGB32);
    EXPECT_TRUE(drawn == bar->grab().toImage().convertToFormat(QImage::Format_RGB32))
        << "the screen shows part of the bar";
    const std::filesystem::path file = viewtest::grab_folder() / "progress_on_screen.png";
    std::filesystem::create_directories(file.parent_path());
    EXPECT_TRUE(screen.save(QString::fromStdString(file.string())));
}

// A test started from the help pane blocks the event loop while it draws, so the chart that replaces the
// help has its whole room before the run: the pane's area, its plot without the hidden point list's dock,
// whether the page kept its size while the help showed or was widened meanwhile.
TEST_F(DiagnosticPagesVueTest, ATestStartedFromTheHelpPaneDrawsOnAChartAsWideAsThePane)
{
    const struct
    {
        const char* cas;
        // Pixels added to the page's width while the help shows: 1000 becomes 1240 in the second
        // case.
        int elargi;
    } cases[] = {{"the page as it was", 0}, {"the page widened while the help shows", 240}};
    for (const auto& [cas, elargi] : cases)
    {
        SCOPED_TRACE(cas);
        // A new page and manager for each case, so "run 5" from the first case cannot satisfy the
        // second.
        Vue& page = Make(Vue::eGenre::Production, {{2, {5}}});
        ASSERT_NE(page.Donne_Aide(), nullptr) << "the activation's selection shows the test's help";
        page.resize(page.width() + elargi, page.height());
        // Delivers the resize while the help is still the visible pane; the chart then has to pick
        // up the new width by itself.
        QApplication::processEvents();

        Button(P::IDC_RUN)->click(); // the run's drawing happens before any event is handled
        ASSERT_TRUE(Journaled("run 5"));
        const QWidget* cadre = FindControl(page, P::IDC_CADRE_GRAPHE);
        const QWidget* zone = cadre->parentWidget();
        const CGraphWnd* graphe = page.Donne_Graphe();
        ASSERT_NE(graphe, nullptr);
        // The sizes are checked from the outside in: the frame fills its pane, the chart fills the
        // frame's contents, and the plot spans the pane's width.
        EXPECT_EQ(cadre->geometry(), zone->rect());
        EXPECT_EQ(graphe->geometry(), cadre->contentsRect());
        const CGraphFrame& cadreGraphe = *graphe->GetFrame();
        EXPECT_FALSE(cadreGraphe.IsPointViewBarVisible());
        EXPECT_EQ(cadreGraphe.GetContainer()->width(), zone->width()) << "the plot spans the pane";
        EXPECT_FALSE(viewtest::grab_to_png(page, elargi ? "widened" : "as_it_was").empty());
    }
}

// The chart a test saves, read back by the codec row by row from the file's first: the top ruler's grey
// band comes first, the plot's white last, as any viewer shows it.
TEST_F(DiagnosticPagesVueTest, TheSavedChartIsUprightInTheJpeg)
{
    Vue& page = Make(Vue::eGenre::Production, {{2, {5}}});
    Button(P::IDC_RESULTATS)->click();
    CDiagnosticInterface& display = page.Donne_Page();
    CDiagnostic test(37, &display, nullptr, nullptr);
    // The trailing slash matters: the folder is passed as a prefix to which the file name is
    // added.
    const std::string dossier = root.folder("pictures") + "/";
    ASSERT_TRUE(test.SaveGraphPicture("Chart", dossier.c_str()));

    std::ifstream entree(dossier + "Chart.jpg", std::ios::binary);
    const std::vector<unsigned char> octets((std::istreambuf_iterator<char>(entree)), {});
    ASSERT_FALSE(octets.empty());
    // tjhandle is a void pointer, so unique_ptr can hold it with tjDestroy as deleter and free it
    // even when an ASSERT returns early.
    const std::unique_ptr<void, int (*)(tjhandle)> h(tjInitDecompress(), tjDestroy);
    ASSERT_NE(h, nullptr);
    int largeur = 0, hauteur = 0, sous = 0, espace = 0;
    ASSERT_EQ(tjDecompressHeader3(h.get(), octets.data(), octets.size(), &largeur, &hauteur, &sous, &espace),
              0);
    // The picture is the page's size at most: wide and tall enough for the bands below.
    ASSERT_GE(largeur, 400);
    ASSERT_GE(hauteur, 200);
    // One byte per pixel, since the picture is decoded to grey; the header had to be read first to
    // know the size.
    std::vector<unsigned char> gris(static_cast<std::size_t>(largeur * hauteur));
    // The pitch equals the width, so rows follow each other without padding. With no bottom-up
    // flag, row 0 of the buffer is the top row of the picture.
    const int lu = tjDecompress2(h.get(), octets.data(), octets.size(), gris.data(), largeur, largeur,
                                 hauteur, TJPF_GRAY, 0);
    ASSERT_EQ(lu, 0);
    // Mean level of a band of rows, away from the left ruler.
    const auto moyenne = [&](int haut, int bas)
    {
        // For a width of 1000 the mean covers columns 500 to 979. Rows run from haut up to but not
        // including bas, which must be greater.
        const int gauche = largeur / 2;
        const int droite = largeur - 20;
        long somme = 0;
        for (int y = haut; y < bas; ++y)
            for (int x = gauche; x < droite; ++x)
                somme += gris[static_cast<std::size_t>(y * largeur + x)];
        return static_cast<double>(somme) / ((bas - haut) * (droite - gauche));
    };
    struct Bande
    {
        int haut, bas;
        // The lower bound is included and the upper one excluded, so 256 lets pure white, 255,
        // through.
        double min, max;
    };
    // An upside-down picture fails both bands: white at the top exceeds 205 and the ruler's grey
    // at the bottom stays under 225. For a height of 700 the second band is rows 660 to 669.
    for (const Bande b : {Bande{2, 10, 180, 205}, Bande{hauteur - 40, hauteur - 30, 225, 256}})
    {
        const double m = moyenne(b.haut, b.bas);
        EXPECT_GE(m, b.min) << b.haut;
        EXPECT_LT(m, b.max) << b.haut;
    }
}

} // namespace
