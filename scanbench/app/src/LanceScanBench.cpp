/*
 * Runs the program from its start to its exit code: the application first, then its windows, then
 * the release of the pages and of the scanner.
 */
#include "app/LanceScanBench.h"

#include "app/ApplicationScanBench.h"

#include "shell/ScanBenchApp.h"

int LanceScanBench(const std::vector<std::string>& parametres, CDialoguesDemarrage& dialogues,
                   const CFabriquePages& fabrique)
{
    CScanBenchApp app(dialogues);
    // Tested before Prepare(), so a refused start ends without reading the parameters.
    if (app.EstRefuse())
        return app.Donne_CodeSortie();
    if (!app.Prepare(parametres))
        return app.Donne_CodeSortie();
    {
        CApplicationScanBench fenetres(app, fabrique);
        fenetres.Prepare();
        fenetres.Execute();
        // Pages keep the scanner until they are gone: they go first.
        fenetres.LiberePages();
        app.DeconnecteScanner();
    }
    return 0;
}
