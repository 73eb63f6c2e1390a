/*
 * Shows the filter, lamp and version settings of m_Page and exchanges them with its m_Champs.
 * Buttons call m_Page methods directly; the page then asks for an exchange through a hook whose
 * result tells it whether the input was valid. The EDITS table drives both the creation and the
 * exchange of the numeric fields, while radio buttons are found by the value they stand for. The
 * trace list only grows, taking the page lines it does not yet show.
 */
#include "pages/FiltrePageVue.h"

#include "shell/ControlId.h"

#include "platform/message_box.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QFontDatabase>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace
{

using C = CFiltrePage::SChamps;

// Links a control id to an integer of SChamps. lectureSeule makes the field read-only and also
// keeps it out of the transfer from screen to page.
struct SEdit
{
    int id;
    int C::*champ;
    bool lectureSeule;
};
constexpr SEdit EDITS[] = {{CFiltrePage::IDC_OFFSET, &C::offset, false},
                           {CFiltrePage::IDC_DELTA, &C::delta, false},
                           {CFiltrePage::IDC_PERIODE, &C::periode, false},
                           {CFiltrePage::IDC_TENSION, &C::tension, false},
                           {CFiltrePage::IDC_STATUT, &C::statut, true},
                           {CFiltrePage::IDC_VERSION_HARD, &C::versionHard, true},
                           {CFiltrePage::IDC_VERSION_SOFT, &C::versionSoft, true}};

} // namespace

CFiltrePageVue::CFiltrePageVue(CScannerTq4400* scanner, std::string fichierIni, QWidget* parent)
    : CPropertyPageMsg(CFiltrePage::IDD, parent), m_Page(scanner, std::move(fichierIni)),
      m_pListe(new QListWidget(this))
{
    setWindowTitle("Filtre");
    // Fields are created before the groups because the layouts below fetch them with m_Edits[...],
    // which would yield a null pointer for an id not yet present.
    for (const SEdit& e : EDITS)
    {
        auto* edit = new QLineEdit(this);
        edit->setReadOnly(e.lectureSeule);
        SetControlId(*edit, e.id);
        m_Edits[e.id] = edit;
    }
    const auto bouton = [this](const char* texte, int id, void (CFiltrePage::*commande)())
    {
        auto* b = new QPushButton(texte, this);
        b->setAutoDefault(false);
        SetControlId(*b, id);
        connect(b, &QPushButton::clicked, this, [this, commande] { (m_Page.*commande)(); });
        return b;
    };
    // The explicit button group makes the radios exclusive, so a choice of position does not clear
    // the choice of lamp state.
    const auto radio = [this](const char* texte, int id, QButtonGroup* groupe)
    {
        auto* r = new QRadioButton(texte, this);
        SetControlId(*r, id);
        groupe->addButton(r);
        return r;
    };

    auto* position = new QGroupBox("Position", this);
    auto* grillePosition = new QGridLayout(position);
    auto* groupePosition = new QButtonGroup(this);
    int ligne = 0;
    // The key is the position's value, not its row; Echange uses it to go from value to button and
    // back.
    for (const auto& p : CFiltrePage::Positions())
        grillePosition->addWidget(m_Positions[p.valeur] = radio(p.libelle, p.id, groupePosition), ligne++, 0);
    auto* geometrie = new QFormLayout;
    geometrie->addRow("Offset :", m_Edits[CFiltrePage::IDC_OFFSET]);
    geometrie->addRow("Delta :", m_Edits[CFiltrePage::IDC_DELTA]);
    geometrie->addRow("Period :", m_Edits[CFiltrePage::IDC_PERIODE]);
    // Spans rows 0 to 2 beside the position radios, which leaves row 3 of that column to the Write
    // button.
    grillePosition->addLayout(geometrie, 0, 1, 3, 1);
    grillePosition->addWidget(
        bouton("Write", CFiltrePage::IDC_ECRIRE_POSITION, &CFiltrePage::OnEcrirePosition), 3, 1);

    auto* lampe = new QGroupBox("Lamp", this);
    auto* grilleLampe = new QGridLayout(lampe);
    auto* groupeLampe = new QButtonGroup(this);
    m_Lampes[CFiltrePage::ETEINTE] = radio("Off", CFiltrePage::IDC_ETEINTE, groupeLampe);
    m_Lampes[CFiltrePage::ALLUMEE] = radio("On", CFiltrePage::IDC_ALLUMEE, groupeLampe);
    m_Lampes[CFiltrePage::VEILLE] = radio("Standby", CFiltrePage::IDC_VEILLE, groupeLampe);
    grilleLampe->addWidget(m_Lampes[CFiltrePage::ETEINTE], 0, 0);
    grilleLampe->addWidget(m_Lampes[CFiltrePage::ALLUMEE], 1, 0);
    grilleLampe->addWidget(m_Edits[CFiltrePage::IDC_TENSION], 1, 1);
    grilleLampe->addWidget(m_Lampes[CFiltrePage::VEILLE], 2, 0);
    grilleLampe->addWidget(bouton("Write", CFiltrePage::IDC_ECRIRE_LAMPE, &CFiltrePage::OnEcrireLampe), 3, 1);
    // The order here is the index shared by m_Indications and champs.indications, so moving an
    // entry changes which flag its box shows.
    const std::array<std::pair<const char*, int>, 4> indications = {
        {{"PWM changing", CFiltrePage::IDC_PWM_VARIABLE},
         {"Lamp OK", CFiltrePage::IDC_LAMPE_OK},
         {"Out of order", CFiltrePage::IDC_HORS_SERVICE},
         {"Overheating", CFiltrePage::IDC_SURCHAUFFE}}};
    for (std::size_t i = 0; i < indications.size(); ++i)
    {
        m_Indications[i] = new QCheckBox(indications[i].first, this);
        SetControlId(*m_Indications[i], indications[i].second);
        grilleLampe->addWidget(m_Indications[i], static_cast<int>(i), 2);
    }
    grilleLampe->addWidget(m_Edits[CFiltrePage::IDC_STATUT], 4, 2);
    grilleLampe->addWidget(bouton("Read", CFiltrePage::IDC_LIRE_STATUT, &CFiltrePage::OnLireStatut), 4, 1);

    auto* version = new QGroupBox("Version", this);
    auto* formeVersion = new QFormLayout(version);
    formeVersion->addRow("Hard:", m_Edits[CFiltrePage::IDC_VERSION_HARD]);
    formeVersion->addRow("Soft:", m_Edits[CFiltrePage::IDC_VERSION_SOFT]);
    formeVersion->addRow(bouton("Read", CFiltrePage::IDC_LIRE_VERSION, &CFiltrePage::OnLireVersion));

    m_pListe->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    SetControlId(*m_pListe, CFiltrePage::IDC_TRACE);
    auto* groupes = new QHBoxLayout;
    groupes->addWidget(position);
    groupes->addWidget(lampe);
    groupes->addWidget(version);
    auto* colonne = new QVBoxLayout(this);
    colonne->addLayout(groupes);
    auto* trace = new QHBoxLayout;
    trace->addWidget(bouton("Read Status Trace", CFiltrePage::IDC_LIRE_TRACE, &CFiltrePage::OnLireTrace));
    trace->addStretch();
    colonne->addLayout(trace);
    colonne->addWidget(m_pListe, 1);
    m_Page.Affecte_Echange([this](bool sauve) { return Echange(sauve); });
    // Fills the controls from the page's starting values; it comes last because it needs the
    // fields, radios, indications and list to exist.
    Echange(false);
}

CFiltrePageVue::~CFiltrePageVue()
{
    // Called with the hook still in place, so an exchange requested during OnDestroy can still
    // read the controls.
    m_Page.OnDestroy();
    m_Page.Affecte_Echange({});
}

bool CFiltrePageVue::OnSetActive()
{
    return m_Page.OnSetActive();
}

bool CFiltrePageVue::OnKillActive()
{
    return m_Page.OnKillActive();
}

// Copies page to screen when sauve is false, and that direction returns true. Copies screen to
// page when it is true, and returns false at the first field that is not an integer.
bool CFiltrePageVue::Echange(bool sauve)
{
    C& champs = m_Page.m_Champs;
    if (!sauve)
    {
        for (const SEdit& e : EDITS)
            m_Edits.at(e.id)->setText(QString::number(champs.*e.champ));
        // A value with no matching radio leaves the current choice as it is; the lamp below
        // follows the same rule.
        if (const auto p = m_Positions.find(champs.position); p != m_Positions.end())
            p->second->setChecked(true);
        if (const auto l = m_Lampes.find(champs.lampe); l != m_Lampes.end())
            l->second->setChecked(true);
        for (std::size_t i = 0; i < m_Indications.size(); ++i)
            m_Indications[i]->setChecked(champs.indications[i]);
        const auto& lignes = m_Page.Donne_Lignes();
        for (auto i = static_cast<std::size_t>(m_pListe->count()); i < lignes.size(); ++i)
            m_pListe->addItem(QString::fromStdString(lignes[i]));
        m_pListe->setCurrentRow(m_Page.Donne_Selection());
        return true;
    }
    for (const SEdit& e : EDITS)
    {
        // The status and the two versions go from page to screen only.
        if (e.lectureSeule)
            continue;
        bool ok = false;
        // Outer spaces are accepted, so " 12 " gives 12. Empty text, "1.5" and numbers outside the
        // int range leave ok false.
        const int valeur = m_Edits.at(e.id)->text().trimmed().toInt(&ok);
        if (!ok)
        {
            platform::message_box("Please enter an integer.", "", MB_OK);
            m_Edits.at(e.id)->setFocus();
            // Fields that come earlier in EDITS are already stored at this point: a bad delta
            // leaves the new offset in champs and the old delta, period and voltage.
            return false;
        }
        champs.*e.champ = valeur;
    }
    // Stays 0 when no position radio is checked.
    champs.position = 0;
    for (const auto& [valeur, bouton] : m_Positions)
        if (bouton->isChecked())
            champs.position = valeur;
    // Stays AUCUNE when no lamp radio is checked, as can happen before a known state has been
    // shown.
    champs.lampe = CFiltrePage::AUCUNE;
    for (const auto& [lampe, bouton] : m_Lampes)
        if (bouton->isChecked())
            champs.lampe = lampe;
    for (std::size_t i = 0; i < m_Indications.size(); ++i)
        champs.indications[i] = m_Indications[i]->isChecked();
    return true;
}

QWidget* CFiltrePageVue::Donne_Controle(int id) const
{
    return FindControl(*this, id);
}
