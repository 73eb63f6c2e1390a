/*
 * Adds to a host page a history of measured positions: a checkable list, a line for the previous
 * value, one for the actual value and a button that empties the history. CListeCochable and
 * CLigneSerie wrap the widgets so that a CMeasureSeries can write into them. Affecte_Series
 * chooses the series the display methods work on, and a null one turns them into no-ops. The
 * selected row is kept in m_nIndex, which is where Stocke writes.
 */
#include "measure/HistoriquePositions.h"

#include "shell/ControlId.h"
#include "shell/PropertyPageSizable.h"
#include "shell/PropertySheetSizable.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalBlocker>

// Blocked signals keep the loss of the selection from reaching OnListe, so m_nIndex is unchanged
// by the clearing.
void CListeCochable::Vide()
{
    const QSignalBlocker bloque(m_pListe);
    m_pListe->clear();
}

void CListeCochable::AjouteLigne(const std::string& texte)
{
    const QSignalBlocker bloque(m_pListe);
    // Giving the list as parent appends the item and hands over its ownership. The check state set
    // afterwards would otherwise raise itemChanged for each added line.
    auto* ligne = new QListWidgetItem(QString::fromStdString(texte), m_pListe);
    ligne->setFlags(ligne->flags() | Qt::ItemIsUserCheckable);
    ligne->setCheckState(Qt::Unchecked);
}

void CListeCochable::CocheLigne(int index, bool coche)
{
    // OnListe listens to itemChanged and asks for the checks again, so an announced change would
    // re-enter it. An index outside the list gives a null item and is ignored.
    const QSignalBlocker bloque(m_pListe);
    if (QListWidgetItem* ligne = m_pListe->item(index))
        ligne->setCheckState(coche ? Qt::Checked : Qt::Unchecked);
}

// The selection made here is not announced, so m_nIndex does not follow it.
void CListeCochable::SelectionneEnHaut(int index)
{
    const QSignalBlocker bloque(m_pListe);
    QListWidgetItem* ligne = m_pListe->item(index);
    m_pListe->setCurrentItem(ligne);
    if (ligne)
        m_pListe->scrollToItem(ligne, QAbstractItemView::PositionAtTop);
}

// Both deltas are zeroed first, so a page without a sheet reports no size change.
void DeltaFeuille(const CPropertyPageSizable& page, int largeur, int hauteur, int& dx, int& dy)
{
    dx = dy = 0;
    if (page.Donne_Feuille())
        page.Donne_Feuille()->GetSizeDelta(largeur, hauteur, dx, dy);
}

void CLigneSerie::Affecte_Texte(const std::string& texte)
{
    m_pLigne->setText(QString::fromStdString(texte));
    // The label's start, where the line differs from its neighbours.
    m_pLigne->setCursorPosition(0);
}

namespace
{

// The parent comes before the geometry because the coordinates are relative to the page, which
// also becomes the owner. Returning the control's own type lets the constructor use this in its
// initialisers.
template <class W> W* Controle(QWidget& page, W* controle, int id, const QRect& place)
{
    controle->setParent(&page);
    controle->setGeometry(place);
    SetControlId(*controle, id);
    return controle;
}

QLineEdit* LigneLecture()
{
    auto* ligne = new QLineEdit;
    ligne->setReadOnly(true);
    return ligne;
}

} // namespace

// The wrappers take the widget pointers, so the class must declare those pointers ahead of them.
// In a zone 300 high the list covers offsets 96 to 265; bottom() is top + 299, so the actual line
// starts at 270, just below it.
CHistoriquePositions::CHistoriquePositions(QWidget& page, const SIdsHistorique& ids, const QString& titre,
                                           const QRect& zone)
    : QObject(&page), m_Page(page), m_Ids(ids),
      m_pListe(Controle(page, new QListWidget, ids.liste,
                        QRect(zone.left() + 8, zone.top() + 96, zone.width() - 16, zone.height() - 130))),
      m_pPrecedent(Controle(page, LigneLecture(), ids.precedent,
                            QRect(zone.left() + 76, zone.top() + 48, zone.width() - 84, 22))),
      m_pActuel(Controle(page, LigneLecture(), ids.actuel,
                         QRect(zone.left() + 8, zone.bottom() - 29, zone.width() - 16, 22))),
      m_Liste(m_pListe), m_Precedente(m_pPrecedent), m_Actuelle(m_pActuel)
{
    // The frame is created after the list and the lines, so without lower() it would lie over them
    // and take their clicks.
    Controle(page, new QGroupBox(titre), ids.groupe, zone)->lower();
    auto* effacer = Controle(page, new QPushButton("Clear Positions History"), ids.effacer,
                             QRect(zone.left() + 8, zone.top() + 18, zone.width() - 16, 24));
    Controle(page, new QLabel("Previous :"), ids.libellePrecedent,
             QRect(zone.left() + 8, zone.top() + 50, 66, 20));
    Controle(page, new QLabel("Actual :"), ids.libelleActuel,
             QRect(zone.left() + 8, zone.top() + 74, 66, 20));
    m_pListe->setSelectionMode(QAbstractItemView::SingleSelection);
    connect(effacer, &QPushButton::clicked, this, &CHistoriquePositions::OnEfface);
    connect(m_pListe, &QListWidget::itemSelectionChanged, this, &CHistoriquePositions::OnListe);
    // Ticking a box by hand also goes through OnListe, which has the series set the checks again.
    connect(m_pListe, &QListWidget::itemChanged, this, &CHistoriquePositions::OnListe);
}

// Nothing is redrawn here: the caller follows with Remplit, Coche, AffichePrecedente or Montre as
// needed. Without a series the index is -1, which makes Stocke do nothing.
void CHistoriquePositions::Affecte_Series(CMeasureSeries* lignes, bool montree, CMeasureSeries* seconde)
{
    m_bMontree = montree;
    m_pSerie = lignes;
    m_pSeconde = seconde;
    m_nIndex = lignes ? lignes->Donne_IndexCourant() : -1;
}

void CHistoriquePositions::Remplit()
{
    if (m_pSerie)
        m_pSerie->FillListBox(&m_Liste);
}

void CHistoriquePositions::AffichePrecedente()
{
    if (m_pSerie)
        m_pSerie->ShowLine(m_pSerie->Donne_IndexCourant(), &m_Precedente);
}

void CHistoriquePositions::Coche()
{
    if (m_pSerie)
        m_pSerie->SetChecks(&m_Liste);
}

void CHistoriquePositions::Montre()
{
    const bool visible = m_bMontree;
    for (const int id : {m_Ids.libellePrecedent, m_Ids.libelleActuel, m_Ids.groupe, m_Ids.effacer,
                         m_Ids.actuel, m_Ids.precedent, m_Ids.liste})
        if (QWidget* controle = FindControl(m_Page, id))
            controle->setVisible(visible);
    m_pListe->setEnabled(visible);
}

// The list and its frame grow by dy while the actual line moves by as much, so the line stays
// under the list.
void CHistoriquePositions::SuitHauteur(int dy)
{
    CPropertyPageSizable::ResizeControl(FindControl(m_Page, m_Ids.liste), 0, dy);
    CPropertyPageSizable::ResizeControl(FindControl(m_Page, m_Ids.groupe), 0, dy);
    CPropertyPageSizable::MoveControl(FindControl(m_Page, m_Ids.actuel), 0, dy);
}

// The caller names the series, but the row comes from the current selection, so the same row can
// be written in either series.
void CHistoriquePositions::Stocke(CMeasureSeries* serie, double valeur) const
{
    if (serie && m_nIndex != -1)
        serie->SetMeasure(m_nIndex, valeur);
}

void CHistoriquePositions::OnEfface()
{
    // Both series are emptied, though the list is refilled from the first alone.
    for (CMeasureSeries* serie : {m_pSerie, m_pSeconde})
        if (serie)
            serie->Reset();
    Remplit();
}

void CHistoriquePositions::OnListe()
{
    const QList<QListWidgetItem*> choisies = m_pListe->selectedItems();
    // Single selection makes the first item the only one. With none selected the actual line keeps
    // its last text, yet the checks are still refreshed.
    m_nIndex = choisies.isEmpty() ? -1 : m_pListe->row(choisies.front());
    if (m_nIndex != -1 && m_pSerie)
        m_pSerie->ShowLine(m_nIndex, &m_Actuelle);
    Coche();
}
