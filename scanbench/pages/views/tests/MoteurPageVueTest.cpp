#include "pages/MoteurPageVue.h"

#include "ControleVue.h"
#include "ScanBenchRoot.h"
#include "graph/GraphWnd.h"
#include "shell/ControlId.h"
#include "viewtest/GrabToPng.h"

#include "platform/clock.h"
#include "platform/profile.h"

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
    platform::profile_write(ini, "CONSIGNES_PAGE_MOTEUR", "SCANHR_0250",
                            "PWM=40;KI=2000;KP=20;KD=300;DEBUTIT=12");
    platform::profile_write(ini, "CONSIGNES_PAGE_MOTEUR", "SCANMR_0120",
                            "PWM=30;KI=1000;KP=10;KD=100;DEBUTIT=7");
    CMoteurPageVue view(scanner.get(), ini, r.root.path().string());
    view.resize(1100, 720);
    ASSERT_TRUE(view.Create());
    ASSERT_TRUE(view.OnSetActive());
    auto* consignes = Control<QComboBox>(view, CMoteurPage::IDC_CONSIGNES);
    ASSERT_EQ(consignes->count(), 1);
    EXPECT_EQ(consignes->currentText(), "250");
    EXPECT_EQ(Control<QLineEdit>(view, CMoteurPage::IDC_PWM)->text(), "40");
    Control<QComboBox>(view, CMoteurPage::IDC_CONFIGURATION)->setCurrentIndex(1);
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

} // namespace
