/*
 * Runs the endurance dialog modally under a virtual clock and a fixed time zone, and checks that
 * its two ways of giving an end time agree. Editing the hours or minutes moves the calendar and
 * the time, and choosing a day or time rewrites the duration. Each test passes a function that
 * works the controls while the dialog is up, then checks the modal result and the end time the
 * dialog kept.
 */
#include "measure/EnduranceDialog.h"

#include "../../tests/FuseauHoraire.h"

#include "shell/ControlId.h"
#include "viewtest/GrabToPng.h"

#include "platform/virtual_clock.h"

#include <QCalendarWidget>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimeEdit>
#include <QTimer>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>

namespace
{

using D = CEnduranceDialog;

// The virtual clock starts on 2026-01-01 at 00:00 UTC, 01:00 in the zone.
class EnduranceDialogTest : public ::testing::Test
{
  protected:
    // Runs the dialog as the engine does and lets operate act on it while it
    // is up; a dialog operate left open is cancelled.
    int Run(const std::function<void(D&)>& operate)
    {
        // DoModal blocks, so the work is queued first and runs once the dialog's event loop turns.
        // Capturing by reference is sound because Run does not return before the dialog closes.
        // The reject keeps a test that closes nothing from waiting for ever.
        QTimer::singleShot(0,
                           [&]
                           {
                               operate(dialog);
                               if (dialog.isVisible())
                                   dialog.reject();
                           });
        return dialog.DoModal();
    }

    // Gives null when the control is not a T, so the type asked for must match the widget.
    template <typename T> T* Control(int id) { return qobject_cast<T*>(FindControl(dialog, id)); }

    // Types a number into a duration field and leaves it.
    void Leave(int id, const char* text)
    {
        auto* edit = Control<QLineEdit>(id);
        edit->setText(text);
        // Changing the text alone does not move the focus, so the event that makes the dialog take
        // over the value is sent by hand. sendEvent delivers it at once and does not take
        // ownership, which allows an event on the stack.
        QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
        QCoreApplication::sendEvent(edit, &out);
    }

    QString Shown(int id) { return Control<QLineEdit>(id)->text(); }

    static std::time_t Start()
    {
        return std::chrono::system_clock::to_time_t(platform::VirtualClock::defaultWallStart());
    }

    // The order counts: zone and clock must be in place before the dialog is built, and they
    // outlive it because members are destroyed in reverse.
    FuseauHoraireFixe fuseau;
    platform::VirtualClock clock;
    platform::ScopedClock installed{clock};
    D dialog;
};

TEST_F(EnduranceDialogTest, HoursSetTheEndThatManyHoursAhead)
{
    const int result = Run(
        [this](D&)
        {
            EXPECT_EQ(Control<QCalendarWidget>(D::IDC_CALENDRIER)->selectedDate(), QDate(2026, 1, 1));
            EXPECT_EQ(Control<QTimeEdit>(D::IDC_HEURE_FIN)->time(), QTime(1, 0, 0));
            EXPECT_EQ(Shown(D::IDC_HEURES), "0");
            Leave(D::IDC_MINUTES, "20");
            // Leaving the hours sets a new end of now plus 30 hours, 01:00 on the 1st to 07:00 on
            // the 2nd. The 20 minutes entered before are dropped, and their field goes back to 0.
            Leave(D::IDC_HEURES, "30");
            EXPECT_EQ(Control<QCalendarWidget>(D::IDC_CALENDRIER)->selectedDate(), QDate(2026, 1, 2));
            EXPECT_EQ(Control<QTimeEdit>(D::IDC_HEURE_FIN)->time(), QTime(7, 0, 0));
            EXPECT_EQ(Shown(D::IDC_HEURES), "30");
            EXPECT_EQ(Shown(D::IDC_MINUTES), "0");
            EXPECT_FALSE(viewtest::grab_to_png(dialog, "endurance-30h").empty());
            Control<QPushButton>(D::IDC_START)->click();
        });
    EXPECT_EQ(result, 1);
    EXPECT_EQ(dialog.Donne_FinTest(), Start() + 30 * 3600);
}

TEST_F(EnduranceDialogTest, HoursAndMinutesAreRewrittenFromTheRemainingTime)
{
    const int result = Run(
        [this](D&)
        {
            Leave(D::IDC_HEURES, "2");
            // Leaving the minutes keeps the hours already given, unlike the reverse order: 2 h +
            // 90 min = 3 h 30, so 01:00 becomes 04:30 and the fields are rewritten as 3 and 30.
            Leave(D::IDC_MINUTES, "90");
            EXPECT_EQ(Shown(D::IDC_HEURES), "3");
            EXPECT_EQ(Shown(D::IDC_MINUTES), "30");
            EXPECT_EQ(Control<QTimeEdit>(D::IDC_HEURE_FIN)->time(), QTime(4, 30, 0));
            Control<QPushButton>(D::IDC_START)->click();
        });
    EXPECT_EQ(result, 1);
    EXPECT_EQ(dialog.Donne_FinTest(), Start() + 3 * 3600 + 30 * 60);
}

TEST_F(EnduranceDialogTest, ChosenDayAndTimeSetTheEnd)
{
    const int result = Run(
        [this](D&)
        {
            Control<QTimeEdit>(D::IDC_HEURE_FIN)->setTime(QTime(13, 45));
            // The time chosen before is kept when the day changes: from 01:00 on the 1st to 13:45
            // on the 2nd is 24 h + 12 h 45, shown as 36 and 45.
            Control<QCalendarWidget>(D::IDC_CALENDRIER)->setSelectedDate(QDate(2026, 1, 2));
            EXPECT_EQ(Shown(D::IDC_HEURES), "36");
            EXPECT_EQ(Shown(D::IDC_MINUTES), "45");
            // Yesterday: the end is now.
            Control<QCalendarWidget>(D::IDC_CALENDRIER)->setSelectedDate(QDate(2025, 12, 31));
            // An end in the past is pulled up to the present, so the calendar jumps back to today
            // and the duration falls to zero.
            EXPECT_EQ(Control<QCalendarWidget>(D::IDC_CALENDRIER)->selectedDate(), QDate(2026, 1, 1));
            EXPECT_EQ(Control<QTimeEdit>(D::IDC_HEURE_FIN)->time(), QTime(1, 0, 0));
            EXPECT_EQ(Shown(D::IDC_HEURES), "0");
            EXPECT_EQ(Shown(D::IDC_MINUTES), "0");
            Control<QPushButton>(D::IDC_START)->click();
        });
    EXPECT_EQ(result, 1);
    EXPECT_EQ(dialog.Donne_FinTest(), Start());
}

TEST_F(EnduranceDialogTest, StartUntouchedEndsAtOnce)
{
    EXPECT_EQ(Run([this](D&) { Control<QPushButton>(D::IDC_START)->click(); }), 1);
    // Zero and not Start(): the date and time shown at opening do not count as a chosen end until
    // something is changed. In the test before, the end pulled up to now does give Start().
    EXPECT_EQ(dialog.Donne_FinTest(), 0);
}

TEST_F(EnduranceDialogTest, ReturnInAFieldLeavesItBeforeStarting)
{
    const int result = Run(
        [this](D&)
        {
            auto* hours = Control<QLineEdit>(D::IDC_HEURES);
            hours->setFocus();
            hours->setText("5");
            // No focus event is sent here. Return itself must first take over the 5 hours and then
            // start; otherwise the end would miss the value still being typed.
            QTest::keyClick(hours, Qt::Key_Return);
        });
    EXPECT_EQ(result, 1);
    EXPECT_EQ(dialog.Donne_FinTest(), Start() + 5 * 3600);
}

TEST_F(EnduranceDialogTest, CancelAndEscapeGiveZero)
{
    // A value already taken over from a field does not change the result of a cancel. The same
    // dialog object is then run a second time for Escape.
    EXPECT_EQ(Run(
                  [this](D&)
                  {
                      Leave(D::IDC_HEURES, "30");
                      Control<QPushButton>(D::IDC_CANCEL)->click();
                  }),
              0);
    EXPECT_EQ(Run([this](D&) { QTest::keyClick(&dialog, Qt::Key_Escape); }), 0);
}

} // namespace
