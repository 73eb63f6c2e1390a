/*
 * Drives the dialog that edits an APS film number as two fields of up to three digits. The number
 * is the first part times 1000 plus the second. The tests type and click while the modal loop
 * runs, then look at the dialog's result and at the number it was given by address.
 */
#include "diag/APS_CHP_Dlg.h"

#include "shell/ControlId.h"
#include "shell/FilterEdit.h"
#include "viewtest/GrabToPng.h"

#include "platform/message_box.h"

#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>

namespace
{

using D = CAPS_CHP_Dlg;

// The dialog run as the engine runs it, operated while it is up; left open, it is cancelled.
class APS_CHP_DlgTest : public ::testing::Test
{
  protected:
    int Run(const std::function<void()>& operate)
    {
        // DoModal blocks, so the operation is queued before it and runs once its event loop turns.
        // The captures by reference hold because this function is still waiting then.
        QTimer::singleShot(0,
                           [&]
                           {
                               // Without an active window the fields cannot hold the focus that
                               // the typing test checks.
                               QApplication::setActiveWindow(&dialog);
                               operate();
                               // OK or Cancel may have closed the dialog already; otherwise
                               // DoModal would never return.
                               if (dialog.isVisible())
                                   dialog.reject();
                           });
        return dialog.DoModal();
    }

    CFilterEdit* Field(int id) { return qobject_cast<CFilterEdit*>(FindControl(dialog, id)); }

    std::int32_t fid = 312045;
    // The dialog keeps the address of fid, which is declared before it and so outlives it.
    D dialog{&fid};
};

TEST_F(APS_CHP_DlgTest, ShowsBothPartsOfTheFid)
{
    EXPECT_EQ(dialog.windowTitle(), "APS FID");
    EXPECT_EQ(Field(D::IDC_FID1)->GetText(), "312");
    // 312045 leaves 45 as its second part, shown without a leading zero.
    EXPECT_EQ(Field(D::IDC_FID2)->GetText(), "45");
    EXPECT_TRUE(dialog.Donne_OK()->isDefault());
}

TEST_F(APS_CHP_DlgTest, AThirdDigitMovesOnAndAFourthIsDropped)
{
    const int result = Run(
        [this]
        {
            CFilterEdit* first = Field(D::IDC_FID1);
            CFilterEdit* second = Field(D::IDC_FID2);
            first->setFocus();
            first->clear();
            QTest::keyClicks(first, "12");
            EXPECT_TRUE(first->hasFocus()) << "two digits stay in the field";
            QTest::keyClicks(first, "3");
            EXPECT_TRUE(second->hasFocus()) << "the third digit moves the focus on";
            EXPECT_EQ(first->GetText(), "123");

            // The selection makes the first digit typed replace the "45" already there.
            second->selectAll();
            QTest::keyClicks(second, "4567");
            EXPECT_EQ(second->GetText(), "456") << "the fourth digit is dropped";
            EXPECT_FALSE(viewtest::grab_to_png(dialog, "typed").empty());
            dialog.Donne_OK()->click();
        });
    EXPECT_EQ(result, IDOK);
    // 123 * 1000 + 456.
    EXPECT_EQ(fid, 123456);
}

TEST_F(APS_CHP_DlgTest, CancelLeavesTheNumber)
{
    const int result = Run(
        [this]
        {
            QTest::keyClicks(Field(D::IDC_FID2), "9");
            dialog.Donne_Annuler()->click();
        });
    // Cancelling gives 0, and the digit typed has changed the field only, not the number.
    EXPECT_EQ(result, 0);
    EXPECT_EQ(fid, 312045);
}

} // namespace
