#pragma once

#include "sensito/SensitoFilmMachine.h"

#include <cstdint>
#include <string>

// The film process control page: the key operator's password-locked
// reference measure, the control strip measure once a reference exists, and
// the machine behind both.
class CSensitoFilmPage
{
  public:
    static constexpr unsigned IDD = 331;
    static constexpr int IDC_REFERENCE = 1401;
    static constexpr int IDC_CONTROLE = 1402;
    static constexpr int IDC_MOT_DE_PASSE = 1882;
    static constexpr std::uintptr_t ID_TIMER = 12456;
    static constexpr unsigned PERIODE_TIMER_MS = 2000;

    // dossier: the data root. The password is the MD5 digest under [GENERAL]
    // PASSWD of the constants; without a digest there the reference stays locked.
    CSensitoFilmPage(const std::string& dossier, CScannerTq4400* scanner, CAnalysisManager* analyse,
                     ISensitoFilmEcran* ecran);

    // Whether the control strip button is enabled (a reference is stored).
    bool OnInitDialog() { return ControleDisponible(); }
    bool OnTimer() { return ControleDisponible(); }
    bool ControleDisponible() const { return m_Machine.Donne_Historique().ReferenceExiste(); }
    void OnSetActive();
    void OnKillActive();
    // The typed text is checked, then wiped.
    void OnMesureReference(std::string& motDePasse);
    void OnMesureControle();

    CSensitoFilmMachine& Machine() { return m_Machine; }

  private:
    void Evenement(int evenement);
    std::string MotDePasseStocke() const;

    CSensitoFilmMachine m_Machine;
};
