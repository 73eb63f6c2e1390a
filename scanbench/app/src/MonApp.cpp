#include "app/MonApp.h"

#include "app/BarreOnglets.h"
#include "app/MonSheet.h"

#include "platform/message_pump.h"

#include <QApplication>
#include <QPushButton>
#include <QScreen>

#include <algorithm>

CMonApp::CMonApp() : m_pFeuille(std::make_unique<CMonSheet>())
{
    m_pFeuille->Affecte_Proprietaire(this);
}

CMonApp::~CMonApp()
{
    LiberePages();
    m_pFeuille.reset();
}

void CMonApp::OnSheetInitDialog(QPushButton&, QPushButton&, QPushButton&) {}

bool CMonApp::OnSheetCommand(int, long)
{
    return false;
}

void CMonApp::AddPage(std::unique_ptr<QWidget> page, int templateId, const std::string& legende)
{
    page->setProperty("tqTemplate", templateId);
    m_pFeuille->AddPage(page.get(), QString::fromStdString(legende));
    m_vPages.push_back(std::move(page));
}

void CMonApp::MemorisePages()
{
    m_nNbPages = m_pFeuille->GetPageCount();
    m_nNbRangees = m_pFeuille->Donne_Onglets().Donne_NbRangees();
}

void CMonApp::ReconstruitPages(QWidget* attente)
{
    const int hauteurRangee = m_pFeuille->Donne_Onglets().Donne_HauteurRangee();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The sheet stays shown but frozen while its pages change: hiding a dialog that runs its own loop
    // would end that loop, and the program with it.
    m_pFeuille->setUpdatesEnabled(false);
    m_pFeuille->setEnabled(false);
    if (attente)
        attente->show();
    // The wait box paints between two pages; a timer or a message of a page waits for the new pages.
    for (int i = 0; i < m_nNbPages; ++i)
    {
        if (attente)
            platform::paint_windows();
        RetirePremierePage();
    }
    m_nNbPages = 0;
    if (attente)
        attente->hide();
    m_pFeuille->setEnabled(true);
    m_pFeuille->setUpdatesEnabled(true);
    // The sheet grows or shrinks with its rows so that the buttons stay below the tabs.
    const int delta = (m_pFeuille->Donne_Onglets().Donne_NbRangees() - m_nNbRangees) * hauteurRangee;
    // Never past the screen's free area: a page that no longer fits scrolls.
    if (delta != 0)
    {
        QSize taille(m_pFeuille->width(), m_pFeuille->height() + delta);
        if (const QScreen* ecran = m_pFeuille->screen())
            taille = taille.boundedTo(ecran->availableSize());
        m_pFeuille->resize(taille);
    }
    m_pFeuille->SetActivePage(0);
    QApplication::restoreOverrideCursor();
}

// A page that leaves the sheet is closed at once: what it started stops as at its own close,
// and no other old page is made active on the way.
void CMonApp::RetirePremierePage()
{
    QWidget* page = m_pFeuille->GetPage(0);
    if (!page)
        return;
    m_pFeuille->RemovePage(0, false);
    const auto possedee = std::find_if(m_vPages.begin(), m_vPages.end(),
                                       [page](const std::unique_ptr<QWidget>& p) { return p.get() == page; });
    if (possedee == m_vPages.end())
        return;
    OnPageRetiree(*page);
    m_vPages.erase(possedee);
}

void CMonApp::FermeFeuille(int resultat)
{
    m_pFeuille->done(resultat);
}

void CMonApp::LiberePages()
{
    m_vPages.clear();
}
