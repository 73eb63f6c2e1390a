/*
 * Tests the views for the film gate, the calibration films and the calibration run, using the real
 * widgets over a simulated scanner. The gate tests follow bytes from the edit boxes to the
 * simulated controller and back, and a file from the dialog to its download. The film tests need
 * no scanner: they compare the frames with the pictures in the resources, as pixels, proportions
 * and labels. The calibration test waits for the carrier's greeting first, then follows the status
 * text from one button to the next.
 */
#include "pages/CalibrationFilmPageVue.h"

#include "ControleVue.h"
#include "pages/CalibrationPageVue.h"
#include "pages/PasseVuePageVue.h"

#include "ScanBenchRoot.h"
#include "shell/ControlId.h"
#include "shell/DibMark.h"
#include "viewtest/GrabToPng.h"

#include "platform/clock.h"

#include <QApplication>
#include <QCheckBox>
#include <QFileDialog>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <vector>

namespace
{

class PassesVuePagesVueTest : public ::testing::Test
{
  protected:
    PassesVuePagesVueTest() : scanner(r.OpenScanner()) {}

    // The scanner is built from the root, so it is declared after it and goes before it.
    ScanBenchRoot r;
    platform::ClockParticipant participant;
    std::unique_ptr<CScannerTq4400> scanner;
};

TEST_F(PassesVuePagesVueTest, TheGatePageShowsTheControllersAnswerInItsByteBoxes)
{
    CPasseVuePageVue view(scanner.get());
    view.resize(900, 360);
    ASSERT_TRUE(view.Create());
    Control<QPushButton>(view, CPasseVuePage::IDC_LIRE_TYPE)->click();
    EXPECT_EQ(Control<QLineEdit>(view, CPasseVuePage::IDC_TYPE)->text(), "0");
    Control<QPushButton>(view, CPasseVuePage::IDC_PROGRAM_ENABLE)->click();
    EXPECT_TRUE(Control<QCheckBox>(view, CPasseVuePage::IDC_RESET_LOW)->isChecked());
    EXPECT_EQ(Control<QLineEdit>(view, CPasseVuePage::IDC_ENVOI)->text(), "xac");
    // The byte boxes have consecutive ids, so byte n of a word is IDC_ENVOI + n, and likewise for
    // IDC_LECTURE.
    EXPECT_EQ(Control<QLineEdit>(view, CPasseVuePage::IDC_ENVOI + 1)->text(), "x53");
    Control<QPushButton>(view, CPasseVuePage::IDC_RECUPERATION_LECTURE)->click();
    // The controller's echo runs one byte late: bytes 0 and 1 of the word sent come back as bytes
    // 1 and 2.
    EXPECT_EQ(Control<QLineEdit>(view, CPasseVuePage::IDC_LECTURE + 1)->text(), "xac");
    EXPECT_EQ(Control<QLineEdit>(view, CPasseVuePage::IDC_LECTURE + 2)->text(), "x53");
    // Unticking the box lets the controller run again.
    Control<QCheckBox>(view, CPasseVuePage::IDC_RESET_LOW)->click();
    EXPECT_FALSE(r.Sim().State().carrierResetLow);
    // A word typed in the boxes is what goes out.
    Control<QLineEdit>(view, CPasseVuePage::IDC_ENVOI + 3)->setText("x7f");
    Control<QPushButton>(view, CPasseVuePage::IDC_DEMANDE_ECRITURE)->click();
    // Only the fourth box was typed in. The first two bytes remain from the enable command and the
    // third is zero, so the whole word is taken from the boxes.
    EXPECT_EQ(r.Sim().State().peripheralData, (std::vector<std::uint8_t>{0xAC, 0x53, 0x00, 0x7F}));
    EXPECT_TRUE(r.Boxes().empty());
    EXPECT_FALSE(viewtest::grab_to_png(view, "gate").empty());
}

// "Ouvrir..." opens in the data root, or where the path typed leads, and the file picked there downloads.
TEST_F(PassesVuePagesVueTest, TheGatePagesFileDialogOpensInTheDataRoot)
{
    namespace fs = std::filesystem;
    r.WaitCarrierGreeting();
    // Intel HEX: four bytes at address 0, two at address 4, then the end record. The last byte of
    // a record brings its sum to zero modulo 256: 04+01+02+03+04 is 0E, hence F2.
    r.root.write("HEX/carrier.hex", ":0400000001020304F2\n:02000400AA55FB\n:00000001FF\n");
    CPasseVuePageVue view(scanner.get(), r.root.path().string());
    view.resize(900, 360);
    ASSERT_TRUE(view.Create());
    auto* fichier = Control<QLineEdit>(view, CPasseVuePage::IDC_FICHIER);
    // Opens the dialog, notes its folder and picks the file named, or cancels.
    const auto ouvre = [&](const QString& choix)
    {
        // The click on the button does not return until the dialog closes, so a timer has to act
        // on the dialog from inside its event loop.
        QString ouvert;
        QTimer guet;
        QObject::connect(&guet, &QTimer::timeout,
                         [&]
                         {
                             auto* dialogue = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
                             // The timer may fire before the dialog is up; that tick does nothing
                             // and the next one looks again.
                             if (!dialogue || !dialogue->isVisible())
                                 return;
                             // Noted before a file is selected, since selecting one can change the
                             // dialog's folder.
                             ouvert = dialogue->directory().absolutePath();
                             if (choix.isEmpty())
                                 return dialogue->reject();
                             dialogue->selectFile(choix);
                             // QFileDialog makes accept protected; through QDialog it is public,
                             // and the virtual call still runs the file dialog's own version.
                             static_cast<QDialog*>(dialogue)->accept();
                         });
        // Started before the click, which blocks until the timer has closed the dialog. The timer
        // and its captured references all end with this call.
        guet.start(10);
        Control<QPushButton>(view, CPasseVuePage::IDC_OUVRIR)->click();
        guet.stop();
        return ouvert.toStdString();
    };
    std::string ouvert = ouvre({});
    ASSERT_FALSE(ouvert.empty()) << "no file dialog came up";
    // Canonical paths resolve links, so two spellings of one folder compare equal.
    EXPECT_EQ(fs::canonical(ouvert), fs::canonical(r.root.path()));
    EXPECT_TRUE(fichier->text().isEmpty());

    // A relative path is taken from the data root, so the dialog must now open in its HEX folder.
    fichier->setText("HEX/carrier.hex");
    ouvert = ouvre(QString::fromStdString(r.root.file("HEX/carrier.hex")));
    ASSERT_FALSE(ouvert.empty()) << "no file dialog came up";
    EXPECT_EQ(fs::canonical(ouvert), fs::canonical(r.root.path() / "HEX"));
    EXPECT_EQ(fs::canonical(fichier->text().toStdString()), fs::canonical(r.root.file("HEX/carrier.hex")));
    Control<QPushButton>(view, CPasseVuePage::IDC_DOWNLOAD)->click();
    ASSERT_EQ(r.Boxes().size(), 1u);
    // Finding the prefix at position 0 means the message starts with it; what follows is left
    // unchecked.
    EXPECT_EQ(r.Boxes()[0].rfind("Chargement Périphérique Effectué en : ", 0), 0u) << r.Boxes()[0];
}

TEST_F(PassesVuePagesVueTest, TheCalibrationFilmsAreShownOverTheHatch)
{
    CCalibrationFilmPageVue view;
    view.resize(1000, 420);
    ASSERT_TRUE(view.Create());
    const std::filesystem::path grab = viewtest::grab_to_png(view, "calibration_films");
    ASSERT_FALSE(grab.empty());
    const QImage image(QString::fromStdString(grab.string()));
    for (const auto& cadre : CCalibrationFilmPage::Cadres())
    {
        const QWidget* film = view.Donne_Cadre(cadre.controle);
        ASSERT_NE(film, nullptr) << cadre.controle;
        // The picture covers its frame: the painted sample's light ground at the frame's corner.
        const QPoint coin = film->mapTo(&view, QPoint(2, 2));
        EXPECT_GT(qGray(image.pixel(coin)), 200) << cadre.controle;
    }
}

// However the window shapes the page, each frame keeps its film's proportions, as large as its room allows:
// the picture stretched over it is never distorted.
TEST_F(PassesVuePagesVueTest, TheCalibrationFilmsKeepTheirShapeOnAnyPage)
{
    // One wide page, one large and one taller than wide, so that the room is short in height in
    // some cases and in width in others.
    for (const QSize taille : {QSize(1000, 420), QSize(1270, 880), QSize(700, 900)})
    {
        SCOPED_TRACE(taille.width());
        CCalibrationFilmPageVue view;
        view.resize(taille);
        ASSERT_TRUE(view.Create());
        view.show();
        // The layout gives the frames their final sizes once the view is shown and its events have
        // run.
        QApplication::processEvents();
        for (const auto& cadre : CCalibrationFilmPage::Cadres())
        {
            const QSize image = QPixmap(CDibMark::CheminRessource(cadre.bitmap, false)).size();
            ASSERT_FALSE(image.isEmpty()) << cadre.bitmap;
            const QWidget* film = view.Donne_Cadre(cadre.controle);
            ASSERT_NE(film, nullptr);
            // Proportions are compared by cross products, without division. For a 400 x 100
            // picture the tolerance is 400: a frame of 200 x 50 gives 0, 200 x 51 gives 400 and
            // passes, 200 x 52 gives 800 and fails.
            const QSize vu = film->size();
            // Within a pixel of the picture's proportions.
            EXPECT_LE(std::abs(vu.width() * image.height() - vu.height() * image.width()),
                      std::max(image.width(), image.height()))
                << cadre.controle << ": " << vu.width() << " x " << vu.height();
            // It fills its room one way.
            const QSize place = film->parentWidget()->size();
            EXPECT_TRUE(std::abs(vu.width() - place.width()) <= 1 ||
                        std::abs(vu.height() - place.height()) <= 1)
                << cadre.controle;
            EXPECT_GE(vu.width(), 160) << cadre.controle;
        }
        if (taille.width() == 1270)
        {
            EXPECT_FALSE(viewtest::grab_to_png(view, "calibration_films_large").empty());
        }
    }
}

// The film's name is the label's under its frame; the picture is the film alone, one band of drawing with
// nothing written under it.
TEST_F(PassesVuePagesVueTest, EachCalibrationFilmIsNamedOnceByItsLabel)
{
    CCalibrationFilmPageVue view;
    ASSERT_TRUE(view.Create());
    for (const auto& cadre : CCalibrationFilmPage::Cadres())
    {
        SCOPED_TRACE(cadre.nom);
        // Counts exact matches over all labels of the view, so both a missing name and a repeated
        // one fail.
        int labels = 0;
        for (const QLabel* label : view.findChildren<QLabel*>())
            labels += label->text() == QString::fromUtf8(cadre.nom) ? 1 : 0;
        EXPECT_EQ(labels, 1);
        const QImage image = QImage(CDibMark::CheminRessource(cadre.bitmap, false));
        ASSERT_FALSE(image.isNull());
        // The corner pixel stands for the background, so the picture must not draw there.
        const QRgb fond = image.pixel(0, 0);
        // The rows that carry drawing: one run, from the film's top to its bottom.
        std::vector<int> dessinees;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (image.pixel(x, y) != fond)
                {
                    // The break adds a row once however many pixels it has, which keeps the list
                    // ascending and its size equal to the number of drawn rows.
                    dessinees.push_back(y);
                    break;
                }
        ASSERT_FALSE(dessinees.empty());
        // First and last row span as many rows as were found only if there is no gap. Rows 10 to
        // 50 give 41 and 41; a caption on rows 60 to 65 would give 56 against 47.
        EXPECT_EQ(dessinees.back() - dessinees.front() + 1, static_cast<int>(dessinees.size()))
            << "drawing under the film, from row " << dessinees.front() << " to " << dessinees.back();
    }
}

TEST_F(PassesVuePagesVueTest, TheCalibrationPageNamesTheCarrierAndRunsTheStandardCalibration)
{
    // The page names the carrier as soon as it is initialised, so the scanner must have heard from
    // it by then.
    r.WaitCarrierGreeting();
    CCalibrationPageVue view(scanner.get(), r.File("Parametres/scanbench.ini"), r.root.path().string(),
                             nullptr);
    view.resize(640, 300);
    ASSERT_TRUE(view.Create());
    ASSERT_TRUE(view.OnInitDialog());
    EXPECT_EQ(Control<QLabel>(view, CCalibrationPage::IDC_PASSE_VUE)->text(), "135");
    Control<QPushButton>(view, CCalibrationPage::IDC_FILTRE)->click();
    EXPECT_EQ(Control<QLabel>(view, CCalibrationPage::IDC_STATUS)->text(), "120 Filter Detected.");
    // No override cursor may remain once the click returns, or the application would keep showing
    // it.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    Control<QPushButton>(view, CCalibrationPage::IDC_STANDARD)->click();
    EXPECT_EQ(r.Boxes(), std::vector<std::string>{"Please verify that no film is inserted in the gate"});
    EXPECT_EQ(Control<QLineEdit>(view, CCalibrationPage::IDC_JEU)->text(), "12");
    EXPECT_FALSE(Control<QLineEdit>(view, CCalibrationPage::IDC_SEUIL_LED)->text().isEmpty());
    EXPECT_EQ(Control<QLabel>(view, CCalibrationPage::IDC_STATUS)->text(),
              "Transmission play calibration finished");
    EXPECT_FALSE(viewtest::grab_to_png(view, "calibration").empty());
}

} // namespace
