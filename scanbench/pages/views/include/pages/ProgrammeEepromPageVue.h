#pragma once

#include "pages/ProgrammeEepromPage.h"

#include "shell/PropertyPageSizable.h"

class QLineEdit;
class QListWidget;
class QSpinBox;

// The "EEPROM Programming" page on screen: the module list, start and length, the bytes and the
// two commands.
class CProgrammeEepromPageVue : public CPropertyPageMsg
{
    Q_OBJECT

  public:
    CProgrammeEepromPageVue(CScannerTq4400* scanner, const CListesNommees* listes, QWidget* parent = nullptr);
    ~CProgrammeEepromPageVue() override;

    CProgrammeEepromPage& Donne_Page() { return m_Page; }
    QWidget* Donne_Controle(int id) const;

  private:
    void Echange(bool sauve);

    CProgrammeEepromPage m_Page;
    QListWidget* m_pModules;
    QLineEdit* m_pDebut;
    QLineEdit* m_pLongueur;
    QLineEdit* m_pOctets;
};
