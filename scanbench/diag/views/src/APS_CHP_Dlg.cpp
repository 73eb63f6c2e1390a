/*
 * Splits a FID into two numeric edits, applies the rules of CApsChpFid after each change by the
 * operator, and joins the two parts again on OK. The constructor fills the edits from the caller's
 * number, OnChange corrects them and moves the focus, and OnOK writes the result through the
 * caller's pointer, which must stay valid until then. Cancel leaves the number as it was.
 */
#include "diag/APS_CHP_Dlg.h"

#include "shell/ControlId.h"
#include "shell/FilterEdit.h"

#include "platform/message_box.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <string>

namespace
{

CFilterEdit* ChampFid(QWidget* parent, int id, int valeur)
{
    auto* champ = new CFilterEdit(parent);
    champ->SetMode(SFilterEditReglages::ModeChiffres, SFilterEditReglages::CasseAucune);
    // The dialog's own rules keep three digits and move the focus on.
    champ->SetAutoAdvance(false);
    champ->SetText(std::to_string(valeur));
    champ->setAlignment(Qt::AlignRight);
    champ->setFixedWidth(60);
    SetControlId(*champ, id);
    return champ;
}

} // namespace

// A null pointer is accepted: the parts then start from the number 0 and OnOK stores nothing.
CAPS_CHP_Dlg::CAPS_CHP_Dlg(std::int32_t* fid, QWidget* parent)
    : QDialog(parent), m_pFid(fid), m_Fid(fid ? *fid : 0)
{
    setWindowTitle("APS FID");
    m_pPremier = ChampFid(this, IDC_FID1, m_Fid.Donne_Premier());
    m_pSecond = ChampFid(this, IDC_FID2, m_Fid.Donne_Second());
    auto* libelle = new QLabel("FID", this);
    libelle->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    auto* tiret = new QLabel("-", this);
    tiret->setAlignment(Qt::AlignCenter);
    m_pOK = new QPushButton("OK", this);
    m_pOK->setDefault(true);
    SetControlId(*m_pOK, IDOK);
    m_pAnnuler = new QPushButton("Cancel", this);
    SetControlId(*m_pAnnuler, IDCANCEL);

    auto* champs = new QHBoxLayout;
    champs->addWidget(libelle, 1);
    champs->addWidget(m_pPremier);
    champs->addWidget(tiret);
    champs->addWidget(m_pSecond);
    champs->addStretch(1);
    auto* boutons = new QHBoxLayout;
    boutons->addStretch(1);
    boutons->addWidget(m_pOK);
    boutons->addWidget(m_pAnnuler);
    boutons->addStretch(1);
    auto* colonne = new QVBoxLayout(this);
    colonne->addLayout(champs);
    colonne->addLayout(boutons);

    // Qt emits textEdited for the operator's changes but not for QLineEdit::setText, unlike
    // textChanged, so it suits a handler that rewrites the edit itself.
    connect(m_pPremier, &QLineEdit::textEdited, this, [this] { OnChange(CApsChpFid::CHAMP_PREMIER); });
    connect(m_pSecond, &QLineEdit::textEdited, this, [this] { OnChange(CApsChpFid::CHAMP_SECOND); });
    connect(m_pOK, &QPushButton::clicked, this, [this] { OnOK(); });
    connect(m_pAnnuler, &QPushButton::clicked, this, [this] { done(0); });
}

int CAPS_CHP_Dlg::DoModal()
{
    return exec() == IDOK ? IDOK : 0;
}

void CAPS_CHP_Dlg::OnChange(int champ)
{
    // Change() takes both parts whichever edit was touched. Both start at 0 so that they have a
    // defined value before the edits are read.
    int premier = 0;
    int second = 0;
    m_pPremier->GetValue(premier);
    m_pSecond->GetValue(second);
    const bool avance = m_Fid.Change(champ, premier, second);
    const bool premierChamp = champ == CApsChpFid::CHAMP_PREMIER;
    const int garde = premierChamp ? m_Fid.Donne_Premier() : m_Fid.Donne_Second();
    // The edit is rewritten only if the rules kept a value other than the one read from it;
    // otherwise its text and cursor stay untouched.
    if (garde != (premierChamp ? premier : second))
        (premierChamp ? m_pPremier : m_pSecond)->SetText(std::to_string(garde));
    if (avance)
        focusNextChild();
}

void CAPS_CHP_Dlg::OnOK()
{
    int premier = 0;
    int second = 0;
    m_pPremier->GetValue(premier);
    m_pSecond->GetValue(second);
    // The parts are those in the edits at this moment, not those held by m_Fid: 123 and 45 give
    // 123 x 1000 + 45 = 123045.
    if (m_pFid)
        *m_pFid = premier * 1000 + second;
    done(IDOK);
}
