// Enhancement passes on a full 24-bit scan (6000 x 4000), single thread, next to
// the JPEG encoding of the same picture that follows them in the pipeline.
#include "rasterfx/CorrectCoul.h"
#include "rasterfx/Sharpness.h"

#include "rasterlib/Dib.h"

#include <benchmark/benchmark.h>
#include <turbojpeg.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <random>

namespace
{

constexpr int LARGEUR = 6000;
constexpr int HAUTEUR = 4000;
constexpr double PIXELS = static_cast<double>(LARGEUR) * HAUTEUR;

// Smooth gradients with grain and a few hard edges, like a scanned photo.
const CDib& scan()
{
    // Painted on first use and kept until the program ends. The fixed generator seed below makes
    // the grain identical from run to run with the same standard library.
    static const std::unique_ptr<CDib> image = []
    {
        auto dib = std::make_unique<CDib>(LARGEUR, HAUTEUR, 24);
        std::mt19937 gen(42);
        std::uniform_int_distribution<int> grain(-12, 12);
        for (int y = 0; y < HAUTEUR; ++y)
        {
            // The pointer is taken again for each row because the row pitch may be larger than
            // three bytes per pixel.
            unsigned char* p = dib->PixelPtr(0, y);
            for (int x = 0; x < LARGEUR; ++x, p += 3)
            {
                // Tiles of 400 x 300 pixels alternate like a chessboard: x = 450, y = 100 gives 1
                // + 0, which is odd, so 40 is added.
                const int bord = ((x / 400) + (y / 300)) % 2 ? 40 : 0;
                // With these constants the three sums stay between 18 and 251. The clamps below
                // only matter if the gradients, the tile step or the grain are raised.
                const int b = 30 + x * 150 / LARGEUR + bord + grain(gen);
                const int g = 50 + y * 150 / HAUTEUR + bord + grain(gen);
                const int r = 80 + (x + y) * 120 / (LARGEUR + HAUTEUR) + bord + grain(gen);
                p[0] = static_cast<unsigned char>(std::clamp(b, 0, 255));
                p[1] = static_cast<unsigned char>(std::clamp(g, 0, 255));
                p[2] = static_cast<unsigned char>(std::clamp(r, 0, 255));
            }
        }
        return dib;
    }();
    return *image;
}

void compteMegapixels(benchmark::State& state)
{
    // Each iteration counts as 24 megapixels, and kIsRate divides the total by the measured time.
    state.counters["MPix/s"] = benchmark::Counter(PIXELS * static_cast<double>(state.iterations()) / 1e6,
                                                  benchmark::Counter::kIsRate);
}

// Both kernel sizes run with the settings fixed in the constructor, so their times differ by the
// kernel alone.
class NetteteBanc : public CSharpness
{
  public:
    NetteteBanc()
    {
        Affecte_Sharpness(20);
        Affecte_Smooth(6);
        Affecte_Threshold(5);
    }
    void Passe(CDib* image, bool cinq)
    {
        if (cinq)
            SmoothSharpenFlat5(image, 80);
        else
            SmoothSharpenFlat3(image, 80);
    }
};

void BM_Sharpness(benchmark::State& state, bool cinq)
{
    NetteteBanc nettete;
    CDib image(scan());
    // The gain table is built once per setting; the first pass is not what we measure.
    nettete.Passe(&image, cinq);
    for (auto _ : state)
    {
        state.PauseTiming();
        // The pass works in place, so the unsharpened scan is restored before each one. The timer
        // is paused because copying 72 MB would otherwise weigh on the result.
        image = scan();
        state.ResumeTiming();
        nettete.Passe(&image, cinq);
        benchmark::DoNotOptimize(image.GetBits());
    }
    compteMegapixels(state);
}

void BM_Sharpness3x3(benchmark::State& state)
{
    BM_Sharpness(state, false);
}

void BM_Sharpness5x5(benchmark::State& state)
{
    BM_Sharpness(state, true);
}

void BM_CorrectCoul(benchmark::State& state)
{
    // The benchmark argument sets the sixth parameter alone: 0 in one run, 5 in the other.
    const CCorrectCoul correction(1, 2, -1, 0, 3, static_cast<int>(state.range(0)), 0);
    const CDib source(scan());
    CDib sortie(LARGEUR, HAUTEUR, 24);
    CDib src(source);
    for (auto _ : state)
    {
        // The result goes to a separate picture allocated beforehand, so neither a copy nor an
        // allocation of the output by this function is timed.
        correction.Apply(&src, &sortie);
        benchmark::DoNotOptimize(sortie.GetBits());
    }
    compteMegapixels(state);
}

void BM_JpegQualite90(benchmark::State& state)
{
    const CDib& image = scan();
    tjhandle encodeur = tjInitCompress();
    // A null buffer lets TurboJPEG allocate it and enlarge it when needed. Later iterations reuse
    // it, and it must be released with tjFree.
    unsigned char* tampon = nullptr;
    unsigned long taille = 0;
    const int echantillonnage = static_cast<int>(state.range(0));
    for (auto _ : state)
    {
        // The picture is passed as stored: blue first, bottom row first, with its real pitch. The
        // flags must agree with that layout.
        const int rc = tjCompress2(encodeur, image.GetBits(), LARGEUR, static_cast<int>(image.Pitch()),
                                   HAUTEUR, TJPF_BGR, &tampon, &taille, echantillonnage, 90, TJFLAG_BOTTOMUP);
        if (rc != 0)
        {
            state.SkipWithError(tjGetErrorStr2(encodeur));
            break;
        }
        benchmark::DoNotOptimize(tampon);
    }
    // Size of the last JPEG written, which lets the two chroma subsamplings be compared by weight
    // as well as by speed.
    state.counters["bytes"] = static_cast<double>(taille);
    tjFree(tampon);
    tjDestroy(encodeur);
    compteMegapixels(state);
}

} // namespace

BENCHMARK(BM_Sharpness3x3)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Sharpness5x5)->Unit(benchmark::kMillisecond)->UseRealTime();
// Tables only, then tables with saturation.
BENCHMARK(BM_CorrectCoul)->Arg(0)->Arg(5)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_JpegQualite90)->Arg(TJSAMP_420)->Arg(TJSAMP_444)->Unit(benchmark::kMillisecond)->UseRealTime();
