/*
 * Shows a wait box while a reset runs: the first show starts it, a timer polls it every second,
 * and its end closes the dialog.
 */
#include "app/ResetAndProgramAllDlg.h"

#include "shell/ResetAndProgramAll.h"

#include "platform/message_pump.h"

#include <QCloseEvent>
#include <QLabel>
#include <QProgressBar>
#include <QTimer>
#include <QVBoxLayout>

CResetAndProgramAllDlg::CResetAndProgramAllDlg(CResetAndProgramAll& reset, QWidget* parent)
    : QDialog(parent), m_Reset(reset), m_pBarre(new QProgressBar(this)),
      m_pTexte(new QLabel("Running Reset and program all", this)), m_pTimer(new QTimer(this))
{
    setWindowTitle("Please Wait - Reset and Program all in progress");
    auto* colonne = new QVBoxLayout(this);
    colonne->addWidget(m_pTexte);
    colonne->addWidget(m_pBarre);
    m_pBarre->setRange(0, NB_PAS);
    m_pBarre->setValue(0);
    m_pTimer->setInterval(1000);
    connect(m_pTimer, &QTimer::timeout, this, &CResetAndProgramAllDlg::OnTimer);
}

void CResetAndProgramAllDlg::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // A dialog can be shown again, for instance after being hidden; the reset must not start
    // twice.
    if (m_bDemarre)
        return;
    m_bDemarre = true;
    m_Reset.Demarre();
    m_pTimer->start();
}

void CResetAndProgramAllDlg::OnTimer()
{
    if (m_Reset.EstEnCours())
    {
        // The bar counts ticks, not real progress, and stays full if the reset outlasts NB_PAS
        // seconds.
        m_pBarre->setValue(std::min(m_pBarre->value() + 1, NB_PAS));
        return;
    }
    // Stopped first, so that no later tick can call Conclut() again.
    m_pTimer->stop();
    m_pBarre->setValue(NB_PAS);
    if (m_Reset.Conclut())
    {
        m_pTexte->setText("Reset + Program All OK");
        platform::sleep_painting(1000);
    }
    // Accepted whether Conclut() succeeded or not.
    accept();
}

// The dialog ends only with the reset.
void CResetAndProgramAllDlg::closeEvent(QCloseEvent* event)
{
    event->ignore();
}
