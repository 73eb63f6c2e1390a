#pragma once

#include "DiagBench.h"

#include "autobalance/AnalysisManager.h"

// The program's analysis, started on the root's analysis settings and handed to the bench's diagnostic
// manager, so that every prescan of the scan road takes it. The diagnostic manager goes first at the end:
// its tests still hold the analysis.
class BenchAnalysis
{
  public:
    explicit BenchAnalysis(DiagBench& bench) : m_bench(bench)
    {
        analyse.Init(bench.r.File("Constantes/AnalysisParams"), bench.r.File("Parametres/AnalysisParams"));
        analyse.GetGestionnaireAnalyse()->Start();
        bench.Manager().Affecte_AnalysisManager(&analyse);
    }
    ~BenchAnalysis()
    {
        m_bench.manager.reset();
        analyse.UnInit();
    }
    BenchAnalysis(const BenchAnalysis&) = delete;
    BenchAnalysis& operator=(const BenchAnalysis&) = delete;

    CAnalysisManager analyse;

  private:
    DiagBench& m_bench;
};
