/*
 * A scrolling column of pages, each under a title button that folds it away or opens it.
 * InsertPage adds a button and page pair, and the index it returns is used by the other methods.
 * Button state and page visibility are kept in step by ExpandPage, whether code or a click starts
 * the change. Pages are only borrowed: the destructor releases them.
 */
#include "shell/RollupCtrl.h"

#include "shell/ControlId.h"

#include <QToolButton>
#include <QVBoxLayout>

CRollupCtrl::CRollupCtrl(QWidget* parent)
    : QScrollArea(parent), m_pColonne(new QWidget), m_pDisposition(new QVBoxLayout(m_pColonne))
{
    m_pDisposition->setContentsMargins(2, 2, 2, 2);
    m_pDisposition->setSpacing(2);
    m_pDisposition->addStretch();
    setWidget(m_pColonne);
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
}

CRollupCtrl::~CRollupCtrl()
{
    // The column deletes its child widgets when the base class goes, so the pages must be detached
    // before that. Null entries are skipped.
    for (SPage& page : m_Pages)
        if (page.page)
        {
            page.page->hide();
            page.page->setParent(nullptr);
        }
}

bool CRollupCtrl::Create(QWidget* parent, const QRect& rect, int id)
{
    setParent(parent);
    setGeometry(rect);
    SetControlId(*this, id);
    // Changing a widget's parent hides it, so show() comes last.
    show();
    return true;
}

int CRollupCtrl::InsertPage(const QString& title, QWidget* page)
{
    auto* titre = new QToolButton(m_pColonne);
    titre->setText(title);
    titre->setCheckable(true);
    titre->setChecked(true);
    titre->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    titre->setArrowType(Qt::DownArrow);
    titre->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // Each entry takes two layout places: index 2 puts its title at 4 and its page at 5.
    const int index = static_cast<int>(m_Pages.size());
    // Before the stretch that keeps the pages at the top.
    m_pDisposition->insertWidget(2 * index, titre);
    // The layout makes the page a child of the column.
    m_pDisposition->insertWidget(2 * index + 1, page);
    page->show();
    m_Pages.push_back({titre, page});
    // The captured index stays right because entries are only appended. The button was checked
    // before this connection, so that didn't trigger it.
    connect(titre, &QToolButton::toggled, this, [this, index](bool open) { ExpandPage(index, open); });
    return index;
}

QWidget* CRollupCtrl::Donne_Page(int index) const
{
    return index >= 0 && index < GetPagesCount() ? m_Pages[static_cast<std::size_t>(index)].page.data()
                                                 : nullptr;
}

QToolButton* CRollupCtrl::Donne_Titre(int index) const
{
    return index >= 0 && index < GetPagesCount() ? m_Pages[static_cast<std::size_t>(index)].titre : nullptr;
}

void CRollupCtrl::ExpandPage(int index, bool open)
{
    if (index < 0 || index >= GetPagesCount())
        return;
    SPage& page = m_Pages[static_cast<std::size_t>(index)];
    if (page.page)
        page.page->setVisible(open);
    page.titre->setArrowType(open ? Qt::DownArrow : Qt::RightArrow);
    // This emits toggled, which calls ExpandPage again with the same value; that second call finds
    // the button already matching and stops.
    if (page.titre->isChecked() != open)
        page.titre->setChecked(open);
}

bool CRollupCtrl::IsPageExpanded(int index) const
{
    const QWidget* page = Donne_Page(index);
    // isHidden() rather than isVisible(): an open page still counts as expanded while the whole
    // control is hidden.
    return page && !page->isHidden();
}
