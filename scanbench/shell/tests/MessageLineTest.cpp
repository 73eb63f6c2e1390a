/*
 * Checks a line that shows a message in a control, beeps, and can hide itself again after a delay.
 * The line starts a timer on its owner's window, and the owner has to pass each WM_TIMER on to
 * OnTimer, a part that runNextTimer plays here. Time is virtual, so the exact tick of each timer
 * can be compared and long waits cost nothing. Dialogue and Page lines differ in what Init does
 * and in how they treat a timer while auto-hide is off.
 */
#include "shell/MessageLine.h"

#include "platform/memory_message_box.h"
#include "platform/scoped_install.h"
#include "platform/timer.h"
#include "platform/virtual_clock.h"
#include "platform/window.h"

#include <gtest/gtest.h>

#include <optional>

namespace
{

using namespace std::chrono_literals;
using platform::WindowRegistry;

class FakeControl : public IMessageControl
{
  public:
    void Montre(bool on) override { visible = on; }
    bool EstVisible() const override { return visible; }
    void AffecteTexte(const std::string& value) override { text = value; }

    bool visible = false;
    // The starting text differs from the empty one, so a line that was cleared can be told from
    // one that was never written.
    std::string text = "initial";
};

// The owner's message loop, on virtual time: the test thread takes part in it,
// so time passes only while the test waits for the owner's next timer.
class MessageLineTest : public ::testing::Test
{
  protected:
    ~MessageLineTest() override { WindowRegistry::instance().destroy(window); }

    // Waits for the window's next timer and hands it to the line; the tick
    // count (from the start) at which it fired, nothing within limit.
    std::optional<std::uint64_t> runNextTimer(CMessageLine& line, std::chrono::milliseconds limit = 60s)
    {
        auto message = WindowRegistry::instance().get(window, limit);
        // Running into the limit means that no timer was pending, which several tests expect as
        // their result.
        if (!message)
            return std::nullopt;
        EXPECT_EQ(message->message, WM_TIMER);
        line.OnTimer();
        return GetTickCount64() - start;
    }

    platform::VirtualClock clock;
    platform::ScopedClock installed{clock};
    platform::ClockParticipant participant;
    platform::MemoryMessageBox box;
    platform::ScopedInstall<platform::MessageBoxService, platform::install_message_box> boxInstalled{&box};
    HWND window = WindowRegistry::instance().create("message owner");
    // Read after the virtual clock is installed above, so that the ticks returned by runNextTimer
    // count from the start of the test in virtual time.
    std::uint64_t start = GetTickCount64();
    FakeControl control;
};

TEST_F(MessageLineTest, WithoutControlMessagesAreDropped)
{
    CMessageLine line(CMessageLine::Sorte::Dialogue, window);
    line.Affecte_MasquageAuto(true);
    line.AfficheMessage("lost");
    line.EffaceMessage();
    EXPECT_TRUE(box.beeps().empty());
    EXPECT_EQ(runNextTimer(line), std::nullopt) << "no timer was started";
}

TEST_F(MessageLineTest, MessageShowsWithAWarningBeep)
{
    CMessageLine line(CMessageLine::Sorte::Dialogue, window);
    line.Affecte_Controle(&control);
    line.AfficheMessage("Check the lamp");
    EXPECT_TRUE(control.visible);
    EXPECT_EQ(control.text, "Check the lamp");
    EXPECT_EQ(box.beeps(), std::vector<UINT>{MB_ICONWARNING});
}

TEST_F(MessageLineTest, AutoHideRestartsWithEachMessage)
{
    CMessageLine line(CMessageLine::Sorte::Dialogue, window);
    line.Affecte_Controle(&control);
    line.Affecte_MasquageAuto(true);
    line.AfficheMessage("first");
    clock.advance(3000ms);
    line.AfficheMessage("second");
    // The second message comes at 3000 and the delay is 5000, hence 8000. Had the first timer kept
    // running, it would have fired at 5000.
    EXPECT_EQ(runNextTimer(line), 8000u) << "one delay after the last message";
    EXPECT_EQ(control.text, "");
    EXPECT_FALSE(control.visible);
    EXPECT_EQ(runNextTimer(line), std::nullopt) << "the timer ends with the message";
}

TEST_F(MessageLineTest, DelayIsTheLinesOwn)
{
    CMessageLine line(CMessageLine::Sorte::Dialogue, window);
    line.Affecte_Controle(&control);
    line.Affecte_MasquageAuto(true);
    line.Affecte_Delai(1200);
    line.AfficheMessage("short");
    EXPECT_EQ(runNextTimer(line), 1200u);
}

TEST_F(MessageLineTest, DialogTimerWithAutoHideOffEmptiesTheLineButLeavesItShown)
{
    CMessageLine line(CMessageLine::Sorte::Dialogue, window);
    line.Affecte_Controle(&control);
    line.AfficheMessage("stays");
    EXPECT_EQ(runNextTimer(line, 10s), std::nullopt) << "no auto-hide, no timer";
    // Any timer of the dialog's window clears the line.
    platform::set_timer(window, 2, 100ms);
    // The wait above used up its full 10 s of virtual time, and this timer fires 100 ms later, at
    // 10100.
    EXPECT_EQ(runNextTimer(line), 10100u);
    platform::kill_timer(window, 2);
    EXPECT_EQ(control.text, "");
    EXPECT_TRUE(control.visible);
}

TEST_F(MessageLineTest, PageClearsOnlyWithAutoHide)
{
    CMessageLine line(CMessageLine::Sorte::Page, window);
    line.Affecte_Controle(&control);
    line.AfficheMessage("page");
    // Called directly, because without auto-hide the line has no timer of its own to wait for.
    line.OnTimer();
    EXPECT_EQ(control.text, "page") << "a page's timer without auto-hide leaves the line";
}

struct InitCase
{
    CMessageLine::Sorte sorte;
    bool autoHide;
    bool visibleBefore;
    bool visibleAfter;
};

class MessageLineInitTest : public MessageLineTest, public ::testing::WithParamInterface<InitCase>
{
};

TEST_P(MessageLineInitTest, PageShowsItsLineUnlessAutoHideDialogLeavesIt)
{
    const InitCase& c = GetParam();
    CMessageLine line(c.sorte, window);
    line.Affecte_Controle(&control);
    line.Affecte_MasquageAuto(c.autoHide);
    // Set after the line is configured and just before Init, so that the result shows the effect
    // of Init alone.
    control.visible = c.visibleBefore;
    line.Init();
    EXPECT_EQ(control.visible, c.visibleAfter);
}

// For a page, Init shows the control when auto-hide is off and hides it when it is on. For a
// dialogue, it leaves the control as it was in both cases.
INSTANTIATE_TEST_SUITE_P(Cases, MessageLineInitTest,
                         ::testing::Values(InitCase{CMessageLine::Sorte::Page, false, false, true},
                                           InitCase{CMessageLine::Sorte::Page, true, true, false},
                                           InitCase{CMessageLine::Sorte::Dialogue, false, false, false},
                                           InitCase{CMessageLine::Sorte::Dialogue, true, true, true}));

} // namespace
