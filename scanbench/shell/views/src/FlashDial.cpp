#include "shell/FlashDial.h"

#include "shell/BarreProgression.h"

#include "shell/ControlId.h"
#include "shell/LogListBox.h"

#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>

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
    repaint();
    return true;
}

QProgressBar& CFlashDial::Donne_Barre()
{
    return *m_Barre;
}

void CFlashDial::AddLogLine(const char* line)
{
    AjouteLigneLogLimitee(*m_Log, 0, 1, line, kMaxLignesLog);
}

CProgressInterface* CFlashDial::Donne_ProgressCtrl()
{
    return m_Barre;
}

void CFlashDial::ShowProgress(bool visible)
{
    m_Barre->setVisible(visible);
    repaint();
}
