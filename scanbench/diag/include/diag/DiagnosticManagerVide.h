#pragma once

#include "diag/DiagnosticPageManager.h"

#include "shell/ScannerIdentity.h"

#include <string>

// The diagnostic pages' manager while the program runs without the diagnostic engine: no
// test, no category, the engine's commands disabled on the display, nothing saved. The
// identity is the default one and the diagnostic folder "<root>/Diagnostics/".
class CDiagnosticManagerVide : public CDiagnosticPageManager
{
  public:
    explicit CDiagnosticManagerVide(std::string dossier);

    void SetInterface(CDiagnosticInterface* affichage) override;
    void FillTestList() override {}
    int Donne_TestCourant() const override { return m_nTestCourant; }
    void Affecte_TestCourant(int test) override { m_nTestCourant = test; }
    CDiagnosticPageTest* Donne_Test(int) override { return nullptr; }

    int Donne_Categorie() const override { return m_nCategorie; }
    void Affecte_Categorie(int categorie) override { m_nCategorie = categorie; }
    void Affecte_Theme(int theme) override { m_nTheme = theme; }
    bool EstCategorieDisponible(int) const override { return false; }

    bool LoadDiagnosticFile(HWND, const std::string&, bool) override { return false; }
    bool RestoreScannerState(HWND, const std::string&) override { return false; }
    bool SaveDiagnosticFile() override { return false; }
    void ResetResults() override {}
    void ResetAndSaveResults() override {}
    void EditIdentity() override {}
    CScannerIdentity& Donne_Identite() override { return m_Identite; }
    std::string Donne_DiagnosticFolder() const override { return m_strDossier; }
    std::string Donne_TexteScanner() const override { return {}; }
    std::string Donne_TexteOperateur() const override { return {}; }
    void RestoreAcquisitionSetting(bool) override {}

    bool EstFichierDiagnosticSauve() const override { return false; }
    void UpdateIniFiles() override {}
    // Nothing to copy: false, so no success is claimed.
    bool SaveFilesToFlash(CDiagnosticInterface*) override { return false; }

    int Donne_Theme() const { return m_nTheme; }

  private:
    std::string m_strDossier;
    CScannerIdentity m_Identite;
    int m_nTestCourant = 0;
    int m_nCategorie = CATEGORIE_REGLAGES;
    int m_nTheme = 0;
};
