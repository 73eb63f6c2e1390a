#pragma once

#include "pages/MoteurGraph.h"
#include "pages/MoteurPage.h"

#include "shell/PropertyPageSizable.h"

#include <QDialog>

#include <map>
#include <memory>

class CGraphWnd;
class QCheckBox;
class QComboBox;
class QLineEdit;

// The current acquisition record of the carrier in five edits; what they hold
// is kept whether the dialog closes by OK or by Cancel.
class CAcquisitionCourantDlg : public QDialog
{
    Q_OBJECT

  public:
    static constexpr unsigned IDD = 185;
    CAcquisitionCourantDlg(ParamAcqIntensite& record, QWidget* parent = nullptr);
    void done(int result) override;

  private:
    ParamAcqIntensite& m_Record;
    std::map<int, QLineEdit*> m_Edits;
};

// The motor page on screen: setpoints, commands, the automatic setting on the
// page's timer 1, the dump buttons and the motor graph beside them.
class CMoteurPageVue : public CPropertyPageMsg
{
    Q_OBJECT

  public:
    CMoteurPageVue(CScannerTq4400* scanner, std::string fichierIni, std::string dossierDonnees,
                   QWidget* parent = nullptr);
    ~CMoteurPageVue() override;

    bool OnInitDialog() override;
    bool OnSetActive() override;
    bool OnKillActive() override;

    CMoteurPage& Donne_Page() { return m_Page; }
    CGraphWnd* Donne_Graphe() const { return m_pGraphe; }

  protected:
    void OnTimer(std::uintptr_t id) override;

  private:
    void Echange(bool sauve);
    QLineEdit* Edit(int id, bool lectureSeule = false);

    CMoteurPage m_Page;
    CGraphWnd* m_pGraphe;
    std::unique_ptr<CMoteurGraph> m_pTrace;
    std::map<int, QLineEdit*> m_Edits;
    std::map<int, QCheckBox*> m_Cases;
    QComboBox* m_pConfiguration;
    QComboBox* m_pConsignes;
    bool m_bRemplit = false;
};
