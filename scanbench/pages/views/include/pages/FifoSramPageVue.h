#pragma once

#include "pages/FifoSramPage.h"

#include "shell/PropertyPageSizable.h"

#include <map>

class QCheckBox;
class QLineEdit;

// The FIFO/SRAM page on screen: the SRAM, DMA and FIFO groups with their
// edits in their radix, the "DMA READY" box and the four commands.
class CFifoSramPageVue : public CPropertyPageMsg
{
    Q_OBJECT

  public:
    CFifoSramPageVue(CScannerTq4400* scanner, std::string fichierIni, QWidget* parent = nullptr);
    ~CFifoSramPageVue() override;

    bool OnSetActive() override;
    bool OnKillActive() override;

    CFifoSramPage& Donne_Page() { return m_Page; }
    QLineEdit* Donne_Edit(int id) const { return m_Edits.at(id); }
    QWidget* Donne_Controle(int id) const;

  private:
    void Echange(bool sauve);

    CFifoSramPage m_Page;
    std::map<int, QLineEdit*> m_Edits;
    QCheckBox* m_pDmaReady;
};
