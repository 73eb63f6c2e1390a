#pragma once

#include <QDialog>

#include <atomic>
#include <thread>
#include <vector>

class CListeScanners;
struct SDeviceRecord;
class QListWidget;
class QPushButton;
class QTimer;

// "Scanners...": the free scanners to choose from and those already in use,
// listed again every second (the enumeration runs off the GUI thread).
class ScannerListDlg : public QDialog
{
    Q_OBJECT

  public:
    static constexpr int IDD = 324;
    static constexpr int ID_TIMER = 1028;

    explicit ScannerListDlg(CListeScanners& liste, QWidget* parent = nullptr);
    ~ScannerListDlg() override;

    QListWidget& Donne_Libres() const { return *m_pLibres; }
    QListWidget& Donne_Occupes() const { return *m_pOccupes; }
    QPushButton& Donne_OK() const { return *m_pOK; }
    // Takes a device list as a refresh does (the timer hands its enumeration here).
    void Remplit(const std::vector<SDeviceRecord>& devices);

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    void LanceEnumeration();
    void AfficheListes();
    void OnSelection();
    void Termine(int resultat);

    CListeScanners& m_Liste;
    QListWidget* m_pLibres;
    QListWidget* m_pOccupes;
    QPushButton* m_pOK;
    QTimer* m_pTimer;
    std::thread m_Enumeration;
    std::atomic<bool> m_bEnumerationEnCours{false};
    bool m_bMiseAJour = false;
};
