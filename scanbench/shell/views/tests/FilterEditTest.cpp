/*
 * Checks CFilterEdit through real key presses and focus changes: which characters it takes, when
 * it formats its text and when it passes the focus on. The fixture puts the edit beside a second
 * control and records the signals sent to the parent. Formatting happens when editing ends, by
 * leaving, by Return or by reaching the length limit, so the tests look at the text before and
 * after that moment.
 */
#include "shell/FilterEdit.h"
#include "shell/ControlId.h"

#include <QApplication>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <vector>

namespace
{

using R = SFilterEditReglages;

// A small dialog: the edit under test, then a second control to take the focus.
class FilterEditTest : public ::testing::Test
{
  protected:
    FilterEditTest()
    {
        auto* layout = new QVBoxLayout(&dialog);
        layout->addWidget(edit);
        layout->addWidget(next);
        SetControlId(*edit, 1597);
        QObject::connect(edit, &CFilterEdit::focusLost,
                         [this](int id, CFilterEdit* sender)
                         {
                             lost.push_back(id);
                             EXPECT_EQ(sender, edit);
                             textAtLoss = sender->GetText();
                         });
        QObject::connect(edit, &CFilterEdit::focusGained, [this] { ++gained; });
        // Qt gives the keyboard focus only within an active window, so the dialog is shown and
        // activated before the edit asks for it.
        dialog.show();
        QApplication::setActiveWindow(&dialog);
        edit->setFocus();
    }

    // What the edit told its parent; it outlives the dialog, which still talks as it goes.
    std::vector<int> lost;
    std::string textAtLoss;
    int gained = 0;
    QWidget dialog;
    // Both controls are children of the dialog, which deletes them; they are declared after it
    // because their initialisers need its address.
    CFilterEdit* edit = new CFilterEdit(&dialog);
    QLineEdit* next = new QLineEdit(&dialog);
};

TEST_F(FilterEditTest, DigitsEditPadsWhenTheFocusLeavesAndTellsItsParent)
{
    edit->SetMode(R::ModeChiffres, R::CasseAucune);
    edit->SetMaxLength(4);
    QTest::keyClicks(edit, "a7-");
    EXPECT_EQ(edit->GetText(), "7") << "refused characters are swallowed";
    next->setFocus();
    // Padded with zeros up to the maximum length of 4; GetValue still reads it as 7.
    EXPECT_EQ(edit->GetText(), "0007");
    EXPECT_EQ(lost, std::vector<int>{1597});
    EXPECT_EQ(textAtLoss, "0007") << "the parent hears after the text was formatted";
    int value = 0;
    edit->GetValue(value);
    EXPECT_EQ(value, 7);
}

TEST_F(FilterEditTest, ReachingTheLimitFormatsAndMovesTheFocusOn)
{
    edit->SetMode(R::ModeChiffres, R::CasseAucune);
    edit->SetMaxLength(3);
    // The third digit fills the edit, which is what moves the focus; no Tab or Return is sent.
    QTest::keyClicks(edit, "123");
    EXPECT_TRUE(next->hasFocus());
    EXPECT_EQ(edit->GetText(), "123");
}

TEST_F(FilterEditTest, FullEditRefusesAFourthDigit)
{
    edit->SetMode(R::ModeChiffres, R::CasseAucune);
    edit->SetMaxLength(3);
    // With the automatic move on, the focus would be gone after the third digit and the fourth
    // would never test the limit.
    edit->SetAutoAdvance(false);
    QTest::keyClicks(edit, "1234");
    EXPECT_EQ(edit->GetText(), "123");
    EXPECT_TRUE(edit->hasFocus());
}

TEST_F(FilterEditTest, ReturnFormatsAndMovesOn)
{
    edit->SetMode(R::ModeChiffresSignes, R::CasseAucune);
    edit->SetNumberFormat(R::NombreDecimal, 4, 2);
    QTest::keyClicks(edit, "2.5");
    QTest::keyClick(edit, Qt::Key_Return);
    // The signed mode adds the plus and the format fills up to two decimals, so "2.5" becomes
    // "+2.50".
    EXPECT_EQ(edit->GetText(), "+2.50");
    EXPECT_TRUE(next->hasFocus());
    double value = 0;
    edit->GetValue(value);
    EXPECT_DOUBLE_EQ(value, 2.5);
}

TEST_F(FilterEditTest, DecimalEditReadsUpToTheComma)
{
    edit->SetMode(R::ModeChiffres, R::CasseAucune);
    edit->SetNumberFormat(R::NombreDecimal, 4, 2);
    // The comma is typed, but the value stops in front of it: "1,5" counts as 1 and is written
    // back as "1.00".
    QTest::keyClicks(edit, "1,5");
    next->setFocus();
    EXPECT_EQ(edit->GetText(), "1.00");
}

TEST_F(FilterEditTest, SetTextNeitherFormatsNorMovesTheFocus)
{
    edit->SetMode(R::ModeChiffres, R::CasseAucune);
    edit->SetMaxLength(2);
    edit->SetText("7");
    // This text is as long as the limit, yet the focus stays, unlike after typing. Padding also
    // waits for an explicit FormatText, which turns "5" into "05".
    edit->SetText("12");
    EXPECT_EQ(edit->GetText(), "12");
    EXPECT_TRUE(edit->hasFocus());
    edit->SetText("5");
    edit->FormatText();
    EXPECT_EQ(edit->GetText(), "05");
}

TEST_F(FilterEditTest, FocusComingInIsAnnounced)
{
    next->setFocus();
    // The fixture has already focused the edit once, so the count is compared with its current
    // value instead of zero.
    const int before = gained;
    edit->setFocus();
    EXPECT_EQ(gained, before + 1);
}

TEST_F(FilterEditTest, LettersAreConvertedWhenEditingEnds)
{
    edit->SetMode(R::ModeLettres, R::CasseMajuscules);
    QTest::keyClicks(edit, "ab1c0");
    // The 1 is refused while the 0 is accepted, and the case stays as typed until the focus
    // leaves.
    EXPECT_EQ(edit->GetText(), "abc0");
    next->setFocus();
    EXPECT_EQ(edit->GetText(), "ABC0");
}

} // namespace
