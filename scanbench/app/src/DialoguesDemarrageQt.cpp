/*
 * Runs the start-up questions as Qt dialogs, each built on the stack for a single call, and turns
 * the answer into a plain value where the caller needs one.
 */
#include "app/DialoguesDemarrageQt.h"

#include "app/IdentificationDialog.h"
#include "app/LangageDlg.h"
#include "app/ResetAndProgramAllDlg.h"
#include "app/ScannerListDlg.h"

std::optional<std::string> CDialoguesDemarrageQt::DemandeLogin(const std::string& propose)
{
    CIdentificationDialog dialogue(QString::fromStdString(propose));
    if (dialogue.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialogue.Donne_Login().toStdString();
}

std::string CDialoguesDemarrageQt::DemandeLangue(const std::string& propose)
{
    CLangageDlg dialogue(QString::fromStdString(propose));
    // The result code is ignored because the FRANCAIS button ends the dialog with reject(): a
    // rejected dialog still carries a language.
    dialogue.exec();
    return dialogue.Donne_Langue().toStdString();
}

bool CDialoguesDemarrageQt::ChoisitScanner(CListeScanners& liste)
{
    ScannerListDlg dialogue(liste);
    return dialogue.exec() == QDialog::Accepted;
}

void CDialoguesDemarrageQt::ResetAndProgramAll(CResetAndProgramAll& reset)
{
    CResetAndProgramAllDlg dialogue(reset);
    dialogue.exec();
}
