/*
 * Works the light source page and the filter endurance page through their own controls, against a
 * simulated scanner. The fixture opens the scanner and names the settings file; each test then
 * builds a view, calls Create() and finds its controls by id. Results are read from the
 * simulator's state, the control texts and the message boxes recorded by the root.
 */
#include "pages/FiltrePageVue.h"
#include "pages/TestFiltrePageVue.h"

#include "ScanBenchRoot.h"

#include "scanner/GestionDonnees.h"
#include "scanner/ScannerTq4400.h"
#include "shell/ControlId.h"
#include "shell/ObjetsGlobaux.h"
#include "viewtest/GrabToPng.h"

#include "platform/clock.h"

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>

#include <gtest/gtest.h>

namespace
{

template <typename T> T* FiltreControl(const QWidget& view, int id)
{
    return qobject_cast<T*>(FindControl(view, id));
}

class FiltrePagesVueTest : public ::testing::Test
{
  protected:
    FiltrePagesVueTest() : scanner(r.OpenScanner()), ini(r.File("Parametres/scanbench.ini"))
    {
        CObjetsGlobaux::Instance().ForcageFiltre() = true;
    }

    // The order counts: the scanner and the settings path are both made from r, so r comes first
    // and is destroyed last.
    ScanBenchRoot r;
    platform::ClockParticipant participant;
    std::unique_ptr<CScannerTq4400> scanner;
    std::string ini;
};

TEST_F(FiltrePagesVueTest, TheLightSourcePageMovesTheWheelAndListsTheLamp)
{
    CFiltrePageVue view(scanner.get(), ini);
    view.resize(760, 520);
    ASSERT_TRUE(view.Create());
    ASSERT_TRUE(view.OnSetActive());
    // No geometry in the settings yet: the page shows the one the scanner runs its wheel with.
    EXPECT_EQ(FiltreControl<QLineEdit>(view, CFiltrePage::IDC_OFFSET)->text(),
              QString::number(scanner->Donne_GestionDonnees()->Donne_FiltreOffset()));
    // The target seen by the simulator is the 60 typed here, so the click takes the field's
    // present text and not the offset loaded at the start.
    FiltreControl<QLineEdit>(view, CFiltrePage::IDC_OFFSET)->setText("60");
    FiltreControl<QRadioButton>(view, CFiltrePage::IDC_NEGATIF)->setChecked(true);
    FiltreControl<QPushButton>(view, CFiltrePage::IDC_ECRIRE_POSITION)->click();
    EXPECT_EQ(r.Sim().State().filterTarget, 60);
    // Standby commands 12000 mV, the lowest voltage that the page's range message allows.
    FiltreControl<QRadioButton>(view, CFiltrePage::IDC_VEILLE)->setChecked(true);
    FiltreControl<QPushButton>(view, CFiltrePage::IDC_ECRIRE_LAMPE)->click();
    EXPECT_EQ(r.Sim().State().lamp.cmdMillivolt, 12000u);
    FiltreControl<QPushButton>(view, CFiltrePage::IDC_LIRE_VERSION)->click();
    EXPECT_EQ(FiltreControl<QLineEdit>(view, CFiltrePage::IDC_VERSION_SOFT)->text(), "40");
    auto* liste = FiltreControl<QListWidget>(view, CFiltrePage::IDC_TRACE);
    EXPECT_EQ(liste->count(), 32);
    // Rows count from 0, so 31 is the last of the 32 lines: the selection follows the end of the
    // trace.
    EXPECT_EQ(liste->currentRow(), 31);
    EXPECT_TRUE(r.Boxes().empty());
    EXPECT_FALSE(viewtest::grab_to_png(view, "light_source").empty());
}

TEST_F(FiltrePagesVueTest, AVoltageOutOfRangeHoldsTheOperatorOnThePage)
{
    CFiltrePageVue view(scanner.get(), ini);
    ASSERT_TRUE(view.Create());
    // One above the upper bound of 19000: the page refuses to be left and says why in a single
    // box.
    FiltreControl<QLineEdit>(view, CFiltrePage::IDC_TENSION)->setText("19001");
    EXPECT_FALSE(view.OnKillActive());
    EXPECT_EQ(r.Boxes(), std::vector<std::string>{"Please enter an integer between 12000 and 19000."});
    FiltreControl<QLineEdit>(view, CFiltrePage::IDC_TENSION)->setText("x");
    EXPECT_FALSE(view.OnKillActive());
    FiltreControl<QLineEdit>(view, CFiltrePage::IDC_TENSION)->setText("18000");
    EXPECT_TRUE(view.OnKillActive());
}

TEST_F(FiltrePagesVueTest, TheEnduranceRunsMessagesAreShownByTheWindow)
{
    // Set before the run starts, so that the run stops on the error expected below.
    r.Sim().FailCommandAfter(0x1002, 0x20, 2);
    CTestFiltrePageVue view(scanner.get());
    view.resize(500, 360);
    ASSERT_TRUE(view.Create());
    EXPECT_EQ(FiltreControl<QLineEdit>(view, CTestFiltrePage::IDC_OFFSET)->text(), "54");
    FiltreControl<QPushButton>(view, CTestFiltrePage::IDC_DEBUT)->click();
    // Each step moves on by 100 ms of the platform clock. The limit of 100000 steps, 10000 seconds
    // of that clock, ends the loop even if the run never does.
    for (int step = 0; step < 100000 && view.Donne_Page().EstEnCours(); ++step)
        platform::current_clock().sleep(std::chrono::milliseconds(100));
    // The run's message needs the event loop to reach the window, hence up to 100 passes, ended
    // early by the first box.
    for (int i = 0; i < 100 && r.Boxes().empty(); ++i)
        QApplication::processEvents();
    EXPECT_EQ(r.Boxes(), std::vector<std::string>{"Erreur lors du deplacement sur filtre PositionNega"});
    FiltreControl<QPushButton>(view, CTestFiltrePage::IDC_PAUSE)->click();
    EXPECT_EQ(FiltreControl<QListWidget>(view, CTestFiltrePage::IDC_RESULTATS)->count(), 1);
    EXPECT_FALSE(viewtest::grab_to_png(view, "filter_test").empty());
}

} // namespace
