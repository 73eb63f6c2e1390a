#pragma once

#include "pages/FiltrePage.h"

#include "shell/PropertyPageSizable.h"

#include <map>

class QCheckBox;
class QLineEdit;
class QListWidget;
class QRadioButton;

// The light source page on screen: the wheel's position group, the lamp
// group with its status indications, the versions and the lamp manager list.
class CFiltrePageVue : public CPropertyPageMsg
{
    Q_OBJECT

  public:
    CFiltrePageVue(CScannerTq4400* scanner, std::string fichierIni, QWidget* parent = nullptr);
    ~CFiltrePageVue() override;

    bool OnSetActive() override;
    bool OnKillActive() override;

    CFiltrePage& Donne_Page() { return m_Page; }
    QWidget* Donne_Controle(int id) const;

  private:
    bool Echange(bool sauve);

    CFiltrePage m_Page;
    std::map<int, QLineEdit*> m_Edits;
    std::map<int, QRadioButton*> m_Positions;
    std::map<CFiltrePage::Lampe, QRadioButton*> m_Lampes;
    std::array<QCheckBox*, 4> m_Indications{};
    QListWidget* m_pListe;
};
