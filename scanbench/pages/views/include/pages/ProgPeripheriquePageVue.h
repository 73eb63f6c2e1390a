#pragma once

#include "pages/ProgPeripheriquePage.h"

#include "shell/PropertyPageSizable.h"

#include <array>

class CBarreProgression;
class QLineEdit;

// The "Modules" page on screen: a group per module with its file, its commands, its processor
// and software version, and the programming and verification bars.
class CProgPeripheriquePageVue : public CPropertyPageMsg
{
    Q_OBJECT

  public:
    CProgPeripheriquePageVue(CScannerTq4400* scanner, const std::string& constantesDriver,
                             const std::string& dossierDriver, const std::string& racine,
                             QWidget* parent = nullptr);
    ~CProgPeripheriquePageVue() override;

    bool OnSetActive() override;

    CProgPeripheriquePage& Donne_Page() { return m_Page; }
    QWidget* Donne_Controle(int id) const;

  private:
    void Echange(bool sauve);

    CProgPeripheriquePage m_Page;
    std::string m_strRacine;
    std::array<QLineEdit*, CProgPeripheriquePage::NB_MODULES> m_Chemins{};
    CBarreProgression* m_pProgrammation;
    CBarreProgression* m_pVerification;
};
