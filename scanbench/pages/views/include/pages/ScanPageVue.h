#pragma once

#include "pages/RupParametresVue.h"
#include "pages/ScanPage.h"

#include "shell/PropertyPageSizable.h"

#include <array>
#include <memory>
#include <vector>

class CRollupCtrl;
class QAbstractButton;
class QCheckBox;
class QListWidget;
class QPushButton;
class QRadioButton;

// The scan test page on screen: the slot, film type and media radios, the
// debug boxes, the image and log lists, the commands and the rollup of the
// eight parameter panels, over CScanPage.
class CScanPageVue : public CPropertyPageMsg
{
    Q_OBJECT

  public:
    CScanPageVue(CScannerTq4400* scanner, CAnalysisManager* analyse, const std::string& fichierIni,
                 QWidget* parent = nullptr);
    ~CScanPageVue() override;

    bool OnInitDialog() override;
    bool OnSetActive() override;
    bool OnKillActive() override;

    CScanPage& Donne_Page() { return m_Page; }
    CRollupCtrl* Donne_Rollup() const { return m_pRollup; }
    QListWidget& Donne_Images() const { return *m_pImages; }
    QListWidget& Donne_Log() const { return *m_pLog; }
    QAbstractButton* Donne_Bouton(int id) const;

  protected:
    void OnMessage(const MSG& message) override;

  private:
    void Echange(bool sauve);
    void Commande(void (CScanPage::*commande)());

    CScanPage m_Page;
    std::vector<std::unique_ptr<CRupVue>> m_Panneaux;
    CRollupCtrl* m_pRollup = nullptr;
    QWidget* m_pPlace;
    QListWidget* m_pImages;
    QListWidget* m_pLog;
    QCheckBox* m_pInfraRouge;
    QCheckBox* m_pCodeur;
    std::vector<QRadioButton*> m_Configurations;
    std::vector<QRadioButton*> m_Types;
    std::vector<QRadioButton*> m_Medias;
    std::vector<QCheckBox*> m_Cases;
    std::vector<QPushButton*> m_Boutons;
};
