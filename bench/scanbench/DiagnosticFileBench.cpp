/*
 * Times writing and reading back a diagnostic manager's results file, with every test given
 * made-up measures, times and a verdict. Each benchmark builds its manager without a scanner and
 * fills it before the timed loop; the load benchmark also saves once beforehand, so that there is
 * a file to read.
 */
#include "DiagBenchOutils.h"
#include "diag/DiagOperator.h"
#include "diag/DiagnosticManager.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace
{

// Every test run once: a state, a result, both times and all its measures.
void Remplit(CDiagnosticManager& manager)
{
    for (int id = 0; id < NB_DIAGNOSTICS; ++id)
    {
        CDiagnostic& test = *manager.Donne_Diagnostic(id);
        // The values differ from test to test and measure to measure: test 2 holds 2 * 1.5 + 1 = 4
        // in its measure 1.
        for (int i = 0; i < test.Donne_Mesures().Donne_Nombre(); ++i)
            *test.Donne_Mesures().Donne_pValeur(i) = id * 1.5 + i;
        test.Affecte_Resultat(id % 3 ? "OK" : "FAIL : out of tolerance");
        // Ids divisible by 3 are rejected and the others accepted; 308 % 3 is 2, so test 308,
        // which the load benchmark looks at, is an accepted one.
        test.StoreState(id % 3 ? CDiagnostic::ETAT_ACCEPTE : CDiagnostic::ETAT_REJETE);
        test.Affecte_HeureDebut(1797150000 + id);
        test.Affecte_HeureFin(1797150060 + id);
    }
}

// A save follows every verdict: the whole file is written again.
void BM_SauveFichierDiagnostic(benchmark::State& state)
{
    // Declared before the manager, so TQ4400_ROOT is set when the manager is built and the
    // directory is removed only after the manager is destroyed.
    RacineTemporaire racine("diagbench");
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
    RacineTemporaire racine("diagbench");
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
