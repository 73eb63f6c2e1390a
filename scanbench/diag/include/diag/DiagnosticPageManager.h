#pragma once

#include "shell/DiagnosticSauvegarde.h"

#include "platform/win_types.h"

#include <string>

class CDiagnosticInterface;
class CScannerIdentity;

// One diagnostic test as the diagnostic page drives it. Everything runs on the GUI thread.
class CDiagnosticPageTest
{
  public:
    enum eVerdict
    {
        VERDICT_INCONNU,
        VERDICT_ACCEPTE,
        VERDICT_REJETE
    };

    // Shows the test's texts, command states and check mark on the display.
    virtual void UpdateInterface(bool montreTitre) = 0;
    // Runs (or aborts) the test; the window receives the driver's notifications meanwhile.
    virtual void Run(HWND fenetre) = 0;
    virtual void Abort(HWND fenetre) = 0;
    // The operator's verdict, with an update of the display.
    virtual void SetVerdict(eVerdict verdict) = 0;
    // What the test list's check mark shows: a verdict Accepted or Useless that a file records.
    virtual bool EstCoche() const = 0;
    // The driver's notifications WM_APP+1 to +6, +9 and +10 and the log's help request;
    // false for another message.
    virtual bool HandleMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& resultat) = 0;
    // Ends in the display's ShowHelp with the test's topic.
    virtual void ShowHelp() = 0;
    // The operator selected the test: the page window (null: none) receives the driver's
    // notifications from now on, and the test's help shows.
    virtual void Select(HWND page) = 0;

  protected:
    ~CDiagnosticPageTest() = default;
};

// The diagnostic manager as its page owns and drives it: the tests of the current category,
// topic and login, the diagnostic file, the identity and the exit's save. Categories: 0
// automatic tests, 1 pre-sets, 2 settings, 3 checks, 4 validations, 5 debug; topics: 0
// scanner, 1 135, 2 APS, 3 120, 4 slide, 5 save.
class CDiagnosticPageManager : public CDiagnosticSauvegarde
{
  public:
    static constexpr int CATEGORIE_AUTO = 0;
    static constexpr int CATEGORIE_REGLAGES = 2;
    static constexpr int NB_CATEGORIES = 6;

    virtual ~CDiagnosticPageManager() = default;

    // The display every test draws on (null: none).
    virtual void SetInterface(CDiagnosticInterface* affichage) = 0;
    // One AddTestLine on the display per test of the current category, topic and login.
    virtual void FillTestList() = 0;
    virtual int Donne_TestCourant() const = 0;
    virtual void Affecte_TestCourant(int test) = 0;
    // Null for an id that names no test.
    virtual CDiagnosticPageTest* Donne_Test(int test) = 0;

    virtual int Donne_Categorie() const = 0;
    virtual void Affecte_Categorie(int categorie) = 0;
    virtual void Affecte_Theme(int theme) = 0;
    virtual bool EstCategorieDisponible(int categorie) const = 0;

    // An empty path with demande lets the operator choose the file; false when nothing was loaded.
    virtual bool LoadDiagnosticFile(HWND fenetre, const std::string& chemin, bool demande) = 0;
    // The page's first showing: the state read from the scanner's flash (empty path: none was read)
    // brought back with the scanner's own diagnostic file of this PC, so that neither loses what it
    // records later than the other; false when neither could be read. A later call (the flash was not
    // ready before) merges the flash copy into the state held.
    virtual bool RestoreScannerState(HWND fenetre, const std::string& copieFlash) = 0;
    virtual bool SaveDiagnosticFile() = 0;
    // Every test back to its first state.
    virtual void ResetResults() = 0;
    // The technician's Reset: the same, recorded in the diagnostic file so that it holds.
    virtual void ResetAndSaveResults() = 0;
    virtual void EditIdentity() = 0;
    virtual CScannerIdentity& Donne_Identite() = 0;
    // Ends with a separator.
    virtual std::string Donne_DiagnosticFolder() const = 0;
    // The scanner's result folder, by the one rule the diagnostic file and the tests' files follow; ends with
    // a separator.
    virtual std::string Donne_DossierResultats();
    // False, the technician told why, when no disc of the results may be written now.
    virtual bool PeutGraverResultats() { return true; }
    virtual std::string Donne_TexteScanner() const = 0;
    virtual std::string Donne_TexteOperateur() const = 0;
    // Puts the driver's acquisition setting back as the diagnostics found it (or as they need it).
    virtual void RestoreAcquisitionSetting(bool pourDiagnostics) = 0;
};
