/*
 * Checks the slide gate page against a simulated scanner holding a mounted slide: values present
 * once the page is created, values read on a button, and a focus position typed and sent. A move
 * and its reading are separate clicks with a wait between them, and the reading appears as the
 * text of the button that asked for it.
 */
#include "pages/PasseVueDiapoPageVue.h"

#include "ControleVue.h"

#include "ScanBenchRoot.h"
#include "viewtest/GrabToPng.h"

#include "platform/clock.h"

#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

namespace
{

using PageDiapo = CPasseVueDiapoPage;

TEST(PasseVueDiapoPageVueTest, TheSlideGatePageReadsTheControllerAndMovesTheFocusAsTyped)
{
    ScanBenchRoot r;
    platform::ClockParticipant participant;
    // Carrier and film go in before the scanner is opened, so the greeting awaited afterwards is
    // that of the slide carrier.
    r.Sim().InsertCarrier(scannersim::SimCarrier::MountedSlide);
    r.Sim().LoadFilm(scannersim::DefaultFilm(scannersim::SimCarrier::MountedSlide));
    const std::unique_ptr<CScannerTq4400> scanner = r.OpenScanner();
    r.WaitCarrierGreeting();
    CPasseVueDiapoPageVue view(scanner.get(), r.root.path().string());
    view.resize(1000, 420);
    ASSERT_TRUE(view.Create());
    EXPECT_EQ(Control<QLineEdit>(view, PageDiapo::IDC_PWM)->text(), "200");
    EXPECT_EQ(Control<QLineEdit>(view, PageDiapo::IDC_POSITION_CHARIOT_AUTOFOCUS)->text(), "8800");
    Control<QPushButton>(view, PageDiapo::IDC_ID_CARTE)->click();
    EXPECT_EQ(Control<QLineEdit>(view, PageDiapo::IDC_TEXTE_ID_CARTE)->text(), "0x30");
    Control<QPushButton>(view, PageDiapo::IDC_SWITCH_DIAPO)->click();
    EXPECT_EQ(Control<QLineEdit>(view, PageDiapo::IDC_VALEUR_SWITCH_DIAPO)->text(), "1");

    // A position typed and sent; its reading shown on the "0" button.
    Control<QLineEdit>(view, PageDiapo::IDC_POSITION)->setText("60");
    Control<QPushButton>(view, PageDiapo::IDC_POS)->click();
    // The move needs time to end before its position is read.
    Sleep(1500);
    Control<QPushButton>(view, PageDiapo::IDC_POSITION_LUE)->click();
    // The text differs from the 60 typed, so it is a reading and not an echo of the edit.
    EXPECT_EQ(Control<QPushButton>(view, PageDiapo::IDC_POSITION_LUE)->text(), "70");
    // Out of the scale nothing moves.
    Control<QLineEdit>(view, PageDiapo::IDC_POSITION)->setText("300");
    Control<QPushButton>(view, PageDiapo::IDC_POS)->click();
    // As long a wait as for the valid move, so a move started by mistake would show in the
    // reading.
    Sleep(1500);
    Control<QPushButton>(view, PageDiapo::IDC_POSITION_LUE)->click();
    EXPECT_EQ(Control<QPushButton>(view, PageDiapo::IDC_POSITION_LUE)->text(), "70");
    EXPECT_FALSE(Control<QPushButton>(view, PageDiapo::IDC_VOIR_RESULTATS)->isEnabled());
    EXPECT_TRUE(r.Boxes().empty());
    EXPECT_FALSE(viewtest::grab_to_png(view, "slide_gate").empty());
}

} // namespace
