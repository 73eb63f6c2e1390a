#pragma once

#include "diag/DiagOperator.h"

#include <cstdlib>
#include <filesystem>
#include <string>

// What the diagnostic benchmarks share: an operator that is never asked, and a data root of their own.

// The file dialogs and the measurement sheet are never opened here.
class SansOperateur : public DiagOperator
{
  public:
    bool DemandeMedia(const CDiagMedia&, HWND) override { return false; }
    std::optional<std::string> ChoisitFichier(const std::string&, const std::string&) override { return {}; }
    void AfficheMesures(CDiagnostic&, unsigned, const std::string&, HWND) override {}
    void AfficheOutils(const std::vector<SOutilMesure*>&, unsigned, const std::string&, HWND) override {}
    void AfficheReglageObjectif(CLensAdjustment&, HWND) override {}
    std::optional<std::time_t> DemandeFinEndurance(HWND) override { return {}; }
    bool DemandeFidAps(int&, HWND) override { return false; }
    bool EditeIdentite(CScannerIdentity&, std::string&) override { return false; }
    bool DemandeValeur(const std::string&, const std::string&, const std::string&, int&) override
    {
        return false;
    }
    std::optional<std::string> ChoisitDossier(const std::string&, HWND) override { return {}; }
    SGravureCD GraveCD(int, const std::string&, const std::string&) override { return {}; }
    std::optional<std::string> ChoisitModele(const std::string&) override { return {}; }
};

// A data root of its own for the run, removed at its end.
class RacineTemporaire
{
  public:
    explicit RacineTemporaire(const char* prefixe)
    {
        std::string modele = std::string("/tmp/") + prefixe + "XXXXXX";
        m_Chemin = mkdtemp(modele.data());
        setenv("TQ4400_ROOT", m_Chemin.c_str(), 1);
    }
    ~RacineTemporaire()
    {
        unsetenv("TQ4400_ROOT");
        std::error_code erreur;
        std::filesystem::remove_all(m_Chemin, erreur);
    }

  private:
    std::string m_Chemin;
};
