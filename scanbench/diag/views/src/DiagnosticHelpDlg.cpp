/*
 * Shows a local HTML page in a text browser fitted to the widget, or a line naming the page when
 * its file cannot be read.
 */
#include "diag/DiagnosticHelpDlg.h"

#include <QFileInfo>
#include <QResizeEvent>
#include <QTextBrowser>
#include <QUrl>

#include <algorithm>

// The starting path is only stored: nothing is loaded before Navigate.
CDiagnosticHelpDlg::CDiagnosticHelpDlg(const std::string& depart, QWidget* parent)
    : QWidget(parent), m_pNavigateur(new QTextBrowser(this)), m_strChemin(depart)
{
    m_pNavigateur->setOpenLinks(true);
}

void CDiagnosticHelpDlg::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The lower bound avoids a negative size: a width of 15 gives 0, not -5.
    m_pNavigateur->setGeometry(0, 0, std::max(0, width() - 20), std::max(0, height() - 2));
}

bool CDiagnosticHelpDlg::Navigate(const std::string& chemin)
{
    // Stored before the check, so Donne_Chemin() also reports a path that failed.
    m_strChemin = chemin;
    const QString fichier = QString::fromStdString(chemin);
    const QFileInfo info(fichier);
    if (!info.isFile() || !info.isReadable())
    {
        m_pNavigateur->setPlainText("No help page for " + info.completeBaseName());
        return false;
    }
    m_pNavigateur->setSource(QUrl::fromLocalFile(fichier));
    return true;
}
