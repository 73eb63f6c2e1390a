// DSNU correction of one 6000-pixel line, the per-pixel step of every prescan and scan with
// DSNU on: words per second.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "scanner/LutIndirecte.h"

namespace
{

constexpr int PIXELS = 6000;

void BM_AppliqueLigne(benchmark::State& state)
{
    // Dark levels spread over 64 values per channel, as a calibrated CCD gives them.
    std::vector<std::uint32_t> niveaux(3 * PIXELS);
    for (int p = 0; p < PIXELS; ++p)
        for (int c = 0; c < 3; ++c)
            niveaux[3 * p + c] = 60 + static_cast<std::uint32_t>((p * 37 + c * 11) % 64);
    constexpr double niveauxNoir[3] = {4000, 4000, 4000};
    constexpr double base[3] = {0, 0.15, 0.3};
    constexpr int compensations[3] = {0, 0, 0};
    CLutIndirecte lut;
    lut.Calcule(niveaux.data(), PIXELS, 300, niveauxNoir, base, compensations);

    std::vector<std::uint32_t> ligne(PIXELS);
    for (int p = 0; p < PIXELS; ++p)
        ligne[p] = static_cast<std::uint32_t>((p % 1024) << 22 | ((p * 7) % 1024) << 12 | ((p * 13) % 1024));
    for (auto _ : state)
    {
        // Corrected words stay valid codes, so the line is corrected again in place.
        for (int p = 0; p < PIXELS; ++p)
            lut.Applique(ligne[p], p);
        benchmark::DoNotOptimize(ligne.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * PIXELS);
}
BENCHMARK(BM_AppliqueLigne);

} // namespace
