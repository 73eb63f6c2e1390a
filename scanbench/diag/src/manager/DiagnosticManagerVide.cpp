/*
 * Serves a setup without tests: it forms the Diagnostics path under the given folder and disables
 * the command buttons of the display it receives.
 */
#include "diag/DiagnosticManagerVide.h"

#include "shell/DiagnosticInterface.h"

#include "platform/paths.h"

CDiagnosticManagerVide::CDiagnosticManagerVide(std::string dossier)
    : m_strDossier(platform::join_path(dossier, "Diagnostics") + "/")
{
}

void CDiagnosticManagerVide::SetInterface(CDiagnosticInterface* affichage)
{
    // The pointer is not kept, so detaching with null has nothing to undo.
    if (!affichage)
        return;
    // No test to load, save, edit, reset, run or judge.
    affichage->EnableLoad(false);
    affichage->EnableSave(false);
    affichage->EnableSaveCD(false);
    affichage->EnableEdit(false);
    affichage->EnableReset(false);
    affichage->EnableRun(false);
    affichage->EnableAbort(false);
    affichage->EnableReject(false);
    affichage->EnableAccept(false);
}
