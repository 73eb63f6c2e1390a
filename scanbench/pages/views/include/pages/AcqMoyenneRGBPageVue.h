#pragma once

#include "pages/AcqMoyenneRGBPage.h"

#include "shell/PropertyPageSizable.h"

#include <array>
#include <map>

class QLineEdit;
class QRadioButton;

// The line average page on screen: the configuration radios, the timing and colour groups, the
// commands and the three strips of the averages' history.
class CAcqMoyenneRGBPageVue : public CPropertyPageMsg
{
    Q_OBJECT

  public:
    CAcqMoyenneRGBPageVue(CScannerTq4400* scanner, std::string fichierIni, QWidget* parent = nullptr);
    ~CAcqMoyenneRGBPageVue() override;

    bool OnInitDialog() override;
    bool OnSetActive() override;
    bool OnKillActive() override;

    CAcqMoyenneRGBPage& Donne_Page() { return m_Page; }

  protected:
    void OnTimer(std::uintptr_t id) override;

  private:
    bool Echange(bool sauve);

    CAcqMoyenneRGBPage m_Page;
    std::map<int, QLineEdit*> m_Edits;
    std::array<QLineEdit*, 3> m_Moyennes{};
    std::array<QRadioButton*, 5> m_Configurations{};
    QWidget* m_pDessin;
};
