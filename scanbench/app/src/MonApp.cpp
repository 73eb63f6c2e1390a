#include "app/MonApp.h"

#include "app/BarreOnglets.h"
#include "app/MonSheet.h"

#include <QApplication>
#include <QPushButton>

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
    for (int i = 0; i < m_nNbPages; ++i)
    {
        if (attente)
            QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        m_pFeuille->RemovePage(0);
    }
    m_nNbPages = 0;
    if (attente)
        attente->hide();
    m_pFeuille->setEnabled(true);
    m_pFeuille->setUpdatesEnabled(true);
    // The sheet grows or shrinks with its rows so that the buttons stay below the tabs.
    const int delta = (m_pFeuille->Donne_Onglets().Donne_NbRangees() - m_nNbRangees) * hauteurRangee;
    if (delta != 0)
        m_pFeuille->resize(m_pFeuille->width(), m_pFeuille->height() + delta);
    m_pFeuille->SetActivePage(0);
    QApplication::restoreOverrideCursor();
}

void CMonApp::FermeFeuille(int resultat)
{
    m_pFeuille->done(resultat);
}

void CMonApp::LiberePages()
{
    m_vPages.clear();
}
