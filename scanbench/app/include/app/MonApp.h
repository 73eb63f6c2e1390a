#pragma once

#include <memory>
#include <string>
#include <vector>

class CMonSheet;
class QPushButton;
class QWidget;

// The generic monitor application: it owns the main sheet and every page put
// into it, closes the pages a rebuild removes, and calls its hooks.
class CMonApp
{
  public:
    CMonApp();
    virtual ~CMonApp();
    CMonApp(const CMonApp&) = delete;
    CMonApp& operator=(const CMonApp&) = delete;

    virtual void OnSheetInitDialog(QPushButton& ok, QPushButton& cancel, QPushButton& close);
    // True when the sheet may close itself (a close request of the window).
    virtual bool OnSheetCommand(int commande, long parametre);
    virtual void CreePages() {}
    // A page leaves the sheet and is about to be closed.
    virtual void OnPageRetiree(QWidget&) {}

    void AddPage(std::unique_ptr<QWidget> page, int templateId, const std::string& legende);
    void MemorisePages();
    // Takes the remembered pages off the front of the sheet and closes them,
    // keeps the buttons below the tabs, and shows page 0.
    void ReconstruitPages(QWidget* attente);
    void FermeFeuille(int resultat);
    // Deletes every page (ExitInstance).
    void LiberePages();

    CMonSheet& Donne_Feuille() { return *m_pFeuille; }
    const std::vector<std::unique_ptr<QWidget>>& Donne_Pages() const { return m_vPages; }

  private:
    void RetirePremierePage();

    std::unique_ptr<CMonSheet> m_pFeuille;
    std::vector<std::unique_ptr<QWidget>> m_vPages;
    int m_nNbRangees = 0;
    int m_nNbPages = 0;
};
