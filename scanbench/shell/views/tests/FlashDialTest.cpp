/*
 * Checks the dialog that shows the progress of a save, used through its CDiagnosticInterface as
 * the saving code would use it. Log lines and progress calls go in through the interface, and the
 * tests read the result from the dialog's log and bar. One test compares the real screen content
 * with a fresh rendering, to prove that each step is painted without an event loop.
 */
#include "shell/FlashDial.h"
#include "shell/LogListBox.h"

#include "viewtest/GrabToPng.h"

#include <QImage>
#include <QPixmap>
#include <QProgressBar>
#include <QScreen>

#include <gtest/gtest.h>

#include <string>

namespace
{

TEST(FlashDialTest, LogHoldsAtMostFiveThousandLines)
{
    CFlashDial dialog;
    CDiagnosticInterface& display = dialog;
    for (int i = 0; i < 4999; ++i)
        display.AddLogLine(("line " + std::to_string(i)).c_str());
    display.AddLogLine("line 4999");
    EXPECT_EQ(dialog.Donne_Log().GetCount(), 5000);
    EXPECT_EQ(dialog.Donne_Log().GetLineText(0), "line 0");
    display.AddLogLine("line 5000");
    EXPECT_EQ(dialog.Donne_Log().GetCount(), 5000);
    EXPECT_EQ(dialog.Donne_Log().GetLineText(0), "line 1");
    EXPECT_EQ(dialog.Donne_Log().GetLineText(4999), "line 5000");
    // A plain line is stored with text colour 0 and background colour 1.
    EXPECT_EQ(dialog.Donne_Log().Donne_Lignes().Donne_CouleurTexte(4999), 0);
    EXPECT_EQ(dialog.Donne_Log().Donne_Lignes().Donne_CouleurFond(4999), 1);
}

TEST(FlashDialTest, ProgressBarIsLentAndShownOnRequest)
{
    CFlashDial dialog;
    ASSERT_TRUE(dialog.Create());
    CDiagnosticInterface& display = dialog;
    EXPECT_FALSE(dialog.Donne_Barre().isVisible()) << "hidden until shown";
    CProgressInterface* progress = display.Donne_ProgressCtrl();
    ASSERT_NE(progress, nullptr);
    progress->SetRange(0, 40);
    // SetPos answers the position it replaces, hence 0 and then 10.
    EXPECT_EQ(progress->SetPos(10), 0);
    EXPECT_EQ(progress->SetPos(25), 10);
    // Starting from -1, a value outside the range set above, shows that GetRange really wrote
    // both.
    int lower = -1;
    int upper = -1;
    progress->GetRange(lower, upper);
    EXPECT_EQ(lower, 0);
    EXPECT_EQ(upper, 40);
    display.ShowProgress(true);
    EXPECT_TRUE(dialog.Donne_Barre().isVisible());
    // The position was set while the bar was still hidden, and it must be there when the bar
    // appears.
    EXPECT_EQ(dialog.Donne_Barre().value(), 25);
    display.AddLogLine("Erasing flash area");
    display.AddLogLine("Copying scanbench_diag.ini");
    EXPECT_FALSE(viewtest::grab_to_png(dialog).empty());
    display.ShowProgress(false);
    EXPECT_FALSE(dialog.Donne_Barre().isVisible());
    EXPECT_EQ(dialog.windowTitle(), "Saving parameters into flash...");
}

// What the window system was last given of the window, against what the dialog would draw now.
bool ScreenShowsTheDialog(CFlashDial& dialog)
{
    // Both pictures are converted to one format, so the comparison is about pixels and not about
    // how each was captured. The null and size checks keep a failed capture from passing as a
    // match.
    const QImage onScreen =
        dialog.screen()->grabWindow(dialog.winId()).toImage().convertToFormat(QImage::Format_RGB32);
    const QImage drawn = dialog.grab().toImage().convertToFormat(QImage::Format_RGB32);
    return !onScreen.isNull() && onScreen.size() == drawn.size() && onScreen == drawn;
}

// The save runs on the GUI thread right after the dialog is shown: no event loop runs in between, yet the
// dialog is on screen at once and each step of the save shows.
TEST(FlashDialTest, PaintsWithoutAnEventLoopWhileTheSaveRuns)
{
    CFlashDial dialog;
    ASSERT_TRUE(dialog.Create());
    CDiagnosticInterface& display = dialog;
    // No events may be processed in this test: an event loop would paint the dialog anyway and
    // hide a step that forgot to paint itself.
    EXPECT_TRUE(ScreenShowsTheDialog(dialog)) << "shown and painted before the save starts";
    display.AddLogLine("Copying scanbench_diag.ini");
    EXPECT_TRUE(ScreenShowsTheDialog(dialog)) << "each line shows as it is added";
    display.Donne_ProgressCtrl()->SetRange(0, 4);
    display.ShowProgress(true);
    display.Donne_ProgressCtrl()->SetPos(3);
    EXPECT_TRUE(ScreenShowsTheDialog(dialog)) << "the progress shows as it moves";
    EXPECT_FALSE(viewtest::grab_to_png(dialog).empty());
}

TEST(FlashDialTest, EveryOtherDisplayOperationKeepsItsDefault)
{
    CFlashDial dialog;
    CDiagnosticInterface& display = dialog;
    // These calls fall through to the interface's defaults, which leave the log untouched and
    // answer -1 for a curve and null for a picture.
    display.AddLogLineColour(10, 1, "coloured");
    display.ReplaceLastLogLine("replaced");
    display.SetTitleText("title");
    display.EnableRun(true);
    EXPECT_EQ(display.AddCurve(nullptr, 0x00C000, true), -1);
    EXPECT_EQ(display.CreateGraphDib(10, 10), nullptr);
    EXPECT_EQ(dialog.Donne_Log().GetCount(), 0) << "only the plain log line is shown";
}

} // namespace
