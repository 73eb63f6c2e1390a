#pragma once

#include "pages/RegistrePage.h"

#include "shell/PropertyPageSizable.h"

#include <memory>
#include <vector>

class QLineEdit;
class QPushButton;

// A register page on screen: its grid built from the page's rows when it is
// first shown, the cycle and radix rows, the texts exchanged in each row's radix.
class CRegistrePageVue : public CPropertyPageMsg
{
    Q_OBJECT

  public:
    CRegistrePageVue(std::unique_ptr<CRegistrePage> page, const char* titre, QWidget* parent = nullptr);
    ~CRegistrePageVue() override;

    bool OnInitDialog() override;

    CRegistrePage& Donne_Page() { return *m_pPage; }
    // The control of that id (a row's edits and buttons, the cycle and radix buttons), or null.
    QWidget* Donne_Controle(int id) const;

  private:
    void Construit();
    void Echange(bool sauve);
    void Commande(int id, bool coche);
    void Rafraichit();

    std::unique_ptr<CRegistrePage> m_pPage;
    QWidget* m_pGrille;
    std::vector<QLineEdit*> m_EditsEcrits;
    std::vector<QLineEdit*> m_EditsLus;
    std::vector<QPushButton*> m_Boutons; // "Read" and "Write"
    QPushButton* m_pCycle = nullptr;
};
