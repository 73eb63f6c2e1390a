#pragma once

#include <QWidget>

#include <string>

class QTextBrowser;

// The help pane of the diagnostic pages: a browser over the page's help frame showing one
// local HTML page.
class CDiagnosticHelpDlg : public QWidget
{
    Q_OBJECT

  public:
    static constexpr unsigned IDD = 30778;

    CDiagnosticHelpDlg(const std::string& depart, QWidget* parent);

    // Shows the local file; false when it cannot be read.
    bool Navigate(const std::string& chemin);
    const std::string& Donne_Chemin() const { return m_strChemin; }
    QTextBrowser* Donne_Navigateur() const { return m_pNavigateur; }

  private:
    QTextBrowser* m_pNavigateur;
    std::string m_strChemin;
};
