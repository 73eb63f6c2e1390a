#pragma once

#include "pages/PasseVueApsPage.h"

#include "shell/PropertyPageSizable.h"

#include <map>

class QCheckBox;
class QComboBox;
class QLineEdit;

// The APS gate page on screen: the carrier's status, the set-points, timings and registers, the
// insertion and removal of the film, and the film-level profile drawn on the page.
class CPasseVueApsPageVue : public CPropertyPageMsg
{
    Q_OBJECT

  public:
    CPasseVueApsPageVue(CScannerTq4400* scanner, std::string fichierIni, QWidget* parent = nullptr);
    ~CPasseVueApsPageVue() override;

    CPasseVueApsPage& Donne_Page() { return m_Page; }

  protected:
    void OnTimer(std::uintptr_t id) override;
    void paintEvent(QPaintEvent* event) override;

  private:
    void Echange(bool sauve);
    void LitNiveaux(void (CPasseVueApsPage::*lecture)());

    CPasseVueApsPage m_Page;
    std::map<int, QLineEdit*> m_Edits;
    QComboBox* m_pDegagement;
    QComboBox* m_pConsignes;
    QComboBox* m_pRegistre;
    QCheckBox* m_pSens;
    QWidget* m_pZoneNiveaux;
};
