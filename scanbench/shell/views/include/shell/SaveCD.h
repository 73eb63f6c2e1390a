#pragma once

#include "shell/SaveCDModele.h"

#include <QDialog>

#include <string>
#include <vector>

class CDiagnosticPageManager;
class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QTimer;

// The "Save CD" dialog: writes result folders to a recordable CD, following
// the burn thread every 100 ms.
class CSaveCD : public QDialog
{
    Q_OBJECT

  public:
    static constexpr unsigned IDD = 272;

    CSaveCD(CDiagnosticPageManager* context, int cdType, const std::vector<std::string>& folders,
            const std::string& volume, QWidget* parent = nullptr,
            const SelectionGraveurCD& selection = SelectionGraveurDuProgramme,
            const std::string& settingsFile = {});
    ~CSaveCD() override;

    // Runs the dialog: IDOK when it ends through Exit.
    int DoModal();
    // The initialisation DoModal runs; a test shows the dialog after it.
    void OnInitDialog();

    CSaveCDModele& Donne_Modele() { return *m_Modele; }
    QTimer& Donne_Timer() { return *m_Timer; }

  public slots:
    void OnBurn();
    void OnStop();
    void OnExit();
    // One tick of the 100 ms timer.
    void OnTimer();

  private:
    void Applique();

    CDiagnosticPageManager* m_Contexte;
    std::unique_ptr<CSaveCDModele> m_Modele;
    QPushButton* m_Grave;
    QPushButton* m_Arret;
    QPushButton* m_Sortie;
    QLabel* m_Statut;
    QLineEdit* m_Volume;
    QComboBox* m_Vitesses;
    QProgressBar* m_Progression;
    QTimer* m_Timer;
};
