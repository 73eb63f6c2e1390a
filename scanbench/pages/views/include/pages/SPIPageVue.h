#pragma once

#include "pages/SPIPage.h"

#include "shell/PropertyPageSizable.h"

class QLineEdit;
class QListWidget;

// The SPI page on screen: the module list, the address and value texts and
// the four commands.
class CSPIPageVue : public CPropertyPageMsg
{
    Q_OBJECT

  public:
    CSPIPageVue(CScannerTq4400* scanner, const CListesNommees* listes, QWidget* parent = nullptr);
    ~CSPIPageVue() override;

    CSPIPage& Donne_Page() { return m_Page; }
    QWidget* Donne_Controle(int id) const;

  private:
    void Echange(bool sauve);

    CSPIPage m_Page;
    QListWidget* m_pModules;
    QLineEdit* m_pAdresse;
    QLineEdit* m_pValeur;
};
