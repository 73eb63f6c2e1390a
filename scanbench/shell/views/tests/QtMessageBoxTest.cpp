/*
 * Checks the real Qt message box behind the message box service: its buttons, icon, answers,
 * default button, size, cursor and thread. The call to show() blocks until the box is answered, so
 * a test queues a timer first, and the loop of the box runs it once the box is up. The timer's
 * code finds the box as the active modal widget, notes what it needs and clicks or closes it. What
 * was noted is compared after show() has returned, because the box itself need not exist any more.
 * The thread test uses a repeating timer instead, since the moment its box appears is not known.
 */
#include "shell/QtMessageBox.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCursor>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

#include <atomic>
#include <set>
#include <string>
#include <thread>

namespace
{

// One combination of style flags, with the icon and exact button set it must give, the button the
// test clicks and the answer expected for that click.
struct BoxCase
{
    const char* name;
    UINT type;
    QMessageBox::Icon icon;
    // A set, so the order in which the box lists its buttons does not matter.
    std::set<QMessageBox::StandardButton> buttons;
    QMessageBox::StandardButton click;
    int answer;
};

class QtMessageBoxTest : public ::testing::TestWithParam<BoxCase>
{
};

// The test answers the box once it is up.
TEST_P(QtMessageBoxTest, ShowsTheButtonSetAndAnswersTheButtonClicked)
{
    const BoxCase& c = GetParam();
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    std::set<QMessageBox::StandardButton> buttons;
    QString text;
    QString caption;
    // Queued before show() and run by the loop of the box. A call placed after show() would come
    // too late, as show() returns only once the box is answered.
    QTimer::singleShot(0,
                       [&]
                       {
                           auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
                           ASSERT_NE(box, nullptr);
                           icon = box->icon();
                           text = box->text();
                           caption = box->windowTitle();
                           for (QAbstractButton* button : box->buttons())
                               buttons.insert(box->standardButton(button));
                           // The click ends the box, so everything read from it is copied before
                           // this line.
                           box->button(c.click)->click();
                       });
    QtMessageBox service;
    EXPECT_EQ(service.show("No scanbench_diag.cst file", "Information", c.type), c.answer);
    EXPECT_EQ(icon, c.icon);
    EXPECT_EQ(buttons, c.buttons);
    EXPECT_EQ(text, "No scanbench_diag.cst file");
    EXPECT_EQ(caption, "Information");
}

using B = QMessageBox;
// Each case clicks one button of its set, and the clicks are chosen so that the six answers all
// differ. The last case has no icon flag and expects a box without an icon.
INSTANTIATE_TEST_SUITE_P(
    Sets, QtMessageBoxTest,
    ::testing::Values(
        BoxCase{"Ok", MB_OK | MB_ICONINFORMATION, B::Information, {B::Ok}, B::Ok, IDOK},
        BoxCase{
            "OkCancel", MB_OKCANCEL | MB_ICONWARNING, B::Warning, {B::Ok, B::Cancel}, B::Cancel, IDCANCEL},
        BoxCase{"YesNo", MB_YESNO | MB_ICONQUESTION, B::Question, {B::Yes, B::No}, B::No, IDNO},
        BoxCase{"YesNoCancel",
                MB_YESNOCANCEL | MB_ICONERROR,
                B::Critical,
                {B::Yes, B::No, B::Cancel},
                B::Yes,
                IDYES},
        BoxCase{"AbortRetryIgnore",
                MB_ABORTRETRYIGNORE | MB_ICONERROR,
                B::Critical,
                {B::Abort, B::Retry, B::Ignore},
                B::Ignore,
                IDIGNORE},
        BoxCase{"RetryCancel", MB_RETRYCANCEL, B::NoIcon, {B::Retry, B::Cancel}, B::Retry, IDRETRY}),
    [](const auto& info) { return std::string(info.param.name); });

struct DefautCase
{
    const char* name;
    UINT type;
    // Enter pressed on the box, else the box closed without a click.
    bool entree;
    int answer;
};

class QtMessageBoxDefaultTest : public ::testing::TestWithParam<DefautCase>
{
};

// A question whose safe answer is No says so: Enter, and a box closed without a click, answer No.
TEST_P(QtMessageBoxDefaultTest, EnterAndACloseWithoutAClickTakeTheDefaultButton)
{
    const DefautCase& c = GetParam();
    QTimer::singleShot(0,
                       [&]
                       {
                           auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
                           ASSERT_NE(box, nullptr);
                           if (c.entree)
                           {
                               ASSERT_NE(box->defaultButton(), nullptr);
                               // Clicks the default button directly in place of a key press, so
                               // the test does not depend on the keyboard focus.
                               box->defaultButton()->click();
                           }
                           else
                           {
                               // Ends the box with the result 0 and no clicked button, so the
                               // service has to find the answer elsewhere, in the default button.
                               box->done(0);
                           }
                       });
    QtMessageBox service;
    EXPECT_EQ(service.show("Do they belong to this scanner ?", "", c.type), c.answer);
}

// Without MB_DEFBUTTON2 the first button, Yes, is the default, and with it the second, No. Each is
// tried both by Enter and by a close, and the answer must be the same for the two ways.
INSTANTIATE_TEST_SUITE_P(
    Defaults, QtMessageBoxDefaultTest,
    ::testing::Values(DefautCase{"EnterOnYesNo", MB_YESNO, true, IDYES},
                      DefautCase{"EnterOnYesNoDefaultNo", MB_YESNO | MB_DEFBUTTON2, true, IDNO},
                      DefautCase{"ClosedYesNoDefaultNo", MB_YESNO | MB_DEFBUTTON2 | MB_ICONQUESTION, false,
                                 IDNO},
                      DefautCase{"ClosedYesNo", MB_YESNO, false, IDYES}),
    [](const auto& info) { return std::string(info.param.name); });

// A text of many lines scrolls inside the box, which keeps the whole text and its button on the screen.
TEST(QtMessageBoxLongTextTest, ALongTextScrollsAndTheBoxStaysOnTheScreen)
{
    std::string text;
    // Sixty lines, meant to be taller than the box may grow, so that the text has to scroll.
    for (int i = 0; i < 60; ++i)
        text += "Line " + std::to_string(i) + " of the scanner's error texts\n";
    QRect box;
    QRect button;
    QString shown;
    QRect screen;
    QTimer::singleShot(0,
                       [&]
                       {
                           auto* dialog = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
                           ASSERT_NE(dialog, nullptr);
                           screen = dialog->screen()->availableGeometry();
                           box = dialog->frameGeometry();
                           // The button's place is taken in the box's own coordinates, through any
                           // widgets between them, and compared below with a rectangle that starts
                           // at (0, 0).
                           button = QRect(dialog->button(QMessageBox::Ok)->mapTo(dialog, QPoint(0, 0)),
                                          dialog->button(QMessageBox::Ok)->size());
                           shown = dialog->text();
                           dialog->button(QMessageBox::Ok)->click();
                       });
    QtMessageBox service;
    EXPECT_EQ(service.show(text, "Tq4400", MB_OK), IDOK);
    // The text must be complete, final line break included, although only a part of it can be seen
    // at once.
    EXPECT_EQ(shown.toStdString(), text);
    EXPECT_TRUE(screen.contains(box)) << box.y() << " " << box.height() << " on " << screen.height();
    // The limit is three quarters of the available height: on a screen with 800 free pixels, at
    // most 600.
    EXPECT_LE(box.height(), screen.height() * 3 / 4);
    EXPECT_TRUE(QRect(QPoint(0, 0), box.size()).contains(button));
}

// A page that works under the wait cursor and asks a question: the box shows the normal cursor while it
// waits, and the page has every cursor it had raised back once the box is answered.
TEST(QtMessageBoxCursorTest, ABoxShowsTheNormalCursorAndGivesThePagesWaitCursorBack)
{
    // Qt keeps override cursors on a stack. Two different ones show whether the box gives back the
    // whole stack in its order or just the top one.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    QApplication::setOverrideCursor(Qt::BusyCursor);
    bool up = false;
    bool normalCursor = false;
    QTimer::singleShot(0,
                       [&]
                       {
                           auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
                           ASSERT_NE(box, nullptr);
                           up = true;
                           // A null override cursor means the stack is empty while the box is up,
                           // so widgets show their own cursors.
                           normalCursor = QApplication::overrideCursor() == nullptr;
                           box->button(QMessageBox::Ok)->click();
                       });
    QtMessageBox service;
    EXPECT_EQ(service.show("Programmation successful in : 9000 ms", "", MB_OK), IDOK);
    EXPECT_TRUE(up);
    EXPECT_TRUE(normalCursor);
    ASSERT_NE(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::BusyCursor);
    // Removes the busy cursor to reach the wait cursor beneath it. The second restore must leave
    // the stack empty, which also keeps later tests free of these cursors.
    QApplication::restoreOverrideCursor();
    ASSERT_NE(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
    QApplication::restoreOverrideCursor();
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST(QtMessageBoxThreadTest, BoxAskedForFromAnotherThreadShowsOnTheGuiThread)
{
    QtMessageBox service;
    std::atomic<int> answer{0};
    std::atomic<bool> done{false};
    // Written by the timer, which runs on the GUI thread, and read on that same thread after the
    // loop, so it needs no atomic.
    QThread* shownOn = nullptr;
    QTimer answerer;
    answerer.setInterval(0);
    // Fires at each pass of the event loop and does nothing until a box is up, because the
    // worker's request can arrive at any moment.
    QObject::connect(&answerer, &QTimer::timeout,
                     [&]
                     {
                         if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget()))
                         {
                             shownOn = box->thread();
                             box->button(QMessageBox::No)->click();
                         }
                     });
    answerer.start();
    std::thread worker(
        [&]
        {
            // The answer is stored before done is set, so the loop below cannot end with the
            // answer still missing.
            answer = service.show("Retry?", "Tq4400", MB_YESNO);
            done = true;
        });
    // The GUI thread has to keep serving events here. A plain join would block it, the box could
    // not be shown and the worker would wait for its answer for ever.
    while (!done)
        QCoreApplication::processEvents();
    worker.join();
    EXPECT_EQ(answer, IDNO);
    EXPECT_EQ(shownOn, QCoreApplication::instance()->thread());
}

} // namespace
