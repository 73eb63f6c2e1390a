// What the scratch test costs per photo at its scan end: one 135 infrared photo at the test's middle
// resolution (2016 x 1473 once turned), searched whole by the registered evaluation, and the search
// alone on its measure image.

#include "DiagBenchOutils.h"
#include "diag/CalculsRayure.h"
#include "diag/DiagOperator.h"
#include "diag/DiagnosticManager.h"

#include "measure/MeasureImage.h"
#include "rasterlib/Dib.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <random>
#include <string>

namespace
{

constexpr int LARGEUR = 2016; // along the film: a 36 mm picture at 2 tops a line
constexpr int HAUTEUR = 1473; // across: 24 mm at 2 pixels a column
constexpr int TEST_RAYURE_135 = 54;
constexpr int TABLE_IR_RECONSTRUIT = 5;

// The film's clear infrared with its sensor noise, and one scratch along half the picture when asked.
std::unique_ptr<CDib> Infrarouge(bool rayee)
{
    auto image = std::make_unique<CDib>(LARGEUR, HAUTEUR, 8);
    std::mt19937 aleatoire(75);
    std::uniform_int_distribution<int> bruit(-4, 4);
    for (int y = 0; y < HAUTEUR; ++y)
        for (int x = 0; x < LARGEUR; ++x)
            *image->PixelPtrTopLeft(x, y) = static_cast<unsigned char>(200 + bruit(aleatoire));
    for (int y = 700; y < 704 && rayee; ++y)
        for (int x = 500; x < 1500; ++x)
            *image->PixelPtrTopLeft(x, y) = 30;
    return image;
}

// Argument 1: the photo is scratched (its filtered picture is saved).
void BM_EvaluationRayure(benchmark::State& state)
{
    RacineTemporaire racine("scratchbench");
    SansOperateur operateur;
    CDiagnosticManager manager(nullptr, operateur);
    CDiagnostic& test = *manager.Donne_Diagnostic(TEST_RAYURE_135);
    const bool rayee = state.range(0) != 0;
    const std::unique_ptr<CDib> photo = Infrarouge(rayee);
    const auto& evaluation = *manager.Donne_EvaluationsScan().Donne(TEST_RAYURE_135);
    for (auto _ : state)
    {
        test.SetPhoto(TABLE_IR_RECONSTRUIT, 0, new CDib(*photo));
        test.Affecte_NbExecutions(1);
        test.Affecte_EtapeAcquisition(0);
        test.SetStateRunning();
        if ((evaluation(test, nullptr) == -1) != rayee)
            state.SkipWithError("the verdict is not the photo's");
    }
}
BENCHMARK(BM_EvaluationRayure)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_RechercheRayure(benchmark::State& state)
{
    const std::unique_ptr<CDib> photo = Infrarouge(true);
    for (auto _ : state)
    {
        CMeasureImage image(*photo, 'A');
        benchmark::DoNotOptimize(calculsrayure::Analyse(image, 4.0, 1).Rayure());
    }
}
BENCHMARK(BM_RechercheRayure)->Unit(benchmark::kMillisecond);

} // namespace
