#pragma once

#include "app/FabriquePages.h"
#include "app/MonApp.h"

#include "shell/ScanBenchApp.h"

class CDiagnosticSauvegarde;

// scanbench's windows over its application object: the pages of the login
// or of the super-user set, the "User / S.U." switch, and the close requests.
class CApplicationScanBench : public CMonApp
{
  public:
    static constexpr int ID_SUPER_UTILISATEUR = 1383;

    CApplicationScanBench(CScanBenchApp& app, const CFabriquePages& fabrique);
    ~CApplicationScanBench() override;

    void OnSheetInitDialog(QPushButton& ok, QPushButton& cancel, QPushButton& close) override;
    bool OnSheetCommand(int commande, long parametre) override;
    void CreePages() override;
    void OnPageRetiree(QWidget& page) override;

    // The title, the sheet's buttons and the pages; then the sheet runs
    // modally until a close is confirmed.
    void Prepare();
    int Execute();

    // A page that holds the diagnostic manager tells so when it is built.
    void Affecte_DiagnosticSauvegarde(CDiagnosticSauvegarde* diagnostic);

  private:
    void AjoutePage(int code);
    void BasculeSuperUtilisateur();

    CScanBenchApp& m_App;
    const CFabriquePages& m_Fabrique;
};
