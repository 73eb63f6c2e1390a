/*
 * Displays a table of registers whose rows, values and options all come from a CRegistrePage owned
 * by the view. The grid can't be built in the constructor, because its rows are known only after
 * Initialise succeeds in OnInitDialog; Construit then creates the controls and Echange fills them.
 * Button clicks go through Commande, which hands the control id to the page and then has
 * Rafraichit bring the buttons in line with the page's state.
 */
#include "pages/RegistrePageVue.h"

#include "shell/ControlId.h"
#include "shell/DDXTextRadix.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace
{

constexpr int LARGEUR_CELLULE = 100;
constexpr int HAUTEUR_CELLULE = 25;
constexpr int LARGEUR_LIBELLE = 110;

QFont PolicePage()
{
    QFont police("MS Sans Serif");
    // If the named font is missing, the hint makes Qt look for another sans-serif one.
    police.setStyleHint(QFont::SansSerif);
    police.setPixelSize(8);
    police.setWeight(QFont::Normal);
    return police;
}

QLineEdit* Edit(QWidget* parent, int id, bool lectureSeule)
{
    auto* edit = new QLineEdit(parent);
    edit->setFixedSize(LARGEUR_CELLULE, HAUTEUR_CELLULE);
    edit->setAlignment(Qt::AlignCenter);
    edit->setReadOnly(lectureSeule);
    // Read-only cells take the focus by click only: Tab goes from one writable cell to the next,
    // while a value can still be selected and copied.
    edit->setFocusPolicy(lectureSeule ? Qt::ClickFocus : Qt::StrongFocus);
    SetControlId(*edit, id);
    return edit;
}

} // namespace

// The base class is initialised before the members, so page is still valid when its template id is
// read. The move into m_pPage comes afterwards.
CRegistrePageVue::CRegistrePageVue(std::unique_ptr<CRegistrePage> page, const char* titre, QWidget* parent)
    : CPropertyPageMsg(page->Donne_IdModele(), parent), m_pPage(std::move(page)), m_pGrille(new QWidget)
{
    setWindowTitle(titre);
    setFont(PolicePage());
    auto* defilement = new QScrollArea(this);
    // The scroll area takes ownership of the grid widget. It is still empty here, and being
    // resizable it follows the layout added later.
    defilement->setWidget(m_pGrille);
    defilement->setWidgetResizable(true);
    defilement->setFrameShape(QFrame::NoFrame);
    auto* colonne = new QVBoxLayout(this);
    colonne->setContentsMargins(0, 0, 0, 0);
    colonne->addWidget(defilement);
    m_pPage->Affecte_Echange([this](bool sauve) { Echange(sauve); });
}

// The typed write values become the ones the page saves.
CRegistrePageVue::~CRegistrePageVue()
{
    // OnDestroy comes first, with the exchange still connected, so the page can still fetch the
    // typed texts; only then is the link to the view cut.
    m_pPage->OnDestroy();
    m_pPage->Affecte_Echange({});
}

bool CRegistrePageVue::OnInitDialog()
{
    CPropertyPageMsg::OnInitDialog();
    // The rows come from the page; the grid then shows the values loaded.
    if (!m_pPage->EstConstruite() && m_pPage->Initialise())
    {
        // Reached once at most for a page that reports itself built afterwards; a second layout on
        // the same widget would be refused by Qt.
        Construit();
        Echange(false);
    }
    // A misconfigured page stays empty and disabled.
    setEnabled(!m_pPage->EstMalConfiguree());
    Rafraichit();
    return true;
}

void CRegistrePageVue::Construit()
{
    auto* grille = new QGridLayout(m_pGrille);
    grille->setHorizontalSpacing(20);
    const auto& lignes = m_pPage->Donne_Lignes();
    const int pas = m_pPage->Donne_PasLigne();
    // Both lists have one place per row of the page, filled or null, so that index i means the
    // same row here and in the page's values.
    m_EditsEcrits.assign(lignes.size(), nullptr);
    m_EditsLus.assign(lignes.size(), nullptr);
    const auto bouton = [this](const char* texte, int id)
    {
        auto* b = new QPushButton(texte, m_pGrille);
        b->setFixedSize(LARGEUR_CELLULE, HAUTEUR_CELLULE);
        b->setAutoDefault(false);
        SetControlId(*b, id);
        connect(b, &QPushButton::clicked, this, [this, id] { Commande(id, false); });
        m_Boutons.push_back(b);
        return b;
    };
    for (std::size_t i = 0; i < lignes.size(); ++i)
    {
        const CRegistrePage::SLigne& ligne = lignes[i];
        const int row = static_cast<int>(i);
        // A row that isn't created still keeps its height, leaving a gap that holds the following
        // rows in place.
        grille->setRowMinimumHeight(row, pas);
        if (!ligne.creee)
            continue;
        auto* libelle = new QLabel(QString::fromStdString(ligne.nom), m_pGrille);
        libelle->setFixedWidth(LARGEUR_LIBELLE);
        // The labels share a single id, so a search by id can't tell them apart.
        SetControlId(*libelle, 0xFFFF);
        grille->addWidget(libelle, row, 0);
        int cellule = 1;
        // Each row takes three ids, for mask, write and read edits: row 2 uses ID_MASQUE + 6, + 7
        // and + 8.
        const int base = CRegistrePage::ID_MASQUE + 3 * row;
        if (m_pPage->EstColonneMasque())
        {
            auto* masque = Edit(m_pGrille, base, true);
            masque->setText(QString::fromStdString(ligne.texteMasque));
            grille->addWidget(masque, row, cellule++);
        }
        if (ligne.ecriture)
            grille->addWidget(m_EditsEcrits[i] = Edit(m_pGrille, base + 1, false), row, cellule);
        // Advances whether or not the cell was filled, which keeps the columns aligned. With a
        // mask, the write edit, read edit, Write and Read buttons are in columns 2 to 5; without
        // one, in columns 1 to 4.
        ++cellule;
        if (ligne.lecture)
            grille->addWidget(m_EditsLus[i] = Edit(m_pGrille, base + 2, true), row, cellule);
        ++cellule;
        if (ligne.ecriture)
            grille->addWidget(bouton("Write", CRegistrePage::ID_ECRITURE + row), row, cellule);
        ++cellule;
        if (ligne.lecture)
            grille->addWidget(bouton("Read", CRegistrePage::ID_LECTURE + row), row, cellule);
    }
    // A negative row means that the page has no cycle button; m_pCycle is then not set here. The
    // base choice below follows the same rule.
    if (const int r = m_pPage->Donne_LigneCycle(); r >= 0)
    {
        grille->setRowMinimumHeight(r, pas);
        auto* libelle = new QLabel("Cycle", m_pGrille);
        SetControlId(*libelle, 0xFFFF);
        grille->addWidget(libelle, r, 1);
        m_pCycle = new QPushButton(m_pPage->Donne_LegendeCycle(), m_pGrille);
        m_pCycle->setCheckable(true);
        m_pCycle->setFixedSize(LARGEUR_CELLULE, HAUTEUR_CELLULE);
        m_pCycle->setAutoDefault(false);
        SetControlId(*m_pCycle, CRegistrePage::ID_CYCLE);
        connect(m_pCycle, &QPushButton::clicked, this,
                [this](bool coche) { Commande(CRegistrePage::ID_CYCLE, coche); });
        grille->addWidget(m_pCycle, r, 2);
    }
    if (const int r = m_pPage->Donne_LigneBase(); r >= 0)
    {
        grille->setRowMinimumHeight(r, pas);
        auto* groupe = new QButtonGroup(m_pGrille);
        int cellule = 1;
        for (const char* texte : {"Hexa", "Bin", "Dec"})
        {
            // The cell number gives both the column and the id: "Bin" is in column 2 with ID_BASE
            // + 1.
            const int id = CRegistrePage::ID_BASE + cellule - 1;
            auto* radio = new QRadioButton(texte, m_pGrille);
            radio->setChecked(cellule == 1);
            SetControlId(*radio, id);
            groupe->addButton(radio);
            connect(radio, &QRadioButton::clicked, this, [this, id] { Commande(id, true); });
            grille->addWidget(radio, r, cellule++);
        }
    }
    // The empty row after the last one and the unused column 6 take up the spare room, so the
    // cells stay packed at the top left.
    grille->setRowStretch(grille->rowCount(), 1);
    grille->setColumnStretch(6, 1);
}

void CRegistrePageVue::Echange(bool sauve)
{
    auto& ecrites = m_pPage->Donne_ValeursEcrites();
    auto& lues = m_pPage->Donne_ValeursLues();
    // Before Construit the list is empty and nothing is exchanged. The flag sets the direction for
    // both columns.
    for (std::size_t i = 0; i < m_EditsEcrits.size() && i < ecrites.size(); ++i)
    {
        // The base is asked for row by row, as the page may give a different one for each.
        const int base = m_pPage->Donne_BaseLigne(static_cast<int>(i));
        DDX_TextRadixInt(sauve, m_EditsEcrits[i], ecrites[i], base);
        DDX_TextRadixInt(sauve, m_EditsLus[i], lues[i], base);
    }
}

void CRegistrePageVue::Commande(int id, bool coche)
{
    m_pPage->Commande(id, coche);
    Rafraichit();
}

void CRegistrePageVue::Rafraichit()
{
    for (QPushButton* b : m_Boutons)
        b->setEnabled(m_pPage->EstCommandesActives());
    // The button exists only once a grid with a cycle row has been built.
    if (m_pCycle)
    {
        m_pCycle->setText(m_pPage->Donne_LegendeCycle());
        // A click has already flipped the button, so it is set again from the page: if the cycle
        // didn't start, it comes back up. setChecked doesn't emit clicked, so this can't call
        // Commande again.
        m_pCycle->setChecked(m_pPage->EstCycleEnCours());
    }
}

QWidget* CRegistrePageVue::Donne_Controle(int id) const
{
    return FindControl(*this, id);
}
