/*
 * Drives the message line of a CDialogMsg dialog in virtual time and checks when it is filled,
 * emptied, hidden or left alone. A small dialog with one label is configured in its constructor,
 * then created, then sent messages. The clock is moved by hand and due timer messages are
 * delivered before each timed check, so delays of several seconds cost no real time. A recording
 * message box counts the beeps that go with the messages.
 */
#include "shell/DialogMsg.h"
#include "shell/ControlId.h"

#include "platform/memory_message_box.h"
#include "platform/scoped_install.h"
#include "platform/timer.h"
#include "platform/virtual_clock.h"

#include <QCoreApplication>
#include <QLabel>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace
{

using namespace std::chrono_literals;

constexpr int kMessageId = 1234;

class SampleDialog : public CDialogMsg
{
  public:
    // The label gets its id before the id is named as the message control, and both happen before
    // Create, which the tests call separately.
    SampleDialog(bool withMessage, bool autoHide) : CDialogMsg(500, nullptr), label(new QLabel("ready", this))
    {
        auto* layout = new QVBoxLayout(this);
        layout->addWidget(label);
        SetControlId(*label, kMessageId);
        if (withMessage)
            Affecte_IdControleMessage(kMessageId);
        Donne_LigneMessage().Affecte_MasquageAuto(autoHide);
    }

    QLabel* label;
};

// Virtual time with the GUI thread taking part: it moves only when the test
// advances it or waits on it.
class DialogMsgTest : public ::testing::Test
{
  protected:
    // Lets due timers post, then hands their messages to the dialogs.
    void deliver()
    {
        clock.sleep(1ms);
        QCoreApplication::processEvents();
    }

    platform::VirtualClock clock;
    // Declared after the clock it refers to, so it is destroyed first; box and boxInstalled below
    // follow the same order.
    platform::ScopedClock installed{clock};
    platform::ClockParticipant participant;
    platform::MemoryMessageBox box;
    platform::ScopedInstall<platform::MessageBoxService, platform::install_message_box> boxInstalled{&box};
};

TEST_F(DialogMsgTest, AutoHideRestartsAndHidesOneDelayAfterTheLastMessage)
{
    SampleDialog dialog(true, true);
    ASSERT_TRUE(dialog.Create());
    dialog.AfficheMessage("Lamp is cold");
    EXPECT_TRUE(dialog.label->isVisible());
    EXPECT_EQ(dialog.label->text(), "Lamp is cold");
    clock.advance(3000ms);
    dialog.AfficheMessage("Lamp is still cold");
    // With the 1 ms slept in deliver(), the second message is 4999 ms old at the next check and
    // the first 7999 ms. The line is still filled, so the first delay was cancelled; 2 ms later,
    // at 5001 ms, it is gone.
    clock.advance(4998ms);
    deliver();
    EXPECT_EQ(dialog.label->text(), "Lamp is still cold") << "the first message's delay no longer counts";
    clock.advance(1ms);
    deliver();
    EXPECT_EQ(dialog.label->text(), "");
    EXPECT_FALSE(dialog.label->isVisible());
    EXPECT_EQ(box.beeps(), (std::vector<UINT>{MB_ICONWARNING, MB_ICONWARNING}));
}

TEST_F(DialogMsgTest, DialogWithoutMessageControlIgnoresMessages)
{
    SampleDialog dialog(false, true);
    ASSERT_TRUE(dialog.Create());
    EXPECT_EQ(dialog.Donne_ControleMessage(), nullptr);
    dialog.AfficheMessage("dropped");
    dialog.EffaceMessage();
    EXPECT_EQ(dialog.label->text(), "ready");
    EXPECT_TRUE(box.beeps().empty());
}

TEST_F(DialogMsgTest, TimerWithAutoHideOffEmptiesTheLineButKeepsItShown)
{
    SampleDialog dialog(true, false);
    ASSERT_TRUE(dialog.Create());
    dialog.AfficheMessage("stays");
    clock.advance(10000ms);
    deliver();
    EXPECT_EQ(dialog.label->text(), "stays") << "without auto-hide no timer runs";
    // A timer set from outside the dialog still makes it empty its line; since auto-hide is off,
    // the label itself stays visible.
    ASSERT_TRUE(platform::set_timer(dialog.Donne_Fenetre(), 7, 100ms));
    clock.advance(100ms);
    deliver();
    platform::kill_timer(dialog.Donne_Fenetre(), 7);
    EXPECT_EQ(dialog.label->text(), "");
    EXPECT_TRUE(dialog.label->isVisible());
}

TEST_F(DialogMsgTest, MessageControlNamedOnceTheWindowExists)
{
    SampleDialog dialog(false, false);
    ASSERT_TRUE(dialog.Create());
    EXPECT_EQ(dialog.Affecte_ControleCourant(kMessageId), dialog.label);
    // The failed lookup also drops the control found just before, which is why the next message
    // goes nowhere until the id is given again.
    EXPECT_EQ(dialog.Affecte_ControleCourant(999), nullptr);
    dialog.AfficheMessage("dropped");
    EXPECT_EQ(dialog.label->text(), "ready");
    dialog.Affecte_ControleCourant(kMessageId);
    dialog.AfficheMessage("shown");
    EXPECT_EQ(dialog.label->text(), "shown");
    EXPECT_EQ(dialog.Donne_IdModele(), 500u);
}

} // namespace
