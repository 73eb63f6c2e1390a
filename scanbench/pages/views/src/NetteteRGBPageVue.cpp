/*
 * Builds a form of number edits in three groups and ties it to a page object, m_Page, that holds
 * the values and runs the commands. Two tables, P::Edits() and MEMBRES, drive both the layout and
 * the copying, and m_Edits finds an edit by its control id. Data moves through Echange: false
 * fills the edits from the page, true parses them back. The page reaches the widgets through two
 * callbacks set in the constructor and dropped in the destructor.
 */
#include "pages/NetteteRGBPageVue.h"

#include "pages/ReglageNetteteDialVue.h"
#include "shell/ControlId.h"

#include "platform/message_box.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace
{

using P = CNetteteRGBPage;

// Ties a control id to the page member behind it, so that a row added to the table gets its label,
// its edit and its copying without further code.
struct SMembre
{
    int id;
    std::uint32_t P::*membre;
    const char* libelle;
};
constexpr std::array<SMembre, 6> MEMBRES = {{{P::IDC_NB_LIGNES, &P::m_NbLignes, "Nombre de lignes"},
                                             {P::IDC_TAILLE_LIGNE, &P::m_TailleLigne, "Taille ligne"},
                                             {P::IDC_DEBUT, &P::m_Debut, "Pixels au début"},
                                             {1230, &P::m_DecalageRouge, "Décalage rouge"},
                                             {1231, &P::m_DecalageVert, "Décalage vert"},
                                             {1232, &P::m_DecalageBleu, "Décalage bleu"}}};

} // namespace

CNetteteRGBPageVue::CNetteteRGBPageVue(CScannerTq4400* scanner, std::string fichierIni, QWidget* parent)
    : CPropertyPageMsg(P::IDD, parent), m_Page(scanner, std::move(fichierIni))
{
    setWindowTitle("RGB Sharpness");
    // Registers the new edit under its id. Ids must be distinct: a second edit with the same id
    // would take the map entry and leave the first out of Echange.
    const auto edit = [this](int id)
    {
        auto* e = new QLineEdit(this);
        e->setFixedWidth(70);
        SetControlId(*e, id);
        m_Edits[id] = e;
        return e;
    };
    auto* timings = new QGroupBox("Timings CCD", this);
    auto* grilleTimings = new QGridLayout(timings);
    auto* adc = new QGroupBox("ADC", this);
    auto* grilleAdc = new QGridLayout(adc);
    int rang = 0;
    for (const P::SEdit& e : P::Edits())
    {
        QGridLayout* grille = e.timing ? grilleTimings : grilleAdc;
        // Relies on P::Edits() giving nine timing entries first: the tenth entry has rang 9 and so
        // lands on row 0 of the ADC grid.
        const int ligne = e.timing ? rang : rang - 9;
        grille->addWidget(new QLabel(e.libelle, this), ligne, 0);
        grille->addWidget(edit(e.id), ligne, 1);
        ++rang;
    }
    auto* acquisition = new QGroupBox("Acquisition", this);
    auto* grilleAcquisition = new QGridLayout(acquisition);
    for (std::size_t i = 0; i < MEMBRES.size(); ++i)
    {
        grilleAcquisition->addWidget(new QLabel(MEMBRES[i].libelle, this), int(i), 0);
        grilleAcquisition->addWidget(edit(MEMBRES[i].id), int(i), 1);
    }
    auto* lancer = new QPushButton("Lancer le cycle", this);
    lancer->setAutoDefault(false);
    SetControlId(*lancer, P::IDC_LANCER_CYCLE);
    connect(lancer, &QPushButton::clicked, this, [this] { m_Page.OnLancerCycle(); });
    grilleAcquisition->addWidget(lancer, int(MEMBRES.size()), 0, 1, 2);

    auto* plan = new QHBoxLayout(this);
    plan->addWidget(timings);
    plan->addWidget(adc);
    plan->addWidget(acquisition);
    plan->addStretch();

    m_Page.Affecte_Echange([this](bool sauve) { return Echange(sauve); });
    // The dialog's model is prepared before exec(), which blocks until the dialog closes.
    m_Page.Affecte_Dialogue(
        [this]
        {
            CReglageNetteteDialVue dialogue(m_Page.Donne_Scanner(), this);
            m_Page.Prepare(dialogue.Donne_Modele());
            dialogue.exec();
        });
}

CNetteteRGBPageVue::~CNetteteRGBPageVue()
{
    if (EstInitialise())
        m_Page.OnDestroy();
    // Both callbacks capture this, so they are dropped while the widget still exists.
    m_Page.Affecte_Echange({});
    m_Page.Affecte_Dialogue({});
}

bool CNetteteRGBPageVue::OnInitDialog()
{
    CPropertyPageMsg::OnInitDialog();
    Echange(false);
    return true;
}

bool CNetteteRGBPageVue::OnSetActive()
{
    return m_Page.OnSetActive();
}

bool CNetteteRGBPageVue::OnKillActive()
{
    return m_Page.OnKillActive();
}

// When saving, fields that parse are stored even if another one fails; the result is then false.
bool CNetteteRGBPageVue::Echange(bool sauve)
{
    const auto mot = [this](const P::SEdit& e) -> std::uint32_t&
    { return e.timing ? m_Page.m_Timings.*e.timing : m_Page.m_Gains.*e.gain; };
    if (!sauve)
    {
        for (const P::SEdit& e : P::Edits())
            m_Edits.at(e.id)->setText(QString::number(mot(e)));
        for (const SMembre& m : MEMBRES)
            m_Edits.at(m.id)->setText(QString::number(m_Page.*m.membre));
        return true;
    }
    bool ok = true;
    const auto lit = [&](int id, std::uint32_t& valeur)
    {
        bool lu = false;
        const std::uint32_t v = m_Edits.at(id)->text().trimmed().toUInt(&lu);
        if (lu)
            valeur = v;
        // Keeps an earlier failure while later fields are still read, so several bad fields give
        // one message. Empty text, "-1" and "4294967296" fail and leave their value alone.
        ok = ok && lu;
    };
    for (const P::SEdit& e : P::Edits())
        lit(e.id, mot(e));
    for (const SMembre& m : MEMBRES)
        lit(m.id, m_Page.*m.membre);
    if (!ok)
        platform::message_box("Please enter an integer.", "", MB_OK);
    return ok;
}
