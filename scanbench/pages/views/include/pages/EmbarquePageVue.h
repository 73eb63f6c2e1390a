#pragma once

#include "pages/EmbarquePage.h"

#include "shell/PropertyPageSizable.h"

#include <memory>

class CDib;
class QLabel;
class QLineEdit;
class QListWidget;

// The "Boot" page on screen: the commands, the two firmware files, the device's texts, the
// time-stamped log and the page's picture blended with the button face.
class CEmbarquePageVue : public CPropertyPageMsg
{
    Q_OBJECT

  public:
    CEmbarquePageVue(CScannerTq4400* scanner, const std::string& fichierIni, bool modeUpdateGate,
                     const std::string& racine, QWidget* parent = nullptr);
    ~CEmbarquePageVue() override;

    CEmbarquePage& Donne_Page() { return m_Page; }
    QWidget* Donne_Controle(int id) const;
    QListWidget& Donne_Journal() const { return *m_pJournal; }

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    void Echange(bool sauve);

    CEmbarquePage m_Page;
    QLineEdit* m_pCheminCPU;
    QLineEdit* m_pCheminACEX;
    QLineEdit* m_pFabricant;
    QLineEdit* m_pProduit;
    QLabel* m_pVersion;
    QListWidget* m_pJournal;
    QWidget* m_pImage;
    std::unique_ptr<CDib> m_pDib; // the picture as first painted
};

// The read-only firmware page: both files in disabled edits and the version, no commands.
class CEmbarquePageTecVue : public CPropertyPageMsg
{
    Q_OBJECT

  public:
    CEmbarquePageTecVue(CScannerTq4400* scanner, const std::string& fichierIni, bool modeUpdateGate,
                        QWidget* parent = nullptr);

    QWidget* Donne_Controle(int id) const;

  private:
    CEmbarquePageTec m_Page;
};
