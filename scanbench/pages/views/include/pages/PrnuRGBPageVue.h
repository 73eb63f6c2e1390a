#pragma once

#include "pages/PrnuRGBPage.h"

#include "shell/PropertyPageSizable.h"

#include <array>
#include <map>

class CGraphWnd;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

// The PRNU page on screen: resolution and domain radios, the timing, gain and acquisition edits,
// the commands, the statistics and the chart of the three profiles.
class CPrnuRGBPageVue : public CPropertyPageMsg
{
    Q_OBJECT

  public:
    CPrnuRGBPageVue(CScannerTq4400* scanner, std::string fichierIni, std::string dossierDonnees,
                    QWidget* parent = nullptr);
    ~CPrnuRGBPageVue() override;

    bool OnInitDialog() override;
    bool OnSetActive() override;
    bool OnKillActive() override;

    CPrnuRGBPage& Donne_Page() { return m_Page; }
    CGraphWnd* Donne_Graphe() const { return m_pGraphe; }

  private:
    bool Echange(bool sauve);
    void MetAJourBoutons();

    CPrnuRGBPage m_Page;
    CGraphWnd* m_pGraphe;
    std::map<int, QLineEdit*> m_Edits;
    std::array<QRadioButton*, 4> m_Resolutions{};
    QRadioButton* m_pLog;
    QRadioButton* m_pLin;
    QLabel* m_pEntete;
    std::array<QLabel*, 3> m_Stats{};
    std::map<int, QPushButton*> m_Boutons;
};
