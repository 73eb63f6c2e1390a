// The raw image viewer on the transfer test's largest reception, 1024 buffers of 64 KiB: the
// automatic levels taken when it opens, and one render of the whole buffer.

#include "pages/VoirImageDial.h"

#include "toolbase/Ini.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <vector>

namespace
{

// 67,108,864 bytes, or 16,777,216 words of 32 bits.
constexpr std::size_t kBytes = std::size_t(1024) * 65536;
constexpr int kWidth = 1024;

const std::vector<std::uint32_t>& Reception()
{
    static const std::vector<std::uint32_t> words = []
    {
        std::vector<std::uint32_t> w(kBytes / 4);
        std::uint32_t x = 12345;
        for (std::uint32_t& word : w)
        {
            // A linear congruential generator; unsigned overflow wraps modulo 2^32 by definition.
            // The fixed seed gives the same words on every run.
            x = x * 1103515245u + 12345u;
            word = x;
        }
        return w;
    }();
    return words;
}

std::string Settings()
{
    // The settings file is written once, on the first call; later calls only return its path.
    static const std::string file = []
    {
        const auto path = std::filesystem::temp_directory_path() / "pages_bench_viewer.ini";
        CIni().Affecte(kWidth, "LARGEUR", "VOIR_IMAGE", path.string().c_str());
        return path.string();
    }();
    return file;
}

void BM_ViewerLevelsAndRender(benchmark::State& state)
{
    const auto& words = Reception();
    for (auto _ : state)
    {
        // The viewer is built inside the loop so that the automatic levels are computed, and
        // timed, on every iteration.
        CVoirImageDial viewer(words.data(), kBytes, Settings());
        viewer.m_Reglages.voir = {true, true, true};
        benchmark::DoNotOptimize(viewer.Raffraichir());
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(kBytes));
}
BENCHMARK(BM_ViewerLevelsAndRender)->Unit(benchmark::kMillisecond);

} // namespace

// Supplies main(), which runs the benchmarks registered by the macro above.
BENCHMARK_MAIN();
