#include "diag/DiagOperator.h"
#include "diag/DiagnosticManager.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace
{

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
    void GraveCD(int, const std::string&, const std::string&) override {}
    std::optional<std::string> ChoisitModele(const std::string&) override { return {}; }
};

// A data root of its own for the run, removed at its end.
class RacineTemporaire
{
  public:
    RacineTemporaire()
    {
        char modele[] = "/tmp/diagbenchXXXXXX";
        m_Chemin = mkdtemp(modele);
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

// Every test run once: a state, a result, both times and all its measures.
void Remplit(CDiagnosticManager& manager)
{
    for (int id = 0; id < NB_DIAGNOSTICS; ++id)
    {
        CDiagnostic& test = *manager.Donne_Diagnostic(id);
        for (int i = 0; i < test.Donne_Mesures().Donne_Nombre(); ++i)
            *test.Donne_Mesures().Donne_pValeur(i) = id * 1.5 + i;
        test.Affecte_Resultat(id % 3 ? "OK" : "FAIL : out of tolerance");
        test.StoreState(id % 3 ? CDiagnostic::ETAT_ACCEPTE : CDiagnostic::ETAT_REJETE);
        test.Affecte_HeureDebut(1797150000 + id);
        test.Affecte_HeureFin(1797150060 + id);
    }
}

// A save follows every verdict: the whole file is written again.
void BM_SauveFichierDiagnostic(benchmark::State& state)
{
    RacineTemporaire racine;
    SansOperateur operateur;
    CDiagnosticManager manager(nullptr, operateur);
    Remplit(manager);
    for (auto _ : state)
        if (!manager.SaveDiagnosticFile())
            state.SkipWithError("the file was not written");
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(std::filesystem::file_size(
                                                     manager.Donne_FichierDiagnostic())));
}

void BM_ChargeFichierDiagnostic(benchmark::State& state)
{
    RacineTemporaire racine;
    SansOperateur operateur;
    CDiagnosticManager manager(nullptr, operateur);
    Remplit(manager);
    manager.SaveDiagnosticFile();
    const std::string fichier = manager.Donne_FichierDiagnostic();
    for (auto _ : state)
        if (!manager.LoadDiagnosticFile(nullptr, fichier, false))
            state.SkipWithError("the file was not loaded");
    if (!manager.Donne_Diagnostic(308)->IsAccepted())
        state.SkipWithError("the results did not come back");
}

BENCHMARK(BM_SauveFichierDiagnostic)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ChargeFichierDiagnostic)->Unit(benchmark::kMillisecond);

} // namespace
