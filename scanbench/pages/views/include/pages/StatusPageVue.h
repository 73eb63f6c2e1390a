#pragma once

#include "pages/StatusPage.h"

#include "shell/PropertyPageSizable.h"

class QListWidget;
class QPushButton;

// The "Status & Log" page on screen: the list of decoded lines and its three
// commands, over CStatusPage.
class CStatusPageVue : public CPropertyPageMsg
{
    Q_OBJECT

  public:
    explicit CStatusPageVue(CScannerTq4400* scanner, QWidget* parent = nullptr);
    ~CStatusPageVue() override;

    CStatusPage& Donne_Page() { return m_Page; }
    QListWidget& Donne_Liste() const { return *m_pListe; }
    // The command button of that control id, null for another id.
    QPushButton* Donne_Bouton(int id) const;

  private:
    void Commande(void (CStatusPage::*commande)());
    void Rafraichit();

    CStatusPage m_Page;
    QListWidget* m_pListe;
    QPushButton* m_pShowStatus;
    QPushButton* m_pShowLog;
    QPushButton* m_pClearPage;
};
