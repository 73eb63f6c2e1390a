// The prescan strip as the bitmap a host asks for while the prescan runs (ZSCAN_get_prescan_band_dib):
// a 24-exposure 135 film's strip, as it comes and as the analysis shows it. Each call converts the
// whole strip; pixels/s counts the strip's pixels.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "image/BandePrescan.h"
#include "image/DescripteurImage.h"
#include "platform/seeded_random.h"
#include "rasterlib/Dib.h"

namespace
{

constexpr int LARGEUR = 738;     // across the film: a quarter of the high scan's 2952 pixels
constexpr int LIGNES_VUE = 1064; // along it: a 38 mm frame pitch at a quarter of the high scan
constexpr int VUES = 24;

void BM_DibBandePrescan(benchmark::State& state)
{
    const bool analyse = state.range(0) != 0;
    const int longueur = LIGNES_VUE * VUES;
    std::vector<std::uint32_t> mots(static_cast<std::size_t>(LARGEUR) * longueur);
    platform::SeededRandom hasard(0xBA4D, 0);
    for (std::uint32_t& mot : mots)
        mot = static_cast<std::uint32_t>(hasard.next());
    SDescripteurImage bande;
    bande.nLargeur = LARGEUR;
    bande.dwHauteur = longueur;
    bande.dwTaille = static_cast<std::uint32_t>(mots.size() * 4);
    bande.pPixels = mots.data();
    for (auto _ : state)
    {
        std::unique_ptr<CDib> dib = DibBandePrescan(bande, analyse);
        benchmark::DoNotOptimize(dib->GetBits());
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(mots.size()));
    state.SetLabel(analyse ? "analysed" : "as scanned");
}
BENCHMARK(BM_DibBandePrescan)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace
