/*
 * Links the application object to the sheet: Prepare fills the sheet, Execute runs it, and its
 * commands come back through OnSheetCommand. Pages of either set go through AjoutePage, which also
 * records the diagnostic page for the save at exit. m_App keeps that page as a plain pointer, so
 * it has to be cleared before the page is deleted.
 */
#include "app/ApplicationScanBench.h"

#include "app/MonSheet.h"

#include "shell/FlashDial.h"
#include "shell/LoginManager.h"
#include "shell/TablePages.h"

#include "pages/AttenteDial.h"
#include "shell/DiagnosticSauvegarde.h"

#include <QPushButton>
#include <QWidget>

namespace
{

// The flash wait dialog, without parent, shown at once.
class CAffichageFlashQt : public CAffichageFlash
{
  public:
    // The dialog stays owned here: the returned pointer is valid until Ferme or the end of this
    // object.
    CDiagnosticInterface* Ouvre() override
    {
        m_pDial = std::make_unique<CFlashDial>();
        m_pDial->Create();
        return m_pDial.get();
    }
    void Ferme() override { m_pDial.reset(); }

  private:
    std::unique_ptr<CFlashDial> m_pDial;
};

} // namespace

CApplicationScanBench::CApplicationScanBench(CScanBenchApp& app, const CFabriquePages& fabrique)
    : m_App(app), m_Fabrique(fabrique)
{
}

CApplicationScanBench::~CApplicationScanBench()
{
    // Runs before the base class destructor frees the pages, so m_App does not keep a pointer to a
    // deleted one.
    m_App.Affecte_DiagnosticSauvegarde(nullptr);
}

void CApplicationScanBench::Affecte_DiagnosticSauvegarde(CDiagnosticSauvegarde* diagnostic)
{
    m_App.Affecte_DiagnosticSauvegarde(diagnostic);
}

void CApplicationScanBench::OnSheetInitDialog(QPushButton&, QPushButton& cancel, QPushButton&)
{
    if (!CLoginManager::Donne_Instance()->EstSuperUser())
        return;
    cancel.show();
    cancel.setText("User / S.U.");
    // With this id the button's click reaches OnSheetCommand as the switch, no longer as a cancel.
    CMonSheet::AffecteIdBouton(cancel, ID_SUPER_UTILISATEUR);
}

void CApplicationScanBench::AjoutePage(int code)
{
    const SDescriptionPage* description = DescriptionPage(code);
    if (!description)
        return;
    std::unique_ptr<QWidget> page = m_Fabrique.Cree(code);
    if (!page)
        return;
    // The diagnostic page of the set (the last one added) is the one saved at exit.
    if (code == 2 || code == 3)
        m_App.Affecte_DiagnosticSauvegarde(dynamic_cast<CDiagnosticSauvegarde*>(page.get()));
    // Has to follow the cast above, since the move leaves page empty.
    AddPage(std::move(page), description->nTemplate, std::string(description->strLegende));
}

void CApplicationScanBench::CreePages()
{
    if (m_App.EstSuperUtilisateur())
    {
        for (const int code : PagesSuperUtilisateur())
            AjoutePage(code);
        return;
    }
    for (const int code : CLoginManager::Donne_Instance()->Donne_PagesLogin())
        AjoutePage(code);
}

// A closed diagnostic page no longer answers for the save at exit.
void CApplicationScanBench::OnPageRetiree(QWidget& page)
{
    // The comparison matters during a switch: CreePages records the new diagnostic page before the
    // old ones are closed, and clearing without it would lose the new one.
    if (auto* diagnostic = dynamic_cast<CDiagnosticSauvegarde*>(&page);
        diagnostic && diagnostic == m_App.Donne_DiagnosticSauvegarde())
        m_App.Affecte_DiagnosticSauvegarde(nullptr);
}

bool CApplicationScanBench::OnSheetCommand(int commande, long)
{
    // True lets the window close itself; for FinFeuille the sheet is ended here instead, so the
    // answer is false.
    if (commande == CScanBenchApp::COMMANDE_FERMER || commande == CScanBenchApp::COMMANDE_WM_CLOSE)
    {
        CAffichageFlashQt flash;
        switch (m_App.DemandeFermeture(commande, &flash))
        {
        case CScanBenchApp::eFermeture::FermetureFenetre:
            return true;
        case CScanBenchApp::eFermeture::FinFeuille:
            FermeFeuille(1);
            return false;
        case CScanBenchApp::eFermeture::Continuer:
            return false;
        }
    }
    if (commande == ID_SUPER_UTILISATEUR)
        BasculeSuperUtilisateur();
    return false;
}

void CApplicationScanBench::BasculeSuperUtilisateur()
{
    // The order counts: the mode changes first because CreePages picks the set from it, and the
    // old pages are remembered before new ones are added behind them, so ReconstruitPages removes
    // only the old.
    m_App.BasculeSuperUtilisateur();
    CAttenteDial attente;
    attente.Create();
    MemorisePages();
    CreePages();
    ReconstruitPages(&attente);
}

void CApplicationScanBench::Prepare()
{
    CMonSheet& feuille = Donne_Feuille();
    feuille.setWindowTitle(QString::fromStdString(m_App.Donne_Titre()));
    feuille.InitDialog();
    CreePages();
    // Comes last, as the size depends on the tabs and pages already added.
    feuille.resize(feuille.TailleInitiale(QSize(800, 560)));
}

int CApplicationScanBench::Execute()
{
    return Donne_Feuille().exec();
}
