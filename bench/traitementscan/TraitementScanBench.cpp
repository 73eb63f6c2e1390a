// The treatment of one scanned photo on the treatment thread, as the road does it: the 16-bit planes
// filled from the scanner's packed words (channels realigned, the dark-signal tables and the black
// offsets taken off on the way), the rendering through the film exposure analysis into a 24-bit
// bitmap, and the JPEG at the default quality, on a high-resolution 135 photo. Beside it, in the same
// program, libjpeg-turbo alone encodes the same rendered pixels with the driver's settings: over_jpeg
// is the treatment and its JPEG over that bare encoding in wall time (the treatment may spread over
// processors), over_jpeg_cpu in processor time.
//
// The plane fill and the rendering are also timed alone against a memcpy of the planes' bytes (the
// fill writes them, the rendering reads them): over_memcpy in wall time, over_memcpy_cpu in
// processor time (the steps spread over processors, the memcpy runs on one).
//
// The floor of the fill through the dark-signal tables: the photo's lookups alone against the same
// memcpy, with the fill beside them in the same run (PlancherTables).
#include <benchmark/benchmark.h>

#include <turbojpeg.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <map>
#include <memory>
#include <vector>

#include "acquisition/DibReserve.h"
#include "acquisition/DonneesPhoto.h"
#include "acquisition/ImIO.h"
#include "algframe/ALGImage.h"
#include "autobalance/AnalysisManager.h"
#include "rasterlib/Dib.h"
#include "rasterlib/PixelMemory.h"
#include "scanner/BufferOctets.h"
#include "scanner/InterfaceAutoBalance.h"
#include "scanner/LutIndirecte.h"

namespace
{

namespace fs = std::filesystem;

constexpr int PIXELS_PAR_LIGNE = 2952; // the picture across at high scan
constexpr int LARGEUR = 2944;          // a multiple of 4
constexpr int HAUTEUR = 4032;          // 36 mm along the film
constexpr int F = 8;                   // lines between the CCD's colour rows at high scan
constexpr int QUALITE_DEFAUT = 95;
constexpr int LARGEUR_PRESCAN = 736; // the photo's prescan: a quarter across and along
constexpr int HAUTEUR_PRESCAN = 1008;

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

// A few values of noise from a position, the same on every run.
std::uint32_t Hachage(std::uint32_t x, std::uint32_t y, std::uint32_t c)
{
    std::uint32_t h = x * 0x9E3779B1u ^ y * 0x85EBCA77u ^ c * 0xC2B2AE3Du;
    h ^= h >> 15;
    h *= 0x2C1B3C6Du;
    h ^= h >> 12;
    return h;
}

// The picture's log codes of a channel at a place of the photo (x across, y along, both 0..1):
// smooth gradients, a few hard-edged areas and the film's grain.
std::uint32_t Code(int c, double x, double y, std::uint32_t grain)
{
    const double fond[3] = {330 + 260 * x, 420 + 200 * y, 380 + 150 * (x + y)};
    double v = fond[c];
    if (x > 0.2 && x < 0.45 && y > 0.3 && y < 0.6)
        v -= 110 + 20 * c;
    if ((x - 0.7) * (x - 0.7) + (y - 0.65) * (y - 0.65) < 0.02)
        v += 90 - 25 * c;
    return static_cast<std::uint32_t>(std::clamp(v + static_cast<double>(grain), 0.0, 1023.0));
}

// The scanner's words of the photo: each CCD pixel's codes as its dark signal and black offset make
// them, so that the dark-signal tables and the black offsets take them off again, with a grain that
// brings its JPEG to the size of the road's photos (about 650 KiB); each colour row comes F lines
// after the last.
// The scanner's words lie in a pixel-memory block, as the road's colour buffer does.
using Mots = std::vector<std::uint32_t, pixel_memory::Allocateur<std::uint32_t>>;

Mots ScanSynthetique(const std::vector<std::uint32_t>& noirs, const CLutIndirecte* dsnu)
{
    // The code each pixel's dark-signal row turns into a wanted code: the first that reaches it.
    std::map<const std::uint16_t*, std::vector<std::uint16_t>> inverses;
    std::vector<const std::uint16_t*> inverse(static_cast<std::size_t>(3 * PIXELS_PAR_LIGNE), nullptr);
    for (int c = 0; c < 3 && dsnu; ++c)
        for (int x = 0; x < PIXELS_PAR_LIGNE; ++x)
            if (const std::uint16_t* ligne = dsnu->Donne_LignePixel(c, x))
            {
                std::vector<std::uint16_t>& table = inverses[ligne];
                if (table.empty())
                {
                    table.resize(CLutIndirecte::NB_ENTREES);
                    int u = 0;
                    for (int t = 0; t < CLutIndirecte::NB_ENTREES; ++t)
                    {
                        while (u + 1 < CLutIndirecte::NB_ENTREES && (ligne[u] & 0x3FF) < t)
                            ++u;
                        table[static_cast<std::size_t>(t)] = static_cast<std::uint16_t>(u);
                    }
                }
                inverse[static_cast<std::size_t>(3 * x + c)] = table.data();
            }
    Mots mots(static_cast<std::size_t>(HAUTEUR + 2 * F) * PIXELS_PAR_LIGNE);
    for (int y = 0; y < HAUTEUR + 2 * F; ++y)
        for (int x = 0; x < PIXELS_PAR_LIGNE; ++x)
        {
            std::uint32_t code[3];
            for (int c = 0; c < 3; ++c)
            {
                // Red leads by 2F lines, green by F: the planes line up once realigned.
                const int ligne = std::clamp(y - (2 - c) * F, 0, HAUTEUR - 1);
                const std::uint32_t h = Hachage(static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y),
                                                static_cast<std::uint32_t>(c));
                const std::uint32_t grain = (h & 1) + ((h >> 1) & 1) + ((h >> 2) & 1) + ((h >> 3) & 1);
                const std::uint32_t noir = c == 0   ? noirs[static_cast<std::size_t>(x)] >> 22
                                           : c == 1 ? (noirs[static_cast<std::size_t>(x)] >> 12) & 0x3FF
                                                    : noirs[static_cast<std::size_t>(x)] & 0xFFF;
                const std::uint32_t voulu =
                    std::min<std::uint32_t>(Code(c, static_cast<double>(x) / PIXELS_PAR_LIGNE,
                                                 static_cast<double>(ligne) / HAUTEUR, grain) +
                                                noir,
                                            1023);
                const std::uint16_t* table = inverse[static_cast<std::size_t>(3 * x + c)];
                code[c] = table ? table[voulu] : voulu;
            }
            mots[static_cast<std::size_t>(y) * PIXELS_PAR_LIGNE + x] =
                alg::packWord(code[0], code[1], code[2]);
        }
    return mots;
}

// Each CCD pixel's black offsets, a few codes apart from pixel to pixel.
std::vector<std::uint32_t> Noirs()
{
    std::vector<std::uint32_t> noirs(PIXELS_PAR_LIGNE);
    for (int x = 0; x < PIXELS_PAR_LIGNE; ++x)
        noirs[static_cast<std::size_t>(x)] = alg::packWord(28 + x % 5, 30 + (x * 3) % 5, 32 + (x * 7) % 5);
    return noirs;
}

// The dark-signal tables of a calibrated CCD: dark levels spread over 8 values per channel.
void CalculeDsnu(CLutIndirecte& lut)
{
    std::vector<std::uint32_t> niveaux(3 * PIXELS_PAR_LIGNE);
    for (int p = 0; p < PIXELS_PAR_LIGNE; ++p)
        for (int c = 0; c < 3; ++c)
            niveaux[static_cast<std::size_t>(3 * p + c)] =
                60 + static_cast<std::uint32_t>((p * 37 + c * 11) % 8);
    constexpr double niveauxNoir[3] = {4000, 4000, 4000};
    constexpr double base[3] = {0, 0.15, 0.3};
    constexpr int compensations[3] = {0, 0, 0};
    lut.Calcule(niveaux.data(), PIXELS_PAR_LIGNE, 300, niveauxNoir, base, compensations);
}

// The film exposure analysis as the road starts it (the suite's analysis constants, settings of its
// own), with the photo's prescan added and analysed on a colour negative 135 film.
struct Analyse
{
    fs::path dossier;
    CAnalysisManager manager;
    _GIAInterface gia{};
    bool pret = false;

    Analyse()
    {
        std::string modele = (fs::temp_directory_path() / "tq_bench_traitement_XXXXXX").string();
        if (!::mkdtemp(modele.data()))
            return;
        dossier = modele;
        const fs::path constantes = fs::path(TQ_SOURCE_DIR) / "data" / "Constantes" / "AnalysisParams";
        if (!manager.Init(constantes.string(), dossier.string(), analyse::FILM_EXPOSURE) ||
            !manager.GetGestionnaireAnalyse()->Start() || !manager.GetAnalysisContext()->GetIAInterface(gia))
            return;
        std::vector<std::uint32_t> mots(static_cast<std::size_t>(LARGEUR_PRESCAN) * HAUTEUR_PRESCAN);
        for (int y = 0; y < HAUTEUR_PRESCAN; ++y)
            for (int x = 0; x < LARGEUR_PRESCAN; ++x)
            {
                const double u = static_cast<double>(x) / LARGEUR_PRESCAN;
                const double v = static_cast<double>(y) / HAUTEUR_PRESCAN;
                mots[static_cast<std::size_t>(y) * LARGEUR_PRESCAN + x] =
                    alg::packWord(Code(0, u, v, 12), Code(1, u, v, 12), Code(2, u, v, 12));
            }
        ALGImage prescan{};
        prescan.dwFlags = 0x4F;
        prescan.dwFormat = ALG_FORMAT_PACKED30;
        prescan.nWidth = LARGEUR_PRESCAN;
        prescan.nHeight = HAUTEUR_PRESCAN;
        prescan.pPixels = mots.data();
        prescan.nByteSize = static_cast<std::uint32_t>(mots.size() * 4);
        GIAOpenOrderParam ordre{0, 0};
        GIAOpenFilmParam film{};
        film.nPrescanWidth = LARGEUR_PRESCAN;
        film.nPrescanHeight = HAUTEUR_PRESCAN;
        film.nScanWidth = LARGEUR;
        film.nScanHeight = HAUTEUR;
        GIAAddImageParam ajout{};
        GIACloseFilmParam fermeFilm{};
        GIAProcessAnalysis lance{0, 0, 1};
        pret = gia.cbOpenOrder(gia.pContext, &ordre) && gia.cbOpenFilm(gia.pContext, &film) &&
               gia.cbAddImage(gia.pContext, &prescan, &ajout) && gia.cbCloseFilm(gia.pContext, &fermeFilm) &&
               gia.cbProcessAnalysis(gia.pContext, &lance);
    }
    ~Analyse()
    {
        manager.UnInit();
        std::error_code erreur;
        if (!dossier.empty())
            fs::remove_all(dossier, erreur);
    }
    Analyse(const Analyse&) = delete;
    Analyse& operator=(const Analyse&) = delete;
};

// Both clocks of a stretch of work: wall and the process's processor time.
struct Duree
{
    std::int64_t murNs = 0;
    std::int64_t cpuNs = 0;

    Duree& operator+=(const Duree& autre)
    {
        murNs += autre.murNs;
        cpuNs += autre.cpuNs;
        return *this;
    }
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

// The ratios of a step's times over a reference's, as counters named after the reference.
void Rapports(benchmark::State& state, const char* nom, const Duree& etape, const Duree& reference)
{
    if (reference.murNs <= 0 || reference.cpuNs <= 0)
        return;
    state.counters[nom] = static_cast<double>(etape.murNs) / static_cast<double>(reference.murNs);
    state.counters[std::string(nom) + "_cpu"] =
        static_cast<double>(etape.cpuNs) / static_cast<double>(reference.cpuNs);
    // Each one's processor time per photo.
    const auto iterations = static_cast<double>(std::max<benchmark::IterationCount>(state.iterations(), 1));
    state.counters["cpu_ms"] = static_cast<double>(etape.cpuNs) / 1e6 / iterations;
    state.counters["reference_cpu_ms"] = static_cast<double>(reference.cpuNs) / 1e6 / iterations;
}

// One photo of the road: its words, the scanner's corrections, its planes, bitmap and JPEG buffers
// kept from photo to photo as the road keeps them, and the analysis it renders through.
struct Route
{
    std::vector<std::uint32_t> noirs = Noirs();
    CLutIndirecte dsnu;
    bool avecDsnu = false;
    Mots mots = ScanSynthetique(noirs, nullptr);
    Analyse analyse;
    CInterfaceAutoBalance interfaceAnalyse{analyse.gia};
    CImage3x16Planar image;
    SDecalagesCanaux decalages;
    CReserveBuffers reserveRendu;
    CReserveBuffers reserveJpeg;
    std::unique_ptr<CDib> dib;
    std::size_t octetsJpeg = 0;

    Route()
    {
        CalculeDsnu(dsnu);
        decalages.nRouge = 2 * F;
        decalages.nVert = F;
        decalages.nBleu = 0;
    }

    // A photo dense enough for the dark-signal tables, or one without them (most of a film).
    void Dsnu(bool avec)
    {
        if (avec != avecDsnu)
            mots = ScanSynthetique(noirs, avec ? &dsnu : nullptr);
        avecDsnu = avec;
    }

    bool Pret() const { return analyse.pret; }

    void Plans()
    {
        CDonneesPhoto::FillImage3x16PlanarAvecPrnu(
            mots.data(), static_cast<std::uint32_t>(mots.size()), PIXELS_PAR_LIGNE, LARGEUR, HAUTEUR,
            decalages, avecDsnu ? &dsnu : nullptr, noirs.data(), PIXELS_PAR_LIGNE, false, image);
    }

    // The rendering into the scan's one bitmap, back in its reserve before the next photo takes it.
    bool Rendu()
    {
        dib.reset();
        dib = CDibReserve::Prend(&reserveRendu, image.nLargeur, image.nHauteur);
        if (!dib)
            return false;
        ALGImage scan{};
        scan.dwFlags = 0xEF;
        scan.dwFormat = ALG_FORMAT_PLANAR16;
        scan.nWidth = static_cast<std::uint32_t>(image.nLargeur);
        scan.nHeight = static_cast<std::uint32_t>(image.nHauteur);
        scan.pPixels = image.valeurs.data();
        scan.nByteSize = static_cast<std::uint32_t>(image.Taille() * 6);
        scan.nPlaneSize = static_cast<std::uint32_t>(image.Taille() * 2);
        scan.nChannels = 3;
        ALGImage sortie{};
        sortie.dwFlags = 0xDF;
        sortie.dwFormat = ALG_FORMAT_BITMAP8;
        sortie.nWidth = static_cast<std::uint32_t>(dib->Width());
        sortie.nHeight = static_cast<std::uint32_t>(dib->Height());
        sortie.nBytesPerRow = static_cast<std::uint32_t>(dib->Pitch());
        sortie.nByteSize = dib->SizeImage();
        sortie.pPixels = dib->PixelPtr(0, 0);
        sortie.nChannels = 3;
        GIAScanRenderParam param{};
        std::snprintf(param.szDestination, sizeof param.szDestination, "%s", "scan0001.jpg");
        GIAScanRenderInfo reponse{};
        return interfaceAnalyse.RenderScan(0, &scan, &param, &sortie, &reponse);
    }

    bool Jpeg()
    {
        const CReserveBuffers::Buffer jpeg =
            CImIO::BuildBufJPG(dib.get(), QUALITE_DEFAUT, IMIO_COULEUR_BGR, &reserveJpeg);
        if (!jpeg)
            return false;
        octetsJpeg = jpeg->Donne_Taille();
        benchmark::DoNotOptimize(jpeg->Donne_Donnees());
        return true;
    }

    bool Photo()
    {
        Plans();
        return Rendu() && Jpeg();
    }
};

Route& LaRoute()
{
    static Route route;
    return route;
}

// A copy of the planes' bytes between two blocks whose pages are in place, of pixel memory as the
// planes are.
struct Copie
{
    using Bloc = std::unique_ptr<unsigned char, void (*)(unsigned char*)>;
    std::size_t octets;
    Bloc source;
    Bloc destination;

    explicit Copie(std::size_t n)
        : octets(n), source(pixel_memory::allouer(n), pixel_memory::liberer),
          destination(pixel_memory::allouer(n), pixel_memory::liberer)
    {
        std::memset(source.get(), 0x5A, n);
        std::memset(destination.get(), 0, n);
    }
    Duree Mesure() const
    {
        return ::Mesure(
            [&]
            {
                std::memcpy(destination.get(), source.get(), octets);
                benchmark::DoNotOptimize(destination.get());
            });
    }
};

void TraitementPhoto135HauteResolution(benchmark::State& state)
{
    Route& route = LaRoute();
    route.Dsnu(state.range(0) != 0);
    state.SetLabel(route.avecDsnu ? "dark-signal tables" : "black offsets only");
    // A scan's second photo on: the road's memory is in place.
    if (!route.Pret() || !route.Photo())
    {
        state.SkipWithError("treatment failed");
        return;
    }
    Duree photo;
    Duree jpegSeul;
    std::vector<unsigned char> sortieSeule;
    JpegSeul(*route.dib, sortieSeule);
    for (auto _ : state)
    {
        bool reussi = true;
        photo += Mesure([&] { reussi = route.Photo(); });
        if (!reussi)
        {
            state.SkipWithError("treatment failed");
            break;
        }
        state.PauseTiming();
        jpegSeul += Mesure([&] { JpegSeul(*route.dib, sortieSeule); });
        state.ResumeTiming();
    }
    state.counters["photos/s"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["Mpixels"] = static_cast<double>(LARGEUR) * HAUTEUR / 1e6;
    state.counters["jpeg_KiB"] = static_cast<double>(route.octetsJpeg) / 1024.0;
    Rapports(state, "over_jpeg", photo, jpegSeul);
}

// The 16-bit planes alone, against a memcpy of their bytes.
void RemplissagePlans(benchmark::State& state)
{
    Route& route = LaRoute();
    route.Dsnu(state.range(0) != 0);
    state.SetLabel(route.avecDsnu ? "dark-signal tables" : "black offsets only");
    route.Plans();
    const Copie copie(route.image.valeurs.size() * sizeof(std::uint16_t));
    Duree plans;
    Duree memcpy;
    for (auto _ : state)
    {
        plans += Mesure([&] { route.Plans(); });
        state.PauseTiming();
        memcpy += copie.Mesure();
        state.ResumeTiming();
    }
    state.counters["MiB"] = static_cast<double>(copie.octets) / (1024.0 * 1024.0);
    Rapports(state, "over_memcpy", plans, memcpy);
}

// The film exposure analysis' rendering of the planes alone, against a memcpy of the planes' bytes.
void RenduAnalyseFilm(benchmark::State& state)
{
    Route& route = LaRoute();
    route.Dsnu(state.range(0) != 0);
    state.SetLabel(route.avecDsnu ? "dark-signal tables" : "black offsets only");
    route.Plans();
    if (!route.Pret() || !route.Rendu())
    {
        state.SkipWithError("rendering failed");
        return;
    }
    const Copie copie(route.image.valeurs.size() * sizeof(std::uint16_t));
    Duree rendu;
    Duree memcpy;
    for (auto _ : state)
    {
        bool reussi = true;
        rendu += Mesure([&] { reussi = route.Rendu(); });
        if (!reussi)
        {
            state.SkipWithError("rendering failed");
            break;
        }
        state.PauseTiming();
        memcpy += copie.Mesure();
        state.ResumeTiming();
    }
    state.counters["MiB"] = static_cast<double>(copie.octets) / (1024.0 * 1024.0);
    Rapports(state, "over_memcpy", rendu, memcpy);
}

// The photo's dark-signal lookups laid out as its planes: each plane value's entry in its channel's
// rows (from the lowest row the pixels use) as 16 bits, so that looking every value up moves the bytes
// of a memcpy of the planes (the entries' 16-bit indices read, the entries written) and does nothing
// else; and the share of values that their rows leave as they are but for a constant (below the row's
// first code where the dark signal shows, found from the row's entries).
struct RecherchesPhoto
{
    std::vector<std::uint16_t, pixel_memory::Allocateur<std::uint16_t>> indices;
    const std::uint16_t* premieres[3] = {};
    double partSimple = 0;
    bool pret = false;

    explicit RecherchesPhoto(const Route& route)
    {
        const std::size_t taille = route.image.Taille();
        const int decalages[3] = {route.decalages.nRouge, route.decalages.nVert, route.decalages.nBleu};
        constexpr int DECALAGE_CHAMP[3] = {22, 12, 0};
        constexpr std::uint32_t MASQUE_CHAMP[3] = {0x3FF, 0x3FF, 0xFFF};
        std::vector<std::uint32_t> debuts(static_cast<std::size_t>(3 * LARGEUR));
        std::vector<int> seuils(static_cast<std::size_t>(3 * LARGEUR)); // the column's row's plain codes
        std::map<const std::uint16_t*, int> simples; // a row's first code past its plain range
        for (int c = 0; c < 3; ++c)
        {
            for (int x = 0; x < LARGEUR; ++x)
            {
                const std::uint16_t* ligne = route.dsnu.Donne_LignePixel(c, x);
                if (!ligne)
                    return;
                if (!premieres[c] || ligne < premieres[c])
                    premieres[c] = ligne;
                if (!simples.count(ligne))
                {
                    const int d = static_cast<int>(ligne[1]) - 1;
                    int t = 0;
                    while (t < CLutIndirecte::NB_ENTREES && ligne[t] == std::max(t + d, 0))
                        ++t;
                    simples[ligne] = t;
                }
            }
            for (int x = 0; x < LARGEUR; ++x)
            {
                const std::ptrdiff_t debut = route.dsnu.Donne_LignePixel(c, x) - premieres[c];
                if (debut + CLutIndirecte::NB_ENTREES > 0x10000)
                    return;
                debuts[static_cast<std::size_t>(3 * x + c)] = static_cast<std::uint32_t>(debut);
                seuils[static_cast<std::size_t>(3 * x + c)] = simples[route.dsnu.Donne_LignePixel(c, x)];
            }
        }
        indices.resize(3 * taille);
        std::size_t nbSimples = 0;
        for (int c = 0; c < 3; ++c)
            for (int y = 0; y < HAUTEUR; ++y)
            {
                const std::uint32_t* mots =
                    route.mots.data() + static_cast<std::size_t>(y + decalages[c]) * PIXELS_PAR_LIGNE;
                std::uint16_t* sortie = indices.data() + c * taille + static_cast<std::size_t>(y) * LARGEUR;
                for (int x = 0; x < LARGEUR; ++x)
                {
                    const std::uint32_t v = std::min<std::uint32_t>(
                        (mots[x] >> DECALAGE_CHAMP[c]) & MASQUE_CHAMP[c], CLutIndirecte::NB_ENTREES - 1);
                    sortie[x] = static_cast<std::uint16_t>(debuts[static_cast<std::size_t>(3 * x + c)] + v);
                    if (static_cast<int>(v) < seuils[static_cast<std::size_t>(3 * x + c)])
                        ++nbSimples;
                }
            }
        partSimple = static_cast<double>(nbSimples) / static_cast<double>(indices.size());
        pret = true;
    }

    // Every value's entry into entrees (the planes' size).
    void Cherche(std::uint16_t* entrees) const
    {
        const std::size_t taille = indices.size() / 3;
        for (int c = 0; c < 3; ++c)
            Entrees(premieres[c], indices.data() + c * taille, entrees + c * taille, taille);
    }

    // The same number of lookups with the indices and entries of one plane line for all lines, all of it
    // in the nearest cache (the indices 32 bits wide, each entry stored alone): what the lookups cost
    // without any traffic.
    void ChercheEnCache(std::uint16_t* entrees) const
    {
        const std::size_t taille = indices.size() / 3;
        std::uint32_t ligne[LARGEUR];
        for (int c = 0; c < 3; ++c)
        {
            std::copy_n(indices.data() + c * taille, LARGEUR, ligne);
            const std::uint16_t* __restrict table = premieres[c];
            for (int y = 0; y < HAUTEUR; ++y)
            {
                for (int x = 0; x < LARGEUR; x += 4)
                {
                    entrees[x] = table[ligne[x]];
                    entrees[x + 1] = table[ligne[x + 1]];
                    entrees[x + 2] = table[ligne[x + 2]];
                    entrees[x + 3] = table[ligne[x + 3]];
                }
                benchmark::ClobberMemory();
            }
        }
    }

    // Entries of the indices, four to a load of indices and a store.
    static void Entrees(const std::uint16_t* __restrict table, const std::uint16_t* __restrict source,
                        std::uint16_t* __restrict destination, std::size_t n)
    {
        const std::size_t quatres = n / 4 * 4;
        for (std::size_t i = 0; i < quatres; i += 4)
        {
            std::uint64_t quatre;
            std::memcpy(&quatre, source + i, sizeof quatre);
            quatre = static_cast<std::uint64_t>(table[quatre & 0xFFFF]) |
                     static_cast<std::uint64_t>(table[(quatre >> 16) & 0xFFFF]) << 16 |
                     static_cast<std::uint64_t>(table[(quatre >> 32) & 0xFFFF]) << 32 |
                     static_cast<std::uint64_t>(table[quatre >> 48]) << 48;
            std::memcpy(destination + i, &quatre, sizeof quatre);
        }
        for (std::size_t i = quatres; i < n; ++i)
            destination[i] = table[source[i]];
    }
};

// The floor of the plane fill through the dark-signal tables, side by side in one run: the fill, the bare
// lookups of the photo's values (on one processor, moving the bytes of a memcpy of the planes) and a
// memcpy of the planes, each over the memcpy in processor time (lookups_over_memcpy_cpu is what the
// lookups alone cost; the fill with its own traffic cannot do better), and the same lookups with their
// indices and entries in the nearest cache (cached_lookups_over_memcpy_cpu: their cost without any
// traffic). ns_per_lookup and ns_per_cached_lookup are processor time per value; plain_share the share of
// the photo's values that need no lookup at all (their rows' entries are the code plus a constant there).
void PlancherTables(benchmark::State& state)
{
    Route& route = LaRoute();
    route.Dsnu(true);
    route.Plans();
    const RecherchesPhoto recherches(route);
    if (!recherches.pret)
    {
        state.SkipWithError("the rows do not fit 16-bit indices");
        return;
    }
    const Copie copie(route.image.valeurs.size() * sizeof(std::uint16_t));
    std::vector<std::uint16_t, pixel_memory::Allocateur<std::uint16_t>> entrees(route.image.valeurs.size());
    // The lookups give the fill's values once the black offsets are taken off.
    recherches.Cherche(entrees.data());
    const std::size_t taille = route.image.Taille();
    for (int c = 0; c < 3; ++c)
        for (std::size_t i = 0; i < taille; i += 997)
        {
            const int x = static_cast<int>(i % LARGEUR);
            const std::uint32_t noir = route.noirs[static_cast<std::size_t>(x)];
            const int decalage = c == 0 ? 22 : c == 1 ? 12 : 0;
            const int masque = c == 2 ? 0xFFF : 0x3FF;
            const int valeur =
                (entrees[c * taille + i] & masque) - static_cast<int>((noir >> decalage) & masque);
            if (route.image.Plan(c)[i] != std::clamp(valeur, 0, 1023) * 4)
            {
                state.SkipWithError("the lookups differ from the fill");
                return;
            }
        }
    Duree plans;
    Duree recherche;
    Duree enCache;
    Duree memcpy;
    for (auto _ : state)
    {
        plans += Mesure([&] { route.Plans(); });
        state.PauseTiming();
        recherche += Mesure(
            [&]
            {
                recherches.Cherche(entrees.data());
                benchmark::DoNotOptimize(entrees.data());
            });
        enCache += Mesure(
            [&]
            {
                recherches.ChercheEnCache(entrees.data());
                benchmark::DoNotOptimize(entrees.data());
            });
        memcpy += copie.Mesure();
        state.ResumeTiming();
    }
    Rapports(state, "fill_over_memcpy", plans, memcpy);
    Rapports(state, "lookups_over_memcpy", recherche, memcpy);
    Rapports(state, "cached_lookups_over_memcpy", enCache, memcpy);
    for (const char* mur : {"fill_over_memcpy", "lookups_over_memcpy", "cached_lookups_over_memcpy"})
        state.counters.erase(mur);
    const auto iterations = static_cast<double>(std::max<benchmark::IterationCount>(state.iterations(), 1));
    state.counters["cpu_ms"] = static_cast<double>(plans.cpuNs) / 1e6 / iterations;
    state.counters["lookups_cpu_ms"] = static_cast<double>(recherche.cpuNs) / 1e6 / iterations;
    const auto valeurs = static_cast<double>(recherches.indices.size());
    state.counters["ns_per_lookup"] = static_cast<double>(recherche.cpuNs) / iterations / valeurs;
    state.counters["ns_per_cached_lookup"] = static_cast<double>(enCache.cpuNs) / iterations / valeurs;
    state.counters["plain_share"] = recherches.partSimple;
}

} // namespace

// Arg 0: a photo without the dark-signal tables, 1: with them.
BENCHMARK(TraitementPhoto135HauteResolution)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(RemplissagePlans)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(RenduAnalyseFilm)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(PlancherTables)->Unit(benchmark::kMillisecond)->UseRealTime();
