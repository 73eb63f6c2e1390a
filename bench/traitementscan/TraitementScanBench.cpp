// The treatment of one scanned photo on the treatment thread: the 16-bit planes filled from the
// scanner's packed words (channels realigned, black offsets taken off), the rendering through
// the minimal analysis into a 24-bit bitmap, and the JPEG at the default quality, on a
// high-resolution 135 photo.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "AnalyseRenduTest.h"
#include "acquisition/DonneesPhoto.h"
#include "acquisition/ImIO.h"
#include "acquisition/InterfaceAutoBalance.h"
#include "rasterlib/Dib.h"
#include "scanner/BufferOctets.h"

namespace
{

constexpr int PIXELS_PAR_LIGNE = 2952; // the picture across at high scan
constexpr int LARGEUR = 2944;
constexpr int HAUTEUR = 4032; // 36 mm along the film
constexpr int F = 8;          // lines between the CCD's colour rows at high scan
constexpr int QUALITE_DEFAUT = 95;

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
    for (auto _ : state)
    {
        CDonneesPhoto::FillImage3x16PlanarAvecPrnu(mots.data(), static_cast<std::uint32_t>(mots.size()),
                                                   PIXELS_PAR_LIGNE, LARGEUR, HAUTEUR, decalages, nullptr,
                                                   noirs.data(), PIXELS_PAR_LIGNE, false, image);
        CDib dib(image.nLargeur, image.nHauteur, 24);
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
        sortie.nWidth = static_cast<std::uint32_t>(dib.Width());
        sortie.nHeight = static_cast<std::uint32_t>(dib.Height());
        sortie.nBytesPerRow = static_cast<std::uint32_t>(dib.Pitch());
        sortie.pPixels = dib.PixelPtr(0, 0);
        sortie.nChannels = 3;
        GIAScanRenderParam param{};
        GIAScanRenderInfo reponse{};
        if (!interfaceAnalyse.RenderScan(0, &scan, &param, &sortie, &reponse))
        {
            state.SkipWithError("rendering refused");
            break;
        }
        const std::unique_ptr<CBufferOctets> jpeg(CImIO::BuildBufJPG(&dib, QUALITE_DEFAUT, IMIO_COULEUR_BGR));
        if (!jpeg)
        {
            state.SkipWithError("JPEG encoding failed");
            break;
        }
        octetsJpeg = jpeg->Donne_Taille();
        benchmark::DoNotOptimize(jpeg->Donne_Donnees());
    }
    state.counters["photos/s"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["Mpixels"] = static_cast<double>(LARGEUR) * HAUTEUR / 1e6;
    state.counters["jpeg_KiB"] = static_cast<double>(octetsJpeg) / 1024.0;
}

} // namespace

BENCHMARK(TraitementPhoto135HauteResolution)->Unit(benchmark::kMillisecond)->UseRealTime();
