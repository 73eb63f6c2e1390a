#pragma once

#include "pages/TransfScsiPage.h"

#include "shell/PropertyPageSizable.h"

class QCheckBox;
class QLineEdit;
class QListWidget;

// The SCSI transfer test page on screen: the source group with the buffer sizes, the count,
// the reception commands, the dump and the pixels of the selected dump line.
class CTransfScsiPageVue : public CPropertyPageMsg
{
    Q_OBJECT

  public:
    CTransfScsiPageVue(CScannerTq4400* scanner, std::string fichierIni, QWidget* parent = nullptr);
    ~CTransfScsiPageVue() override;

    bool OnInitDialog() override;
    bool OnSetActive() override;
    bool OnKillActive() override;

    CTransfScsiPage& Donne_Page() { return m_Page; }

  private:
    bool Echange(bool sauve);

    CTransfScsiPage m_Page;
    std::string m_FichierIni;
    QLineEdit* m_pNbBuffers;
    QLineEdit* m_pTemps;
    QLineEdit* m_pTailleRGB;
    QLineEdit* m_pTailleIR;
    QCheckBox* m_pIR;
    QListWidget* m_pDump;
    QListWidget* m_pPixels;
    unsigned m_VersionDump = 0;
};
