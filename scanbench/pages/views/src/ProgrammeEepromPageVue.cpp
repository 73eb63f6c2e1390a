/*
 * Offers a list of modules, a start, a length and a line of bytes, with two buttons that read or
 * write an EEPROM through m_Page. The buttons call the page directly; the page fetches or shows
 * the fields through the exchange callback, which leads to Echange. That callback is set after the
 * widgets are built and removed on destruction.
 */
#include "pages/ProgrammeEepromPageVue.h"

#include "pages/ModulesSpiVue.h"

#include "shell/ControlId.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

CProgrammeEepromPageVue::CProgrammeEepromPageVue(CScannerTq4400* scanner, const CListesNommees* listes,
                                                 QWidget* parent)
    : CPropertyPageMsg(CProgrammeEepromPage::IDD, parent), m_Page(scanner, listes),
      m_pModules(new QListWidget), m_pDebut(new QLineEdit), m_pLongueur(new QLineEdit),
      m_pOctets(new QLineEdit)
{
    setWindowTitle("Programmation d'eeprom");
    SetControlId(*m_pModules, CProgrammeEepromPage::IDC_MODULES);
    SetControlId(*m_pDebut, CProgrammeEepromPage::IDC_DEBUT);
    SetControlId(*m_pLongueur, CProgrammeEepromPage::IDC_LONGUEUR);
    SetControlId(*m_pOctets, CProgrammeEepromPage::IDC_OCTETS);
    // Each validator belongs to its edit and is deleted with it. It limits typing to integers but
    // lets unfinished text such as "-" stand, and negative numbers too.
    for (QLineEdit* nombre : {m_pDebut, m_pLongueur})
        nombre->setValidator(new QIntValidator(nombre));

    // Takes a method of the page rather than a closure, since both commands run on m_Page without
    // arguments.
    const auto bouton = [this](const char* texte, int id, void (CProgrammeEepromPage::*commande)())
    {
        auto* b = new QPushButton(texte);
        b->setAutoDefault(false);
        SetControlId(*b, id);
        connect(b, &QPushButton::clicked, this, [this, commande] { (m_Page.*commande)(); });
        return b;
    };

    auto* modules = GroupeModulesSpi(*m_pModules, m_Page.Donne_Modules());

    auto* eeprom = new QGroupBox("EEPROM");
    auto* champs = new QFormLayout;
    champs->addRow("Start location :", m_pDebut);
    champs->addRow("Length :", m_pLongueur);
    auto* boutons = new QHBoxLayout;
    boutons->addWidget(
        bouton("Read EEPROM", CProgrammeEepromPage::IDC_LIRE, &CProgrammeEepromPage::OnLireEeprom));
    boutons->addWidget(
        bouton("Write EEPROM", CProgrammeEepromPage::IDC_ECRIRE, &CProgrammeEepromPage::OnEcrireEeprom));
    auto* colonneEeprom = new QVBoxLayout(eeprom);
    colonneEeprom->addLayout(champs);
    colonneEeprom->addLayout(boutons);
    colonneEeprom->addStretch();

    auto* haut = new QHBoxLayout;
    haut->addWidget(modules);
    haut->addWidget(eeprom);
    auto* octets = new QFormLayout;
    octets->addRow("Bytes to program:", m_pOctets);
    auto* colonne = new QVBoxLayout(this);
    colonne->addLayout(haut);
    colonne->addLayout(octets);
    colonne->addStretch();

    // The exchange is connected before the first display, and both come after the widgets that
    // Echange uses.
    m_Page.Affecte_Echange([this](bool sauve) { Echange(sauve); });
    Echange(false);
}

CProgrammeEepromPageVue::~CProgrammeEepromPageVue()
{
    // m_Page must not call into a view whose widgets are about to go.
    m_Page.Affecte_Echange({});
}

void CProgrammeEepromPageVue::Echange(bool sauve)
{
    if (sauve)
    {
        // The current row can exist without being selected, so both are checked. With row 2
        // selected the page gets 2; with nothing selected it gets -1.
        m_Page.m_nSelection = m_pModules->currentItem() && m_pModules->currentItem()->isSelected()
                                  ? m_pModules->currentRow()
                                  : -1;
        // An empty or unfinished number is read as 0, here and for the length.
        m_Page.m_nDebut = m_pDebut->text().toInt();
        m_Page.m_nLongueur = m_pLongueur->text().toInt();
        m_Page.m_strOctets = m_pOctets->text().toStdString();
        return;
    }
    // With -1 the list is left as it is: a refresh doesn't clear the user's selection.
    if (m_Page.m_nSelection >= 0)
        m_pModules->setCurrentRow(m_Page.m_nSelection);
    m_pDebut->setText(QString::number(m_Page.m_nDebut));
    m_pLongueur->setText(QString::number(m_Page.m_nLongueur));
    m_pOctets->setText(QString::fromStdString(m_Page.m_strOctets));
}

QWidget* CProgrammeEepromPageVue::Donne_Controle(int id) const
{
    return FindControl(*this, id);
}
