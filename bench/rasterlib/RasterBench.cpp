// Hot paths of the bitmap library on a 24-bit 6000 x 4000 scan, with ImageMagick's
// Catmull-Rom resize and OpenCV's resize of the same picture (single thread) for comparison.
#include "rasterlib/Dib.h"

#include <benchmark/benchmark.h>

#if defined(TQ_BENCH_OPENCV)
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#endif

#include <unistd.h>

#include <algorithm>
#include <chrono>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace
{

constexpr int LARGEUR = 6000;
constexpr int HAUTEUR = 4000;

// A smooth picture with some texture, so neither path meets a degenerate case.
const CDib& scan24()
{
    static const std::unique_ptr<CDib> dib = []
    {
        auto d = std::make_unique<CDib>(LARGEUR, HAUTEUR, 24);
        // A fixed seed, so every run resizes and converts the same pixels.
        std::minstd_rand alea(4400);
        for (int y = 0; y < HAUTEUR; ++y)
        {
            unsigned char* p = d->PixelPtr(0, y);
            for (int x = 0; x < LARGEUR; ++x, p += 3)
            {
                const int bruit = static_cast<int>(alea() % 16);
                // The mask wraps instead of clamping. At the right edge x / 24 is 249, and with a
                // noise of 15 the sum 264 becomes 8, which adds a few sharp jumps.
                p[0] = static_cast<unsigned char>((x / 24 + bruit) & 0xFF);
                p[1] = static_cast<unsigned char>((y / 16 + bruit) & 0xFF);
                p[2] = static_cast<unsigned char>(((x + y) / 40 + bruit) & 0xFF);
            }
        }
        return d;
    }();
    return *dib;
}

const CDib& scan8()
{
    static const std::unique_ptr<CDib> dib = []
    {
        // The conversion changes the picture in place, so it is done on a copy and the shared
        // 24-bit scan stays as it was.
        auto d = std::make_unique<CDib>(scan24());
        d->CouleurVersComposante(1);
        return d;
    }();
    return *dib;
}

// Files of the run, removed when the program ends.
struct DossierBench
{
    // The process number in the name keeps two runs at the same time out of each other's folder.
    std::filesystem::path chemin =
        std::filesystem::temp_directory_path() / ("rasterlib_bench_" + std::to_string(::getpid()));
    DossierBench() { std::filesystem::create_directories(chemin); }
    ~DossierBench()
    {
        // With an error code, remove_all reports a failed deletion instead of throwing, which
        // would end the program from a destructor.
        std::error_code erreur;
        std::filesystem::remove_all(chemin, erreur);
    }
};

const std::filesystem::path& dossierBench()
{
    // The folder is created on first use and deleted at exit, so a run that needs no file never
    // creates it.
    static const DossierBench dossier;
    return dossier.chemin;
}

void BM_Reechantillonne_Moitie(benchmark::State& state)
{
    for (auto _ : state)
    {
        state.PauseTiming();
        // Resizing replaces the picture in place, so every iteration needs a new full-size copy,
        // made while the timer is stopped.
        CDib dib(scan24());
        state.ResumeTiming();
        dib.Reechantillonne(LARGEUR / 2, HAUTEUR / 2);
        benchmark::DoNotOptimize(dib.GetBits());
    }
}
BENCHMARK(BM_Reechantillonne_Moitie)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Reechantillonne_4000x2667(benchmark::State& state)
{
    for (auto _ : state)
    {
        state.PauseTiming();
        CDib dib(scan24());
        state.ResumeTiming();
        // Two thirds of the scan, with 2666.67 rows rounded up: a ratio that is not a whole
        // number, unlike the half-size case.
        dib.Reechantillonne(4000, 2667);
        benchmark::DoNotOptimize(dib.GetBits());
    }
}
BENCHMARK(BM_Reechantillonne_4000x2667)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_WriteBMP(benchmark::State& state)
{
    const std::string chemin = (dossierBench() / "ecrit.bmp").string();
    CDib dib(scan24());
    // The same file is overwritten each time, so the disk holds one copy however many iterations
    // run.
    for (auto _ : state)
        benchmark::DoNotOptimize(dib.WriteBMP(chemin.c_str()));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * dib.SizeImage());
}
BENCHMARK(BM_WriteBMP)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ReadBMP(benchmark::State& state)
{
    const std::string chemin = (dossierBench() / "lu.bmp").string();
    // The file is prepared before the loop. As it is read over and over, the system's file cache
    // normally serves it, and the disk itself counts for little.
    CDib(scan24()).WriteBMP(chemin.c_str());
    for (auto _ : state)
    {
        // A new empty picture each time, so the allocation of its pixels is part of the measured
        // read.
        CDib dib;
        benchmark::DoNotOptimize(dib.ReadBMP(chemin.c_str()));
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * scan24().SizeImage());
}
BENCHMARK(BM_ReadBMP)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Couleur8Vers24(benchmark::State& state)
{
    for (auto _ : state)
    {
        state.PauseTiming();
        // The conversion turns this copy into a 24-bit picture, so the next iteration must start
        // from the 8-bit one again.
        CDib dib(scan8());
        state.ResumeTiming();
        benchmark::DoNotOptimize(dib.Couleur8Vers24());
    }
}
BENCHMARK(BM_Couleur8Vers24)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_CouleurVersNoirBlanc(benchmark::State& state)
{
    // One copy serves the whole loop: from the second iteration on, the input is the result of the
    // previous conversion.
    CDib dib(scan24());
    for (auto _ : state)
    {
        dib.CouleurVersNoirBlanc();
        benchmark::DoNotOptimize(dib.GetBits());
    }
}
BENCHMARK(BM_CouleurVersNoirBlanc)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_CouleurVersComposante(benchmark::State& state)
{
    for (auto _ : state)
    {
        state.PauseTiming();
        // Extracting a component leaves an 8-bit picture, so a new 24-bit copy is needed each
        // time.
        CDib dib(scan24());
        state.ResumeTiming();
        dib.CouleurVersComposante(1);
        benchmark::DoNotOptimize(dib.GetBits());
    }
}
BENCHMARK(BM_CouleurVersComposante)->Unit(benchmark::kMillisecond)->UseRealTime();

// ImageMagick's resize alone: one process makes K copies of the picture with
// and without resizing them, and the difference over K is the time of one resize
// (reading the file and copying the picture cancel out).
constexpr int COPIES_IMAGEMAGICK = 3;

// Returns the wall-clock time of the whole command, shell and process start included. A time
// cannot be negative, so -1 marks a command that failed.
double secondesCommande(const std::string& commande)
{
    const auto debut = std::chrono::steady_clock::now();
    if (std::system(commande.c_str()) != 0)
        return -1.0;
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - debut).count();
}

std::string commandeImageMagick(const std::string& operation)
{
    const auto entree = dossierBench() / "scan.bgr";
    // The raw file is written by the first call and reused afterwards, so both commands of a
    // comparison read the same input.
    if (!std::filesystem::exists(entree))
    {
        std::FILE* f = std::fopen(entree.c_str(), "wb");
        // Rows are stored bottom first, while a raw BGR file starts at the top, so the loop runs
        // downwards. Each row is written as exactly 18,000 bytes, without padding, because the
        // reader knows only the width and height.
        for (int y = HAUTEUR - 1; y >= 0 && f; --y)
            std::fwrite(scan24().PixelPtr(0, y), 1, static_cast<std::size_t>(LARGEUR) * 3, f);
        if (f)
            std::fclose(f);
    }
    std::string commande = "convert -limit thread 1 -size " + std::to_string(LARGEUR) + "x" +
                           std::to_string(HAUTEUR) + " -depth 8 bgr:" + entree.string();
    for (int k = 0; k < COPIES_IMAGEMAGICK; ++k)
        commande += " \\( -clone 0 " + operation + " \\)";
    // The null: output discards the images, so no encoding or writing enters the time.
    return commande + " null:";
}

void imageMagickResize(benchmark::State& state, const std::string& taille)
{
    // The exclamation mark asks for exactly this size, whatever the proportions of the picture.
    const std::string avec = commandeImageMagick("-filter Catrom -resize " + taille + "!");
    const std::string sans = commandeImageMagick("");
    for (auto _ : state)
    {
        const double tAvec = secondesCommande(avec);
        const double tSans = secondesCommande(sans);
        if (tAvec < 0 || tSans < 0)
        {
            state.SkipWithError("ImageMagick convert failed");
            return;
        }
        // With 2.0 s against 0.5 s, one resize takes (2.0 - 0.5) / 3 = 0.5 s. The floor at zero
        // covers runs where noise makes the plain copies slower.
        state.SetIterationTime(std::max(0.0, (tAvec - tSans) / COPIES_IMAGEMAGICK));
    }
}

void BM_ImageMagick_Catrom_Moitie(benchmark::State& state)
{
    imageMagickResize(state, "3000x2000");
}
// Manual time is required, since the reported value is a computed difference. Three iterations
// mean six ImageMagick processes.
BENCHMARK(BM_ImageMagick_Catrom_Moitie)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

void BM_ImageMagick_Catrom_4000x2667(benchmark::State& state)
{
    imageMagickResize(state, "4000x2667");
}
BENCHMARK(BM_ImageMagick_Catrom_4000x2667)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

#if defined(TQ_BENCH_OPENCV)

// OpenCV on the same picture and sizes, one thread; its result is a new picture each time, as ours is.
const cv::Mat& scanOpenCV()
{
    // The matrix borrows the scan's pixels without copying or owning them; the pitch tells it
    // where each row starts. Rows are therefore seen bottom first, which does not change the
    // amount of work.
    static const cv::Mat image(HAUTEUR, LARGEUR, CV_8UC3, scan24().GetBits(),
                               static_cast<std::size_t>(scan24().Pitch()));
    return image;
}

void openCVResize(benchmark::State& state, int largeur, int hauteur, int interpolation)
{
    cv::setNumThreads(1);
    for (auto _ : state)
    {
        // Declared inside the loop so that allocating the result is timed on every pass.
        cv::Mat reduit;
        cv::resize(scanOpenCV(), reduit, cv::Size(largeur, hauteur), 0, 0, interpolation);
        benchmark::DoNotOptimize(reduit.data);
    }
}

void BM_OpenCV_Area_Moitie(benchmark::State& state)
{
    openCVResize(state, LARGEUR / 2, HAUTEUR / 2, cv::INTER_AREA);
}
BENCHMARK(BM_OpenCV_Area_Moitie)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_OpenCV_Cubic_4000x2667(benchmark::State& state)
{
    openCVResize(state, 4000, 2667, cv::INTER_CUBIC);
}
BENCHMARK(BM_OpenCV_Cubic_4000x2667)->Unit(benchmark::kMillisecond)->UseRealTime();

double secondesDepuis(std::chrono::steady_clock::time_point debut)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - debut).count();
}

// Takes the vector by value because sorting would disturb the caller's order. An even count gives
// the upper of the two middle values: 4, 1, 3, 2 yields 3. An empty vector yields 0.
double mediane(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0.0 : v[v.size() / 2];
}

// Ours and OpenCV's taken in turn within one iteration, so that both meet the same load of the
// machine: over_opencv is the median of our times over the median of OpenCV's.
void surOpenCV(benchmark::State& state, int largeur, int hauteur, int interpolation)
{
    cv::setNumThreads(1);
    std::vector<double> nous;
    std::vector<double> eux;
    for (auto _ : state)
    {
        CDib dib(scan24());
        // The clock starts after the copy of the scan, so only the resize is counted.
        auto debut = std::chrono::steady_clock::now();
        dib.Reechantillonne(largeur, hauteur);
        nous.push_back(secondesDepuis(debut));
        benchmark::DoNotOptimize(dib.GetBits());
        cv::Mat reduit;
        debut = std::chrono::steady_clock::now();
        cv::resize(scanOpenCV(), reduit, cv::Size(largeur, hauteur), 0, 0, interpolation);
        eux.push_back(secondesDepuis(debut));
        benchmark::DoNotOptimize(reduit.data);
        // Only our own time goes to the benchmark's main column; OpenCV's appears through the
        // counters below.
        state.SetIterationTime(nous.back());
    }
    state.counters["ours_ms"] = 1000.0 * mediane(nous);
    state.counters["opencv_ms"] = 1000.0 * mediane(eux);
    // Medians of 30 ms and 20 ms give 1.5; a value above 1 means ours is slower.
    state.counters["over_opencv"] = mediane(nous) / mediane(eux);
}

void BM_Moitie_SurOpenCVArea(benchmark::State& state)
{
    surOpenCV(state, LARGEUR / 2, HAUTEUR / 2, cv::INTER_AREA);
}
// Fifteen is odd, so the median is a time actually measured, the eighth in sorted order.
BENCHMARK(BM_Moitie_SurOpenCVArea)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(15);

void BM_4000x2667_SurOpenCVCubic(benchmark::State& state)
{
    surOpenCV(state, 4000, 2667, cv::INTER_CUBIC);
}
BENCHMARK(BM_4000x2667_SurOpenCVCubic)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(15);

#endif

} // namespace
