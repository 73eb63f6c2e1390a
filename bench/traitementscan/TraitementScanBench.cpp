// The treatment of one scanned photo on the treatment thread: the 16-bit planes filled from the
// scanner's packed words (channels realigned, black offsets taken off), the rendering through
// the minimal analysis into a 24-bit bitmap, and the JPEG at the default quality, on a
// high-resolution 135 photo. Beside it, in the same program, libjpeg-turbo alone encodes the same
// rendered pixels with the driver's settings: over_jpeg is the treatment and its JPEG over that bare
// encoding in wall time (the treatment may spread over processors), over_jpeg_cpu in processor time.
#include <benchmark/benchmark.h>

#include <turbojpeg.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <ctime>
#include <memory>
#include <vector>

#include "AnalyseRenduTest.h"
#include "acquisition/DibReserve.h"
#include "acquisition/DonneesPhoto.h"
#include "acquisition/ImIO.h"
#include "rasterlib/Dib.h"
#include "scanner/BufferOctets.h"
#include "scanner/InterfaceAutoBalance.h"

namespace
{

constexpr int PIXELS_PAR_LIGNE = 2952; // the picture across at high scan
constexpr int LARGEUR = 2944;
constexpr int HAUTEUR = 4032; // 36 mm along the film
constexpr int F = 8;          // lines between the CCD's colour rows at high scan
constexpr int QUALITE_DEFAUT = 95;

std::int64_t ProcessusNs()
{
    timespec now{};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<std::int64_t>(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

// The bitmap encoded by libjpeg-turbo alone, as the driver calls it: straight into a buffer kept from
// photo to photo and sized for the worst case (letting the library allocate its output costs as much
// again as the encoding).
void JpegSeul(const CDib& dib, std::vector<unsigned char>& sortie)
{
    const int largeur = static_cast<int>(dib.Width());
    const int hauteur = std::abs(static_cast<int>(dib.Height()));
    sortie.resize(tjBufSize(largeur, hauteur, TJSAMP_420));
    tjhandle compresseur = tjInitCompress();
    unsigned char* donnees = sortie.data();
    unsigned long taille = sortie.size();
    tjCompress2(compresseur, dib.GetBits(), largeur, static_cast<int>(dib.Pitch()), hauteur, TJPF_BGR,
                &donnees, &taille, TJSAMP_420, QUALITE_DEFAUT,
                TJFLAG_ACCURATEDCT | TJFLAG_NOREALLOC | (dib.Height() > 0 ? TJFLAG_BOTTOMUP : 0));
    benchmark::DoNotOptimize(donnees);
    tjDestroy(compresseur);
}

std::uint32_t Mot(std::uint32_t r, std::uint32_t g, std::uint32_t b)
{
    return (r & 0x3FF) << 22 | (g & 0x3FF) << 12 | (b & 0xFFF);
}

// A picture-like scan: smooth gradients with a fine texture, as the log tables deliver a negative.
std::vector<std::uint32_t> ScanSynthetique()
{
    std::vector<std::uint32_t> mots(static_cast<std::size_t>(HAUTEUR + 2 * F) * PIXELS_PAR_LIGNE);
    std::uint32_t graine = 12345;
    for (int y = 0; y < HAUTEUR + 2 * F; ++y)
        for (int x = 0; x < PIXELS_PAR_LIGNE; ++x)
        {
            graine = graine * 1103515245u + 12345u;
            const std::uint32_t grain = (graine >> 16) & 15;
            mots[static_cast<std::size_t>(y) * PIXELS_PAR_LIGNE + x] =
                Mot(200 + (x * 600 / PIXELS_PAR_LIGNE) + grain, 300 + (y * 500 / HAUTEUR) + grain,
                    250 + ((x + y) % 512) + grain);
        }
    return mots;
}

// Both clocks of a stretch of work: wall and the process's processor time.
struct Duree
{
    std::int64_t murNs = 0;
    std::int64_t cpuNs = 0;
};

template <typename Travail> Duree Mesure(Travail&& travail)
{
    const auto debut = std::chrono::steady_clock::now();
    const std::int64_t cpu = ProcessusNs();
    travail();
    return {std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - debut)
                .count(),
            ProcessusNs() - cpu};
}

void TraitementPhoto135HauteResolution(benchmark::State& state)
{
    std::vector<std::uint32_t> mots = ScanSynthetique();
    const std::vector<std::uint32_t> noirs(PIXELS_PAR_LIGNE, Mot(30, 32, 34));
    AnalyseRenduTest analyse;
    const CInterfaceAutoBalance interfaceAnalyse(analyse.gia);
    CImage3x16Planar image;
    SDecalagesCanaux decalages;
    decalages.nRouge = 0;
    decalages.nVert = F;
    decalages.nBleu = 2 * F;
    std::size_t octetsJpeg = 0;
    // The scanner's bitmap and JPEG buffers, kept from photo to photo as on the road.
    CReserveBuffers reserveRendu;
    CReserveBuffers reserveJpeg;
    // One photo's treatment into its bitmap and JPEG; false when a step failed.
    auto traite = [&](std::unique_ptr<CDib>& dib)
    {
        CDonneesPhoto::FillImage3x16PlanarAvecPrnu(mots.data(), static_cast<std::uint32_t>(mots.size()),
                                                   PIXELS_PAR_LIGNE, LARGEUR, HAUTEUR, decalages, nullptr,
                                                   noirs.data(), PIXELS_PAR_LIGNE, false, image);
        // The scan's one bitmap, back in its reserve before the next photo takes it, as on the road.
        dib.reset();
        dib = CDibReserve::Prend(&reserveRendu, image.nLargeur, image.nHauteur);
        if (!dib)
            return false;
        ALGImage scan{};
        scan.dwFlags = 0xEF;
        scan.dwFormat = 0x88010010;
        scan.nWidth = static_cast<std::uint32_t>(image.nLargeur);
        scan.nHeight = static_cast<std::uint32_t>(image.nHauteur);
        scan.pPixels = image.valeurs.data();
        scan.nChannels = 3;
        ALGImage sortie{};
        sortie.dwFlags = 0xDF;
        sortie.dwFormat = 0x08010008;
        sortie.nWidth = static_cast<std::uint32_t>(dib->Width());
        sortie.nHeight = static_cast<std::uint32_t>(dib->Height());
        sortie.nBytesPerRow = static_cast<std::uint32_t>(dib->Pitch());
        sortie.pPixels = dib->PixelPtr(0, 0);
        sortie.nChannels = 3;
        GIAScanRenderParam param{};
        GIAScanRenderInfo reponse{};
        if (!interfaceAnalyse.RenderScan(0, &scan, &param, &sortie, &reponse))
            return false;
        const CReserveBuffers::Buffer jpeg =
            CImIO::BuildBufJPG(dib.get(), QUALITE_DEFAUT, IMIO_COULEUR_BGR, &reserveJpeg);
        if (!jpeg)
            return false;
        octetsJpeg = jpeg->Donne_Taille();
        benchmark::DoNotOptimize(jpeg->Donne_Donnees());
        return true;
    };
    // A scan's second photo on: the road's memory is in place.
    std::unique_ptr<CDib> dib;
    if (!traite(dib))
    {
        state.SkipWithError("treatment failed");
        return;
    }
    Duree route;
    Duree jpegSeul;
    std::vector<unsigned char> sortieSeule;
    JpegSeul(*dib, sortieSeule);
    for (auto _ : state)
    {
        bool reussi = true;
        const Duree photo = Mesure([&] { reussi = traite(dib); });
        if (!reussi)
        {
            state.SkipWithError("treatment failed");
            break;
        }
        route.murNs += photo.murNs;
        route.cpuNs += photo.cpuNs;
        state.PauseTiming();
        const Duree bare = Mesure([&] { JpegSeul(*dib, sortieSeule); });
        jpegSeul.murNs += bare.murNs;
        jpegSeul.cpuNs += bare.cpuNs;
        state.ResumeTiming();
    }
    state.counters["photos/s"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["Mpixels"] = static_cast<double>(LARGEUR) * HAUTEUR / 1e6;
    state.counters["jpeg_KiB"] = static_cast<double>(octetsJpeg) / 1024.0;
    if (jpegSeul.murNs > 0 && jpegSeul.cpuNs > 0)
    {
        state.counters["over_jpeg"] = static_cast<double>(route.murNs) / static_cast<double>(jpegSeul.murNs);
        state.counters["over_jpeg_cpu"] =
            static_cast<double>(route.cpuNs) / static_cast<double>(jpegSeul.cpuNs);
    }
}

} // namespace

BENCHMARK(TraitementPhoto135HauteResolution)->Unit(benchmark::kMillisecond)->UseRealTime();
