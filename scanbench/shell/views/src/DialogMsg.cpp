/*
 * A dialog base that shows messages in one of its own controls, chosen by id. The message line
 * works through the Controle adapter, which looks at m_Controle on each call, and its timer runs
 * on the bridge's window handle. WM_TIMER messages come back through the bridge to OnTimer, which
 * passes the tick to the line.
 */
#include "shell/DialogMsg.h"

#include "shell/ControlId.h"
#include "shell/TableChaines.h"
#include "shell/WindowBridge.h"

#include "platform/message_box.h"
#include "platform/timer.h"

#include <QLabel>
#include <QLineEdit>

// The message control as the line sees it: a label or an edit.
class CDialogMsg::Controle : public IMessageControl
{
  public:
    explicit Controle(CDialogMsg& dialog) : m_Dialog(dialog) {}

    void Montre(bool visible) override
    {
        if (QWidget* control = m_Dialog.m_Controle.data())
            control->setVisible(visible);
    }

    bool EstVisible() const override
    {
        const QWidget* control = m_Dialog.m_Controle.data();
        // Visibility is asked relative to the dialog, so a control that is not hidden counts as
        // visible even before the dialog is on screen.
        return control && control->isVisibleTo(&m_Dialog);
    }

    void AffecteTexte(const std::string& text) override
    {
        const QString texte = QString::fromStdString(text);
        if (auto* label = qobject_cast<QLabel*>(m_Dialog.m_Controle.data()))
            label->setText(texte);
        else if (auto* edit = qobject_cast<QLineEdit*>(m_Dialog.m_Controle.data()))
            edit->setText(texte);
        else if (QWidget* control = m_Dialog.m_Controle.data())
            control->setWindowTitle(texte);
    }

  private:
    CDialogMsg& m_Dialog;
};

// m_Ligne takes its handle from m_Pont, and members are built in the order the class declares
// them, so m_Pont must stay declared before m_Ligne.
CDialogMsg::CDialogMsg(unsigned templateId, QWidget* parent)
    : QDialog(parent), m_IdModele(templateId), m_Pont(std::make_unique<WindowBridge>(
                                                   [this](const MSG& message)
                                                   {
                                                       if (message.message == WM_TIMER)
                                                           OnTimer(message.wParam);
                                                   })),
      m_Adaptateur(std::make_unique<Controle>(*this)),
      m_Ligne(std::make_unique<CMessageLine>(CMessageLine::Sorte::Dialogue, m_Pont->Handle()))
{
}

// The line goes first: it kills its timer while the window still exists.
CDialogMsg::~CDialogMsg()
{
    m_Ligne.reset();
}

HWND CDialogMsg::Donne_Fenetre() const
{
    return m_Pont->Handle();
}

bool CDialogMsg::Create()
{
    // A refusal by OnInitDialog is handed back and the dialog is not shown.
    if (!OnInitDialog())
        return false;
    setModal(false);
    show();
    return true;
}

int CDialogMsg::DoModal()
{
    OnInitDialog();
    return exec() == QDialog::Accepted ? IDOK : IDCANCEL;
}

bool CDialogMsg::OnInitDialog()
{
    // An id of 0 means no message control was chosen. The lookup finds only children that already
    // exist, so a subclass must build its controls before it calls this.
    if (m_IdControle != 0)
        Cherche();
    return true;
}

void CDialogMsg::Cherche()
{
    m_Controle = FindControl(*this, m_IdControle);
    m_Ligne->Affecte_Controle(m_Controle ? m_Adaptateur.get() : nullptr);
}

// Returns null when no child carries the id yet. The id is remembered, so OnInitDialog looks for
// it again.
QWidget* CDialogMsg::Affecte_ControleCourant(int controlId)
{
    m_IdControle = controlId;
    Cherche();
    return m_Controle.data();
}

void CDialogMsg::AfficheMessage(const std::string& text)
{
    // A control deleted since it was looked up is no message line any more.
    if (!m_Controle)
        m_Ligne->Affecte_Controle(nullptr);
    m_Ligne->AfficheMessage(text);
}

void CDialogMsg::AfficheMessage(unsigned idChaine)
{
    AfficheMessage(ChargeChaine(idChaine));
}

void CDialogMsg::EffaceMessage()
{
    if (!m_Controle)
        m_Ligne->Affecte_Controle(nullptr);
    m_Ligne->EffaceMessage();
}

// The timer id is not looked at here: whichever timer ticks, the line gets it.
void CDialogMsg::OnTimer(std::uintptr_t)
{
    if (!m_Controle)
        m_Ligne->Affecte_Controle(nullptr);
    m_Ligne->OnTimer();
}
