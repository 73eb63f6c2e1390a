#include "AnalyseFixtures.h"

#include "autobalance/AnalyseAE.h"

#include "platform/memory_message_box.h"
#include "platform/scoped_install.h"
#include "platform/seeded_random.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <thread>

namespace
{

using fixtures::DossierAnalyse;
using fixtures::Prescan;
using fixtures::Scan16;
using fixtures::Sortie24;

Prescan sceneAE(int largeur = 120, int hauteur = 80)
{
    Prescan p(largeur, hauteur, 90, 120, 150);
    p.peint(largeur / 2, 0, largeur, hauteur, 360, 420, 450);
    return p;
}

// A module opened on a 135 negative order, its photos added.
struct Module
{
    CAnalyseAE module;
    std::vector<Prescan> prescans;

    explicit Module(int nb, int media = analyse::MEDIA_NEGATIF)
    {
        SParamOuvreOrdre ordre{};
        ordre.Document = analyse::DOC_135;
        ordre.Media = media;
        module.OuvreOrdre(&ordre);
        SParamOuvreFilm film{};
        film.TypeScanner = 2;
        module.OuvreFilm(&film);
        for (int i = 0; i < nb; ++i)
            prescans.push_back(sceneAE());
        SParamAjoutephoto ajout{};
        for (Prescan& p : prescans)
            module.AjouteImage(p.descripteur(), &ajout);
    }
};

TEST(AnalyseAE, AFreshModuleHasNoImagesAndTheFilmExposureStatus)
{
    CAnalyseAE module;
    EXPECT_EQ(module.Donne_NombreImagesAjoutees(), 0);
    EXPECT_EQ(module.Donne_NomProcesseur(), analyse::FILM_EXPOSURE);
    EXPECT_EQ(module.Donne_UISettings(nullptr, nullptr, eTypeUISettings0), nullptr);
    SInfosStatusAnalyse status{};
    ASSERT_TRUE(module.Donne_Status(&status));
    EXPECT_STREQ(status.Nom, "AE");
    EXPECT_TRUE(status.bReAnalyse);
    EXPECT_FALSE(status.bRenduFichier);
    EXPECT_FALSE(module.Donne_Status(nullptr));
    EXPECT_FALSE(module.Init(nullptr));
}

TEST(AnalyseAE, PhotosBeforeTheirAnalysis)
{
    Module m(3);
    EXPECT_EQ(m.module.Donne_NombreImagesAjoutees(), 3);
    SInfosStatusPhoto status{};
    ASSERT_TRUE(m.module.DonneStatusPhoto(2, &status));
    EXPECT_FALSE(status.bPhoto);
    EXPECT_EQ(status.Valeur, -1);
    EXPECT_FALSE(m.module.DonneStatusPhoto(3, &status));
    EXPECT_FALSE(m.module.DonneStatusPhoto(-1, &status));
    Sortie24 sortie(120, 80);
    EXPECT_FALSE(m.module.LanceRenderPrescan(0, nullptr, &sortie.image));
    // A prescan whose byte size cannot hold its pixels is refused.
    Prescan courte = sceneAE();
    ALGImage* image = courte.descripteur();
    image->nByteSize -= 4;
    SParamAjoutephoto ajout{};
    EXPECT_FALSE(m.module.AjouteImage(image, &ajout));
}

// The scan of the sceneAE: the bright right half as the prescan has it, samples 12-bit.
Scan16 scanScene()
{
    Scan16 scan(120, 80, 4 * 90, 4 * 120, 4 * 150);
    for (int y = 0; y < 80; ++y)
        for (int x = 60; x < 120; ++x)
        {
            scan.plan(0, x, y) = 4 * 360;
            scan.plan(1, x, y) = 4 * 420;
            scan.plan(2, x, y) = 4 * 450;
        }
    return scan;
}

double niveauMoyen(const Sortie24& sortie)
{
    double somme = 0;
    for (unsigned char o : sortie.octets)
        somme += o;
    return somme / static_cast<double>(sortie.octets.size());
}

// A host may scan without asking for the analysed prescans: the scan still renders through
// the analysis, exactly as after a prescan rendering, and never comes out black.
TEST(AnalyseAE, AScanWithoutAPrescanRenderingRendersThroughTheAnalysis)
{
    for (int media : {analyse::MEDIA_NEGATIF, analyse::MEDIA_POSITIF})
    {
        SCOPED_TRACE(media);
        Module m(2, media);
        SParamLanceAnalyse lance{true, true};
        ASSERT_TRUE(m.module.LanceAnalyse(&lance));
        SParamRenderScan param{};
        SParamSortieRenderScan texte{};

        Scan16 direct = scanScene();
        Sortie24 sansPrescan(120, 80);
        ASSERT_TRUE(m.module.LanceRenderScan(0, &direct.image, &param, &sansPrescan.image, &texte));
        const double moyenne = niveauMoyen(sansPrescan);
        EXPECT_GT(moyenne, 20.0);
        EXPECT_LT(moyenne, 235.0);
        EXPECT_NE(sansPrescan.pixel(10, 40), sansPrescan.pixel(110, 40)) << "both halves of the sceneAE show";

        Sortie24 prescan(120, 80);
        ASSERT_TRUE(m.module.LanceRenderPrescan(0, nullptr, &prescan.image));
        Scan16 apres = scanScene();
        Sortie24 avecPrescan(120, 80);
        ASSERT_TRUE(m.module.LanceRenderScan(0, &apres.image, &param, &avecPrescan.image, &texte));
        EXPECT_EQ(sansPrescan.octets, avecPrescan.octets);
    }
}

// Samples over the whole 16-bit range, the 12-bit scanner's edges among them, and on each side of
// every 128-entry block of the tables.
constexpr std::uint16_t ECHANTILLONS[] = {0,    1,    3,    4,    5,    400,  511,   512,   1023, 1024,
                                          1535, 1536, 2047, 2048, 2559, 2560, 3071,  3072,  3075, 3583,
                                          3584, 4091, 4092, 4095, 4096, 4099, 20000, 65532, 65535};
constexpr std::size_t NB_ECHANTILLONS = std::size(ECHANTILLONS);

// A scan renders its rows several at a time: every pixel of a scan of many rows, of a width whose
// rows end in padding, renders as its samples do alone in a scan of one pixel, on the row its
// orientation gives it, with nothing left of what the bitmap held; a positive scan's samples are
// carried into the negative system as they would be alone.
TEST(AnalyseAE, EveryPixelOfALargeScanRendersAsItsSamplesAlone)
{
    constexpr int HAUTEUR = 700;
    // Narrower than a step of the wide loop, and wider than three with some pixels left.
    for (const int LARGEUR : {37, 203})
        for (int media : {analyse::MEDIA_NEGATIF, analyse::MEDIA_POSITIF})
            for (int option : {0, 1})
            {
                SCOPED_TRACE(testing::Message()
                             << "width " << LARGEUR << ", media " << media << ", option " << option);
                Module m(1, media);
                SParamLanceAnalyse lance{true, true};
                ASSERT_TRUE(m.module.LanceAnalyse(&lance));
                SParamRenderScan param{};
                param.Option1 = option;
                SParamSortieRenderScan texte{};

                // Each sample alone: its byte in each plane, and the sample the rendering left.
                std::vector<std::vector<int>> seuls;
                std::vector<std::uint16_t> laisses;
                for (const std::uint16_t e : ECHANTILLONS)
                {
                    Scan16 seul(1, 1, e, e, e);
                    Sortie24 sortie(1, 1);
                    ASSERT_TRUE(m.module.LanceRenderScan(0, &seul.image, &param, &sortie.image, &texte));
                    seuls.push_back(sortie.pixel(0, 0));
                    laisses.push_back(seul.plan(0, 0, 0));
                }

                auto indice = [](int c, int x, int y) { return (3 * x + 7 * y + 5 * c) % NB_ECHANTILLONS; };
                Scan16 scan(LARGEUR, HAUTEUR, 0, 0, 0);
                for (int c = 0; c < 3; ++c)
                    for (int y = 0; y < HAUTEUR; ++y)
                        for (int x = 0; x < LARGEUR; ++x)
                            scan.plan(c, x, y) = ECHANTILLONS[indice(c, x, y)];
                Sortie24 sortie(LARGEUR, HAUTEUR);
                std::fill(sortie.octets.begin(), sortie.octets.end(), 0xEE);
                ASSERT_TRUE(m.module.LanceRenderScan(0, &scan.image, &param, &sortie.image, &texte));

                const std::size_t pas = sortie.octets.size() / HAUTEUR;
                int ecarts = 0;
                for (int y = 0; y < HAUTEUR; ++y)
                {
                    const int ligne = option ? HAUTEUR - 1 - y : y;
                    for (int x = 0; x < LARGEUR; ++x)
                    {
                        // Blue, green, red from planes 2, 1, 0.
                        const std::vector<int> attendu = {
                            seuls[indice(2, x, y)][0], seuls[indice(1, x, y)][1], seuls[indice(0, x, y)][2]};
                        ecarts += sortie.pixel(x, ligne) != attendu;
                        for (int c = 0; c < 3; ++c)
                            ecarts += scan.plan(c, x, y) != (media == analyse::MEDIA_POSITIF
                                                                 ? laisses[indice(c, x, y)]
                                                                 : ECHANTILLONS[indice(c, x, y)]);
                    }
                    ecarts += sortie.octets[pas * ligne + pas - 1] != 0;
                }
                EXPECT_EQ(ecarts, 0);
            }
}

// Runs of neighbouring samples that stay within one table block, two, four or all of them (a block
// is 128 codes, 512 samples) render each sample as it renders alone, whatever blocks the runs leave out.
TEST(AnalyseAE, RunsOfSamplesWithinFewBlocksRenderAsTheSamplesAlone)
{
    struct SPlage
    {
        int premier;
        int dernier;
    };
    const std::vector<SPlage> plages = {
        // One block each, the codes past the last entry reading its last block.
        {0, 511},
        {512, 1023},
        {1030, 1500},
        {1536, 2047},
        {2048, 2300},
        {2600, 3071},
        {3072, 3583},
        {3584, 4095},
        {4096, 65535},
        {4000, 65535},
        // Two neighbouring blocks, each pair of a four-block half and across the halves' border.
        {400, 700},
        {1000, 1100},
        {1500, 1600},
        {2000, 2100},
        {2500, 2600},
        {3000, 3100},
        {3500, 3700},
        // Four blocks, and all eight.
        {0, 2047},
        {2048, 4095},
        {1800, 2300},
        {0, 65535}};
    constexpr int LARGEUR = 203; // three wide steps and some pixels left
    const int hauteur = static_cast<int>(plages.size());
    for (int media : {analyse::MEDIA_NEGATIF, analyse::MEDIA_POSITIF})
    {
        SCOPED_TRACE(testing::Message() << "media " << media);
        Module m(1, media);
        SParamLanceAnalyse lance{true, true};
        ASSERT_TRUE(m.module.LanceAnalyse(&lance));
        SParamRenderScan param{};
        SParamSortieRenderScan texte{};
        // Row y, channel c: the samples of range y, a different walk through it per channel.
        auto echantillon = [&](int c, int x, int y)
        {
            const SPlage& p = plages[static_cast<std::size_t>(y)];
            return static_cast<std::uint16_t>(p.premier + (x * 37 + c * 11) % (p.dernier - p.premier + 1));
        };
        // Every sample used, alone in a one-pixel-wide scan.
        std::vector<std::uint16_t> distincts;
        for (int y = 0; y < hauteur; ++y)
            for (int x = 0; x < LARGEUR; ++x)
                for (int c = 0; c < 3; ++c)
                    distincts.push_back(echantillon(c, x, y));
        std::sort(distincts.begin(), distincts.end());
        distincts.erase(std::unique(distincts.begin(), distincts.end()), distincts.end());
        const int n = static_cast<int>(distincts.size());
        Scan16 seuls(1, n, 0, 0, 0);
        for (int i = 0; i < n; ++i)
            for (int c = 0; c < 3; ++c)
                seuls.plan(c, 0, i) = distincts[static_cast<std::size_t>(i)];
        Sortie24 sortieSeuls(1, n);
        ASSERT_TRUE(m.module.LanceRenderScan(0, &seuls.image, &param, &sortieSeuls.image, &texte));
        auto octet = [&](std::uint16_t e, int c)
        {
            const auto i = std::lower_bound(distincts.begin(), distincts.end(), e) - distincts.begin();
            // Blue, green, red in the pixel for planes 2, 1, 0.
            return sortieSeuls.pixel(0, static_cast<int>(i))[static_cast<std::size_t>(2 - c)];
        };

        Scan16 scan(LARGEUR, hauteur, 0, 0, 0);
        for (int c = 0; c < 3; ++c)
            for (int y = 0; y < hauteur; ++y)
                for (int x = 0; x < LARGEUR; ++x)
                    scan.plan(c, x, y) = echantillon(c, x, y);
        Sortie24 sortie(LARGEUR, hauteur);
        ASSERT_TRUE(m.module.LanceRenderScan(0, &scan.image, &param, &sortie.image, &texte));
        for (int y = 0; y < hauteur; ++y)
        {
            int ecarts = 0;
            for (int x = 0; x < LARGEUR; ++x)
            {
                const std::vector<int> pixel = sortie.pixel(x, y);
                for (int c = 0; c < 3; ++c)
                    ecarts += pixel[static_cast<std::size_t>(2 - c)] != octet(echantillon(c, x, y), c);
            }
            EXPECT_EQ(ecarts, 0) << "samples " << plages[static_cast<std::size_t>(y)].premier << " to "
                                 << plages[static_cast<std::size_t>(y)].dernier;
        }
    }
}

// Random samples over the whole 16-bit range, in rows of widths around the wide loops' steps, render
// each as it renders alone (a one-pixel-wide scan goes through the pixel-by-pixel loop), and the rows'
// padding bytes are cleared.
TEST(AnalyseAE, RandomSamplesInRowsOfAnyWidthRenderAsTheSamplesAlone)
{
    Module m(1);
    SParamLanceAnalyse lance{true, true};
    ASSERT_TRUE(m.module.LanceAnalyse(&lance));
    SParamRenderScan param{};
    SParamSortieRenderScan texte{};

    constexpr int NB_VALEURS = 1 << 16;
    Scan16 toutes(1, NB_VALEURS, 0, 0, 0);
    for (int v = 0; v < NB_VALEURS; ++v)
        for (int c = 0; c < 3; ++c)
            toutes.plan(c, 0, v) = static_cast<std::uint16_t>(v);
    Sortie24 seules(1, NB_VALEURS);
    ASSERT_TRUE(m.module.LanceRenderScan(0, &toutes.image, &param, &seules.image, &texte));
    // Blue, green, red in the pixel for planes 2, 1, 0.
    auto octet = [&](std::uint16_t e, int c) { return seules.pixel(0, e)[static_cast<std::size_t>(2 - c)]; };

    platform::SeededRandom alea(4400, 0);
    constexpr int HAUTEUR = 9;
    for (const int largeur : {2, 15, 16, 17, 31, 33, 63, 64, 65, 203})
    {
        SCOPED_TRACE(testing::Message() << "width " << largeur);
        Scan16 scan(largeur, HAUTEUR, 0, 0, 0);
        for (int c = 0; c < 3; ++c)
            for (int y = 0; y < HAUTEUR; ++y)
                for (int x = 0; x < largeur; ++x)
                    scan.plan(c, x, y) = static_cast<std::uint16_t>(alea.between(0, 65535));
        Sortie24 sortie(largeur, HAUTEUR);
        std::fill(sortie.octets.begin(), sortie.octets.end(), 0xEE);
        ASSERT_TRUE(m.module.LanceRenderScan(0, &scan.image, &param, &sortie.image, &texte));
        const std::size_t pas = sortie.octets.size() / HAUTEUR;
        int ecarts = 0;
        for (int y = 0; y < HAUTEUR; ++y)
        {
            for (int x = 0; x < largeur; ++x)
            {
                const std::vector<int> pixel = sortie.pixel(x, y);
                for (int c = 0; c < 3; ++c)
                    ecarts += pixel[static_cast<std::size_t>(2 - c)] != octet(scan.plan(c, x, y), c);
            }
            for (std::size_t o = 3 * static_cast<std::size_t>(largeur); o < pas; ++o)
                ecarts += sortie.octets[pas * static_cast<std::size_t>(y) + o] != 0;
        }
        EXPECT_EQ(ecarts, 0);
    }
}

// A photo never analysed has nothing to render a scan through: refused, the output untouched.
TEST(AnalyseAE, AScanOfAPhotoNeverAnalysedIsRefused)
{
    Module m(1);
    Scan16 scan = scanScene();
    Sortie24 sortie(120, 80);
    std::fill(sortie.octets.begin(), sortie.octets.end(), 77);
    SParamRenderScan param{};
    SParamSortieRenderScan texte{};
    EXPECT_FALSE(m.module.LanceRenderScan(0, &scan.image, &param, &sortie.image, &texte));
    EXPECT_TRUE(
        std::all_of(sortie.octets.begin(), sortie.octets.end(), [](unsigned char o) { return o == 77; }));
}

TEST(AnalyseAE, AnEmptyFilmIsNotPrepared)
{
    Module m(0);
    SParamAnalyseSpecialBehaviour comportement{};
    comportement.bAutomaticDensityLUTUsed = false;
    ASSERT_TRUE(m.module.Affecte_SpecialBehaviour(&comportement));
    SParamLanceAnalyse lance{true, true};
    EXPECT_TRUE(m.module.LanceAnalyse(&lance));
    EXPECT_FALSE(m.module.Donne_Calculateur().Donne_bBasculeAuto());
}

TEST(AnalyseAE, ADensitySpotSetsThePhotosDensity)
{
    Module m(2);
    SParamLanceAnalyse lance{true, true};
    ASSERT_TRUE(m.module.LanceAnalyse(&lance));
    SSettingsSpotChouchou spots{};
    spots.spots[0] = SSpotChouchou{0.8, 0.5, 3.0, SSpotChouchou::SANS_RESULTAT, {}};
    spots.spots[1].result = SSpotChouchou::SANS_RESULTAT;
    ASSERT_TRUE(m.module.Affecte_SettingsSpot(1, &spots));
    // Measured on the photo after the film's bascule: the bright half, red raised by the automatic curve.
    EXPECT_EQ(spots.spots[0].result, 141u);
    Sortie24 sortie(120, 80);
    ASSERT_TRUE(m.module.LanceRenderPrescan(1, nullptr, &sortie.image));
    // The spot's grey, the spot delta of the constants (-10 by default) and the asked correction.
    EXPECT_EQ(m.module.Donne_Calculateur().Donne_pAEOutput()->DensitePhoto, 141 - 10 + 3);
    EXPECT_FALSE(m.module.Affecte_SettingsSpot(2, &spots));
}

// Prescan and scan renderings on two threads while the film is analysed again give
// what they give one after the other.
TEST(AnalyseAE, RenderingsDuringAReAnalysisMatchTheirQuietResults)
{
    platform::MemoryMessageBox messages;
    platform::ScopedInstall<platform::MessageBoxService, platform::install_message_box> installes(&messages);
    DossierAnalyse dossier;
    CAnalysisManager manager;
    ASSERT_TRUE(manager.Init(dossier.constantes, dossier.parametres));
    CGestionnaireAnalyse& g = *manager.GetGestionnaireAnalyse();
    ASSERT_TRUE(g.Start());
    SParamOuvreOrdre ordre{};
    ordre.Document = 0;
    ordre.Media = 0;
    ASSERT_TRUE(g.OuvreOrdre(&ordre));
    SParamOuvreFilm film{};
    film.TypeScanner = 2;
    ASSERT_TRUE(g.OuvreFilm(&film));
    std::vector<Prescan> prescans{sceneAE(), sceneAE(), sceneAE()};
    prescans[1].peint(10, 10, 40, 40, 600, 500, 400);
    SParamAjoutephoto ajout{};
    for (Prescan& p : prescans)
        ASSERT_TRUE(g.AjouteImage(p.descripteur(), &ajout));
    SParamFermeFilm ferme{};
    ASSERT_TRUE(g.FermeFilm(&ferme));
    SParamLanceAnalyse lance{true, true};
    ASSERT_TRUE(g.LanceAnalyse(&lance));

    SParamRenderPrescan rendu{};
    Sortie24 prescanCalme(120, 80);
    ASSERT_TRUE(g.LanceRenderPrescan(0, &rendu, &prescanCalme.image));
    Sortie24 pourScan(120, 80);
    ASSERT_TRUE(g.LanceRenderPrescan(1, &rendu, &pourScan.image));
    SParamRenderScan renduScan{};
    SParamSortieRenderScan sortieScan{};
    Scan16 scanModele(120, 80, 1000, 2000, 3000);
    Scan16 scan = scanModele;
    Sortie24 scanCalme(120, 80);
    ASSERT_TRUE(g.LanceRenderScan(1, &scan.image, &renduScan, &scanCalme.image, &sortieScan));

    std::atomic<int> ecarts{0};
    std::thread prescansFil(
        [&]
        {
            for (int i = 0; i < 15; ++i)
            {
                Sortie24 s(120, 80);
                if (!g.LanceRenderPrescan(0, &rendu, &s.image) || s.octets != prescanCalme.octets)
                    ++ecarts;
            }
        });
    std::thread scansFil(
        [&]
        {
            for (int i = 0; i < 15; ++i)
            {
                Scan16 sc = scanModele;
                Sortie24 s(120, 80);
                SParamSortieRenderScan so{};
                if (!g.LanceRenderScan(1, &sc.image, &renduScan, &s.image, &so) ||
                    s.octets != scanCalme.octets)
                    ++ecarts;
            }
        });
    for (int i = 0; i < 5; ++i)
        EXPECT_TRUE(g.RelanceAnalyse(&lance));
    prescansFil.join();
    scansFil.join();
    EXPECT_EQ(ecarts.load(), 0);
}

// Closing the order or opening the next film while the host renders a prescan waits for
// the rendering: it never reads photos that are being freed.
TEST(AnalyseAE, ClosingTheOrderWaitsForARenderingUnderWay)
{
    platform::MemoryMessageBox messages;
    platform::ScopedInstall<platform::MessageBoxService, platform::install_message_box> installes(&messages);
    DossierAnalyse dossier;
    CAnalysisManager manager;
    ASSERT_TRUE(manager.Init(dossier.constantes, dossier.parametres));
    CGestionnaireAnalyse& g = *manager.GetGestionnaireAnalyse();
    ASSERT_TRUE(g.Start());
    std::vector<Prescan> prescans{sceneAE(400, 300), sceneAE(400, 300), sceneAE(400, 300)};
    prescans[0].peint(10, 10, 40, 40, 600, 500, 400);
    auto ouvreOrdre = [&]
    {
        SParamOuvreOrdre ordre{};
        ordre.Document = analyse::DOC_135;
        ordre.Media = analyse::MEDIA_NEGATIF;
        return g.OuvreOrdre(&ordre);
    };
    auto analyseFilm = [&]
    {
        SParamOuvreFilm film{};
        film.TypeScanner = 2;
        bool ok = g.OuvreFilm(&film);
        SParamAjoutephoto ajout{};
        for (Prescan& p : prescans)
            ok = g.AjouteImage(p.descripteur(), &ajout) && ok;
        SParamFermeFilm ferme{};
        SParamLanceAnalyse lance{true, true};
        return g.FermeFilm(&ferme) && g.LanceAnalyse(&lance) && ok;
    };
    ASSERT_TRUE(ouvreOrdre());
    ASSERT_TRUE(analyseFilm());
    SParamRenderPrescan rendu{};
    Sortie24 calme(400, 300);
    ASSERT_TRUE(g.LanceRenderPrescan(0, &rendu, &calme.image));

    std::atomic<bool> fini{false};
    std::atomic<int> ecarts{0};
    std::atomic<int> rendus{0};
    std::atomic<int> demandes{0};
    std::thread hote(
        [&]
        {
            while (!fini)
            {
                Sortie24 s(400, 300);
                ++demandes;
                if (!g.LanceRenderPrescan(0, &rendu, &s.image))
                    continue;
                if (s.octets != calme.octets)
                    ++ecarts;
                ++rendus;
            }
        });
    bool enOrdre = true;
    for (int i = 0; i < 20 && enOrdre; ++i)
    {
        // The host is rendering this film, one prescan after the other.
        const int avant = rendus;
        while (rendus == avant)
            std::this_thread::yield();
        const int suivante = demandes;
        while (demandes == suivante)
            std::this_thread::yield();
        // Every other film comes without closing the order: opening it frees the earlier photos.
        if (i % 2 == 0)
            enOrdre = g.FermeOrdre() && ouvreOrdre();
        enOrdre = enOrdre && analyseFilm();
    }
    EXPECT_TRUE(enOrdre);
    fini = true;
    hote.join();
    EXPECT_EQ(ecarts.load(), 0);
}

} // namespace
