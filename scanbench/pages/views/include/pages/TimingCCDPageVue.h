#pragma once

#include "pages/TimingCCDPage.h"

#include "shell/PropertyPageSizable.h"

#include <map>

class QLineEdit;

// The CCD timing page on screen: the line, register and value groups with
// their decimal edits and the read and two write commands.
class CTimingCCDPageVue : public CPropertyPageMsg
{
    Q_OBJECT

  public:
    CTimingCCDPageVue(CScannerTq4400* scanner, std::string fichierIni, QWidget* parent = nullptr);
    ~CTimingCCDPageVue() override;

    bool OnInitDialog() override;
    bool OnSetActive() override;
    bool OnKillActive() override;

    CTimingCCDPage& Donne_Page() { return m_Page; }
    QLineEdit* Donne_Edit(int id) const { return m_Edits.at(id); }
    QWidget* Donne_Controle(int id) const;

  private:
    void Echange(bool sauve);

    CTimingCCDPage m_Page;
    std::map<int, QLineEdit*> m_Edits;
};
