/*
 * Tests the dialogs shown before the main sheet: language, login and choice of scanner. Modal runs
 * are driven by a zero-delay timer that presses a button once exec has entered its loop.
 */
#include "app/IdentificationDialog.h"
#include "app/LangageDlg.h"
#include "app/ResetAndProgramAllDlg.h"
#include "app/ScannerListDlg.h"

#include "shell/ListeScanners.h"

#include "link/DeviceRecord.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

namespace
{

TEST(LanguageDialog, FrancaisEndsWithCancelButSaysFrench)
{
    // The dialog's result does not tell the language: the French button ends with Rejected and the
    // English one with Accepted, so a caller has to read the text. The last case shows that an
    // unknown proposal does not affect the choice.
    const struct
    {
        const char* proposed;
        bool french; // the button pressed
        int result;
        const char* text;
    } cases[] = {{"ENGLISH", true, QDialog::Rejected, "FRENCH"},
                 {"french", false, QDialog::Accepted, "ENGLISH"},
                 {"KLINGON", true, QDialog::Rejected, "FRENCH"}};
    for (const auto& c : cases)
    {
        CLangageDlg dialog(c.proposed);
        QTimer::singleShot(0, &dialog,
                           [&] { (c.french ? dialog.Donne_Francais() : dialog.Donne_Anglais()).click(); });
        EXPECT_EQ(dialog.exec(), c.result) << c.proposed;
        EXPECT_EQ(dialog.Donne_Langue().toStdString(), c.text) << c.proposed;
    }
}

TEST(LanguageDialog, EscapeKeepsTheTextAndTheCloseBoxDoesNothing)
{
    CLangageDlg dialog("french");
    dialog.show();
    EXPECT_EQ(dialog.Donne_Langue(), "FRENCH");
    EXPECT_EQ(dialog.focusWidget(), &dialog.Donne_Francais());
    EXPECT_FALSE(dialog.close());
    EXPECT_TRUE(dialog.isVisible());
    // Escape closes with the same result as the French button, but leaves the proposed language,
    // already in capitals, as it was.
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(&dialog, &escape);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    EXPECT_EQ(dialog.Donne_Langue(), "FRENCH");
}

TEST(IdentificationDialog, ProposesTheLoginAndGivesWhatWasTyped)
{
    CIdentificationDialog dialog("tec");
    EXPECT_EQ(dialog.Donne_Edition().text(), "tec");
    dialog.Donne_Edition().setText("prod");
    EXPECT_EQ(dialog.Donne_Login(), "prod");
}

SDeviceRecord Device(const char* name, bool free)
{
    SDeviceRecord record;
    record.strNomLocal = name;
    // With this bus number a scanner named "B" is listed as "B [USB]".
    record.nBus = 2;
    record.bAccessible = free;
    return record;
}

TEST(ScannerListDialog, ARefreshKeepsTheChoiceAndListsNewScanners)
{
    CListeScanners list;
    ScannerListDlg dialog(list);
    dialog.Remplit({Device("A", true), Device("B", true), Device("H", false)});
    EXPECT_EQ(dialog.Donne_Libres().count(), 2);
    EXPECT_EQ(dialog.Donne_Occupes().count(), 1);
    EXPECT_FALSE(dialog.Donne_Occupes().isEnabled());
    dialog.Donne_Libres().setCurrentRow(1);
    // B moves from the second row to the third, so the selection has to follow the scanner and not
    // the row number.
    dialog.Remplit({Device("A", true), Device("New", true), Device("B", true)});
    EXPECT_EQ(dialog.Donne_Libres().count(), 3);
    EXPECT_EQ(dialog.Donne_Libres().currentItem()->text(), "B [USB]");
    EXPECT_EQ(list.Donne_NomScanner(), "B");
    EXPECT_TRUE(dialog.Donne_OK().isEnabled());
    dialog.Remplit({Device("A", true)});
    EXPECT_FALSE(dialog.Donne_OK().isEnabled()) << "the chosen scanner went away";
}

} // namespace
