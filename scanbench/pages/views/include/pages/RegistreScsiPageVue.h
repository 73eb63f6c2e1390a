#pragma once

#include "pages/RegistreScsiPage.h"

#include "shell/PropertyPageSizable.h"

#include <array>

class QLineEdit;
class QRadioButton;

// The SCSI controller's registers on screen: a read-only edit per visible
// register, four to a line, the focused register's name, the two refresh
// commands and the radix.
class CRegistreScsiPageVue : public CPropertyPageMsg
{
    Q_OBJECT

  public:
    explicit CRegistreScsiPageVue(CScannerTq4400* scanner, QWidget* parent = nullptr);
    ~CRegistreScsiPageVue() override;

    CRegistreScsiPage& Donne_Page() { return m_Page; }
    QLineEdit* Donne_Edit(std::size_t index) const { return m_Edits.at(index); }
    QWidget* Donne_Controle(int id) const;

  protected:
    bool eventFilter(QObject* objet, QEvent* evenement) override;

  private:
    void Affiche();

    CRegistreScsiPage m_Page;
    std::array<QLineEdit*, NB_REGISTRES_SCSI> m_Edits{};
    QLineEdit* m_pNom;
};
