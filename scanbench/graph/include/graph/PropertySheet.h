#pragma once

#include <QDialog>

#include <string>

class QTabWidget;

// A page of a property sheet: it takes its controls' values when it is left
// or the sheet is closed with OK, and may refuse to be left.
class CPropertyPage : public QWidget
{
    Q_OBJECT
  public:
    explicit CPropertyPage(const char* caption);
    const std::string& Caption() const { return m_Caption; }

    // Reads the controls into the page's fields; false (after telling the
    // operator) when a value is refused, and the page stays.
    virtual bool OnKillActive();
    // Puts the fields into the controls when the page is shown.
    virtual void OnSetActive();

  private:
    std::string m_Caption;
};

// A modal sheet of pages with OK and Cancel; exec gives IDOK or IDCANCEL.
class CPropertySheet : public QDialog
{
    Q_OBJECT
  public:
    CPropertySheet(const char* title, QWidget* parent);

    void AddPage(CPropertyPage* page);
    int GetPageCount() const;
    CPropertyPage* GetPage(int index) const;
    CPropertyPage* GetActivePage() const;
    bool SetActivePage(int index);
    // Runs the sheet; IDOK when closed with OK.
    int DoModal();
    // OK: every page takes its values, the first refusal keeps the sheet open.
    void accept() override;

  private:
    void OnTabChanging(int index);

    QTabWidget* m_Tabs;
    int m_Active = -1;
};
