#include "pages/CalibrationFilmPageVue.h"

#include "ControleVue.h"
#include "pages/CalibrationPageVue.h"
#include "pages/PasseVuePageVue.h"

#include "ScanBenchRoot.h"
#include "shell/ControlId.h"
#include "viewtest/GrabToPng.h"

#include "platform/clock.h"

#include <QApplication>
#include <QCheckBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

namespace
{

class PassesVuePagesVueTest : public ::testing::Test
{
  protected:
    PassesVuePagesVueTest() : scanner(r.OpenScanner()) {}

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
    EXPECT_EQ(Control<QLineEdit>(view, CPasseVuePage::IDC_ENVOI + 1)->text(), "x53");
    Control<QPushButton>(view, CPasseVuePage::IDC_RECUPERATION_LECTURE)->click();
    EXPECT_EQ(Control<QLineEdit>(view, CPasseVuePage::IDC_LECTURE + 1)->text(), "xac");
    EXPECT_EQ(Control<QLineEdit>(view, CPasseVuePage::IDC_LECTURE + 2)->text(), "x53");
    // Unticking the box lets the controller run again.
    Control<QCheckBox>(view, CPasseVuePage::IDC_RESET_LOW)->click();
    EXPECT_FALSE(r.Sim().State().carrierResetLow);
    // A word typed in the boxes is what goes out.
    Control<QLineEdit>(view, CPasseVuePage::IDC_ENVOI + 3)->setText("x7f");
    Control<QPushButton>(view, CPasseVuePage::IDC_DEMANDE_ECRITURE)->click();
    EXPECT_EQ(r.Sim().State().peripheralData, (std::vector<std::uint8_t>{0xAC, 0x53, 0x00, 0x7F}));
    EXPECT_TRUE(r.Boxes().empty());
    EXPECT_FALSE(viewtest::grab_to_png(view, "gate").empty());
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

TEST_F(PassesVuePagesVueTest, TheCalibrationPageNamesTheCarrierAndRunsTheStandardCalibration)
{
    r.WaitCarrierGreeting();
    CCalibrationPageVue view(scanner.get(), r.File("Parametres/scanbench.ini"), r.root.path().string(),
                             nullptr);
    view.resize(640, 300);
    ASSERT_TRUE(view.Create());
    ASSERT_TRUE(view.OnInitDialog());
    EXPECT_EQ(Control<QLabel>(view, CCalibrationPage::IDC_PASSE_VUE)->text(), "135");
    Control<QPushButton>(view, CCalibrationPage::IDC_FILTRE)->click();
    EXPECT_EQ(Control<QLabel>(view, CCalibrationPage::IDC_STATUS)->text(), "120 Filter Detected.");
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
