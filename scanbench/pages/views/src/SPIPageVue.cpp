/*
 * Builds the SPI page: a list of modules, address and value edits with read and write buttons, and
 * two buttons for a test. A click calls the matching method of m_Page directly. Widget contents
 * travel separately, through Echange, which m_Page calls back with true to fetch them and false to
 * show its own.
 */
#include "pages/SPIPageVue.h"

#include "pages/ModulesSpiVue.h"

#include "shell/ControlId.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

CSPIPageVue::CSPIPageVue(CScannerTq4400* scanner, const CListesNommees* listes, QWidget* parent)
    : CPropertyPageMsg(CSPIPage::IDD, parent), m_Page(scanner, listes), m_pModules(new QListWidget),
      m_pAdresse(new QLineEdit), m_pValeur(new QLineEdit)
{
    setWindowTitle("SPI");
    SetControlId(*m_pModules, CSPIPage::IDC_MODULES);
    SetControlId(*m_pAdresse, CSPIPage::IDC_ADRESSE);
    SetControlId(*m_pValeur, CSPIPage::IDC_VALEUR);

    const auto bouton = [this](const char* texte, int id, void (CSPIPage::*commande)())
    {
        // The button is created without a parent; it gets one when the layout holding it is
        // attached to a group box or to the page.
        auto* b = new QPushButton(texte);
        b->setAutoDefault(false);
        SetControlId(*b, id);
        // The member pointer is captured by value, since the parameter is gone by the time of the
        // click.
        connect(b, &QPushButton::clicked, this, [this, commande] { (m_Page.*commande)(); });
        return b;
    };

    auto* modules = GroupeModulesSpi(*m_pModules, m_Page.Donne_Modules());

    auto* registres = new QGroupBox("Registers");
    auto* champs = new QFormLayout;
    champs->addRow("Address :", m_pAdresse);
    champs->addRow("Value :", m_pValeur);
    auto* boutonsRegistres = new QHBoxLayout;
    boutonsRegistres->addWidget(bouton("Read", CSPIPage::IDC_LIRE, &CSPIPage::OnLire));
    boutonsRegistres->addWidget(bouton("Write", CSPIPage::IDC_ECRIRE, &CSPIPage::OnEcrire));
    auto* colonneRegistres = new QVBoxLayout(registres);
    colonneRegistres->addLayout(champs);
    colonneRegistres->addLayout(boutonsRegistres);
    colonneRegistres->addStretch();

    auto* test = new QGroupBox("SPI Test");
    auto* boutonsTest = new QHBoxLayout(test);
    boutonsTest->addWidget(bouton("Start bombing test", CSPIPage::IDC_DEBUT_TEST, &CSPIPage::OnDebutTest));
    boutonsTest->addWidget(bouton("Stop test", CSPIPage::IDC_FIN_TEST, &CSPIPage::OnFinTest));

    auto* haut = new QHBoxLayout;
    haut->addWidget(modules);
    haut->addWidget(registres);
    auto* colonne = new QVBoxLayout(this);
    colonne->addLayout(haut);
    colonne->addWidget(test);
    colonne->addStretch();

    // Set last, when the widgets that Echange touches all exist.
    m_Page.Affecte_Echange([this](bool sauve) { Echange(sauve); });
}

CSPIPageVue::~CSPIPageVue()
{
    // The callback captures this and must not be called once the members start to go.
    m_Page.Affecte_Echange({});
}

void CSPIPageVue::Echange(bool sauve)
{
    if (sauve)
    {
        // A list can have a current item that is not selected, so the row counts only when both
        // hold; otherwise -1 stands for no module.
        m_Page.m_Selection = m_pModules->currentItem() && m_pModules->currentItem()->isSelected()
                                 ? m_pModules->currentRow()
                                 : -1;
        m_Page.m_Adresse = m_pAdresse->text().toStdString();
        m_Page.m_Valeur = m_pValeur->text().toStdString();
        return;
    }
    // A selection of -1 leaves the list without a current row, the reverse of the convention used
    // when saving.
    m_pModules->setCurrentRow(m_Page.m_Selection);
    m_pAdresse->setText(QString::fromStdString(m_Page.m_Adresse));
    m_pValeur->setText(QString::fromStdString(m_Page.m_Valeur));
}

QWidget* CSPIPageVue::Donne_Controle(int id) const
{
    return FindControl(*this, id);
}
