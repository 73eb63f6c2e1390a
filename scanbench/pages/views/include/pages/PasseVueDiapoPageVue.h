#pragma once

#include "pages/PasseVueDiapoPage.h"

#include "shell/PropertyPageSizable.h"

#include <map>

class QLineEdit;
class QPushButton;

// The slide gate page on screen: the controller's registers, the carriage and focus commands, the
// autofocus, the validation cycle and the inertia grid with their values.
class CPasseVueDiapoPageVue : public CPropertyPageMsg
{
    Q_OBJECT

  public:
    CPasseVueDiapoPageVue(CScannerTq4400* scanner, std::string dossier, QWidget* parent = nullptr);
    ~CPasseVueDiapoPageVue() override;

    CPasseVueDiapoPage& Donne_Page() { return m_Page; }

  private:
    void Echange(bool sauve);
    // A page command under the wait cursor.
    void Commande(void (CPasseVueDiapoPage::*commande)());

    CPasseVueDiapoPage m_Page;
    std::map<int, QLineEdit*> m_Edits;
    QPushButton* m_pPositionLue = nullptr;
};
