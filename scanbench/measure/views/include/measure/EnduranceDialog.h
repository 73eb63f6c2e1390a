#pragma once

#include "measure/EnduranceDialogState.h"

#include <QDialog>

#include <ctime>

class QCalendarWidget;
class QLineEdit;
class QPushButton;
class QTimeEdit;

// Sets the end of an endurance test before it starts: a day and a time of
// day, or a duration from now. "Start" gives 1 and the end time, "Cancel" and
// Escape 0. The rules live in CEnduranceDialogState; this view shows them.
class CEnduranceDialog : public QDialog
{
    Q_OBJECT

  public:
    static constexpr unsigned IDD = 224;
    static constexpr int IDC_HEURE_FIN = 1649;
    static constexpr int IDC_CALENDRIER = 1651;
    static constexpr int IDC_HEURES = 1653;
    static constexpr int IDC_MINUTES = 1439;
    static constexpr int IDC_START = 1;
    static constexpr int IDC_CANCEL = 2;

    explicit CEnduranceDialog(QWidget* parent = nullptr);
    ~CEnduranceDialog() override;

    // 1 after "Start", 0 after "Cancel" or Escape.
    int DoModal();
    // Seconds since 1970; 0 when no end was set.
    std::time_t Donne_FinTest() const { return m_Etat.Donne_FinTest(); }

    // The dialog's initialisation, done by DoModal.
    void OnInitDialog();
    const CEnduranceDialogState& Donne_Etat() const { return m_Etat; }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void done(int result) override;

  private:
    void Construit();
    void LitControles();
    void EcritControles();
    void ChampQuitte(const QObject* champ);
    void OnStart();

    CEnduranceDialogState m_Etat;
    QCalendarWidget* m_Calendrier = nullptr;
    QTimeEdit* m_HeureFin = nullptr;
    QLineEdit* m_Heures = nullptr;
    QLineEdit* m_Minutes = nullptr;
    bool m_Termine = false;
};
