/*
 * Shows local help pages in a text browser; the start path is just stored, and loading waits for
 * Navigate.
 */
#include "pages/DiagnosticHelpDlg.h"

#include <QFileInfo>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

CDiagnosticHelpDlg::CDiagnosticHelpDlg(const std::string& depart, QWidget* parent)
    : QWidget(parent), m_pNavigateur(new QTextBrowser(this)), m_strChemin(depart)
{
    auto* disposition = new QVBoxLayout(this);
    disposition->setContentsMargins(0, 0, 0, 0);
    disposition->addWidget(m_pNavigateur);
    m_pNavigateur->setOpenLinks(true);
}

bool CDiagnosticHelpDlg::Navigate(const std::string& chemin)
{
    // Stored before the readability check, so m_strChemin also holds a path that could not be
    // shown.
    m_strChemin = chemin;
    const QString fichier = QString::fromStdString(chemin);
    if (!QFileInfo(fichier).isReadable())
    {
        m_pNavigateur->setPlainText("No help page: " + fichier);
        return false;
    }
    m_pNavigateur->setSource(QUrl::fromLocalFile(fichier));
    return true;
}
