#pragma once

#include "shell/DiagnosticInterface.h"

#include <QDialog>

class CBarreProgression;
class CLogListBox;
class QLabel;
class QProgressBar;

// The wait dialog of a flash transfer: a progress bar and a log that the
// diagnostic manager writes into through its display interface. It shows
// only the log, the progress bar and its visibility; every other display
// operation keeps its harmless default.
class CFlashDial : public QDialog, public CDiagnosticInterface
{
    Q_OBJECT

  public:
    static constexpr unsigned IDD = 327;
    static constexpr int IDC_PROGRESS = 1847;
    static constexpr int IDC_LOG = 1470;

    explicit CFlashDial(QWidget* parent = nullptr);
    ~CFlashDial() override;

    // Shows the dialog modeless and draws it at once.
    bool Create();

    void AddLogLine(const char* line) override;
    CProgressInterface* Donne_ProgressCtrl() override;
    void ShowProgress(bool visible) override;

    CLogListBox& Donne_Log() { return *m_Log; }
    QProgressBar& Donne_Barre();

  private:
    void Redessine();

    CBarreProgression* m_Barre;
    CLogListBox* m_Log;
};
