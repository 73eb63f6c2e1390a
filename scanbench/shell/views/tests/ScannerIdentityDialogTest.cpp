/*
 * Types into the scanner identity dialog as an operator would and checks what reaches the caller.
 * The dialog is given pointers to the caller's identity and operator name but edits a working
 * copy; a valid OK writes both back, while Cancel or a refused OK leaves them as they were. Focus
 * matters throughout, because leaving an edit is what reformats its text or copies it to another
 * field.
 */
#include "shell/ScannerIdentityDialog.h"
#include "shell/ControlId.h"
#include "shell/FilterEdit.h"
#include "shell/PartNumber.h"

#include "shell/SerialNumber.h"

#include "viewtest/GrabToPng.h"

#include "platform/memory_message_box.h"
#include "platform/scoped_install.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QRadioButton>
#include <QTest>

#include <gtest/gtest.h>

namespace
{

constexpr int kOk = 1478;
constexpr int kCancel = 1477;
constexpr int kReset = 1615;
constexpr int kMessage = 1581;
constexpr int kCameraSerialYear = 1514;
constexpr int kCameraSerialWeek = 1515;
constexpr int kCameraSerialNumber = 1516;
constexpr int kScannerRevision = 1471;
constexpr int kInitialWedge = 1626;
constexpr int kActualWedge = 1614;
constexpr int kOperator = 1472;

class ScannerIdentityDialogTest : public ::testing::Test
{
  protected:
    // The identity is handed over before Create so that the edits open with its values. The flag
    // starts as true because the defaults have it false, which lets the reset test see a change.
    // The window is made active because Qt reports a focus widget just for an active window.
    ScannerIdentityDialogTest()
    {
        caller.m_RigiditeElectrique = true;
        dialog.Affecte_Identite(&caller, &operatorName);
        dialog.Create();
        QApplication::setActiveWindow(&dialog);
    }

    // Selecting the old text makes the keys replace it. Focus stays in the edit afterwards, so
    // what happens on leaving it waits for a later move of the focus.
    void type(int id, const std::string& text)
    {
        CFilterEdit* edit = dialog.Donne_Edit(id);
        edit->setFocus();
        edit->selectAll();
        QTest::keyClicks(edit, QString::fromStdString(text));
    }

    void click(int id) { qobject_cast<QAbstractButton*>(FindControl(dialog, id))->click(); }

    platform::MemoryMessageBox box;
    platform::ScopedInstall<platform::MessageBoxService, platform::install_message_box> installed{&box};
    // The dialog holds the addresses of these two, so they are declared before it and outlive it.
    CScannerIdentity caller;
    std::string operatorName = "Tech";
    CScannerIdentityDialog dialog;
};

TEST_F(ScannerIdentityDialogTest, ShowsTheIdentityInItsEdits)
{
    EXPECT_EQ(dialog.Donne_Edit(kScannerRevision)->GetText(), "A");
    EXPECT_EQ(dialog.Donne_Edit(kCameraSerialNumber)->GetText(), "9999");
    EXPECT_EQ(dialog.Donne_Edit(kOperator)->GetText(), "Tech");
    EXPECT_EQ(dialog.Donne_Edit(1479)->GetText(), "59.70");
    EXPECT_TRUE(qobject_cast<QRadioButton*>(FindControl(dialog, 1869))->isChecked());
    EXPECT_TRUE(dialog.Donne_Edit(1572)->isReadOnly()) << "the MAX version is shown, not edited";
    EXPECT_FALSE(dialog.Donne_Edit(1575)->isReadOnly());
    EXPECT_FALSE(viewtest::grab_to_png(dialog).empty());
}

TEST_F(ScannerIdentityDialogTest, OkWithAnInvalidFieldPointsAtItsEdit)
{
    // A serial number of zeros is the invalid case; the focus must land on the first of its three
    // edits, the year.
    type(kCameraSerialYear, "00");
    type(kCameraSerialWeek, "00");
    type(kCameraSerialNumber, "0000");
    click(kOk);
    EXPECT_TRUE(dialog.isVisible()) << "the dialog stays open";
    auto* message = qobject_cast<QLineEdit*>(FindControl(dialog, kMessage));
    EXPECT_TRUE(message->isVisible());
    EXPECT_EQ(message->text(), "SerialNumber : Invalid Value for Camera");
    EXPECT_EQ(QApplication::focusWidget(), dialog.Donne_Edit(kCameraSerialYear));
    EXPECT_EQ(box.beeps(), std::vector<UINT>{MB_ICONWARNING});
    EXPECT_EQ(caller.Donne_NumeroSerie(COMPOSANT_CAMERA)->Donne_Texte(), "99-99-9999")
        << "the caller's is untouched";
}

TEST_F(ScannerIdentityDialogTest, ValidOkWritesBackIdentityAndOperator)
{
    // Short entries are padded with zeros to two, two and four digits: 5, 3 and 12 become
    // 05-03-0012.
    type(kCameraSerialYear, "5");
    type(kCameraSerialWeek, "3");
    type(kCameraSerialNumber, "12");
    type(kOperator, "Anne");
    click(kOk);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(caller.Donne_NumeroSerie(COMPOSANT_CAMERA)->Donne_Texte(), "05-03-0012");
    EXPECT_EQ(operatorName, "Anne");
}

TEST_F(ScannerIdentityDialogTest, CancelCopiesNothing)
{
    // The edits hold changes when Cancel is clicked, so the unchanged caller shows that they
    // stayed in the dialog.
    type(kScannerRevision, "b");
    type(kOperator, "Someone");
    click(kCancel);
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    EXPECT_EQ(caller.Donne_NumeroPiece(COMPOSANT_SCANNER)->Donne_Texte(), "99-999C99RevA");
    EXPECT_EQ(operatorName, "Tech");
}

TEST_F(ScannerIdentityDialogTest, ResetAsksThenRestoresTheDefaults)
{
    type(kScannerRevision, "c");
    // The answer is queued first because the box asks and returns within the click.
    box.queueAnswer(IDNO);
    click(kReset);
    EXPECT_EQ(dialog.Donne_Edit(kScannerRevision)->GetText(), "C")
        << "No keeps the edits (upper case on leaving)";

    box.queueAnswer(IDYES);
    click(kReset);
    ASSERT_EQ(box.shown().size(), 2u);
    EXPECT_EQ(box.shown()[1].text, "Are you sure you want reset all values ?");
    // The mask leaves the button set alone, since the type also carries icon and default-button
    // bits.
    EXPECT_EQ(box.shown()[1].type & MB_TYPEMASK, MB_YESNO);
    EXPECT_EQ(dialog.Donne_Edit(kScannerRevision)->GetText(), "A");
    EXPECT_TRUE(qobject_cast<QRadioButton*>(FindControl(dialog, 1868))->isChecked());
    // The reset has to reach the working identity too, not just the radio button on show.
    EXPECT_FALSE(dialog.Donne_IdentiteTravail().m_RigiditeElectrique);
}

TEST_F(ScannerIdentityDialogTest, LeavingTheInitialWedgeCopiesItToTheActualWedge)
{
    type(kInitialWedge, "2.5");
    // Moving the focus away triggers the copy, and the value arrives with two decimals: 2.5
    // becomes 2.50.
    dialog.Donne_Edit(kOperator)->setFocus();
    EXPECT_EQ(dialog.Donne_Edit(kActualWedge)->GetText(), "2.50");
    EXPECT_TRUE(dialog.Donne_Edit(kActualWedge)->isReadOnly());

    // Going back to the caller's value must not undo the earlier copy, so the actual wedge stays
    // at 2.50 and does not follow to 1.90.
    type(kInitialWedge, "1.9");
    dialog.Donne_Edit(kOperator)->setFocus();
    EXPECT_EQ(dialog.Donne_Edit(kActualWedge)->GetText(), "2.50") << "the caller's own wedge copies nothing";
}

} // namespace
