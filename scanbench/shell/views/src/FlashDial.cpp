#include "shell/FlashDial.h"

#include "shell/BarreProgression.h"

#include "shell/ControlId.h"
#include "shell/LogListBox.h"

#include "platform/message_pump.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>
#include <QWindow>

namespace
{

// How long the dialog waits for the window system to put it on screen.
constexpr int ATTENTE_EXPOSITION_MS = 2000;

} // namespace

CFlashDial::CFlashDial(QWidget* parent)
    : QDialog(parent), m_Barre(new CBarreProgression(this)), m_Log(new CLogListBox(this))
{
    setWindowTitle(tr("Saving parameters into flash..."));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(tr("Execution"), this));
    SetControlId(*m_Barre, IDC_PROGRESS);
    m_Barre->setVisible(false);
    layout->addWidget(m_Barre);
    SetControlId(*m_Log, IDC_LOG);
    m_Log->setMinimumSize(420, 200);
    layout->addWidget(m_Log);
}

CFlashDial::~CFlashDial() = default;

bool CFlashDial::Create()
{
    setModal(false);
    show();
    Redessine();
    return true;
}

// The transfer runs on the GUI thread right after the dialog is shown, so the event loop that would
// bring the window system's exposure never runs: wait for it here, then paint at once. Until it is
// exposed a window's repaint reaches no screen. The thread's painter lets only the painting through:
// the pages' timers and posted messages wait for the transfer's end.
void CFlashDial::Redessine()
{
    const QDeadlineTimer limite(ATTENTE_EXPOSITION_MS);
    while (windowHandle() && isVisible() && !windowHandle()->isExposed() && !limite.hasExpired())
        if (!platform::paint_windows())
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 20);
    repaint();
}

QProgressBar& CFlashDial::Donne_Barre()
{
    return *m_Barre;
}

void CFlashDial::AddLogLine(const char* line)
{
    AjouteLigneLogLimitee(*m_Log, 0, 1, line, kMaxLignesLog);
    if (isVisible())
        Redessine();
}

CProgressInterface* CFlashDial::Donne_ProgressCtrl()
{
    return m_Barre;
}

void CFlashDial::ShowProgress(bool visible)
{
    m_Barre->setVisible(visible);
    Redessine();
}
