/*
 * Joins the page logic held in m_pPage to the Qt widgets that show it. The private base
 * CDiagnosticPageFenetre is the logic's way to the screen: its calls name controls by integer id,
 * and the overrides declared here apply them to widgets. The public side serves the property
 * sheet, through the initialisation and activation calls, and the saving of the diagnostic files.
 */
#pragma once

#include "diag/DiagnosticPage.h"

#include "shell/DiagnosticSauvegarde.h"
#include "shell/PropertyPageSizable.h"

#include <QPointer>

#include <functional>
#include <map>
#include <memory>
#include <string>

class CBarreProgression;
class CDiagnosticHelpDlg;
class CFlashDial;
class CGraphWnd;
class CLogListBox;
class QFrame;
class QLabel;
class QListWidget;
class QPushButton;

// A diagnostic page on screen, production or technician: the test list, the test's texts, the
// log, the chart or help pane and the commands. The program's exit saves through it.
class CDiagnosticPageVue : public CPropertyPageMsg,
                           public CDiagnosticSauvegarde,
                           private CDiagnosticPageFenetre
{
    Q_OBJECT

  public:
    // Set once by the constructor and const afterwards: a page cannot change kind during its life.
    // Each kind has its own builder of commands below.
    enum class eGenre
    {
        Production,
        Technicien
    };

    // dossierDriver: the driver's data folder, the first folder of a CD (production page).
    CDiagnosticPageVue(eGenre genre, std::unique_ptr<CDiagnosticPageManager> manager,
                       CDiagnosticPage::SContexte contexte, const std::string& dossierDriver = {},
                       QWidget* parent = nullptr);
    // Defined out of line because CFlashDial is only forward declared here, and destroying the
    // unique_ptr that holds it needs the complete type.
    ~CDiagnosticPageVue() override;

    // Dereferences m_pPage without a test, so it may be called only while the page logic exists.
    CDiagnosticPage& Donne_Page() { return *m_pPage; }
    eGenre Donne_Genre() const { return m_Genre; }

    bool OnInitDialog() override;
    bool OnSetActive() override;
    bool OnKillActive() override;

    bool EstFichierDiagnosticSauve() const override;
    void UpdateIniFiles() override;
    bool SaveFilesToFlash(CDiagnosticInterface* affichage) override;

    // Null while the help pane shows.
    CGraphWnd* Donne_Graphe() const;
    // Null while the results pane shows.
    CDiagnosticHelpDlg* Donne_Aide() const;
    CLogListBox* Donne_Log() const { return m_pLog; }
    QListWidget* Donne_Liste() const { return m_pListe; }

  protected:
    void OnTimer(std::uintptr_t id) override;
    void OnMessage(const MSG& message) override;

  private:
    void ConstruitControles();
    QWidget* ConstruitCommandesProduction();
    QWidget* ConstruitCommandesTechnicien();
    QWidget* Controle(int id) const;
    // Tags the control with its id and keeps it for the logic.
    QWidget* Garde(QWidget* controle, int id);
    QPushButton* Bouton(const char* legende, int id, std::function<void()> action, bool cochable);

    void ListeVide() override;
    int ListeAjoute(const std::string& texte, int test) override;
    int ListeNbLignes() const override;
    int ListeDonneTest(int ligne) const override;
    int ListeSelection() const override;
    void ListeSelectionne(int ligne) override;
    void ListeCoche(int ligne, bool coche) override;
    void ListeFocus() override;
    bool Existe(int id) const override;
    void Texte(int id, const std::string& texte) override;
    void Active(int id, bool actif) override;
    void Montre(int id, bool visible) override;
    void Coche(int id, bool coche) override;
    void LogAjoute(int couleurTexte, int couleurFond, const std::string& texte) override;
    void LogSupprimeDerniere() override;
    void LogVide() override;
    GraphModel* ConstruitGraphe() override;
    void DetruitGraphe() override;
    GraphModel* Graphe() override;
    CDib* CreeDibGraphe(int largeur, int hauteur) override;
    void MontreAide(const std::string& chemin) override;
    void DetruitAide() override;
    CProgressInterface* Progression() override;
    HWND Fenetre() const override { return Donne_Fenetre(); }
    void DemarreTimer(std::uintptr_t id, unsigned millisecondes) override;
    void ArreteTimer(std::uintptr_t id) override;
    CDiagnosticInterface* OuvreAttenteFlash(const std::string& titre) override;
    void FermeAttenteFlash() override;
    void OuvreSaveCD(CDiagnosticPageManager& manager, int genre, const std::vector<std::string>& chemins,
                     const std::string& label) override;

    const eGenre m_Genre;
    std::unique_ptr<CDiagnosticPage> m_pPage;
    // The plain widget pointers start null, and accessors such as Donne_Liste() return them as
    // they stand, so a caller gets null as long as the controls have not been made.
    QListWidget* m_pListe = nullptr;
    CLogListBox* m_pLog = nullptr;
    CBarreProgression* m_pProgression = nullptr;
    QFrame* m_pCadreGraphe = nullptr;
    QFrame* m_pCadreAide = nullptr;
    // A QPointer turns null by itself when its widget is destroyed. A chart or help pane deleted
    // by its Qt parent therefore leaves no dangling pointer in these two members.
    QPointer<CGraphWnd> m_pGraphe;
    QPointer<CDiagnosticHelpDlg> m_pAide;
    std::unique_ptr<CFlashDial> m_pAttenteFlash;
    // Holds one widget per id, since a map key is unique. The pointers do not own the widgets:
    // removing an entry destroys nothing.
    std::map<int, QWidget*> m_Controles;
};
