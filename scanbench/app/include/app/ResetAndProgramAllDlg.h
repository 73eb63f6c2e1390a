#pragma once

#include <QDialog>

class CResetAndProgramAll;
class QLabel;
class QProgressBar;
class QTimer;

// "Please Wait - Reset and Program all in progress": a bar that steps each
// second while the reset runs, then its outcome.
class CResetAndProgramAllDlg : public QDialog
{
    Q_OBJECT

  public:
    static constexpr int IDD = 294;
    static constexpr int ID_TIMER = 1027;
    static constexpr int NB_PAS = 27;

    explicit CResetAndProgramAllDlg(CResetAndProgramAll& reset, QWidget* parent = nullptr);

    QProgressBar& Donne_Barre() const { return *m_pBarre; }
    QLabel& Donne_Texte() const { return *m_pTexte; }
    // The timer's tick (also what tests call).
    void OnTimer();

  protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void reject() override {}

  private:
    CResetAndProgramAll& m_Reset;
    QProgressBar* m_pBarre;
    QLabel* m_pTexte;
    QTimer* m_pTimer;
    bool m_bDemarre = false;
};
