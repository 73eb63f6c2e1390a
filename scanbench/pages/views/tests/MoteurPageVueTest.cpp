/*
 * Drives the motor page through its own widgets against a simulated scanner, finding controls by
 * id and checking the edits, the combos, the simulator's state and the chart. Each test opens the
 * scanner first, then builds the view and calls Create and OnSetActive before touching a control.
 * Set-points come from the settings; each click on a table button adds a curve to the chart, which
 * also holds the setpoint line.
 */
#include "pages/MoteurPageVue.h"

#include "ControleVue.h"
#include "ScanBenchRoot.h"
#include "graph/GraphFrame.h"
#include "graph/GraphWnd.h"
#include "graph/PointViewBar.h"
#include "shell/ControlId.h"
#include "viewtest/GrabToPng.h"

#include "platform/clock.h"
#include "platform/profile.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

namespace
{

TEST(MoteurPageVueTest, TheMotorPageShowsItsSetpointsAndDrawsTheTables)
{
    ScanBenchRoot r;
    platform::ClockParticipant participant;
    const auto scanner = r.OpenScanner();
    const std::string ini = r.File("Parametres/scanbench.ini");
    // Written before the view exists, so the page finds both records when it loads. The digits of
    // the key become the combo's text without their leading zero: SCANHR_0250 is listed as "250".
    platform::profile_write(ini, "CONSIGNES_PAGE_MOTEUR", "SCANHR_0250",
                            "PWM=40;KI=2000;KP=20;KD=300;DEBUTIT=12");
    platform::profile_write(ini, "CONSIGNES_PAGE_MOTEUR", "SCANMR_0120",
                            "PWM=30;KI=1000;KP=10;KD=100;DEBUTIT=7");
    CMoteurPageVue view(scanner.get(), ini, r.root.path().string());
    view.resize(1100, 720);
    ASSERT_TRUE(view.Create());
    ASSERT_TRUE(view.OnSetActive());
    auto* consignes = Control<QComboBox>(view, CMoteurPage::IDC_CONSIGNES);
    // Two records are stored but one is listed: the SCANMR one belongs to the other configuration.
    ASSERT_EQ(consignes->count(), 1);
    EXPECT_EQ(consignes->currentText(), "250");
    EXPECT_EQ(Control<QLineEdit>(view, CMoteurPage::IDC_PWM)->text(), "40");
    Control<QComboBox>(view, CMoteurPage::IDC_CONFIGURATION)->setCurrentIndex(1);
    // The same combo is refilled by the change of configuration, so the pointer taken earlier
    // still serves.
    EXPECT_EQ(consignes->currentText(), "120");
    EXPECT_EQ(Control<QLineEdit>(view, CMoteurPage::IDC_KI)->text(), "1000");
    Control<QPushButton>(view, CMoteurPage::IDC_START)->click();
    EXPECT_TRUE(r.Sim().State().motorOn);
    Control<QPushButton>(view, CMoteurPage::IDC_DELAIS_HSYNC)->click();
    Control<QPushButton>(view, CMoteurPage::IDC_TABLE_PWM)->click();
    EXPECT_EQ(view.Donne_Graphe()->GetCurveCount(), 3) << "the setpoint line and two tables";
    EXPECT_TRUE(r.Boxes().empty());
    EXPECT_FALSE(viewtest::grab_to_png(view, "motor").empty());
    EXPECT_FALSE(viewtest::grab_to_png(*view.Donne_Graphe(), "motor_graph").empty());
}

// The curve selector of the points bar is the chart's legend: at the page's size in the program's window it
// shows the longest title whole.
TEST(MoteurPageVueTest, TheLegendShowsEachTitleWhole)
{
    ScanBenchRoot r;
    platform::ClockParticipant participant;
    const auto scanner = r.OpenScanner();
    CMoteurPageVue view(scanner.get(), r.File("Parametres/scanbench.ini"), r.root.path().string());
    view.resize(1260, 860);
    ASSERT_TRUE(view.Create());
    ASSERT_TRUE(view.OnSetActive());
    view.show();
    CGraphComboBox* legende = view.Donne_Graphe()->GetFrame()->GetPointViewBar()->GetSelector();
    // Measured before any table is drawn, as the base that the longer titles must exceed further
    // down.
    const int vide = legende->WidthForTitles();
    // Eleven tables take the numbering of the titles up to 10, a number of two digits, which gives
    // a longer title to fit.
    for (int table = 0; table < 11; ++table)
        Control<QPushButton>(view, CMoteurPage::IDC_INTENSITE)->click();
    // Lets pending layout and paint events run, so the widths read below are settled ones.
    QApplication::processEvents();
    ASSERT_EQ(view.Donne_Graphe()->GetCurveCount(), 12) << "the setpoint line and eleven tables";
    QStringList titres;
    for (int item = 0; item < legende->count(); ++item)
        titres << legende->CurveTitle(item);
    EXPECT_TRUE(titres.contains("Setpoint = 1000")) << titres.join(", ").toStdString();
    EXPECT_TRUE(titres.contains("Motor graph (10)")) << titres.join(", ").toStdString();
    EXPECT_GT(legende->WidthForTitles(), vide);
    // Wide enough, and whole within its bar.
    EXPECT_GE(legende->width(), legende->WidthForTitles());
    const CPointViewBar* barre = view.Donne_Graphe()->GetFrame()->GetPointViewBar();
    EXPECT_TRUE(barre->rect().contains(QRect(legende->mapTo(barre, QPoint(0, 0)), legende->size())))
        << "the bar is " << barre->width() << " wide, the legend " << legende->width();
    EXPECT_FALSE(viewtest::grab_to_png(view, "motor_legend").empty());
}

} // namespace
