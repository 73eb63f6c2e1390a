#pragma once

#include "pages/PasseVuePage.h"

#include "shell/PropertyPageSizable.h"

#include <array>
#include <string>

class QCheckBox;
class QLineEdit;

// The gate page on screen: the carrier's readings, its controller's programming and raw words,
// and the threshold calibration.
class CPasseVuePageVue : public CPropertyPageMsg
{
    Q_OBJECT

  public:
    // dossierDonnees: the data root, where the file dialog opens and relative HEX paths lead.
    explicit CPasseVuePageVue(CScannerTq4400* scanner, std::string dossierDonnees = {},
                              QWidget* parent = nullptr);
    ~CPasseVuePageVue() override;

    CPasseVuePage& Donne_Page() { return m_Page; }

  private:
    void Echange(bool sauve);
    void Ouvrir();

    CPasseVuePage m_Page;
    QLineEdit* m_pVersion;
    QLineEdit* m_pType;
    QLineEdit* m_pSeuil;
    QLineEdit* m_pFichier;
    QCheckBox* m_pFilmPresent;
    QCheckBox* m_pConfigDone;
    QCheckBox* m_pResetLow;
    std::array<QLineEdit*, 4> m_Envoi{};
    std::array<QLineEdit*, 4> m_Lecture{};
};
