#pragma once

#include <QWidget>

#include <string>

class QResizeEvent;
class QTextBrowser;

// The help pane of the diagnostic pages: a browser over the page's help frame showing one
// local HTML page, or the viewer's own line when the test has none.
class CDiagnosticHelpDlg : public QWidget
{
    Q_OBJECT

  public:
    static constexpr unsigned IDD = 30778;

    CDiagnosticHelpDlg(const std::string& depart, QWidget* parent);

    // Shows the local file; false when it cannot be read, the browser then naming the test
    // (the file's name without its extension).
    bool Navigate(const std::string& chemin);
    const std::string& Donne_Chemin() const { return m_strChemin; }
    QTextBrowser* Donne_Navigateur() const { return m_pNavigateur; }

  protected:
    // The browser keeps the dialog's top left corner, 20 pixels narrower and 2 lower than it.
    void resizeEvent(QResizeEvent* event) override;

  private:
    QTextBrowser* m_pNavigateur;
    std::string m_strChemin;
};
