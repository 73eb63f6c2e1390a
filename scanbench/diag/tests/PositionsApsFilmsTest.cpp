// The APS perforation offset and the LED-CCD offset whole on the simulated scanner, on targets whose
// perforation marks lie a chosen distance under the pictures and whose LED marks lie a chosen distance
// along from the CCD band's mark: the operator measures on the pictures the evaluations compose.
#include "ShippedFilm.h"
#include "SweepBench.h"

#include "carriers/PasseVue.h"
#include "rasterlib/Dib.h"
#include "scanner/GestionDonnees.h"

#include "platform/profile.h"

#include <scannersim/FilmProfile.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>

namespace positions_aps_films
{

using namespace sweep;

constexpr int TEST_PERFO = 74;
constexpr int TEST_CAL_LED_CCD = 73;
constexpr int TEST_CHK_LED_CCD = 171;
constexpr int CATEGORIE_CHK = 2;
constexpr int THEME_APS = 2;
constexpr int GENRE_PERFO = 57;
constexpr int MEDIA_CIBLE_APS = 18;

int Plus(const unsigned char* p)
{
    return std::max({p[0], p[1], p[2]});
}

// Whether two pixels show the same film: within a few levels in each colour.
bool Pareils(const unsigned char* a, const unsigned char* b)
{
    constexpr int ECART = 8;
    return std::abs(a[0] - b[0]) <= ECART && std::abs(a[1] - b[1]) <= ECART && std::abs(a[2] - b[2]) <= ECART;
}

// The operator's eye on the perforation sheet (the prescan band turned: along the film across the
// picture, the film's far edge at the bottom). In a column through a perforation he puts the second cross
// on the hole's first row (clear film, the film base below it again) and the first cross on the frame's
// bottom edge, the first row of film base under the picture.
int MesurePerforation(const CDib& image)
{
    constexpr int CLAIR = 27;
    const auto clair = [&](int x, int y) { return Plus(image.PixelPtrTopLeft(x, y)) < CLAIR; };
    for (int x = 0; x < image.Width(); ++x)
        for (int y = image.Height() / 2; y + 1 < image.Height(); ++y)
        {
            if (!clair(x, y) || clair(x, y - 1))
                continue;
            int fin = y;
            while (fin < image.Height() && clair(x, fin))
                ++fin;
            const unsigned char* base = image.PixelPtrTopLeft(x, y - 1);
            if (fin == image.Height() || !Pareils(image.PixelPtrTopLeft(x, fin), base))
                break; // past the film's edge: no hole in this column
            int bord = y - 1;
            while (bord > 0 && Pareils(image.PixelPtrTopLeft(x, bord - 1), base))
                --bord;
            return y - bord;
        }
    return 0;
}

// The target's perforation marks under its pictures (32 prescan pixels on the shipped film, 8 CCD pixels
// each), seen on the band of the prescan the test catches: the distance the operator measures decides,
// within 22 to 42 for the test as catalogued, 20 to 44 for a check.
TEST(PositionsApsFilms, ThePerforationDistanceTheFilmHasIsMeasuredAndHeldAgainstTheLimits)
{
    struct SCas
    {
        int distance; // prescan pixels under the picture
        bool controle;
        bool accepte;
    };
    const SCas cas[] = {
        {32, false, true}, {22, false, true}, {42, false, true}, {21, false, false}, {43, false, false},
        {20, true, true},  {44, true, true},  {19, true, false}, {45, true, false},
    };
    SweepBench b;
    const scannersim::FilmProfile livree = simtest::LoadShippedFilm("aps-perfo-25");
    for (const SCas& c : cas)
    {
        CDiagnostic& test = b.bench.Test(TEST_PERFO);
        if (c.controle)
            test.Define(CATEGORIE_CHK, THEME_APS, GENRE_PERFO, "", CDiagnostic::CONDITION_PASSE_VUE_APS,
                        MEDIA_CIBLE_APS, 0);
        scannersim::FilmProfile film = livree;
        film.perforationDistance = 8 * c.distance;
        int mesuree = -1;
        b.bench.op.reponsesOutils.push_back(
            [&mesuree](const std::vector<SOutilMesure*>& outils)
            {
                ASSERT_EQ(outils.size(), 1u);
                mesuree = MesurePerforation(*outils[0]->Donne_Image());
                outils[0]->distance = mesuree;
            });
        const SFin fin = b.LanceSur(TEST_PERFO, film);
        const std::string quoi = std::to_string(c.distance) + (c.controle ? " check" : "");
        EXPECT_EQ(mesuree, c.distance) << quoi;
        EXPECT_EQ(fin.etat, c.accepte ? CDiagnostic::ETAT_ACCEPTE : CDiagnostic::ETAT_REJETE)
            << quoi << ": " << fin.resultat << fin.DernieresLignes();
        const std::string limites =
            c.controle ? "OK : 20 <= Distance frame <= 44 " : "OK : 22 <= Distance frame <= 42 ";
        EXPECT_EQ(fin.resultat, c.accepte ? limites : "Fail: Please Run 135 CodBar Lens") << quoi;
        EXPECT_EQ(test.GetMeasure("OffsetPerfo"), c.distance) << quoi;
        EXPECT_NE(std::find(fin.log.begin(), fin.log.end(),
                            "Distance frame - Perfo : " + std::to_string(c.distance)),
                  fin.log.end())
            << quoi;
    }
}

// The operator's eye on the LED-CCD sheet: in each band the first column where the film's mark fills
// most of the band's rows; he moves the LED bands by what separates them from the CCD band's.
int DebutMarque(const CDib& image, const CRect& bande)
{
    constexpr int SOMBRE = 110;
    for (int x = bande.left; x < bande.right; ++x)
    {
        int claires = 0;
        for (int y = bande.top; y < bande.bottom; ++y)
            claires += image.PixelPtrTopLeft(x, y)[1] > SOMBRE ? 1 : 0;
        if (2 * claires > bande.Height())
            return x;
    }
    return -1;
}

// The LED bars of the target lie 852 - m prescan rows along from its CCD bar: with the shipped delta
// (102, 852 pixels) the operator moves the LED bands by m. Within the tolerance (3 here) the test
// passes; the calibration writes delta 102 + m into the APS carrier, which the diagnostic file's save
// keeps in the driver's settings.
TEST(PositionsApsFilms, TheLedMarksOffsetTheFilmShowsIsMeasuredAndTheCalibrationKeepsIt)
{
    struct SCas
    {
        int test;
        int decalage; // the operator's shift
        bool accepte;
        int delta; // in the carrier afterwards
    };
    const SCas cas[] = {
        {TEST_CHK_LED_CCD, 0, true, 102},   {TEST_CHK_LED_CCD, 3, true, 102},
        {TEST_CHK_LED_CCD, -4, false, 102}, {TEST_CAL_LED_CCD, 4, false, 106},
        {TEST_CAL_LED_CCD, -3, true, 99},
    };
    SweepBench b;
    for (int test : {TEST_CAL_LED_CCD, TEST_CHK_LED_CCD})
    {
        const std::string fichier = b.bench.Manager().Donne_FichierConstantes();
        platform::profile_write(fichier, b.bench.Test(test).Donne_NomSection(), "ECART_MAX_TOLERE", "3");
        platform::profile_flush(fichier);
    }
    const scannersim::FilmProfile livree = simtest::LoadShippedFilm("aps-led-ccd");
    for (const SCas& c : cas)
    {
        scannersim::FilmProfile film = livree;
        film.ledOffset = 8.0 * (852 - c.decalage);
        int deplacement = 0;
        b.bench.op.reponsesOutils.push_back(
            [&deplacement](const std::vector<SOutilMesure*>& outils)
            {
                ASSERT_EQ(outils.size(), 1u);
                const SOutilMesure& outil = *outils[0];
                const CDib& image = *outil.Donne_Image();
                const int led = DebutMarque(image, outil.bandes[0]);
                const int ccd = DebutMarque(image, outil.bandes[1]);
                ASSERT_GE(led, 0);
                ASSERT_GE(ccd, 0);
                EXPECT_EQ(DebutMarque(image, outil.bandes[2]), led);
                deplacement = ccd - led;
                outils[0]->offset = -deplacement;
            });
        const SFin fin = b.LanceSur(c.test, film);
        const std::string quoi = std::to_string(c.test) + " shift " + std::to_string(c.decalage);
        EXPECT_EQ(deplacement, c.decalage) << quoi;
        EXPECT_EQ(fin.etat, c.accepte ? CDiagnostic::ETAT_ACCEPTE : CDiagnostic::ETAT_REJETE)
            << quoi << ": " << fin.resultat << fin.DernieresLignes();
        EXPECT_EQ(fin.resultat, c.accepte ? "OK" : "FAIL") << quoi;
        EXPECT_EQ(b.bench.Test(c.test).GetMeasure("OffsetLedCcd"), 102 + c.decalage) << quoi;
        auto& aps = dynamic_cast<CPasseVueAPS&>(*b.bench.scanner->Donne_GestionDonnees()->Donne_PasseVue(1));
        EXPECT_EQ(aps.Donne_DeltaLedCcd(), c.delta) << quoi;
        // What a calibration wrote outlives the carrier's values once the diagnostic file is saved.
        b.bench.Manager().SaveDiagnosticFile();
        aps.Affecte_DeltaLedCcdBase(0);
        aps.Affecte_OffsetDeltaLedCcd(7);
        b.bench.scanner->Donne_GestionDonnees()->Echange_INI(true);
        EXPECT_EQ(aps.Donne_DeltaLedCcdBase(), c.delta) << quoi;
        EXPECT_EQ(aps.Donne_OffsetDeltaLedCcd(), 0) << quoi;
        // The next run starts from the shipped delta.
        aps.Affecte_DeltaLedCcdBase(102);
        b.bench.scanner->Donne_GestionDonnees()->Echange_INI(false);
    }
}

} // namespace positions_aps_films
