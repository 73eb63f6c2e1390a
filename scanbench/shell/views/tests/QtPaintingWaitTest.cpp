#include "shell/QtPaintingWait.h"

#include "shell/PostedCalls.h"
#include "shell/QtMessageBox.h"
#include "shell/WindowBridge.h"

#include "platform/clock.h"
#include "platform/message_box.h"
#include "platform/message_pump.h"
#include "platform/scoped_install.h"
#include "platform/virtual_clock.h"

#include <QApplication>
#include <QCloseEvent>
#include <QEventLoop>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace
{

// What a work does on the GUI thread: a painting wait on the virtual clock through the program's painter,
// with what the window system or another thread sends meanwhile arriving between the painter's passes.
class PaintingWaitTest : public ::testing::Test
{
  protected:
    // Waits that long, doing the action of a pass before that pass.
    void Work(DWORD milliseconds, std::map<int, std::function<void()>> beforePass = {})
    {
        int pass = 0;
        platform::ScopedThreadPainter painter(
            [&]
            {
                if (const auto action = beforePass.find(++pass); action != beforePass.end())
                {
                    action->second();
                    beforePass.erase(action);
                }
                wait.Paint();
            });
        platform::sleep_painting(milliseconds);
        EXPECT_TRUE(beforePass.empty()) << "the wait ended before every action";
    }
    // The loop that ran the work is about to wait again (a call of its own posted first, so that it does not
    // wait for good).
    static void BackToTheLoop()
    {
        QTimer::singleShot(0, [] {});
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    // Runs the work from a loop of its own, as the program runs its commands, and leaves when that loop is
    // about to wait again.
    static void FromALoop(const std::function<void()>& work)
    {
        QEventLoop loop;
        QTimer::singleShot(0, &loop,
                           [&]
                           {
                               work();
                               QTimer::singleShot(0, &loop, &QEventLoop::quit);
                           });
        loop.exec();
    }

    platform::VirtualClock clock;
    platform::ScopedClock installed{clock};
    QtPaintingWait wait;
    std::vector<std::string> ran;
};

// A call posted before the wait, a timer that ticks all through it, a platform window's message and a
// call posted from another thread: none runs inside the wait, each runs once after it, in the order they
// came, and the timer gives the one tick it missed.
TEST_F(PaintingWaitTest, TimersCallsAndMessagesQueuedDuringTheWaitRunAfterItInTheirOrder)
{
    PostedCalls calls;
    WindowBridge bridge([&](const MSG& message)
                        { ran.push_back("message " + std::to_string(message.wParam)); });
    QTimer timer;
    timer.setInterval(0);
    QObject::connect(&timer, &QTimer::timeout,
                     [&]
                     {
                         ran.push_back("timer");
                         timer.stop();
                     });
    calls.Post([&] { ran.push_back("call before"); });

    Work(200,
         {{2, [&] { timer.start(); }},
          {4, [&] { PostMessageA(bridge.Handle(), WM_APP, 7, 0); }},
          {5, [&] { std::thread([&] { calls.Post([&] { ran.push_back("worker's call"); }); }).join(); }}});
    EXPECT_TRUE(ran.empty()) << ::testing::PrintToString(ran);
    EXPECT_TRUE(wait.WorkUnderWay());

    BackToTheLoop();
    EXPECT_EQ(ran, (std::vector<std::string>{"call before", "timer", "message 7", "worker's call"}));
    EXPECT_FALSE(wait.WorkUnderWay());
}

// Stands for the window system: what it does happens in the next pass of a loop, among the events of the
// window system that a painting pass serves.
class WindowSystem : public QObject
{
  public:
    void Next(std::function<void()> action)
    {
        m_Action = std::move(action);
        QCoreApplication::postEvent(this, new QEvent(QEvent::UpdateRequest));
    }

  protected:
    bool event(QEvent* event) override
    {
        if (event->type() != QEvent::UpdateRequest)
            return QObject::event(event);
        if (const std::function<void()> action = std::exchange(m_Action, {}))
            action();
        return true;
    }

  private:
    std::function<void()> m_Action;
};

// The window manager's close request in the middle of the work asks its question once the work is done,
// not during it, and once however often it was asked meanwhile; a window the work closes itself closes at
// once.
TEST_F(PaintingWaitTest, ACloseRequestDuringTheWaitAsksItsQuestionAfterIt)
{
    class Sheet : public QWidget
    {
      public:
        explicit Sheet(std::vector<std::string>& ran) : m_Ran(ran) {}

      protected:
        void closeEvent(QCloseEvent* event) override
        {
            m_Ran.push_back("asked");
            event->ignore(); // the operator keeps the program
        }

      private:
        std::vector<std::string>& m_Ran;
    } sheet(ran);
    sheet.show();
    QWidget other;
    other.show();
    ASSERT_NE(sheet.windowHandle(), nullptr);
    WindowSystem windowSystem;

    const auto request = [&] { windowSystem.Next([&] { sheet.windowHandle()->close(); }); };
    Work(200, {{2, request}, {3, [&] { other.close(); }}, {4, request}});
    EXPECT_TRUE(ran.empty()) << ::testing::PrintToString(ran);
    EXPECT_FALSE(other.isVisible()) << "closed by the work itself";

    BackToTheLoop();
    EXPECT_EQ(ran, std::vector<std::string>{"asked"});
    EXPECT_TRUE(sheet.isVisible());
}

// A box the work shows after a wait runs its own loop with its own timers, while what waited stays held
// through it and through the rest of the work; the pump, the work asking for its messages, runs it all
// first; what comes after the pump waits again for the work's end.
TEST_F(PaintingWaitTest, ABoxOfTheWorkIsServedWhileTheRestWaitsForTheWorksEnd)
{
    QtMessageBox boxes;
    platform::ScopedInstall<platform::MessageBoxService, platform::install_message_box> installedBoxes{
        &boxes};
    // Answers each box through a timer of its own as soon as it shows.
    class Answerer : public QObject
    {
      public:
        bool eventFilter(QObject* watched, QEvent* event) override
        {
            auto* box = qobject_cast<QMessageBox*>(watched);
            if (box && event->type() == QEvent::Show)
            {
                auto* timer = new QTimer(box);
                timer->setSingleShot(true);
                QObject::connect(timer, &QTimer::timeout, box, [box] { box->defaultButton()->click(); });
                timer->start(0);
            }
            return false;
        }
    } answerer;
    qApp->installEventFilter(&answerer);
    PostedCalls calls;
    QTimer outside;
    outside.setInterval(0);
    QObject::connect(&outside, &QTimer::timeout,
                     [&]
                     {
                         ran.push_back("outside timer");
                         outside.stop();
                     });
    std::vector<std::string> inTheWork;
    FromALoop(
        [&]
        {
            outside.start();
            Work(100);
            calls.Post([&] { ran.push_back("call"); });
            EXPECT_EQ(platform::message_box("Programmation successful in : 9000 ms", "", MB_OK), IDOK);
            Work(100);
            EXPECT_TRUE(ran.empty()) << ::testing::PrintToString(ran);
            EXPECT_TRUE(platform::pump_one_message());
            calls.Post([&] { ran.push_back("last call"); });
            Work(100);
            inTheWork = ran;
        });
    qApp->removeEventFilter(&answerer);
    EXPECT_EQ(inTheWork, (std::vector<std::string>{"outside timer", "call"}));
    EXPECT_EQ(ran, (std::vector<std::string>{"outside timer", "call", "last call"}));
}

} // namespace
