/*
 * A dialog that edits a folder naming rule, its prefix and one of four suffix modes, and shows a
 * sample name as the user works. Edits go to m_Copie, and Rafraichit then composes the name again
 * and updates the buttons and the sample. The caller's rule is written only when DoModal ends with
 * OK, so that rule must outlive the dialog, and running it through exec alone would not store the
 * result.
 */
#include "shell/EditFolderBuilder.h"

#include "shell/ColorButton.h"
#include "shell/ControlId.h"

#include "platform/message_box.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace
{

// The position in this table is the suffix mode, which also gives the control id as IDC_INDEX +
// mode.
constexpr const char* LIBELLES_SUFFIXE[4] = {"Index Only", "Date Index", "Date Time",
                                             "Garbage ( no index ) "};

} // namespace

CEditFolderBuilder::CEditFolderBuilder(CFolderNameBuilder& rule, QWidget* parent)
    : QDialog(parent), m_Regle(rule), m_Copie(rule), m_Prefixe(new QLineEdit(this)),
      m_Exemple(new QLabel(this)), m_Suffixes{}, m_OK(new CColorButton("OK", this)),
      m_Annuler(new CColorButton("Cancel", this))
{
    setWindowTitle("Folder Builder Configuration");
    SetControlId(*m_Prefixe, IDC_PREFIXE);
    SetControlId(*m_Exemple, IDC_EXEMPLE);
    SetControlId(*m_OK, IDOK);
    SetControlId(*m_Annuler, IDCANCEL);

    auto* prefixe = new QGroupBox("Prefix", this);
    (new QVBoxLayout(prefixe))->addWidget(m_Prefixe);

    // The four buttons are siblings inside their group: one radio group.
    auto* suffixe = new QGroupBox("Suffix", this);
    auto* boutons = new QHBoxLayout(suffixe);
    for (int mode = 0; mode < 4; ++mode)
    {
        m_Suffixes[mode] = new CColorButton(LIBELLES_SUFFIXE[mode], suffixe);
        SetControlId(*m_Suffixes[mode], IDC_INDEX + mode);
        // The range must cover the four ids, so IDC_INDEX to IDC_GARBAGE have to stay consecutive.
        // Otherwise choosing one suffix would leave another marked until the next refresh.
        m_Suffixes[mode]->Init(IDC_INDEX, IDC_GARBAGE);
        boutons->addWidget(m_Suffixes[mode]);
        connect(m_Suffixes[mode], &CColorButton::clicked, this, [this, mode] { OnSuffixe(mode); });
    }

    auto* exemple = new QGroupBox("Folder Name Sample", this);
    (new QVBoxLayout(exemple))->addWidget(m_Exemple);

    auto* fin = new QHBoxLayout();
    fin->addStretch();
    fin->addWidget(m_OK);
    fin->addWidget(m_Annuler);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(prefixe);
    layout->addWidget(suffixe);
    layout->addWidget(exemple);
    layout->addLayout(fin);

    connect(m_OK, &CColorButton::clicked, this, &QDialog::accept);
    connect(m_Annuler, &CColorButton::clicked, this, &QDialog::reject);
    // Unlike textChanged, textEdited is not emitted by setText, so filling the field from code
    // does not call OnPrefixeChange.
    connect(m_Prefixe, &QLineEdit::textEdited, this, &CEditFolderBuilder::OnPrefixeChange);

    m_Prefixe->setText(QString::fromStdString(m_Copie.Donne_Prefixe()));
    Rafraichit();
}

CColorButton* CEditFolderBuilder::Donne_BoutonSuffixe(int mode) const
{
    return mode >= 0 && mode < 4 ? m_Suffixes[mode] : nullptr;
}

// The name is composed before it is read for the sample. Affecte_Etat emits no click, so setting
// the buttons here does not lead back to OnSuffixe.
void CEditFolderBuilder::Rafraichit()
{
    m_Copie.Compose();
    for (int mode = 0; mode < 4; ++mode)
        m_Suffixes[mode]->Affecte_Etat(mode == m_Copie.Donne_Suffixe() ? 1 : 0);
    m_Exemple->setText(QString::fromStdString(m_Copie.Donne_Nom()));
}

void CEditFolderBuilder::OnPrefixeChange(const QString& text)
{
    m_Copie.Affecte_Prefixe(text.toStdString().c_str());
    // The rule may keep a different prefix from the one typed, so it is read back and the field is
    // corrected to match.
    const QString filtered = QString::fromStdString(m_Copie.Donne_Prefixe());
    if (filtered != text)
    {
        // setText moves the cursor to the end, so its place is saved first and held within the new
        // text: from 5, with 4 characters left, it goes to 4.
        const int cursor = std::min<int>(m_Prefixe->cursorPosition(), filtered.size());
        const QSignalBlocker blocker(m_Prefixe);
        m_Prefixe->setText(filtered);
        m_Prefixe->setCursorPosition(cursor);
    }
    Rafraichit();
}

void CEditFolderBuilder::OnSuffixe(int mode)
{
    m_Copie.Affecte_Suffixe(mode);
    Rafraichit();
}

int CEditFolderBuilder::DoModal()
{
    if (exec() != QDialog::Accepted)
        return IDCANCEL;
    // Cancel returns before this line, which leaves the caller's rule untouched.
    m_Regle = m_Copie;
    return IDOK;
}
