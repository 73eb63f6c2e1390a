// The black-edge checks whole on the simulated scanner, on colour targets whose camera left unexposed
// borders on chosen frames: the automatic search over the photos of the debug scan, and the operator's
// marks on a 120 photo.
#include "ShippedFilm.h"
#include "SweepBench.h"

#include "rasterlib/Dib.h"
#include "scanner/GestionDonnees.h"

#include <scannersim/FilmProfile.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace positions_bords_films
{

using namespace sweep;

constexpr int TEST_BORDS_AUTO = 293;
constexpr int TEST_BORDS_120 = 189;

// A scan-offset table that does not follow the transport's drift, as a scanner whose table was wiped
// has: no offset at any frame. Given at each run's start, once the scanner's reset has restored the
// driver's settings.
void TableSansDerive(SweepBench& b)
{
    b.page.surDebut = [&b]
    {
        b.PrepareTestCourant();
        b.bench.scanner->Donne_GestionDonnees()->Affecte_OffsetsScan(0, 0, 0);
    };
}

// The operator's eye on the black-edge sheet: from the middle of each border he drags its mark inwards
// over the black film to the picture's first pixel, so that each side reads the black pixels crossed.
constexpr int NOIR_VU = 40;
void PoseLesMarques(SOutilMesure& outil)
{
    const CDib& image = *outil.Donne_Image();
    const int l = image.Width();
    const int h = image.Height();
    const auto noir = [&](int x, int y)
    {
        const unsigned char* p = image.PixelPtrTopLeft(x, y);
        return std::max({p[0], p[1], p[2]}) < NOIR_VU;
    };
    int n = 0;
    for (n = 0; n < l / 2 && noir(n, h / 2); ++n)
    {
    }
    outil.marques[SOutilMesure::GAUCHE] = {n, h / 2};
    for (n = 0; n < l / 2 && noir(l - 1 - n, h / 2); ++n)
    {
    }
    outil.marques[SOutilMesure::DROITE] = {l - 1 - n, h / 2};
    for (n = 0; n < h / 2 && noir(l / 2, n); ++n)
    {
    }
    outil.marques[SOutilMesure::HAUT] = {l / 2, n};
    for (n = 0; n < h / 2 && noir(l / 2, h - 1 - n); ++n)
    {
    }
    outil.marques[SOutilMesure::BAS] = {l / 2, h - 1 - n};
}

// Whether the log holds that line right after the first line that starts so.
bool Suivie(const SFin& fin, const std::string& ligne, const std::string& suivante)
{
    const auto trouvee = std::find(fin.log.begin(), fin.log.end(), ligne);
    return trouvee != fin.log.end() && std::next(trouvee) != fin.log.end() && *std::next(trouvee) == suivante;
}

// The debug scan of the 36-exposure target: photo 34, unexposed, gives the black level; each other photo
// is searched for black columns and rows. The films' transport drifts as the shipped scan-offset table
// expects, so a scanner with that table finds only the few columns of frame gap each photo shows at its
// end (7 of the 2016-pixel width, within its 15; not the transmission play, which the simulated pictures
// do not follow: the figures stay with a play of 60 tops); the camera's 60-top border of frame 20 shows 30
// pixels on each side (over the 11 and 15 allowed, shifted by that gap), its 10-top border of frame 7 5
// pixels (within them). Without offsets the photos fall short of their pictures along the film by the
// drift, up to 63 columns of gap at the end of photo 2.
TEST(PositionsBordsFilms, TheAutomaticRunFindsTheCamerasBordersAndTheGapAMisplacedScanShows)
{
    struct SCas
    {
        const char* film;
        bool offsetsLivres; // the shipped scan-offset table, else none
        bool accepte;
        int maxima[4]; // top, right, bottom, left
        const char* photo;
        const char* ligne;
    };
    const SCas cas[] = {
        {"135-target-36",
         true,
         true,
         {0, 6, 1, 0},
         "Found BlackEdge(s) on photo 2, Positions :",
         "Right = 2008 "},
        {"135-borders-36",
         true,
         false,
         {30, 32, 31, 27},
         "Found BlackEdge(s) on photo 20, Positions :",
         "Left = 27 "},
        {"135-target-36",
         false,
         false,
         {0, 63, 1, 0},
         "Found BlackEdge(s) on photo 2, Positions :",
         "Right = 1952 "},
    };
    const char* const mesures[4] = {"MaxTopBlackEdge", "MaxRightBlackEdge", "MaxBottomBlackEdge",
                                    "MaxLeftBlackEdge"};
    for (const SCas& c : cas)
    {
        SweepBench b;
        if (!c.offsetsLivres)
            TableSansDerive(b);
        const std::string quoi = std::string(c.film) + (c.offsetsLivres ? " shipped table" : " no offsets");
        const SFin fin = b.LanceSur(TEST_BORDS_AUTO, simtest::LoadShippedFilm(c.film));
        EXPECT_EQ(fin.etat, c.accepte ? CDiagnostic::ETAT_ACCEPTE : CDiagnostic::ETAT_REJETE)
            << quoi << ": " << fin.resultat << fin.DernieresLignes();
        EXPECT_EQ(fin.resultat, c.accepte ? "OK" : "Fail: Black Edge(s) detected") << quoi;
        EXPECT_NE(std::find(fin.log.begin(), fin.log.end(), "BlackLevel = 30"), fin.log.end()) << quoi;
        EXPECT_TRUE(Suivie(fin, c.photo, c.ligne)) << quoi << ": " << c.photo << " " << c.ligne;
        CDiagnostic& test = b.bench.Test(TEST_BORDS_AUTO);
        for (int cote = 0; cote < 4; ++cote)
            EXPECT_NEAR(test.GetMeasure(mesures[cote]), c.maxima[cote], 1) << quoi << " " << mesures[cote];
        if (std::string(c.film) == "135-borders-36")
        {
            // The narrow border is found and held within the limits.
            const auto outils = test.Donne_Outils();
            const auto sept =
                std::find_if(outils.begin(), outils.end(), [](const auto& o) { return o->indexPhoto == 7; });
            ASSERT_NE(sept, outils.end());
            EXPECT_NEAR((*sept)->Donne_BordHaut(), 5, 1);
            EXPECT_NEAR((*sept)->Donne_BordBas(), 5, 1);
        }
    }
}

// The operator's marks on a 120 photo (3136 x 1700 at half resolution): 0.5 % of the half size allows 7
// pixels across and 4 along. The photo already shows 7 columns of frame gap at its start, the whole
// allowance; a camera border of 8 tops and pixels (4 pixels) stays within the 4 allowed along but adds to
// the gap across; one of 40 (20 pixels) shows on every side.
TEST(PositionsBordsFilms, The120PhotoAllowsHalfAPercentOfItsHalfSize)
{
    struct SCas
    {
        int largeur;
        bool accepte;
        int bords[4]; // top, right, bottom, left
    };
    const SCas cas[] = {
        {0, true, {0, 0, 0, 7}},
        {8, false, {4, 0, 4, 11}},
        {40, false, {20, 17, 20, 23}},
    };
    const char* const mesures[4] = {"TopBlackEdge", "RightBlackEdge", "BottomBlackEdge", "LeftBlackEdge"};
    for (const SCas& c : cas)
    {
        SweepBench b;
        scannersim::FilmProfile film = simtest::LoadShippedFilm("120-neg-12");
        for (int i = 0; c.largeur && i < film.frames; ++i)
        {
            film.borderFrames.push_back(i);
            film.borderWidths.push_back(c.largeur);
        }
        b.bench.op.reponsesOutils.push_back(
            [](const std::vector<SOutilMesure*>& outils)
            {
                ASSERT_EQ(outils.size(), 1u);
                EXPECT_EQ(outils[0]->Donne_Largeur(), 3136);
                EXPECT_EQ(outils[0]->Donne_Hauteur(), 1700);
                PoseLesMarques(*outils[0]);
            });
        const SFin fin = b.LanceSur(TEST_BORDS_120, film);
        const std::string quoi = "border " + std::to_string(c.largeur);
        EXPECT_EQ(fin.etat, c.accepte ? CDiagnostic::ETAT_ACCEPTE : CDiagnostic::ETAT_REJETE)
            << quoi << ": " << fin.resultat << fin.DernieresLignes();
        EXPECT_EQ(fin.resultat, c.accepte ? "OK" : "Fail: Black Edge(s) detected") << quoi;
        for (int cote = 0; cote < 4; ++cote)
            EXPECT_EQ(b.bench.Test(TEST_BORDS_120).GetMeasure(mesures[cote]), c.bords[cote])
                << quoi << " " << mesures[cote];
    }
}

} // namespace positions_bords_films
