/*
 * Runs the sensor pages and their live dialogs on the simulated scanner, from typed settings to
 * received data, figures and plots. Time passes through the platform clock: a test sleeps on it,
 * then lets Qt handle its events, because timer ticks and reports from the worker reach the views
 * only then. Edits and page values meet at two moments: OnKillActive takes the edits into the
 * page, and OnSetActive shows the page's values again. The root collects message boxes, so an
 * empty list means a run without a reported error.
 */
#include "pages/AcqMoyenneRGBPageVue.h"

#include "ControleVue.h"
#include "pages/NetteteRGBPageVue.h"
#include "pages/PrnuRGBPageVue.h"
#include "pages/ReglageNetteteDialVue.h"
#include "pages/TransfScsiPageVue.h"
#include "pages/VoirImageDialVue.h"

#include "ScanBenchRoot.h"
#include "graph/GraphPanel.h"
#include "graph/GraphWnd.h"
#include "measure/PhotoDialZoom.h"
#include "shell/ControlId.h"
#include "viewtest/GrabToPng.h"

#include "platform/clock.h"

#include <QApplication>
#include <QCheckBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>

#include <gtest/gtest.h>

namespace
{

// Members are built in the order they are declared: the root, then the clock participant, then the
// scanner. The participant is therefore in place before the scanner is opened and until after it
// is closed.
class SensorPagesVueTest : public ::testing::Test
{
  protected:
    SensorPagesVueTest() : scanner(r.OpenScanner()), ini(r.File("Parametres/scanbench.ini")) {}

    ScanBenchRoot r;
    platform::ClockParticipant participant;
    std::unique_ptr<CScannerTq4400> scanner;
    std::string ini;
};

TEST_F(SensorPagesVueTest, TheTransferPageReceivesAndDecodesTheSelectedLine)
{
    CTransfScsiPageVue view(scanner.get(), ini);
    view.resize(760, 560);
    ASSERT_TRUE(view.Create());
    ASSERT_TRUE(view.OnSetActive());
    // The count is typed before the reception that uses it, and the decoding button comes after,
    // as it works on the bytes received.
    Control<QLineEdit>(view, CTransfScsiPage::IDC_NB_BUFFERS)->setText("2");
    Control<QPushButton>(view, CTransfScsiPage::IDC_RECEVOIR)->click();
    Control<QPushButton>(view, CTransfScsiPage::IDC_BOUTON_RGB)->click();
    auto* dump = Control<QListWidget>(view, CTransfScsiPage::IDC_DUMP);
    // Two buffers give two runs of 60 rows with a starred row between them: 60 + 1 + 60 = 121, the
    // separator standing at index 60.
    ASSERT_EQ(dump->count(), 121);
    EXPECT_TRUE(dump->item(60)->text().startsWith("****"));
    dump->setCurrentRow(1);
    auto* pixels = Control<QListWidget>(view, CTransfScsiPage::IDC_PIXELS);
    ASSERT_EQ(pixels->count(), 4);
    // Row 1 of the dump holds bytes 16 to 31, which make four pixels of four bytes. The first is
    // built from bytes 16 to 19, lowest byte first. The last byte is widened to unsigned before
    // its shift by 24, because a set top bit would otherwise land in the sign of an int.
    EXPECT_EQ(pixels->item(0)->text(),
              QString::fromStdString(CTransfScsiPage::LignePixel(
                  scannersim::SimScanner::IdleByte(0, 16) | scannersim::SimScanner::IdleByte(0, 17) << 8 |
                  scannersim::SimScanner::IdleByte(0, 18) << 16 |
                  std::uint32_t(scannersim::SimScanner::IdleByte(0, 19)) << 24)));
    EXPECT_FALSE(Control<QLineEdit>(view, CTransfScsiPage::IDC_TAILLE_RGB)->text().isEmpty());
    EXPECT_TRUE(r.Boxes().empty());
    EXPECT_FALSE(viewtest::grab_to_png(view, "transfer").empty());
    EXPECT_TRUE(view.OnKillActive());
}

TEST_F(SensorPagesVueTest, TheViewerShowsAReceptionInItsZoomView)
{
    CTransfScsiPage page(scanner.get(), ini);
    page.m_NbBuffers = 64;
    page.OnRecevoir();
    // This points into the page's own copy of the reception, so the page is declared before the
    // viewer and outlives it.
    const auto* words = reinterpret_cast<const std::uint32_t*>(page.Donne_Copie());
    CVoirImageDialVue viewer(std::make_unique<CVoirImageDial>(words, page.Donne_LongueurCopie(), ini));
    viewer.resize(800, 600);
    Control<QLineEdit>(viewer, CVoirImageDialVue::IDC_LARGEUR)->setText("1024");
    // The boxes are set before the refresh click, which builds the image from them. Only the width
    // is typed; the height of 1024 follows from the length of the reception.
    for (const int id : CVoirImageDialVue::IDC_VOIR)
        Control<QCheckBox>(viewer, id)->setChecked(true);
    Control<QCheckBox>(viewer, CVoirImageDialVue::IDC_NEGA)->setChecked(false);
    Control<QPushButton>(viewer, CVoirImageDialVue::IDC_RAFFRAICHIR)->click();
    ASSERT_NE(viewer.Donne_Modele().Donne_Image(), nullptr);
    EXPECT_EQ(viewer.Donne_Modele().Donne_Image()->Width(), 1024);
    EXPECT_EQ(viewer.Donne_Modele().Donne_Image()->Height(), 1024);
    EXPECT_TRUE(viewer.Donne_Vue()->EstImage());
    EXPECT_FALSE(viewtest::grab_to_png(viewer, "viewer").empty());
}

TEST_F(SensorPagesVueTest, TheLineAveragePageDrawsItsStripsOnTheTimer)
{
    CAcqMoyenneRGBPageVue view(scanner.get(), ini);
    view.resize(800, 560);
    ASSERT_TRUE(view.Create());
    ASSERT_TRUE(view.OnSetActive());
    Control<QLineEdit>(view, 1129)->setText("150");
    Control<QPushButton>(view, CAcqMoyenneRGBPage::IDC_START)->click();
    // The sleep makes the timer due, and the event loop then delivers its ticks. An average other
    // than 0 shows that at least one acquisition went through.
    platform::current_clock().sleep(std::chrono::milliseconds(400));
    QApplication::processEvents();
    EXPECT_NE(Control<QLineEdit>(view, CAcqMoyenneRGBPage::IDC_MOYENNES[0])->text(), "0");
    EXPECT_EQ(view.Donne_Page().Gains().dwGainR, 150u);
    // The operator selects the gain and types over it while the ticks go on.
    QLineEdit* gain = Control<QLineEdit>(view, 1129);
    // Keyboard focus needs a window that is shown and active, so both come before setFocus.
    view.show();
    view.activateWindow();
    gain->setFocus();
    QApplication::processEvents();
    gain->selectAll();
    platform::current_clock().sleep(std::chrono::milliseconds(200));
    QApplication::processEvents();
    // Ticks have run since selectAll. Had one of them written the edit again with setText, the
    // selection would be gone and the operator's typing would land in the wrong place.
    EXPECT_TRUE(gain->hasSelectedText());
    gain->insert("200");
    platform::current_clock().sleep(std::chrono::milliseconds(200));
    QApplication::processEvents();
    // No button is pressed for this: the insert replaces the selected 150, and a later tick takes
    // the new gain from the edit.
    EXPECT_EQ(view.Donne_Page().Gains().dwGainR, 200u);
    Control<QPushButton>(view, CAcqMoyenneRGBPage::IDC_STOP)->click();
    // The configuration buttons have consecutive ids, so the first plus 4 selects configuration 4.
    Control<QRadioButton>(view, CAcqMoyenneRGBPage::IDC_PREMIERE_CONFIGURATION + 4)->click();
    EXPECT_EQ(view.Donne_Page().Donne_Configuration(), 4);
    EXPECT_TRUE(r.Boxes().empty());
    EXPECT_FALSE(viewtest::grab_to_png(view, "line_average").empty());
}

TEST_F(SensorPagesVueTest, ThePrnuPageAcquiresAndChartsTheProfiles)
{
    CPrnuRGBPageVue view(scanner.get(), ini, r.root.path().string());
    view.resize(900, 620);
    ASSERT_TRUE(view.Create());
    ASSERT_TRUE(view.OnSetActive());
    EXPECT_FALSE(Control<QPushButton>(view, CPrnuRGBPage::IDC_GRAPHIQUES)->isEnabled());
    // Pairs of edit id and text to type. The first two are 1904 and 4096, and their difference,
    // 2192, is the line size checked at the end. The 6576 typed last is three times that size.
    const std::vector<std::pair<int, const char*>> values = {{1074, "1904"},
                                                             {1075, "4096"},
                                                             {1073, "5000"},
                                                             {1081, "8000"},
                                                             {1082, "8200"},
                                                             {1083, "8400"},
                                                             {1097, "9000"},
                                                             {1085, "100"},
                                                             {1086, "100"},
                                                             {1087, "100"},
                                                             {CPrnuRGBPage::IDC_TAILLE_BLOC, "32768"},
                                                             {CPrnuRGBPage::IDC_NB_BLOCS, "4"},
                                                             {CPrnuRGBPage::IDC_IGNORES, "6576"}};
    for (const auto& [id, text] : values)
        Control<QLineEdit>(view, id)->setText(text);
    Control<QRadioButton>(view, CPrnuRGBPage::IDC_LIN)->setChecked(true);
    view.show();
    // Clicks, lets the events repaint the chart, and grabs the inner panel alone, so a change
    // elsewhere on the page cannot make two pictures differ.
    const auto plot = [&]
    {
        Control<QPushButton>(view, CPrnuRGBPage::IDC_ACQUISITION)->click();
        QApplication::processEvents();
        return view.Donne_Graphe()->findChild<CGraphPanel*>()->grab().toImage();
    };
    // In the dark, then lit: the plot shows the second acquisition's profiles, far higher.
    const QImage dark = plot();
    ASSERT_TRUE(scanner->FL_Control_Lampe(12000, false, 0));
    ASSERT_TRUE(scanner->FL_Control_Position(3));
    // Gives the lamp and position commands time to take effect on the simulated device before the
    // second acquisition.
    platform::current_clock().sleep(std::chrono::seconds(5));
    const QImage lit = plot();
    EXPECT_NE(lit, dark);
    EXPECT_TRUE(r.Boxes().empty());
    EXPECT_EQ(Control<QLineEdit>(view, CPrnuRGBPage::IDC_TAILLE_LIGNE)->text(), "2192");
    EXPECT_TRUE(Control<QPushButton>(view, CPrnuRGBPage::IDC_SAUVER)->isEnabled());
    // Still three curves after two acquisitions: the second replaces the profiles of the first and
    // does not add to them.
    EXPECT_EQ(view.Donne_Graphe()->GetCurveCount(), 3);
    EXPECT_FALSE(viewtest::grab_to_png(view, "prnu").empty());
}

// The block size and the number of blocks are register values: shown in hexadecimal, typed in any form.
TEST_F(SensorPagesVueTest, ThePrnuBlockEditsTakeHexadecimalBinaryOrDecimalAndShowHexadecimal)
{
    CPrnuRGBPageVue view(scanner.get(), ini, r.root.path().string());
    ASSERT_TRUE(view.Create());
    ASSERT_TRUE(view.OnSetActive());
    // What is typed in the two edits, the numbers the page must read from it, and the text it must
    // show afterwards.
    struct Cas
    {
        const char* taille;
        const char* blocs;
        std::uint32_t tailleLue;
        std::uint32_t blocsLus;
        const char* tailleMontree;
        const char* blocsMontres;
    };
    // Either case of the prefix and digits is read, but lower case is shown: XA is 10 and comes
    // back as xa. Plain 12 turns into xc, and b100000 is 32, shown as x20. Reading stops at the
    // first character that is not a digit of the base: x1fz gives 31, and xq, with no digit at
    // all, gives 0.
    for (const Cas& c :
         {Cas{"x8000", "x4", 32768, 4, "x8000", "x4"}, Cas{"X10000", "XA", 65536, 10, "x10000", "xa"},
          Cas{"32768", "12", 32768, 12, "x8000", "xc"}, Cas{"b100000", "b11", 32, 3, "x20", "x3"},
          Cas{"x1fz", "xq", 31, 0, "x1f", "x0"}})
    {
        Control<QLineEdit>(view, CPrnuRGBPage::IDC_TAILLE_BLOC)->setText(c.taille);
        Control<QLineEdit>(view, CPrnuRGBPage::IDC_NB_BLOCS)->setText(c.blocs);
        // Leaving the page reads the edits, and entering it again writes them from the stored
        // numbers. Each round ends with the page active, ready for the next case.
        ASSERT_TRUE(view.OnKillActive()) << c.taille;
        EXPECT_EQ(view.Donne_Page().m_TailleBloc, c.tailleLue) << c.taille;
        EXPECT_EQ(view.Donne_Page().m_NbBlocs, c.blocsLus) << c.blocs;
        ASSERT_TRUE(view.OnSetActive());
        EXPECT_EQ(Control<QLineEdit>(view, CPrnuRGBPage::IDC_TAILLE_BLOC)->text(), c.tailleMontree);
        EXPECT_EQ(Control<QLineEdit>(view, CPrnuRGBPage::IDC_NB_BLOCS)->text(), c.blocsMontres);
    }
    EXPECT_TRUE(r.Boxes().empty());
    // The period stays a plain number.
    Control<QLineEdit>(view, CPrnuRGBPage::IDC_PERIODE)->setText("x10");
    // A prefix is refused here: the page declines to be left and raises one box. The list was
    // checked empty just before, so the box can only come from this edit.
    EXPECT_FALSE(view.OnKillActive());
    EXPECT_EQ(r.Boxes(), std::vector<std::string>{"Please enter an integer."});
}

TEST_F(SensorPagesVueTest, TheSharpnessViewRunsAndShowsItsFigures)
{
    CNetteteRGBPageVue page(scanner.get(), ini);
    ASSERT_TRUE(page.Create());
    ASSERT_TRUE(page.OnSetActive());
    Control<QLineEdit>(page, 1074)->setText("1000");
    Control<QLineEdit>(page, 1075)->setText("3688");
    Control<QLineEdit>(page, 1097)->setText("9000");
    Control<QLineEdit>(page, CNetteteRGBPage::IDC_NB_LIGNES)->setText("60");
    EXPECT_FALSE(viewtest::grab_to_png(page, "page").empty());
    // The page must take its edits in before Prepare below passes the settings on to the dialog's
    // model; what is typed and not yet taken in would be missed.
    ASSERT_TRUE(page.OnKillActive());

    CReglageNetteteDialVue dialog(scanner.get());
    page.Donne_Page().Prepare(dialog.Donne_Modele());
    dialog.resize(1000, 700);
    Control<QPushButton>(dialog, CReglageNetteteDialVue::IDC_LANCER)->click();
    EXPECT_FALSE(Control<QPushButton>(dialog, CReglageNetteteDialVue::IDC_LANCER)->isEnabled());
    // Time moves in five steps of a second, with the events handled after each, so that ticks and
    // reports are dealt with as they fall due.
    for (int tick = 0; tick < 5; ++tick)
    {
        platform::current_clock().sleep(std::chrono::milliseconds(1000));
        QApplication::processEvents();
    }
    // Redraws at once, so the label compared next does not depend on when the last tick came. Its
    // bare caption, Central, would mean that no figure was ever added.
    dialog.Redessine();
    EXPECT_NE(Control<QLabel>(dialog, CReglageNetteteDialVue::IDC_FIGURES[1])->text(), "Central");
    EXPECT_FALSE(viewtest::grab_to_png(dialog, "live").empty());
    Control<QPushButton>(dialog, CReglageNetteteDialVue::IDC_STOPPER)->click();
    EXPECT_TRUE(Control<QPushButton>(dialog, CReglageNetteteDialVue::IDC_LANCER)->isEnabled());
    EXPECT_TRUE(r.Boxes().empty());
}

TEST_F(SensorPagesVueTest, AWorkerFailureShowsItsBoxOnTheWindowThread)
{
    CReglageNetteteDialVue dialog(scanner.get());
    // No page prepares this dialog, so its model is given the window directly.
    dialog.Donne_Modele().Affecte_TaillePM(10, 2688);
    // Armed before the start, so that the worker meets the failure during its run.
    r.Sim().FailCommand(0x1002, 0x7A);
    Control<QPushButton>(dialog, CReglageNetteteDialVue::IDC_LANCER)->click();
    // Waits for the box for at most 10 times 200 ms and stops at the first one. Handling events is
    // what lets the window's thread show a failure met by the worker.
    for (int tick = 0; tick < 10 && r.Boxes().empty(); ++tick)
    {
        platform::current_clock().sleep(std::chrono::milliseconds(200));
        QApplication::processEvents();
    }
    ASSERT_EQ(r.Boxes(),
              std::vector<std::string>{"Erreur USB/SCSI pendant le reglage nettete (PRNU_Control_Debut)"});
    // After a failure the start button is live again without a click on stop, so the operator can
    // try once more.
    EXPECT_TRUE(Control<QPushButton>(dialog, CReglageNetteteDialVue::IDC_LANCER)->isEnabled());
}

} // namespace
