#pragma once

#include "pages/CalibrationPage.h"

#include "shell/PropertyPageSizable.h"

class QLabel;
class QLineEdit;

// The calibration page on screen: the carrier in place, the three calibrations and their results,
// and the status line that follows the runs.
class CCalibrationPageVue : public CPropertyPageMsg
{
    Q_OBJECT

  public:
    CCalibrationPageVue(CScannerTq4400* scanner, const std::string& fichierIni, const std::string& dossier,
                        CAnalysisManager* analyse, QWidget* parent = nullptr);
    ~CCalibrationPageVue() override;

    CCalibrationPage& Donne_Page() { return m_Page; }

    bool OnInitDialog() override;
    bool OnSetActive() override;
    bool OnKillActive() override;

  protected:
    void OnTimer(std::uintptr_t id) override;
    void OnMessage(const MSG& message) override;

  private:
    void Echange(bool sauve);

    CCalibrationPage m_Page;
    QLabel* m_pPasseVue;
    QLineEdit* m_pSeuilLed;
    QLineEdit* m_pJeu;
    QLabel* m_pStatus;
};
