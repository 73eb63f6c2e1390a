#pragma once

#include "pages/TestFiltrePage.h"

#include "shell/PropertyPageSizable.h"

#include <map>

class QLineEdit;
class QListWidget;

// The filter wheel endurance page on screen: offset, delta and period, the
// three commands and the result list; the run's messages shown on this
// window's thread.
class CTestFiltrePageVue : public CPropertyPageMsg
{
    Q_OBJECT

  public:
    explicit CTestFiltrePageVue(CScannerTq4400* scanner, QWidget* parent = nullptr);
    ~CTestFiltrePageVue() override;

    CTestFiltrePage& Donne_Page() { return m_Page; }

  protected:
    void OnMessage(const MSG& message) override;

  private:
    void Echange(bool sauve);

    CTestFiltrePage m_Page;
    std::map<int, QLineEdit*> m_Edits;
    QListWidget* m_pResultats;
};
