#pragma once

#include "pages/NetteteRGBPage.h"

#include "shell/PropertyPageSizable.h"

#include <map>

class QLineEdit;

// The sharpness page on screen: the timing, gain, size and delay edits and the launch of the
// live view.
class CNetteteRGBPageVue : public CPropertyPageMsg
{
    Q_OBJECT

  public:
    CNetteteRGBPageVue(CScannerTq4400* scanner, std::string fichierIni, QWidget* parent = nullptr);
    ~CNetteteRGBPageVue() override;

    bool OnInitDialog() override;
    bool OnSetActive() override;
    bool OnKillActive() override;

    CNetteteRGBPage& Donne_Page() { return m_Page; }

  private:
    bool Echange(bool sauve);

    CNetteteRGBPage m_Page;
    std::map<int, QLineEdit*> m_Edits;
};
