// The film exposure analysis as the driver drives it: 36 prescans added and analysed,
// and the rendering of a full 5400 x 3600 scan, measured against the JPEG encoding
// (quality 95) that follows it on the driver's treatment thread.
#include "autobalance/AnalyseEyeTech.h"
#include "autobalance/AnalysisManager.h"

#include <benchmark/benchmark.h>
#include <turbojpeg.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <vector>

namespace
{

// The scan is the prescan enlarged nine times on each side: 600 x 9 = 5400 and 400 x 9 = 3600.
constexpr int LARGEUR_PRESCAN = 600;
constexpr int HAUTEUR_PRESCAN = 400;
constexpr int LARGEUR_SCAN = 5400;
constexpr int HAUTEUR_SCAN = 3600;
constexpr int NB_PHOTOS = 36;

struct Prescan
{
    std::vector<std::uint32_t> mots;
    // Points into mots, so a copied Prescan still refers to the words of its source until the
    // pointer is set again.
    ALGImage image{};

    explicit Prescan(int indice) : mots(static_cast<std::size_t>(LARGEUR_PRESCAN) * HAUTEUR_PRESCAN)
    {
        for (int y = 0; y < HAUTEUR_PRESCAN; ++y)
        {
            for (int x = 0; x < LARGEUR_PRESCAN; ++x)
            {
                // The top 120 rows are a flat bright band; below it a ramp from 90 to 569 shifts
                // by three columns per photo, so that the photos differ. The channels stay between
                // 60 and 670, and the unsigned v - 30 cannot wrap.
                const std::uint32_t v =
                    y < 120 ? 630 : 90 + static_cast<std::uint32_t>((x + 3 * indice) % 480);
                mots[static_cast<std::size_t>(y) * LARGEUR_PRESCAN + x] = alg::packWord(v + 40, v, v - 30);
            }
        }
        image.dwFlags = 0x4F;
        image.dwFormat = ALG_FORMAT_PACKED30;
        image.nWidth = LARGEUR_PRESCAN;
        image.nHeight = HAUTEUR_PRESCAN;
        image.pPixels = mots.data();
        image.nByteSize = static_cast<std::uint32_t>(mots.size() * 4);
    }
};

// A started analysis manager with film exposure for every combination, and the driver's record.
struct Analyse
{
    std::filesystem::path dossier = std::filesystem::temp_directory_path() / "autobalance_bench";
    CAnalysisManager manager;
    _GIAInterface gia{};

    Analyse()
    {
        std::filesystem::create_directories(dossier);
        // The temporary stream is closed at the end of this statement, so the settings file is
        // complete before Init is given its folder.
        std::ofstream(dossier / "AutoBalance.cst") << "[FilmType0]\n";
        manager.Init(dossier.string(), dossier.string());
        manager.GetGestionnaireAnalyse()->Start();
        manager.GetAnalysisContext()->GetIAInterface(gia);
    }
    ~Analyse() { std::filesystem::remove_all(dossier); }

    void film(std::vector<Prescan>& prescans)
    {
        // A call to film leaves its order open, so that a rendering can follow. The next call
        // therefore has to close it before opening another, and from the second iteration on that
        // closing is part of the measured time.
        bool ouvert = false;
        gia.cbIsOrderOpened(gia.pContext, &ouvert);
        if (ouvert)
        {
            GIACloseOrderParam ferme{};
            gia.cbCloseOrder(gia.pContext, &ferme);
        }
        GIAOpenOrderParam ordre{0, 0};
        gia.cbOpenOrder(gia.pContext, &ordre);
        GIAOpenFilmParam film{};
        film.nPrescanWidth = LARGEUR_PRESCAN;
        film.nPrescanHeight = HAUTEUR_PRESCAN;
        gia.cbOpenFilm(gia.pContext, &film);
        GIAAddImageParam ajout{};
        for (Prescan& p : prescans)
        {
            // The words may have moved with their prescan.
            p.image.pPixels = p.mots.data();
            gia.cbAddImage(gia.pContext, &p.image, &ajout);
        }
        // The film is closed once its last image is in, and the analysis is launched after that.
        GIACloseFilmParam fermeFilm{};
        gia.cbCloseFilm(gia.pContext, &fermeFilm);
        GIAProcessAnalysis lance{0, 0, 1};
        gia.cbProcessAnalysis(gia.pContext, &lance);
    }
};

// The manager and the prescans are built before the loop, so the time covers only the order, the
// film and its analysis.
void BM_AjoutEtAnalyseFilm(benchmark::State& state)
{
    Analyse analyse;
    std::vector<Prescan> prescans;
    for (int i = 0; i < NB_PHOTOS; ++i)
        prescans.emplace_back(i);
    for (auto _ : state)
        analyse.film(prescans);
    state.SetLabel("36 prescans 600x400: cbAddImage each, cbProcessAnalysis");
}
BENCHMARK(BM_AjoutEtAnalyseFilm)->Unit(benchmark::kMillisecond);

struct Scan
{
    std::vector<std::uint16_t> plans;
    std::vector<unsigned char> bitmap;
    ALGImage scan{};
    ALGImage sortie{};

    // Both descriptors point into this object's own vectors, so a Scan is used where it is built
    // and not copied. A bitmap row is rounded up to a multiple of four bytes; 5400 x 3 = 16200
    // already is one, which makes 16200 x 3600 = 58,320,000 bytes.
    Scan()
        : plans(static_cast<std::size_t>(LARGEUR_SCAN) * HAUTEUR_SCAN * 3),
          bitmap(static_cast<std::size_t>((LARGEUR_SCAN * 3 + 3) / 4 * 4) * HAUTEUR_SCAN)
    {
        // The samples cycle through 0 to 4095 in steps of 7, so the rendering meets the whole
        // 12-bit range rather than one flat level.
        for (std::size_t i = 0; i < plans.size(); ++i)
            plans[i] = static_cast<std::uint16_t>((i * 7) % 4096);
        scan.dwFlags = 0xCF;
        scan.dwFormat = ALG_FORMAT_PLANAR16;
        scan.nWidth = LARGEUR_SCAN;
        scan.nHeight = HAUTEUR_SCAN;
        scan.pPixels = plans.data();
        scan.nByteSize = static_cast<std::uint32_t>(plans.size() * 2);
        scan.nChannels = 3;
        sortie.dwFlags = 0xCF;
        sortie.dwFormat = ALG_FORMAT_BITMAP8;
        sortie.nWidth = LARGEUR_SCAN;
        sortie.nHeight = HAUTEUR_SCAN;
        sortie.pPixels = bitmap.data();
        sortie.nByteSize = static_cast<std::uint32_t>(bitmap.size());
        sortie.nChannels = 3;
    }
};

void BM_RenduScan(benchmark::State& state)
{
    Analyse analyse;
    // The braces copy the temporary Prescan, whose words are then freed; film sets the pixel
    // pointer again before it is used.
    std::vector<Prescan> prescans{Prescan(0)};
    analyse.film(prescans);
    Scan scan;
    for (auto _ : state)
    {
        GIAScanRenderParam rendu{};
        GIAScanRenderInfo info{};
        if (!analyse.gia.cbRenderScan(analyse.gia.pContext, 0, &scan.scan, &rendu, &scan.sortie, &info))
            state.SkipWithError("rendering refused");
        benchmark::DoNotOptimize(scan.bitmap.data());
    }
    state.SetLabel("5400x3600 scan into a 24-bit bitmap");
}
BENCHMARK(BM_RenduScan)->Unit(benchmark::kMillisecond);

// The EyeTech engine's buffer filled from the same scan through the code tables, the
// stand-in engine loaded from the suite's library folder.
void BM_RemplissageEyeTech(benchmark::State& state)
{
    // A folder of its own, apart from the one that Analyse removes when it is destroyed.
    const std::filesystem::path dossier =
        std::filesystem::temp_directory_path() / "autobalance_bench_eyetech";
    std::filesystem::create_directories(dossier);
    CAnalyseEyeTech module;
    SParamInitLib init{};
    std::snprintf(init.DossierConstantes, sizeof init.DossierConstantes, "%s", dossier.c_str());
    init.Valeur96 = 96;
    init.Valeur128 = 128;
    // Start is tried only after Init has succeeded. When either fails the benchmark is reported as
    // skipped, and the scan is not even allocated.
    if (!module.Init(&init) || !module.Start())
    {
        state.SkipWithError("EyeTech engine not available");
        return;
    }
    Scan scan;
    for (auto _ : state)
    {
        const int tampon = module.RemplitImageEyeTechPlans(scan.scan);
        if (tampon == 0)
            state.SkipWithError("buffer refused");
        // Releasing the buffer is kept out of the time, so only the filling is measured. It is
        // still done in each iteration, or the full-size buffers would pile up.
        state.PauseTiming();
        module.LibereImageEyeTech(tampon);
        state.ResumeTiming();
    }
    module.Stop();
    std::filesystem::remove_all(dossier);
    // One iteration handles 5400 x 3600 / 1e6 = 19.44 megapixels. The flag multiplies this by the
    // iteration count and divides by the time, so 100 ms per iteration would show as 194.4.
    state.counters["Mpx/s"] = benchmark::Counter(static_cast<double>(LARGEUR_SCAN) * HAUTEUR_SCAN / 1e6,
                                                 benchmark::Counter::kIsIterationInvariantRate);
    state.SetLabel("5400x3600 scan into the EyeTech engine's buffer");
}
BENCHMARK(BM_RemplissageEyeTech)->Unit(benchmark::kMillisecond);

void BM_EncodageJpeg95(benchmark::State& state)
{
    Scan scan;
    // Without this the bitmap would be all zeros, and a black image is far cheaper to encode. The
    // bytes climb slowly and wrap after 255: byte 100 gets 1300 >> 5 = 40.
    for (std::size_t i = 0; i < scan.bitmap.size(); ++i)
        scan.bitmap[i] = static_cast<unsigned char>((i * 13) >> 5);
    tjhandle encodeur = tjInitCompress();
    // With a null buffer TurboJPEG allocates one itself. The same pointer goes back in at each
    // iteration, and tjFree releases it once after the loop.
    unsigned char* tampon = nullptr;
    unsigned long taille = 0;
    const int pas = (LARGEUR_SCAN * 3 + 3) / 4 * 4;
    for (auto _ : state)
    {
        // The row step must match the padded width used to size the bitmap. The pixels are read as
        // blue, green, red, from the bottom row up.
        if (tjCompress2(encodeur, scan.bitmap.data(), LARGEUR_SCAN, pas, HAUTEUR_SCAN, TJPF_BGR, &tampon,
                        &taille, TJSAMP_420, 95, TJFLAG_BOTTOMUP) != 0)
            state.SkipWithError(tjGetErrorStr2(encodeur));
        benchmark::DoNotOptimize(taille);
    }
    tjFree(tampon);
    tjDestroy(encodeur);
    state.SetLabel("the same bitmap encoded at quality 95");
}
BENCHMARK(BM_EncodageJpeg95)->Unit(benchmark::kMillisecond);

} // namespace
