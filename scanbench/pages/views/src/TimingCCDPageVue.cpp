/*
 * Lays out the timing values of a CCD in three titled groups and passes the commands on to a page
 * object. The edits come from the page's own table of fields, while the tables here decide which
 * group and row they appear in, by control id. The page calls back into Echange to read or show
 * the edits, so the buttons need no exchange of their own.
 */
#include "pages/TimingCCDPageVue.h"

#include "shell/ControlId.h"
#include "shell/DDXTextRadix.h"
#include "shell/TexteRadix.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace
{

// The groups of the page: their title and the edits (by control id) of each line, a
// read-back edit beside a register.
struct SLigneGroupe
{
    int edit;
    // 0 means the line has no read-back edit.
    int relu;
};
const std::array<SLigneGroupe, 4> LIGNE = {{{1072, 0}, {1073, 0}, {1074, 0}, {1075, 0}}};
// The edit 1081, for instance, has its read-back 1076 beside it.
const std::array<SLigneGroupe, 5> REGISTRES = {
    {{1081, 1076}, {1082, 1077}, {1083, 1078}, {1084, 1079}, {1097, 1096}}};
const std::array<SLigneGroupe, 5> VALEURS = {{{1098, 0}, {1089, 0}, {1090, 0}, {1091, 0}, {1092, 0}}};

} // namespace

CTimingCCDPageVue::CTimingCCDPageVue(CScannerTq4400* scanner, std::string fichierIni, QWidget* parent)
    : CPropertyPageMsg(CTimingCCDPage::IDD, parent), m_Page(scanner, std::move(fichierIni))
{
    setWindowTitle("Timing CCD");
    // Creates the edits before any group is built, because groupe fetches them with at, which
    // throws for an id missing from the page's table.
    for (const auto& champ : CTimingCCDPage::Edits())
    {
        auto* edit = new QLineEdit(this);
        // The validator is a child of its edit and is deleted with it.
        edit->setValidator(new QIntValidator(edit));
        edit->setReadOnly(champ.lectureSeule);
        edit->setFixedWidth(90);
        SetControlId(*edit, champ.id);
        m_Edits[champ.id] = edit;
    }
    // An id without an entry gives an empty caption.
    const auto libelle = [](int id)
    {
        for (const auto& champ : CTimingCCDPage::Edits())
            if (champ.id == id)
                return champ.libelle;
        return "";
    };
    // Builds a box with one row per line: caption, edit and, where there is one, read-back. The
    // grid is returned too, so that buttons can be added under the rows.
    const auto groupe = [&](const char* titre, auto& lignes)
    {
        auto* boite = new QGroupBox(titre, this);
        auto* grille = new QGridLayout(boite);
        int rang = 0;
        for (const SLigneGroupe& ligne : lignes)
        {
            grille->addWidget(new QLabel(libelle(ligne.edit), boite), rang, 0);
            grille->addWidget(m_Edits.at(ligne.edit), rang, 1);
            if (ligne.relu)
                grille->addWidget(m_Edits.at(ligne.relu), rang, 2);
            ++rang;
        }
        return std::pair{boite, grille};
    };
    const auto bouton = [this](const char* texte, int id, void (CTimingCCDPage::*commande)())
    {
        auto* b = new QPushButton(texte, this);
        b->setAutoDefault(false);
        SetControlId(*b, id);
        connect(b, &QPushButton::clicked, this, [this, commande] { (m_Page.*commande)(); });
        return b;
    };

    auto [ligne, grilleLigne] = groupe("Timing Lecture (valeurs en pixel)", LIGNE);
    auto [registres, grilleRegistres] =
        groupe("Registres Timing (valeurs en 1/80 clock == 100 ns)", REGISTRES);
    // The five lines fill rows 0 to 4, so row 5 is the first free one. The read button sits under
    // the read-back column, the write button under the register column.
    grilleRegistres->addWidget(bouton("Lire", CTimingCCDPage::IDC_LIRE, &CTimingCCDPage::OnLire), 5, 2);
    grilleRegistres->addWidget(
        bouton("Ecrire", CTimingCCDPage::IDC_ECRIRE_REGISTRES, &CTimingCCDPage::OnEcrireRegistres), 5, 1);
    auto [valeurs, grilleValeurs] = groupe("Valeurs Timing (valeurs en 1/80 clock == 100 ns)", VALEURS);
    grilleValeurs->addWidget(
        bouton("Ecrire", CTimingCCDPage::IDC_ECRIRE_VALEURS, &CTimingCCDPage::OnEcrireValeurs), 5, 1);
    (void)grilleLigne;

    auto* colonne = new QVBoxLayout(this);
    colonne->addWidget(ligne);
    colonne->addWidget(registres);
    colonne->addWidget(valeurs);
    colonne->addStretch();
    m_Page.Affecte_Echange([this](bool sauve) { Echange(sauve); });
}

// OnDestroy runs with the callback still in place, so the page can still exchange with the edits;
// the callback is dropped after that.
CTimingCCDPageVue::~CTimingCCDPageVue()
{
    m_Page.OnDestroy();
    m_Page.Affecte_Echange({});
}

bool CTimingCCDPageVue::OnInitDialog()
{
    CPropertyPageMsg::OnInitDialog();
    Echange(false);
    return true;
}

// The page's answer is passed on, so it decides whether the activation is accepted.
bool CTimingCCDPageVue::OnSetActive()
{
    return m_Page.OnSetActive();
}

bool CTimingCCDPageVue::OnKillActive()
{
    return m_Page.OnKillActive();
}

// The edits and the page's fields are paired by the same table that created the edits, so a new
// entry there is exchanged without a change here.
void CTimingCCDPageVue::Echange(bool sauve)
{
    for (const auto& champ : CTimingCCDPage::Edits())
        DDX_TextRadixInt(sauve, m_Edits.at(champ.id), m_Page.m_Champs.*champ.champ, RADIX_DECIMAL);
}

// Searches by control id, so it finds buttons as well as edits.
QWidget* CTimingCCDPageVue::Donne_Controle(int id) const
{
    return FindControl(*this, id);
}
