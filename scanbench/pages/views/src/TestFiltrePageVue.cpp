/*
 * Stepper motor test page: three number fields, three command buttons and a list of results. The
 * view copies the fields to and from the page object whenever the page asks for an exchange, and
 * the test message sent to its window is handed to the page. The buttons call the page directly,
 * so a command that needs the typed values has to ask for them.
 */
#include "pages/TestFiltrePageVue.h"

#include "shell/ControlId.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace
{

using G = CTestFiltreThread::SGeometrie;

// Ties an edit to a field of the geometry by member pointer, so one loop can create the edits and
// another can exchange them.
struct SEdit
{
    int id;
    unsigned G::*champ;
    const char* libelle;
};
constexpr SEdit EDITS[] = {{CTestFiltrePage::IDC_OFFSET, &G::offset, "Offset :"},
                           {CTestFiltrePage::IDC_DELTA, &G::delta, "Delta :"},
                           {CTestFiltrePage::IDC_PERIODE, &G::periode, "Période :"}};

} // namespace

CTestFiltrePageVue::CTestFiltrePageVue(CScannerTq4400* scanner, QWidget* parent)
    : CPropertyPageMsg(CTestFiltrePage::IDD, parent), m_Page(scanner), m_pResultats(new QListWidget(this))
{
    setWindowTitle("Test du moteur pas à pas");
    auto* champs = new QFormLayout;
    for (const SEdit& e : EDITS)
    {
        auto* edit = new QLineEdit(this);
        SetControlId(*edit, e.id);
        m_Edits[e.id] = edit;
        champs->addRow(QString::fromUtf8(e.libelle), edit);
    }
    auto* boutons = new QHBoxLayout;
    const std::array<std::tuple<const char*, int, void (CTestFiltrePage::*)()>, 3> commandes = {
        {{"Début", CTestFiltrePage::IDC_DEBUT, &CTestFiltrePage::OnDebut},
         {"Fin", CTestFiltrePage::IDC_FIN, &CTestFiltrePage::OnFin},
         {"Pause", CTestFiltrePage::IDC_PAUSE, &CTestFiltrePage::OnPause}}};
    for (const auto& [texte, id, commande] : commandes)
    {
        auto* b = new QPushButton(QString::fromUtf8(texte), this);
        b->setAutoDefault(false);
        SetControlId(*b, id);
        // The pointer is copied into the closure, since the loop variable is gone by the time of a
        // click.
        connect(b, &QPushButton::clicked, this, [this, commande = commande] { (m_Page.*commande)(); });
        boutons->addWidget(b);
    }
    boutons->addStretch();
    SetControlId(*m_pResultats, CTestFiltrePage::IDC_RESULTATS);
    auto* colonne = new QVBoxLayout(this);
    colonne->addLayout(champs);
    colonne->addLayout(boutons);
    colonne->addWidget(m_pResultats, 1);
    m_Page.Affecte_Echange([this](bool sauve) { Echange(sauve); });
    m_Page.Affecte_Fenetre(Donne_Fenetre());
    // Shows the page's starting values; the edits must already be in m_Edits.
    Echange(false);
}

// m_Page is a member and outlives this body, so its window and callback are withdrawn while the
// view is still whole.
CTestFiltrePageVue::~CTestFiltrePageVue()
{
    m_Page.Affecte_Fenetre(nullptr);
    m_Page.Affecte_Echange({});
}

void CTestFiltrePageVue::OnMessage(const MSG& message)
{
    // Just this message is meant for the page; others keep their default handling.
    if (message.message == CTestFiltrePage::WM_MESSAGE_TEST)
        m_Page.OnMessageTest();
    else
        CPropertyPageMsg::OnMessage(message);
}

void CTestFiltrePageVue::Echange(bool sauve)
{
    for (const SEdit& e : EDITS)
    {
        QLineEdit* edit = m_Edits.at(e.id);
        // Text that is not an unsigned number, such as an empty field or "-3", is stored as 0.
        if (sauve)
            m_Page.m_Champs.*e.champ = edit->text().trimmed().toUInt();
        else
            edit->setText(QString::number(m_Page.m_Champs.*e.champ));
    }
    if (sauve)
        return;
    const auto& resultats = m_Page.Donne_Resultats();
    // Results are only appended: with 2 rows shown out of 5, entries 2 to 4 are added.
    for (auto i = static_cast<std::size_t>(m_pResultats->count()); i < resultats.size(); ++i)
        m_pResultats->addItem(QString::fromStdString(resultats[i]));
}
