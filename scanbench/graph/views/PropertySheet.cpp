/*
 * Runs a modal dialog of tabbed pages in which the current page can refuse to be left. Changing
 * tabs or pressing OK first asks that page through OnKillActive, and a refusal keeps the sheet
 * open on the same tab. m_Active holds the last accepted tab, which trails the tab widget's own
 * index while a change is being decided.
 */
#include "graph/PropertySheet.h"

#include "platform/message_box.h"

#include <QDialogButtonBox>
#include <QTabWidget>
#include <QVBoxLayout>

CPropertyPage::CPropertyPage(const char* caption) : m_Caption(caption) {}

bool CPropertyPage::OnKillActive()
{
    return true;
}

void CPropertyPage::OnSetActive() {}

CPropertySheet::CPropertySheet(const char* title, QWidget* parent)
    : QDialog(parent), m_Tabs(new QTabWidget(this))
{
    setWindowTitle(title);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_Tabs);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &CPropertySheet::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CPropertySheet::reject);
    connect(m_Tabs, &QTabWidget::currentChanged, this, &CPropertySheet::OnTabChanging);
}

void CPropertySheet::AddPage(CPropertyPage* page)
{
    if (!page)
        return;
    m_Tabs->addTab(page, QString::fromStdString(page->Caption()));
    // The first addTab makes the tab widget signal a change, so OnTabChanging may have activated
    // the page already; the test avoids a second OnSetActive.
    if (m_Active < 0)
    {
        m_Active = m_Tabs->indexOf(page);
        page->OnSetActive();
    }
}

int CPropertySheet::GetPageCount() const
{
    return m_Tabs->count();
}

CPropertyPage* CPropertySheet::GetPage(int index) const
{
    return qobject_cast<CPropertyPage*>(m_Tabs->widget(index));
}

CPropertyPage* CPropertySheet::GetActivePage() const
{
    return GetPage(m_Active);
}

bool CPropertySheet::SetActivePage(int index)
{
    if (index < 0 || index >= m_Tabs->count())
        return false;
    m_Tabs->setCurrentIndex(index);
    // OnTabChanging has run by now, so a different m_Active means the current page refused.
    return m_Active == index;
}

void CPropertySheet::OnTabChanging(int index)
{
    if (index == m_Active)
        return;
    // A page with a refused value keeps the focus.
    if (CPropertyPage* leaving = GetPage(m_Active); leaving && !leaving->OnKillActive())
    {
        // The tab widget has already switched, so it is switched back without signalling another
        // change.
        const QSignalBlocker blocker(m_Tabs);
        m_Tabs->setCurrentIndex(m_Active);
        return;
    }
    m_Active = index;
    if (CPropertyPage* page = GetPage(index))
        page->OnSetActive();
}

int CPropertySheet::DoModal()
{
    return exec() == QDialog::Accepted ? IDOK : IDCANCEL;
}

void CPropertySheet::accept()
{
    // The other pages were asked when they were left, so only the current one remains.
    if (CPropertyPage* active = GetActivePage(); active && !active->OnKillActive())
        return;
    QDialog::accept();
}
