// Thumbnails of a 36-photo film through the Orbel module, the bridge's engine thread and
// the stand-in engine, beside the bare hand-over of an operation to that thread and back.
#include "autobalance/AnalyseOrbel.h"

#include "orbelbridge/ThreadOrbel.h"

#include "platform/registry_store.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <vector>

namespace
{

constexpr int LARGEUR = 400;
constexpr int HAUTEUR = 300;
constexpr int NB_PHOTOS = 36;

// A data root, a registry file and a settings file of the benchmark's own.
struct Environnement
{
    std::filesystem::path dossier = std::filesystem::temp_directory_path() / "orbelbridge_bench";

    Environnement()
    {
        // Leftovers of an earlier run go first, so the benchmark starts from an empty folder and a
        // new registry file.
        std::filesystem::remove_all(dossier);
        std::filesystem::create_directories(dossier);
        ::setenv("TQ4400_ROOT", dossier.c_str(), 1);
        ::setenv("TQ4400_REGISTRY", (dossier / "registry.ini").c_str(), 1);
        ::unsetenv("TQ4400_PARTNER_CONTROL");
        // The key goes into the same file that TQ4400_REGISTRY names, before the module is
        // started.
        platform::RegistryStore store(dossier / "registry.ini");
        store.createKey("HKEY_LOCAL_MACHINE\\Software\\Merix\\DariRid\\MerixOrb");
    }
    ~Environnement() { std::filesystem::remove_all(dossier); }
};

// The prescans own the pixel words and the images only point into them. A Film must outlive every
// use of its images, and a copied Film would still point at the pixels of the first.
struct Film
{
    std::vector<std::vector<std::uint32_t>> prescans;
    std::vector<ALGImage> images;

    Film() : prescans(NB_PHOTOS), images(NB_PHOTOS)
    {
        for (int i = 0; i < NB_PHOTOS; ++i)
        {
            auto& mots = prescans[static_cast<std::size_t>(i)];
            mots.resize(static_cast<std::size_t>(LARGEUR) * HAUTEUR);
            for (std::size_t k = 0; k < mots.size(); ++k)
            {
                // Values run from 100 to 899, so each fits in 10 bits. The 7 * i offset, at most
                // 245, gives every photo a different start in the 800-value cycle.
                const std::uint32_t v = 100 + static_cast<std::uint32_t>((k + 7 * i) % 800);
                // Ten-bit fields start at bits 22, 12 and 0, leaving bits 10 and 11 empty. For v =
                // 100 they hold 100, 50 and 33.
                mots[k] = (v << 22) | ((v / 2) << 12) | (v / 3);
            }
            ALGImage& image = images[static_cast<std::size_t>(i)];
            image.dwFlags = 0x4F;
            image.dwFormat = ALG_FORMAT_PACKED30;
            image.nWidth = LARGEUR;
            image.nHeight = HAUTEUR;
            image.pPixels = mots.data();
            image.nByteSize = static_cast<std::uint32_t>(mots.size() * 4);
        }
    }
};

void BM_Imagettes36(benchmark::State& state)
{
    Environnement environnement;
    CAnalyseOrbel module;
    SParamInitLib init{};
    std::snprintf(init.OrbelSettings, sizeof init.OrbelSettings, "%s",
                  (environnement.dossier / "OrbelSettings.ini").c_str());
    // Both calls take the height before the width.
    module.Affecte_TaillePrescan(HAUTEUR, LARGEUR);
    module.Affecte_TailleScan(2 * HAUTEUR, 2 * LARGEUR);
    SParamOuvreOrdre ordre{analyse::DOC_135, analyse::MEDIA_NEGATIF, 0};
    SParamOuvreFilm ouvre{};
    Film film;
    SParamAjoutephoto ajout{};
    SParamLanceAnalyse lance{};
    // The steps depend on this order, and the first failure skips the rest. The images are then
    // added under the same condition, and the analysis is launched only if all were accepted.
    bool pret = module.Init(&init) && module.Start() && module.OuvreOrdre(&ordre) && module.OuvreFilm(&ouvre);
    for (auto& image : film.images)
        pret = pret && module.AjouteImage(&image, &ajout);
    if (!pret || !module.LanceAnalyse(&lance))
    {
        state.SkipWithError("the Orbel module did not start");
        module.UnInit();
        return;
    }
    // Rows are rounded up to a multiple of 4 bytes. A width of 400 needs 1200 bytes and stays
    // there; 401 would need 1203 and take 1204.
    const std::size_t pas = (LARGEUR * 3 + 3) / 4 * 4;
    std::vector<unsigned char> octets(pas * HAUTEUR);
    ALGImage sortie{};
    sortie.dwFlags = 0xDF;
    sortie.dwFormat = ALG_FORMAT_BITMAP8;
    sortie.nWidth = LARGEUR;
    sortie.nHeight = HAUTEUR;
    // Every thumbnail is rendered into this one buffer, so each overwrites the one before.
    sortie.pPixels = octets.data();
    sortie.nBytesPerRow = static_cast<std::uint32_t>(pas);
    sortie.nByteSize = static_cast<std::uint32_t>(octets.size());
    sortie.nChannels = 3;
    SParamRenderPrescan rendu{true, {}};
    for (auto _ : state)
    {
        for (int i = 0; i < NB_PHOTOS; ++i)
            if (!module.LanceRenderPrescan(i, &rendu, &sortie))
                state.SkipWithError("thumbnail refused");
        benchmark::DoNotOptimize(octets.data());
    }
    // Closing follows the opening in reverse: the order, then the engine, then the library.
    module.FermeOrdre();
    module.Stop();
    module.UnInit();
    // The inverted rate gives seconds per thumbnail: 10 iterations in 3.6 s make 360 thumbnails,
    // 100 per second, shown as 0.01.
    state.counters["s/thumbnail"] =
        benchmark::Counter(static_cast<double>(NB_PHOTOS),
                           benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.SetLabel("36 thumbnails 400x300: module, bridge, engine thread, stand-in engine");
}
// Wall-clock time is needed because the work runs on another thread, which the CPU time of the
// calling thread would leave out.
BENCHMARK(BM_Imagettes36)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same 36 hand-overs with nothing to do on the engine thread: what the thread costs alone.
void BM_Transmissions36(benchmark::State& state)
{
    Environnement environnement;
    auto* thread = new CThreadOrbel();
    if (!thread->DemarreThread(0))
    {
        state.SkipWithError("thread not started");
        return;
    }
    for (auto _ : state)
    {
        for (int i = 0; i < NB_PHOTOS; ++i)
        {
            // The manager, the operation and its parameters are all set before the launch. New
            // parameters are allocated for each hand-over, so that cost is included.
            thread->Affecte_ManagerOrbel(nullptr);
            thread->Affecte_Operation(eOperationOrbelImagette);
            thread->Affecte_ParametresOperation(std::make_shared<SThreadOrbelParams>());
            thread->LancerOperation();
            // Waiting here before the next round means two operations never overlap on the thread.
            if (!thread->AttendreFinOperation(10, CThreadOrbel::ATTENTE_INFINIE, true))
                state.SkipWithError("hand-over failed");
        }
    }
    thread->ExitThread();
    state.counters["s/hand-over"] =
        benchmark::Counter(static_cast<double>(NB_PHOTOS),
                           benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.SetLabel("36 operations handed to the engine thread and waited for, no engine work");
}
BENCHMARK(BM_Transmissions36)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
