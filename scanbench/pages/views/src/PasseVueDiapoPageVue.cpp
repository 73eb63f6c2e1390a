/*
 * Builds a form for a slide gate board and its autofocus motor, and runs the page's commands from
 * its buttons. The edits are created first from the NOMBRES and TEXTES tables, then placed in the
 * group boxes by looking up their ids. A click goes through Commande, which shows the wait cursor
 * while the method of m_Page runs. Values travel through Echange, which the page calls by way of a
 * callback: false refreshes the widgets, true reads back the fields that can be edited.
 */
#include "pages/PasseVueDiapoPageVue.h"
#include "pages/CurseurAttente.h"

#include "shell/ControlId.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <vector>

namespace
{

using P = CPasseVueDiapoPage;

// The edits of whole numbers, with the page's member each shows.
struct SNombre
{
    int id;
    int P::*champ;
    // Has two effects: the edit refuses typing, and Echange skips it when saving, so a result
    // shown by the page is not overwritten from its own text.
    bool lectureSeule;
};
// The order has no effect on the screen, since the constructor places the edits by id. An id used
// in the layout must appear here or in TEXTES, or its lookup fails.
constexpr SNombre NOMBRES[] = {
    {P::IDC_TEXTE_VERSION, &P::m_Version, true},
    {P::IDC_VALEUR_SWITCH_ZERO, &P::m_SwitchZero, true},
    {P::IDC_VALEUR_SWITCH_DIAPO, &P::m_SwitchDiapo, true},
    {P::IDC_VALEUR_ETAT_AUTOFOCUS, &P::m_EtatAutofocus, true},
    {P::IDC_PWM, &P::m_PWM, false},
    {P::IDC_POSITION, &P::m_Pos, false},
    {P::IDC_POSITION_CHARIOT_AUTOFOCUS, &P::m_PositionChariotAutofocus, false},
    {P::IDC_RESULTAT_AUTOFOCUS, &P::m_ResultatAutofocus, true},
    {P::IDC_PAS_AUTOFOCUS, &P::m_PasAutofocus, false},
    {P::IDC_NB_PAS_AUTOFOCUS, &P::m_NbPasAutofocus, false},
    {P::IDC_PREMIER_PAS, &P::m_PremierPas, false},
    {P::IDC_DERNIER_PAS, &P::m_DernierPas, false},
    {P::IDC_NB_ACQUISITIONS, &P::m_NbAcquisitions, false},
    {P::IDC_NB_ACQUISITIONS_CIBLE, &P::m_NbAcquisitionsCible, false},
};

// Strings go one way, from the page to the screen, so there is no read-only flag: the constructor
// makes these edits read-only and Echange returns before them when saving.
struct STexte
{
    int id;
    std::string P::*champ;
};
constexpr STexte TEXTES[] = {{P::IDC_TEXTE_SIGNATURE, &P::m_strSignature},
                             {P::IDC_TEXTE_ID_CARTE, &P::m_strIdCarte},
                             {P::IDC_TEXTE_STATUT, &P::m_strStatut}};

} // namespace

CPasseVueDiapoPageVue::CPasseVueDiapoPageVue(CScannerTq4400* scanner, std::string dossier, QWidget* parent)
    : CPropertyPageMsg(P::IDD, parent), m_Page(scanner, std::move(dossier))
{
    setWindowTitle("Passe vue Diapo");
    // The edits are made before any layout, so the code below can place them in whatever order
    // suits the groups.
    for (const SNombre& n : NOMBRES)
    {
        auto* edit = new QLineEdit(this);
        edit->setReadOnly(n.lectureSeule);
        SetControlId(*edit, n.id);
        m_Edits[n.id] = edit;
    }
    for (const STexte& t : TEXTES)
    {
        auto* edit = new QLineEdit(this);
        edit->setReadOnly(true);
        SetControlId(*edit, t.id);
        m_Edits[t.id] = edit;
    }
    // A null command is accepted and gives a button that is connected to nothing.
    const auto bouton = [this](const char* texte, int id, void (P::*commande)())
    {
        auto* b = new QPushButton(QString::fromUtf8(texte), this);
        b->setAutoDefault(false);
        SetControlId(*b, id);
        if (commande)
            connect(b, &QPushButton::clicked, this, [this, commande] { Commande(commande); });
        return b;
    };
    // A lookup and not a creation: the edit must already be in m_Edits.
    const auto edit = [this](int id) { return m_Edits.at(id); };

    auto* registres = new QGroupBox("Carte passe vue", this);
    auto* grille = new QGridLayout(registres);
    // Caption, button id, command, then the id of the edit showing the result. The first entry
    // gives row 0 and so on down the box.
    const std::tuple<const char*, int, void (P::*)(), int> lignes[] = {
        {"Signature", P::IDC_SIGNATURE, &P::OnSignature, P::IDC_TEXTE_SIGNATURE},
        {"ID carte", P::IDC_ID_CARTE, &P::OnIdCarte, P::IDC_TEXTE_ID_CARTE},
        {"Version", P::IDC_VERSION, &P::OnVersion, P::IDC_TEXTE_VERSION},
        {"Statut", P::IDC_STATUT, &P::OnStatut, P::IDC_TEXTE_STATUT},
        {"Switch Zero", P::IDC_SWITCH_ZERO, &P::OnSwitchZero, P::IDC_VALEUR_SWITCH_ZERO},
        {"Switch Diapo", P::IDC_SWITCH_DIAPO, &P::OnSwitchDiapo, P::IDC_VALEUR_SWITCH_DIAPO},
        {"Etat autofocus", P::IDC_ETAT_AUTOFOCUS, &P::OnEtatAutofocus, P::IDC_VALEUR_ETAT_AUTOFOCUS},
    };
    int rangee = 0;
    for (const auto& [texte, id, commande, valeur] : lignes)
    {
        grille->addWidget(bouton(texte, id, commande), rangee, 0);
        grille->addWidget(edit(valeur), rangee++, 1);
    }

    auto* focus = new QGroupBox("Moteur autofocus", this);
    auto* grilleFocus = new QGridLayout(focus);
    grilleFocus->addWidget(new QLabel("PWM", this), 0, 0);
    grilleFocus->addWidget(edit(P::IDC_PWM), 0, 1);
    grilleFocus->addWidget(bouton("Go", P::IDC_GO, &P::OnGo), 1, 0);
    grilleFocus->addWidget(bouton("STOP", P::IDC_STOP, &P::OnStop), 1, 1);
    grilleFocus->addWidget(bouton("Pos", P::IDC_POS, &P::OnPos), 2, 0);
    grilleFocus->addWidget(edit(P::IDC_POSITION), 2, 1);
    // This button is also a display: a click runs OnLitPosition, and Echange writes m_PositionLue
    // over the "0" as its caption. It is kept in a member because it is not in m_Edits.
    m_pPositionLue = bouton("0", P::IDC_POSITION_LUE, &P::OnLitPosition);
    grilleFocus->addWidget(new QLabel("Position lue", this), 3, 0);
    grilleFocus->addWidget(m_pPositionLue, 3, 1);
    grilleFocus->addWidget(bouton("Zero Chariot", P::IDC_ZERO_CHARIOT, &P::OnZeroChariot), 4, 0, 1, 2);

    auto* cycle = new QGroupBox("Cycle", this);
    auto* grilleCycle = new QGridLayout(cycle);
    grilleCycle->addWidget(new QLabel("Position Autofocus:", this), 0, 0);
    grilleCycle->addWidget(edit(P::IDC_POSITION_CHARIOT_AUTOFOCUS), 0, 1);
    grilleCycle->addWidget(bouton("Autofocus", P::IDC_AUTOFOCUS, &P::OnAutofocus), 1, 0);
    grilleCycle->addWidget(edit(P::IDC_RESULTAT_AUTOFOCUS), 1, 1);
    grilleCycle->addWidget(new QLabel("Pas Autofocus", this), 2, 0);
    grilleCycle->addWidget(edit(P::IDC_PAS_AUTOFOCUS), 2, 1);
    grilleCycle->addWidget(new QLabel("Nb Pas Autofocus", this), 3, 0);
    grilleCycle->addWidget(edit(P::IDC_NB_PAS_AUTOFOCUS), 3, 1);
    grilleCycle->addWidget(new QLabel("Pas moteur", this), 4, 0);
    // The first and last steps share one grid cell, side by side, through this inner layout.
    auto* pas = new QHBoxLayout;
    pas->addWidget(edit(P::IDC_PREMIER_PAS));
    pas->addWidget(edit(P::IDC_DERNIER_PAS));
    grilleCycle->addLayout(pas, 4, 1);
    grilleCycle->addWidget(bouton("Cycle Complet", P::IDC_CYCLE_COMPLET, &P::OnCycleComplet), 5, 0, 1, 2);

    auto* inertie = new QGroupBox("Inertie autofocus", this);
    auto* grilleInertie = new QGridLayout(inertie);
    grilleInertie->addWidget(new QLabel("Nombre d'acquisitions", this), 0, 0);
    grilleInertie->addWidget(edit(P::IDC_NB_ACQUISITIONS), 0, 1);
    grilleInertie->addWidget(new QLabel("Nbr Acq TM", this), 1, 0);
    grilleInertie->addWidget(edit(P::IDC_NB_ACQUISITIONS_CIBLE), 1, 1);
    grilleInertie->addWidget(bouton("Lancer", P::IDC_LANCER, &P::OnLancer), 2, 0);
    // Kept from the template: the results are the files the run writes.
    auto* voir = bouton("Voir Résultats", P::IDC_VOIR_RESULTATS, nullptr);
    // Disabled because it was given no command, so a click would do nothing.
    voir->setEnabled(false);
    grilleInertie->addWidget(voir, 2, 1);

    // The boxes keep their height and stand at the top of a tall page.
    auto* racine = new QHBoxLayout(this);
    // One inner list for each column, from left to right: the board, the cycle, then the motor
    // above the inertia run. Adding a box to an inner list stacks it under the others in that
    // column.
    for (const std::vector<QWidget*>& colonne :
         {std::vector<QWidget*>{registres}, std::vector<QWidget*>{cycle},
          std::vector<QWidget*>{focus, inertie}})
    {
        auto* boites = new QVBoxLayout;
        for (QWidget* boite : colonne)
            boites->addWidget(boite);
        boites->addStretch();
        racine->addLayout(boites);
    }

    m_Page.Affecte_Echange([this](bool sauve) { Echange(sauve); });
    // Comes last, because it needs the edits and m_pPositionLue to exist.
    Echange(false);
}

CPasseVueDiapoPageVue::~CPasseVueDiapoPageVue()
{
    // The callback captures this, so it is dropped before the widget's members are destroyed.
    m_Page.Affecte_Echange({});
}

void CPasseVueDiapoPageVue::Commande(void (CPasseVueDiapoPage::*commande)())
{
    // Must be a named object: it lives until the command has returned, where a temporary would end
    // on this line.
    const CAttenteCommande curseur(CurseurAttente());
    (m_Page.*commande)();
}

// One loop over the numbers serves both directions; the texts and the position button are
// refreshed on false alone.
void CPasseVueDiapoPageVue::Echange(bool sauve)
{
    for (const SNombre& n : NOMBRES)
    {
        QLineEdit* e = m_Edits.at(n.id);
        if (!sauve)
            e->setText(QString::number(m_Page.*n.champ));
        else if (!n.lectureSeule)
        {
            bool ok = false;
            // Spaces around the number are accepted, so " 12 " gives 12. Empty text, "abc" or
            // 3000000000, which is too large for an int, sets ok to false.
            const int valeur = e->text().trimmed().toInt(&ok);
            // A value that is no number leaves the page's as it was.
            if (ok)
                m_Page.*n.champ = valeur;
        }
    }
    // What follows is display only, with nothing to read back.
    if (sauve)
        return;
    for (const STexte& t : TEXTES)
        m_Edits.at(t.id)->setText(QString::fromStdString(m_Page.*t.champ));
    m_pPositionLue->setText(QString::number(m_Page.m_PositionLue));
}
