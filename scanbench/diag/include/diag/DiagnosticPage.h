#pragma once

#include "shell/DiagnosticInterface.h"

#include "runtime/ScannerTq4400ConfigInterface.h"

#include "platform/window.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CDiagnosticPageManager;
class CScannerTq4400;
class GraphModel;

// What the diagnostic page's window offers its logic: the test list, the controls by id, the
// log, the chart and help panes, the timer and the dialogs the page opens.
class CDiagnosticPageFenetre
{
  public:
    virtual void ListeVide() = 0;
    // The new line's index.
    virtual int ListeAjoute(const std::string& texte, int test) = 0;
    virtual int ListeNbLignes() const = 0;
    virtual int ListeDonneTest(int ligne) const = 0;
    // -1: none.
    virtual int ListeSelection() const = 0;
    virtual void ListeSelectionne(int ligne) = 0;
    virtual void ListeCoche(int ligne, bool coche) = 0;
    virtual void ListeFocus() = 0;

    virtual bool Existe(int id) const = 0;
    virtual void Texte(int id, const std::string& texte) = 0;
    virtual void Active(int id, bool actif) = 0;
    virtual void Montre(int id, bool visible) = 0;
    virtual void Coche(int id, bool coche) = 0;

    // The log keeps at most CDiagnosticInterface::kMaxLignesLog lines, the oldest going first.
    virtual void LogAjoute(int couleurTexte, int couleurFond, const std::string& texte) = 0;
    virtual void LogSupprimeDerniere() = 0;
    virtual void LogVide() = 0;

    // The chart over frame 1148, made again (null while it does not exist).
    virtual GraphModel* ConstruitGraphe() = 0;
    virtual void DetruitGraphe() = 0;
    virtual GraphModel* Graphe() = 0;
    virtual CDib* CreeDibGraphe(int largeur, int hauteur) = 0;
    // The help viewer over frame 1152 on that page, made again.
    virtual void MontreAide(const std::string& chemin) = 0;
    virtual void DetruitAide() = 0;

    virtual CProgressInterface* Progression() = 0;
    virtual HWND Fenetre() const = 0;
    virtual void DemarreTimer(std::uintptr_t id, unsigned millisecondes) = 0;
    virtual void ArreteTimer(std::uintptr_t id) = 0;

    // The flash wait dialog, shown and drawn at once; its display.
    virtual CDiagnosticInterface* OuvreAttenteFlash(const std::string& titre) = 0;
    virtual void FermeAttenteFlash() = 0;
    // The CD save dialog, modal.
    virtual void OuvreSaveCD(CDiagnosticPageManager& manager, int genre,
                             const std::vector<std::string>& chemins, const std::string& label) = 0;

  protected:
    ~CDiagnosticPageFenetre() = default;
};

// The operator's face of the diagnostic engine: it owns the manager, which draws through this
// display; the page forwards the driver's notifications to the current test and shows the
// chart or the test's help in one area. The production and technician pages differ in how
// tests are chosen. GUI thread only.
class CDiagnosticPage : public CDiagnosticInterface, public CScannerTq4400ConfigInterface
{
  public:
    static constexpr int IDC_LISTE = 1469;
    static constexpr int IDC_LOG = 1470;
    static constexpr int IDC_TITRE = 1473;
    static constexpr int IDC_VERSION = 1477;
    static constexpr int IDC_ETAT = 1475;
    static constexpr int IDC_INSTRUCTION = 1476;
    static constexpr int IDC_RESULTAT = 1479;
    static constexpr int IDC_CONSEIL = 1480;
    static constexpr int IDC_TEXTE_SCANNER = 1481;
    static constexpr int IDC_TEXTE_OPERATEUR = 1482;
    static constexpr int IDC_RUN = 1467;
    static constexpr int IDC_ABORT = 1483;
    static constexpr int IDC_ACCEPT = 1471;
    static constexpr int IDC_REJECT = 1472;
    static constexpr int IDC_INCONNU = 1474;
    static constexpr int IDC_RESULTATS = 1662;
    static constexpr int IDC_AIDE = 1663;
    static constexpr int IDC_PROGRESSION = 1847;
    static constexpr int IDC_PASSE_VUE = 1373;
    static constexpr int IDC_CADRE_GRAPHE = 1148;
    static constexpr int IDC_CADRE_AIDE = 1152;
    static constexpr unsigned ID_TIMER = 1024;
    static constexpr unsigned PERIODE_TIMER_MS = 1000;
    static constexpr int MAX_COURBES = 32;
    static constexpr int FICHIER_FLASH_ETAT = 128;
    // The flash copy is read into "<name>_<process>_<n><extension>" under the data root, a file of this
    // program's own removed once read: another program reading its own scanner's copy has another.
    static constexpr const char* FICHIER_ETAT_NOM = "scanner_state";
    static constexpr const char* FICHIER_ETAT_EXTENSION = ".txt";
    static constexpr const char* TITRE_ATTENTE_FLASH = "Restoring diagnostic state, please wait";
    static constexpr UINT WM_AIDE_LOG = WM_USER + 545;

    // What the page reads of the program: the scanner (may be null), the update-gate mode, the
    // help language (2 French) and the data root where help and state files live.
    struct SContexte
    {
        CScannerTq4400* scanner = nullptr;
        bool modeUpdateGate = false;
        int langueAide = 1;
        std::string dossier = ".";
    };

    CDiagnosticPage(unsigned idModele, std::unique_ptr<CDiagnosticPageManager> manager, SContexte contexte,
                    CDiagnosticPageFenetre& fenetre);
    ~CDiagnosticPage() override;
    CDiagnosticPage(const CDiagnosticPage&) = delete;
    CDiagnosticPage& operator=(const CDiagnosticPage&) = delete;

    // The carrier label of a document type: "135", "APS", "120", "Slide", else "???".
    static const char* TextePasseVue(int typeDocument);

    unsigned Donne_IdModele() const { return m_IdModele; }
    CDiagnosticPageManager& Donne_Manager() { return *m_pManager; }
    bool EstAideAffichee() const { return m_bAideAffichee; }
    bool EstFlashRestaure() const { return m_bFlashRestaure; }
    std::uint32_t Donne_ModeDebugSauve() const { return m_ModeDebugSauve; }

    virtual bool OnInitDialog();
    virtual bool OnSetActive();
    virtual bool OnKillActive();
    void OnTimer(std::uintptr_t id);
    // The driver's notifications and the log's help request go to the current test; false for
    // another message.
    bool OnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& resultat);

    void OnSelChangeListe();
    // An operator's click on a check box: the marks follow the tests again.
    void OnCheckChangeListe() { RafraichitCoches(); }
    void OnRun();
    void OnAbort();
    void OnAccept();
    void OnReject();
    void OnInconnu();
    // The Results (false) or Help (true) button; the other pane is shown when it is not already.
    void OnPane(bool aide);

    // The line of that test selected: its index, -1 when no line shows it.
    virtual int SelectionneTest(int test);
    virtual void Affecte_TexteScanner(const char* texte);
    virtual void Affecte_TexteOperateur(const char* texte);
    virtual void Affecte_OptionGraphe8(bool active);

    // ---- the display the tests draw on
    void SetRange(double xMin, double xMax, double yMin, double yMax) override;
    int AddCurve(const CMeasureVector* values, COLORREF colour, bool autoScaleY) override;
    void ClearCurves() override;
    int NewCurve(COLORREF colour, const char* name) override;
    void AddPoint(int curve, int x, double y) override;
    CDib* CreateGraphDib(int width, int height) override;
    void ResetDisplay(bool keepLog) override;
    void SetTestCheck(int testId, bool checked) override;
    void AddTestLine(int testId, const char* text) override;
    void EnableRun(bool enable) override;
    void EnableAbort(bool enable) override;
    void EnableReject(bool enable) override;
    void EnableAccept(bool enable) override;
    void EnableHelp(bool enable) override;
    void EnableResults(bool enable) override;
    void SetTitleText(const char* text) override;
    void SetVersionText(const char* text) override;
    void SetStateText(const char* text) override;
    void SetInstructionText(const char* text) override;
    void SetResultText(const char* text) override;
    void SetAdviceText(const char* text) override;
    void SetExtraText(const char* text) override;
    void AddLogLine(const char* line) override;
    void AddLogLineColour(int textColour, int backColour, const char* line) override;
    void ShowHelp(const char* topic) override;
    void ReplaceLastLogLine(const char* line) override;
    void RemoveCurve(int curve) override;
    CProgressInterface* Donne_ProgressCtrl() override;
    void ShowProgress(bool visible) override;

    // The configuration decoder's lines go to the log.
    void AjouteLigne(const char* line) override;

    const std::string& Donne_TexteExtra() const { return m_strTexteExtra; }

  protected:
    CDiagnosticPageFenetre& Fenetre() { return m_Fenetre; }
    const SContexte& Contexte() const { return m_Contexte; }
    // The list emptied, filled by the manager, line 0 selected and the selection handled.
    void RafraichitListe();
    void RafraichitCoches();
    void SelectionneEtTraite(int ligne);
    // What Run does for the selected line.
    void LanceTestSelectionne();
    void AfficheTextesManager();

  private:
    // The current test's line marked, then its verdict set (a CDiagnosticPageTest::eVerdict).
    void Verdict(bool coche, int verdict);
    void BasculePane();
    void AffichePane();
    void AffichePaneResultats();
    void ConstruitGraphe();
    void RestaureEtatFlash();
    // The manager brings back the flash copy (empty: none) with the scanner's own file.
    void RestaureEtat(const std::string& copieFlash);
    // The line showing the current test, -1 when none does.
    int LigneTestCourant() const;
    void TraceTimer() const;

    const unsigned m_IdModele;
    std::unique_ptr<CDiagnosticPageManager> m_pManager;
    SContexte m_Contexte;
    CDiagnosticPageFenetre& m_Fenetre;
    std::string m_strTexteExtra;
    std::uint32_t m_ModeDebugSauve = 0;
    bool m_bAideAffichee = false;
    bool m_bFlashRestaure = false;
    // The scanner's own file was brought back, with or without the flash copy.
    bool m_bFichierRepris = false;
};

// Production: tests chosen by category, with the file, identity and CD commands.
class CDiagnosticPageProd : public CDiagnosticPage
{
  public:
    static constexpr unsigned IDD = 196;
    static constexpr int IDC_LOAD = 1468;
    static constexpr int IDC_SAVE = 1466;
    static constexpr int IDC_EDIT = 1465;
    static constexpr int IDC_RESET = 1478;
    static constexpr int IDC_SAVE_CD = 1490;
    // The buttons of categories 1 to 5.
    static constexpr int IDC_CATEGORIES[5] = {1871, 1658, 1659, 1661, 1660};
    static constexpr int TEST_SAUVEGARDE = 130;
    static constexpr int GENRE_CD = 3;
    static constexpr const char* LABEL_CD = "Tq4400Calib";

    // dossierDriver: the driver's data folder, the first folder the CD holds.
    CDiagnosticPageProd(std::unique_ptr<CDiagnosticPageManager> manager, SContexte contexte,
                        CDiagnosticPageFenetre& fenetre, std::string dossierDriver);

    bool OnInitDialog() override;

    void OnCategorie(int categorie);
    void OnReset();
    void OnLoad();
    void OnEdit();
    void OnSave();
    void OnSaveCD();

    void EnableLoad(bool enable) override;
    void EnableSave(bool enable) override;
    void EnableSaveCD(bool enable) override;
    void EnableEdit(bool enable) override;
    void EnableReset(bool enable) override;
    void EnableTestSelection(bool enable) override;
    void Affecte_TexteScanner(const char* texte) override;
    void Affecte_TexteOperateur(const char* texte) override;

  private:
    void CocheCategorie(int categorie);
    bool IdentiteValide();

    std::string m_strDossierDriver;
};

// Technician: tests chosen by topic, automatic tests or settings.
class CDiagnosticPageTec : public CDiagnosticPage
{
  public:
    static constexpr unsigned IDD = 295;
    static constexpr int IDC_AUTO_TESTS = 1849;
    static constexpr int IDC_REGLAGES = 1848;
    // The buttons of topics 0 to 5; the last ("Save") shows with the settings only.
    static constexpr int IDC_THEMES[6] = {1484, 1485, 1486, 1487, 1488, 1846};

    CDiagnosticPageTec(std::unique_ptr<CDiagnosticPageManager> manager, SContexte contexte,
                       CDiagnosticPageFenetre& fenetre);

    bool OnInitDialog() override;

    void OnTheme(int theme);
    void OnAutoTests();
    void OnReglages();
};
