/*
 * Shows the text lines of a status and log page in a list with three command buttons. The page
 * object produces the lines and the selection; the view runs a command on it and then brings the
 * list up to date. Rafraichit also runs when the page asks for the list to be shown again.
 */
#include "pages/StatusPageVue.h"

#include "shell/ControlId.h"

#include <QFontDatabase>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

CStatusPageVue::CStatusPageVue(CScannerTq4400* scanner, QWidget* parent)
    : CPropertyPageMsg(CStatusPage::IDD, parent), m_Page(scanner), m_pListe(new QListWidget(this)),
      m_pShowStatus(new QPushButton("Show Status", this)), m_pShowLog(new QPushButton("Show Log", this)),
      m_pClearPage(new QPushButton("Clear Page", this))
{
    setWindowTitle("Scanner Status & Log ");
    m_pListe->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    m_pListe->setSelectionMode(QAbstractItemView::SingleSelection);
    SetControlId(*m_pListe, CStatusPage::IDC_LISTE);
    SetControlId(*m_pShowStatus, CStatusPage::IDC_SHOW_STATUS);
    SetControlId(*m_pShowLog, CStatusPage::IDC_SHOW_LOG);
    SetControlId(*m_pClearPage, CStatusPage::IDC_CLEAR_PAGE);

    auto* boutons = new QHBoxLayout;
    for (QPushButton* bouton : {m_pShowStatus, m_pShowLog, m_pClearPage})
    {
        // Keeps Enter in a dialog from pressing one of these buttons.
        bouton->setAutoDefault(false);
        boutons->addWidget(bouton);
    }
    boutons->addStretch();
    auto* colonne = new QVBoxLayout(this);
    colonne->addWidget(m_pListe, 1);
    colonne->addLayout(boutons);

    // The list stays hidden while a decoder fills it.
    m_Page.Affecte_Visibilite(
        [this](bool visible)
        {
            // Filled before it is shown, so the list appears with its new lines already in place.
            if (visible)
                Rafraichit();
            m_pListe->setVisible(visible);
        });
    connect(m_pShowStatus, &QPushButton::clicked, this, [this] { Commande(&CStatusPage::OnShowStatus); });
    connect(m_pShowLog, &QPushButton::clicked, this, [this] { Commande(&CStatusPage::OnShowLog); });
    connect(m_pClearPage, &QPushButton::clicked, this, [this] { Commande(&CStatusPage::OnClearPage); });
}

CStatusPageVue::~CStatusPageVue() = default;

// Returns null when no button carries the id.
QPushButton* CStatusPageVue::Donne_Bouton(int id) const
{
    for (QPushButton* bouton : {m_pShowStatus, m_pShowLog, m_pClearPage})
        if (ControlId(*bouton) == id)
            return bouton;
    return nullptr;
}

void CStatusPageVue::Commande(void (CStatusPage::*commande)())
{
    (m_Page.*commande)();
    Rafraichit();
}

// The list follows the page's lines: new ones are appended, a cleared page empties it.
void CStatusPageVue::Rafraichit()
{
    const auto& lignes = m_Page.Donne_Lignes();
    // More rows than lines can only mean that the page dropped lines, so the list starts again
    // from empty.
    if (static_cast<std::size_t>(m_pListe->count()) > lignes.size())
        m_pListe->clear();
    for (std::size_t i = static_cast<std::size_t>(m_pListe->count()); i < lignes.size(); ++i)
        m_pListe->addItem(QString::fromStdString(lignes[i]));
    // A selection of -1 leaves no current row, hence the test before scrolling to the current
    // item.
    m_pListe->setCurrentRow(m_Page.Donne_Selection());
    if (m_Page.Donne_Selection() >= 0)
        m_pListe->scrollToItem(m_pListe->currentItem());
}
