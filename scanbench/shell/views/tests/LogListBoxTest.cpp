/*
 * Checks the coloured log list: drawing, capacity, selection, search, clipboard, keyboard and
 * formatted lines. Most tests add lines to a visible list and read back its indices, which shift
 * whenever lines are dropped, deleted or inserted. Colours are judged from a picture of the
 * viewport, and copying goes to a clipboard held in memory. The last tests cover replacing the
 * last line through a display interface and formats taken from string ids.
 */
#include "shell/LogListBox.h"

#include "shell/DiagnosticInterface.h"

#include "viewtest/GrabToPng.h"

#include "platform/memory_clipboard.h"
#include "platform/scoped_install.h"

#include <QApplication>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace
{

class LogListBoxTest : public ::testing::Test
{
  protected:
    LogListBoxTest()
    {
        list.resize(300, 200);
        list.show();
        QApplication::setActiveWindow(&list);
    }

    // The line's background as drawn, at the right of its text.
    QColor background(int row, const char* label)
    {
        // Pending paint events must be handled before the picture is taken.
        QCoreApplication::processEvents();
        const auto file = viewtest::grab_to_png(*list.viewport(), label);
        const QImage image(QString::fromStdString(file.string()));
        // The list is 300 pixels wide and the labels are short, so x = 250 meets background and
        // not letters.
        return image.pixelColor(250, list.ItemRect(row).center().y());
    }

    platform::MemoryClipboard clipboard;
    // Installed after the clipboard exists and removed before it is destroyed, because members go
    // in reverse order.
    platform::ScopedInstall<platform::Clipboard, platform::install_clipboard> installed{&clipboard};
    CLogListBox list;
};

TEST_F(LogListBoxTest, LinesAreDrawnInTheirColours)
{
    // The first number is the text colour and the second the background: 14 is drawn as magenta
    // and 12 as yellow.
    list.AddLine(10, 14, "red on magenta");
    list.AddLine(0, 12, "black on yellow");
    list.AddLine("plain");
    EXPECT_EQ(background(0, "magenta"), QColor(255, 0, 255));
    EXPECT_EQ(background(1, "yellow"), QColor(255, 255, 0));
    EXPECT_EQ(background(2, "white"), QColor(255, 255, 255));
    // Selection wins over the line's own colour, so the yellow row takes the palette's highlight.
    list.SetCurSel(1);
    EXPECT_EQ(background(1, "selected"), list.palette().color(QPalette::Highlight));
}

TEST_F(LogListBoxTest, FullListLosesItsTwentyOldestLinesAndShowsTheNewOne)
{
    list.SetCapacity(50);
    for (int i = 0; i < 50; ++i)
        list.AddLine("line " + std::to_string(i));
    EXPECT_EQ(list.AddLine("newest"), 30);
    EXPECT_EQ(list.GetCount(), 31);
    EXPECT_EQ(list.GetLineText(0), "line 20");
    const QRect shown = list.ItemRect(30);
    EXPECT_TRUE(list.viewport()->rect().contains(shown)) << "the new line is scrolled into view";
    // The last line sits at the bottom, so the top index is the count minus the whole rows that
    // fit in the viewport.
    EXPECT_EQ(list.GetTopIndex(), 31 - list.viewport()->height() / list.GetItemHeight());
}

TEST_F(LogListBoxTest, LineBreaksBecomeBlanks)
{
    list.AddLine(0, 1, "first\nsecond");
    EXPECT_EQ(list.GetCount(), 1);
    EXPECT_EQ(list.GetLineText(0), "first second");
}

TEST_F(LogListBoxTest, CopyPutsTheSelectedLinesOnTheClipboard)
{
    list.SetMultipleSelection(true);
    for (const char* text : {"one\ttwo", "skipped", "three"})
        list.AddLine(text);
    // Selected from the bottom up on purpose: the copy must still follow the order of the list.
    // The tab in "one" becomes a blank and every copied line ends with a line break.
    list.SetSel(2, true);
    list.SetSel(0, true);
    QTest::keyClick(&list, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(clipboard.text(), "one two\nthree\n");

    list.OnEditSelectAll();
    list.OnEditCopy();
    EXPECT_EQ(clipboard.text(), "one two\nskipped\nthree\n");
}

TEST_F(LogListBoxTest, NothingSelectedLeavesTheClipboardAlone)
{
    clipboard.setText("before");
    list.AddLine("line");
    // -1 removes the selection, and copying must then keep the old clipboard text instead of
    // replacing it with an empty one.
    list.SetCurSel(-1);
    list.OnEditCopy();
    EXPECT_EQ(clipboard.text(), "before");
}

TEST_F(LogListBoxTest, SearchFromTheLastLineWrapsToTheFirst)
{
    for (const char* text : {"Lamp on", "Motor ok", "lamp off"})
        list.AddLine(text);
    EXPECT_EQ(list.SelectLine(2, "LAMP", false), 0);
    EXPECT_EQ(list.GetCurSel(), 0);
    EXPECT_EQ(list.FindLinePrefix(0, "lamp"), 2);
    // An exact search needs the whole line: "motor" is only the start of "Motor ok". Passing -1
    // begins at the first line.
    EXPECT_EQ(list.FindLineExact(-1, "motor"), -1);
    EXPECT_EQ(list.SelectLine(0, "pump", false), -1);
    EXPECT_EQ(list.GetCurSel(), 0) << "a failed search keeps the selection";
}

TEST_F(LogListBoxTest, HelpGoesToTheOwner)
{
    QSignalSpy help(&list, &CLogListBox::helpRequested);
    list.OnHelp();
    QTest::keyClick(&list, Qt::Key_F1);
    // The direct call and the F1 key each emit the signal once.
    EXPECT_EQ(help.count(), 2);
}

TEST_F(LogListBoxTest, ClearEmptiesAndForgetsTheWidestLine)
{
    list.AddLine(std::string(200, 'w'));
    EXPECT_GT(list.Donne_LargeurMax(), 0);
    list.OnEditClear();
    EXPECT_EQ(list.GetCount(), 0);
    EXPECT_EQ(list.Donne_LargeurMax(), 0);
}

TEST_F(LogListBoxTest, TabStopsFollowTheWidthOfC)
{
    list.SetTabWidth(4);
    const int c = list.fontMetrics().horizontalAdvance(QLatin1Char('c'));
    ASSERT_EQ(list.Donne_Tabulations().size(), 100u);
    EXPECT_EQ(list.Donne_Tabulations()[0], 4 * c);
    // Stops lie at multiples of four times the width of 'c', so the last of the 100 is at 400
    // widths.
    EXPECT_EQ(list.Donne_Tabulations()[99], 100 * 4 * c);
}

TEST_F(LogListBoxTest, AddLinefFormatsIntoTheLine)
{
    EXPECT_EQ(list.AddLinef(3, 1, "Test %d: %s", 12, "OK"), 0);
    EXPECT_EQ(list.GetLineText(0), "Test 12: OK");
    EXPECT_EQ(list.Donne_Lignes().Donne_CouleurTexte(0), 3);
}

TEST_F(LogListBoxTest, SingleSelectionIsClearedByANewLine)
{
    list.AddLine("a");
    list.SetCurSel(0);
    list.AddLine("b");
    EXPECT_EQ(list.GetCurSel(), -1);
    EXPECT_TRUE(list.GetSelItems().empty());
}

} // namespace

namespace
{

TEST_F(LogListBoxTest, SelectionFollowsTheLinesWhenOldOnesGo)
{
    list.SetMultipleSelection(true);
    list.SetCapacity(30);
    for (int i = 0; i < 30; ++i)
        list.AddLine("line " + std::to_string(i));
    list.SetSel(25, true);
    list.SetSel(3, true);
    list.AddLine("newest");
    EXPECT_EQ(list.GetSelItems(), std::vector<int>{5}) << "line 25 is now the sixth; line 3 went";
    EXPECT_TRUE(list.DeleteLine(0));
    EXPECT_EQ(list.GetSelItems(), std::vector<int>{4});
    EXPECT_EQ(list.InsertLine(0, "inserted"), 0);
    EXPECT_EQ(list.GetSelItems(), std::vector<int>{5});
}

TEST_F(LogListBoxTest, ClickAndKeysMoveTheSelection)
{
    for (const char* text : {"a", "b", "c"})
        list.AddLine(text);
    // Scrolled to the top so that the rectangle of row 1 lies inside the viewport when it is
    // clicked.
    list.SetTopIndex(0);
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, list.ItemRect(1).center());
    EXPECT_EQ(list.GetCurSel(), 1);
    QTest::keyClick(&list, Qt::Key_Down);
    EXPECT_EQ(list.GetCurSel(), 2);
    QTest::keyClick(&list, Qt::Key_Home);
    EXPECT_EQ(list.GetCurSel(), 0);
}

} // namespace

namespace
{

// A display whose own AddLogLine marks its lines, so the replacement shows which one ran.
class MarkingDisplay : public CDiagnosticInterface
{
  public:
    void AddLogLine(const char* line) override
    {
        AjouteLigneLogLimitee(log, 0, 1, (std::string("> ") + line).c_str());
    }
    // Passing *this lets the helper add the new text through the virtual AddLogLine, so the
    // replacement also gets the "> " mark.
    void ReplaceLastLogLine(const char* line) override { RemplaceDerniereLigneLog(log, *this, line); }
    CLogListBox log;
};

} // namespace

TEST(LogDisplayRules, ReplacingTheLastLineGoesThroughTheDisplaysOwnAddLogLine)
{
    MarkingDisplay display;
    CDiagnosticInterface& d = display;
    d.ReplaceLastLogLine("10 %");
    ASSERT_EQ(display.log.GetCount(), 1) << "an empty log only gains the line";
    EXPECT_EQ(display.log.GetLineText(0), "> 10 %");
    d.AddLogLine("kept");
    d.ReplaceLastLogLine("20 %");
    // Replaces "> 20 %", which had itself replaced "> kept"; the count stays at 2 and the first
    // line is not touched.
    d.ReplaceLastLogLine("30 %");
    ASSERT_EQ(display.log.GetCount(), 2);
    EXPECT_EQ(display.log.GetLineText(0), "> 10 %");
    EXPECT_EQ(display.log.GetLineText(1), "> 30 %");
}

TEST_F(LogListBoxTest, AStringIdGivesTheFormatAndAnUnknownOneSaysSo)
{
    // A known id supplies the format, so the pointer may be null. An unknown id logs a message
    // naming it and leaves the arguments unused, and id 0 uses the format passed in.
    list.AddLinef(2, 1, 55u, nullptr);
    list.AddLinef(0, 1, 999u, "%d ignored", 5);
    list.AddLinef(0, 1, 0u, "%d from the format", 7);
    ASSERT_EQ(list.GetCount(), 3);
    // rfind with position 0 can match only at the start, so this tests the beginning of the line.
    EXPECT_EQ(list.GetLineText(0).rfind("'Reset + Program All' is REQUIRED", 0), 0u);
    EXPECT_EQ(list.Donne_Lignes().Donne_CouleurTexte(0), 2);
    EXPECT_EQ(list.GetLineText(1), "Failed to load string resource 999");
    EXPECT_EQ(list.GetLineText(2), "7 from the format");
}
