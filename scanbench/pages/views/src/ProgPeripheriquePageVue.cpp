/*
 * Shows one group of controls per entry of P::MODULES, with a file path, two version texts and the
 * commands, above two progress bars shared by all modules. Clicks call m_Page with the module's
 * number. The page works back on the view through what the constructor hands it: the exchange, the
 * file dialog, the wait cursor and pointers to the bars. The destructor takes all of these back.
 * Activation first brings the page to the front, then lets m_Page do its part.
 */
#include "pages/ProgPeripheriquePageVue.h"
#include "pages/CurseurAttente.h"

#include "pages/ChoixFichierHex.h"
#include "pages/FichierFirmware.h"

#include "shell/BarreProgression.h"
#include "shell/ControlId.h"

#include <QApplication>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace
{

using P = CProgPeripheriquePage;

// Makes a read-only edit that no member keeps. Echange finds it again by its id, so the id must be
// set here.
QLineEdit* Lecture(int id)
{
    auto* edit = new QLineEdit;
    SetControlId(*edit, id);
    edit->setReadOnly(true);
    edit->setMaximumWidth(110);
    return edit;
}

// The page in front in its window now: whatever holds it between (a stack of pages, a scroll area) shows it.
void MontreMaintenant(QWidget& page)
{
    // Climbs from the page to its window, which is itself left alone. Going from the inside out
    // means that when an outer container appears, the right page is already in front within it.
    for (QWidget* w = &page; w && !w->isWindow(); w = w->parentWidget())
    {
        // A stack decides which of its children is visible, so the child is made current there;
        // show() alone would leave the stack's current page unchanged.
        if (auto* pile = qobject_cast<QStackedWidget*>(w->parentWidget()))
            pile->setCurrentWidget(w);
        else if (w->isHidden())
            w->show();
    }
}

} // namespace

CProgPeripheriquePageVue::CProgPeripheriquePageVue(CScannerTq4400* scanner,
                                                   const std::string& constantesDriver,
                                                   const std::string& dossierDriver,
                                                   const std::string& racine, QWidget* parent)
    : CPropertyPageMsg(P::IDD, parent), m_Page(scanner, constantesDriver, dossierDriver, racine),
      m_strRacine(racine), m_pProgrammation(new CBarreProgression), m_pVerification(new CBarreProgression)
{
    setWindowTitle("Modules Configuration");
    SetControlId(*m_pProgrammation, P::IDC_PROGRESSION_PROGRAMME);
    SetControlId(*m_pVerification, P::IDC_PROGRESSION_VERIFIE);

    // Any callable fits, so the commands can carry their module number in a capture.
    const auto bouton = [this](const char* texte, int id, std::function<void()> commande)
    {
        auto* b = new QPushButton(texte);
        b->setAutoDefault(false);
        SetControlId(*b, id);
        connect(b, &QPushButton::clicked, this, commande);
        return b;
    };

    auto* colonne = new QVBoxLayout(this);
    for (std::size_t m = 0; m < P::MODULES.size(); ++m)
    {
        const P::SModule& module = P::MODULES[m];
        // The index serves as the enumerator, so P::MODULES must be in the order of eModule. It is
        // copied into `numero`, which the lambdas capture by value and keep after the loop has
        // moved on.
        const auto numero = static_cast<P::eModule>(m);
        m_Chemins[m] = new QLineEdit;
        SetControlId(*m_Chemins[m], module.idChemin);
        auto* groupe = new QGroupBox(module.titre);
        auto* grille = new QGridLayout(groupe);
        grille->addWidget(new QLabel("HEX File: "), 0, 0);
        grille->addWidget(m_Chemins[m], 0, 1, 1, 3);
        grille->addWidget(bouton("Open", module.idOuvrir, [this, numero] { m_Page.OnOuvrir(numero); }), 0, 4);
        grille->addWidget(new QLabel("Processor :"), 1, 0);
        grille->addWidget(Lecture(module.idProcesseur), 1, 1);
        grille->addWidget(new QLabel("Software :"), 1, 2);
        grille->addWidget(Lecture(module.idLogiciel), 1, 3);
        auto* commandes = new QHBoxLayout;
        commandes->addWidget(
            bouton("Program", module.idProgramme, [this, numero] { m_Page.OnProgramme(numero); }));
        commandes->addWidget(
            bouton("Verify", module.idVerifie, [this, numero] { m_Page.OnVerifie(numero); }));
        // Unlike its neighbours, this command takes no module number: the button does the same
        // thing in every group.
        commandes->addWidget(
            bouton("Update Versions", module.idMiseAJour, [this] { m_Page.MiseAJourVersions(); }));
        grille->addLayout(commandes, 1, 4);
        grille->setColumnStretch(1, 1);
        grille->setColumnStretch(3, 1);
        colonne->addWidget(groupe);
    }
    auto* barres = new QFormLayout;
    barres->addRow("Verification Status", m_pVerification);
    barres->addRow("Programmation Status", m_pProgrammation);
    colonne->addLayout(barres);
    colonne->addStretch();

    // The page gets plain pointers and doesn't own the bars; their layout has put them under this
    // view, which deletes them.
    m_Page.m_pProgrammation = m_pProgrammation;
    m_Page.m_pVerification = m_pVerification;
    m_Page.Affecte_Echange([this](bool sauve) { Echange(sauve); });
    // The page suggests a starting path, and CheminSousRacine combines it with the root before the
    // dialog opens.
    m_Page.Affecte_ChoixFichier([this](const std::string& initial)
                                { return ChoixFichierHex(this, CheminSousRacine(initial, m_strRacine)); });
    m_Page.Affecte_Occupe(CurseurAttente());
    // Shows the page's first values; the path edits and version texts must exist by now.
    Echange(false);
}

CProgPeripheriquePageVue::~CProgPeripheriquePageVue()
{
    // The callbacks and bar pointers all lead to this view or its children, so none may stay in
    // the page once the view's destruction goes on.
    m_Page.Affecte_Occupe({});
    m_Page.Affecte_ChoixFichier({});
    m_Page.Affecte_Echange({});
    m_Page.m_pProgrammation = nullptr;
    m_Page.m_pVerification = nullptr;
}

bool CProgPeripheriquePageVue::OnSetActive()
{
    // In front under its question: after Yes the modules' reset holds the thread for seconds, and what
    // paints meanwhile must be this page, not the one left, which the sheet would only hide afterwards.
    MontreMaintenant(*this);
    // The page's question is asked in this call, before the base class does its own activation,
    // whose result is the one returned.
    m_Page.OnSetActive();
    return CPropertyPageMsg::OnSetActive();
}

void CProgPeripheriquePageVue::Echange(bool sauve)
{
    for (std::size_t m = 0; m < P::MODULES.size(); ++m)
    {
        if (sauve)
        {
            // Only the paths are typed by the user; the version texts go from page to view and are
            // skipped when saving.
            m_Page.m_Chemins[m] = m_Chemins[m]->text().toStdString();
            continue;
        }
        m_Chemins[m]->setText(QString::fromStdString(m_Page.m_Chemins[m]));
        // qobject_cast gives null for a missing control or one of another type, and that text is
        // then simply not shown.
        for (const int id : {P::MODULES[m].idProcesseur, P::MODULES[m].idLogiciel})
            if (auto* edit = qobject_cast<QLineEdit*>(Donne_Controle(id)))
                edit->setText(QString::fromStdString(m_Page.Donne_Texte(id)));
    }
}

QWidget* CProgPeripheriquePageVue::Donne_Controle(int id) const
{
    return FindControl(*this, id);
}
