/*
 * Provides a page with a timed message line, and a derived page that follows the size of its
 * sheet. The message line works through Controle, an adapter over a label or an edit, and gets its
 * timer from a window handle supplied by m_Pont, whose callback leads to OnTimer. The sizable page
 * moves or resizes the controls listed by id, and on its first activation catches up with sheet
 * growth it missed. Wheel movements are passed on to the zoom views in m_vVuesZoom.
 */
#include "shell/PropertyPageSizable.h"

#include "shell/ControlId.h"
#include "shell/PropertySheetSizable.h"
#include "shell/TableChaines.h"
#include "shell/WindowBridge.h"

#include "platform/timer.h"
#include "platform/window.h"

#include <QLabel>
#include <QLineEdit>
#include <QWheelEvent>

#include <algorithm>

// The message control as the line sees it: a label or an edit.
class CPropertyPageMsg::Controle : public IMessageControl
{
  public:
    explicit Controle(CPropertyPageMsg& page) : m_Page(page) {}

    void Montre(bool visible) override
    {
        if (QWidget* control = m_Page.m_Controle.data())
            control->setVisible(visible);
    }
    bool EstVisible() const override
    {
        const QWidget* control = m_Page.m_Controle.data();
        // Asked relative to the page, so a control that is not hidden itself counts as visible
        // even while the page is not shown.
        return control && control->isVisibleTo(&m_Page);
    }
    void AffecteTexte(const std::string& text) override
    {
        const QString texte = QString::fromStdString(text);
        if (auto* label = qobject_cast<QLabel*>(m_Page.m_Controle.data()))
            label->setText(texte);
        else if (auto* edit = qobject_cast<QLineEdit*>(m_Page.m_Controle.data()))
            edit->setText(texte);
    }

  private:
    CPropertyPageMsg& m_Page;
};

// m_Ligne is built from m_Pont->Handle(), so m_Pont has to be declared before it in the class,
// since members are initialised in declaration order.
CPropertyPageMsg::CPropertyPageMsg(unsigned templateId, QWidget* parent)
    : QWidget(parent), m_IdModele(templateId), m_Pont(std::make_unique<WindowBridge>(
                                                   [this](const MSG& message)
                                                   {
                                                       if (message.message == WM_TIMER)
                                                           OnTimer(message.wParam);
                                                       else
                                                           OnMessage(message);
                                                   })),
      m_Adaptateur(std::make_unique<Controle>(*this)),
      m_Ligne(std::make_unique<CMessageLine>(CMessageLine::Sorte::Page, m_Pont->Handle()))
{
}

// The line goes first: it kills its timer while the window still exists.
CPropertyPageMsg::~CPropertyPageMsg()
{
    m_Ligne.reset();
}

HWND CPropertyPageMsg::Donne_Fenetre() const
{
    return m_Pont->Handle();
}

bool CPropertyPageMsg::Create()
{
    if (!InitialiseUneFois())
        return false;
    show();
    return true;
}

bool CPropertyPageMsg::InitialiseUneFois()
{
    if (m_bInitialise)
        return true;
    // Set before OnInitDialog runs, so a nested call does not start it a second time.
    m_bInitialise = true;
    return OnInitDialog();
}

bool CPropertyPageMsg::OnSetActive()
{
    return true;
}

bool CPropertyPageMsg::OnKillActive()
{
    return true;
}

void CPropertyPageMsg::OnMessage(const MSG&) {}

bool CPropertyPageMsg::OnInitDialog()
{
    if (m_IdControle != 0)
        Cherche();
    m_Ligne->Init();
    return true;
}

void CPropertyPageMsg::Cherche()
{
    m_Controle = FindControl(*this, m_IdControle);
    // The line gets the adapter only when a widget was found, and the adapter itself lives as long
    // as the page.
    m_Ligne->Affecte_Controle(m_Controle ? m_Adaptateur.get() : nullptr);
}

QWidget* CPropertyPageMsg::Affecte_ControleCourant(int controlId)
{
    m_IdControle = controlId;
    Cherche();
    return m_Controle.data();
}

void CPropertyPageMsg::Affecte_MasquageAuto(bool actif)
{
    m_Ligne->Affecte_MasquageAuto(actif);
}

void CPropertyPageMsg::Affecte_Delai(int millisecondes)
{
    m_Ligne->Affecte_Delai(millisecondes);
}

void CPropertyPageMsg::AfficheMessage(const std::string& texte)
{
    // The widget may have disappeared since Cherche found it, so the line is detached before it is
    // used. EffaceMessage and OnTimer do the same.
    if (!m_Controle)
        m_Ligne->Affecte_Controle(nullptr);
    m_Ligne->AfficheMessage(texte);
}

void CPropertyPageMsg::AfficheMessage(unsigned idChaine)
{
    AfficheMessage(ChargeChaine(idChaine));
}

void CPropertyPageMsg::EffaceMessage()
{
    if (!m_Controle)
        m_Ligne->Affecte_Controle(nullptr);
    m_Ligne->EffaceMessage();
}

void CPropertyPageMsg::OnTimer(std::uintptr_t)
{
    if (!m_Controle)
        m_Ligne->Affecte_Controle(nullptr);
    m_Ligne->OnTimer();
}

CPropertyPageSizable::CPropertyPageSizable(unsigned templateId) : CPropertyPageMsg(templateId, nullptr) {}

void CPropertyPageSizable::OnSheetSize(unsigned, int, int) {}

// dx and dy are changes in pixels, not positions, so successive calls add up. An id without a
// widget is skipped by MoveControl.
void CPropertyPageSizable::MoveControls(int dx, int dy)
{
    if (m_vIdsADeplacer.empty() || (dx == 0 && dy == 0))
        return;
    for (const int id : m_vIdsADeplacer)
        MoveDlgItem(id, dx, dy);
}

void CPropertyPageSizable::ResizeControls(int dx, int dy)
{
    if (m_vIdsARedimensionner.empty() || (dx == 0 && dy == 0))
        return;
    for (const int id : m_vIdsARedimensionner)
        ResizeDlgItem(id, dx, dy);
}

void CPropertyPageSizable::MoveDlgItem(int id, int dx, int dy)
{
    MoveControl(FindControl(*this, id), dx, dy);
}

void CPropertyPageSizable::ResizeDlgItem(int id, int dx, int dy)
{
    ResizeControl(FindControl(*this, id), dx, dy);
}

void CPropertyPageSizable::MoveControl(QWidget* controle, int dx, int dy)
{
    if (controle)
        controle->move(controle->pos() + QPoint(dx, dy));
}

void CPropertyPageSizable::ResizeControl(QWidget* controle, int dx, int dy)
{
    if (controle)
        controle->resize(controle->width() + dx, controle->height() + dy);
}

// A page shown first after the sheet grew catches up once with the whole
// change since the sheet's initialisation.
bool CPropertyPageSizable::OnSetActive()
{
    // Without a sheet or an initial size the flag stays set, so the catch-up is still due at a
    // later activation.
    if (!m_bPremiereActivation || !m_pFeuille || m_pFeuille->Donne_ClientInitial().isEmpty())
        return true;
    m_bPremiereActivation = false;
    const QSize courant = m_pFeuille->Donne_DernierClient().size();
    // The last known size is put back to the initial one while OnSheetSize runs, so an override
    // that compares against it sees the whole change. From 400 by 300 to 500 by 360 that is 100
    // and 60. Afterwards the sheet's present rectangle is stored, so the next resize counts from
    // there.
    m_pFeuille->Affecte_DernierClient(QRect(QPoint(0, 0), m_pFeuille->Donne_ClientInitial().size()));
    OnSheetSize(0, courant.width(), courant.height());
    m_pFeuille->Affecte_DernierClient(m_pFeuille->rect());
    return true;
}

void CPropertyPageSizable::wheelEvent(QWheelEvent* event)
{
    const QPoint ecran = event->globalPosition().toPoint();
    const unsigned touches = static_cast<unsigned>(event->modifiers().toInt());
    const int delta = event->angleDelta().y();
    // Each view with a widget zooms, even if the pointer is outside it. The position is clamped to
    // the view, so x -20 becomes 0, and the tool mode is switched to zoom for the call and then
    // restored.
    for (IVueZoom* vue : m_vVuesZoom)
    {
        if (!vue || !vue->Donne_Widget())
            continue;
        const int mode = vue->Donne_ModeOutil();
        QWidget* fenetre = vue->Donne_Widget();
        QPoint point = fenetre->mapFromGlobal(ecran);
        point.setX(std::clamp(point.x(), 0, fenetre->width()));
        point.setY(std::clamp(point.y(), 0, fenetre->height()));
        vue->Affecte_ModeOutil(IVueZoom::OUTIL_ZOOM);
        vue->OnMouseWheel(touches, delta, point);
        vue->Affecte_ModeOutil(mode);
    }
    // Accepting the event keeps it from going on to the parent widget.
    event->accept();
}
