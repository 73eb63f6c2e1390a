/*
 * Sets up the Qt services of scanbench, then hands the arguments, dialogs and pages to
 * LanceScanBench, whose result is the exit code. The services are locals of main, so they outlast
 * the run and go in reverse order.
 */
#include "app/DialoguesDemarrageQt.h"
#include "app/FabriquePages.h"
#include "app/LanceScanBench.h"
#include "app/PompeMessagesQt.h"

#include "measure/PagesMesure.h"

#include "shell/MesuresSheet.h"
#include "shell/QtClipboard.h"
#include "shell/QtMessageBox.h"

#include "platform/clipboard.h"
#include "platform/message_box.h"
#include "platform/scoped_install.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    CPompeMessagesQt pompe;
    // Declared before its installer, so it is still alive when the installer is destroyed.
    QtMessageBox boite;
    platform::ScopedInstall<platform::MessageBoxService, platform::install_message_box> boiteInstallee(
        &boite);
    QtClipboard pressePapiers;
    platform::ScopedInstall<platform::Clipboard, platform::install_clipboard> pressePapiersInstalle(
        &pressePapiers);

    std::vector<std::string> parametres;
    // Starts at 1 to leave out the program name.
    for (int i = 1; i < argc; ++i)
        parametres.emplace_back(argv[i]);
    CDialoguesDemarrageQt dialogues;
    const CFabriquePages fabrique = CFabriquePages::PagesScanBench();
    EnregistrePagesMesure(CRegistrePagesMesure::Instance());
    return LanceScanBench(parametres, dialogues, fabrique);
}
