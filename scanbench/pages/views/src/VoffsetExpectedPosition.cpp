/*
 * Small dialog that asks for one number and writes it through a pointer supplied by the caller.
 * The edit is filled from that pointer at the start, and the value goes back when the edit loses
 * the focus rather than when OK is pressed.
 */
#include "pages/VoffsetExpectedPosition.h"

#include "shell/ControlId.h"
#include "shell/FilterEdit.h"

#include <QDialogButtonBox>
#include <QGroupBox>
#include <QLabel>
#include <QVBoxLayout>

// The pointer may be null; otherwise the int must live as long as the dialog.
CVoffsetExpectedPosition::CVoffsetExpectedPosition(const std::string& titre, const std::string& invite,
                                                   const std::string& legende, int* valeur, QWidget* parent)
    : QDialog(parent), m_pValeur(valeur), m_pEdit(new CFilterEdit(this))
{
    setWindowTitle(QString::fromStdString(titre));
    // An empty prompt, like an empty group title below, is replaced by the default text.
    auto* texte = new QLabel(QString::fromStdString(invite.empty() ? INVITE_DEFAUT : invite), this);
    SetControlId(*texte, IDC_INVITE);
    auto* groupe = new QGroupBox(QString::fromStdString(legende.empty() ? LEGENDE_DEFAUT : legende), this);
    SetControlId(*groupe, IDC_GROUPE);
    SetControlId(*m_pEdit, IDC_VALEUR);
    auto* dansGroupe = new QVBoxLayout(groupe);
    dansGroupe->addWidget(m_pEdit);
    auto* boutons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(boutons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(boutons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* disposition = new QVBoxLayout(this);
    disposition->addWidget(texte);
    disposition->addWidget(groupe);
    disposition->addWidget(boutons);

    m_pEdit->SetMode(SFilterEditReglages::ModeChiffres, SFilterEditReglages::CasseAucune);
    // Four characters at most, so 9999 is the largest number that fits.
    m_pEdit->SetMaxLength(4);
    connect(m_pEdit, &CFilterEdit::focusLost, this, [this](int id, CFilterEdit*) { FocusPerdu(id); });
    // Without a caller's value the edit starts at 0.
    Affecte_Valeur(m_pValeur ? *m_pValeur : 0);
}

// The edit loses the focus while the children go: the caller's value is no longer written then.
CVoffsetExpectedPosition::~CVoffsetExpectedPosition()
{
    m_pEdit->disconnect(this);
}

void CVoffsetExpectedPosition::Affecte_Valeur(int valeur)
{
    m_pEdit->SetText(std::to_string(valeur));
    m_pEdit->setFocus();
}

void CVoffsetExpectedPosition::FocusPerdu(int id)
{
    // Ignores other controls, and writes nothing when there is no pointer.
    if (id != IDC_VALEUR || !m_pValeur)
        return;
    int valeur = 0;
    m_pEdit->GetValue(valeur);
    *m_pValeur = valeur;
}
