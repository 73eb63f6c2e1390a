// The optical print-format value of each APS frame, read from the marks the camera put beside
// the picture: the profile rules on their own, then strips painted with the marks where the
// simulated APS film puts them (value 1: a run from 15 rows into the frame, value 2: from 60 rows).
#include "carriers/DecoupeurCadrageAPS.h"

#include <prescanstrip/Density.h>
#include <prescanstrip/PrescanStrip.h>

#include "platform/seeded_random.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>
#include <vector>

namespace
{

using Profil = std::array<int, CDecoupeurCadrageAPS::NB_PROFIL>;

// A profile marked from value `debut` to value `fin` (excluded), `hauteur` above the rest.
Profil Marque(int debut, int fin, int hauteur)
{
    Profil profil{};
    for (int j = debut; j < fin && j < CDecoupeurCadrageAPS::NB_PROFIL; ++j)
        profil[std::size_t(j)] = hauteur;
    return profil;
}

struct CasProfil
{
    const char* nom;
    Profil profil;
    double ecartTypeMini;
    int cadrage;
};

class CadrageProfilTest : public ::testing::TestWithParam<CasProfil>
{
};

TEST_P(CadrageProfilTest, RunsOfMarkedLevelsGiveTheValue)
{
    EXPECT_EQ(CDecoupeurCadrageAPS::CadrageProfil(GetParam().profil, GetParam().ecartTypeMini),
              GetParam().cadrage);
}

Profil DeuxMarques()
{
    Profil profil = Marque(5, 14, 900);
    for (int j = 30; j < 39; ++j)
        profil[std::size_t(j)] = 900;
    return profil;
}

// A run of n marked levels "ends at p" when level p is the first unmarked one: the rise is at
// p - n and the fall (itself a marked level) at p - 1.
INSTANTIATE_TEST_SUITE_P(
    Profils, CadrageProfilTest,
    ::testing::Values(
        // 33 levels from the start (the signal starts high) ending at 33: 1 + 2 = 3, out of range.
        CasProfil{"Run33EndingAt33", Marque(0, 32, 1000), 25.0, 0},
        CasProfil{"Run32EndingAt33", Marque(1, 32, 1000), 25.0, 2},
        CasProfil{"Run4EndingAt5", Marque(1, 4, 1000), 25.0, 1},
        CasProfil{"Run4EndingAt7", Marque(3, 6, 1000), 25.0, 0},
        CasProfil{"Run10EndingAt30", Marque(20, 29, 1000), 25.0, 2},
        CasProfil{"Run11EndingAt16", Marque(5, 15, 1000), 25.0, 1},
        CasProfil{"RunToTheLastValue", Marque(40, 50, 1000), 25.0, 2},
        CasProfil{"TwoRuns", DeuxMarques(), 25.0, 2}, CasProfil{"Flat", Marque(0, 0, 0), 25.0, 0},
        // An untrusted deviation makes 1000 the threshold: smaller steps are no marks.
        CasProfil{"StepsUnderTheFlatLimit", Marque(5, 15, 900), 10000.0, 0},
        CasProfil{"StepsOverTheFlatLimit", Marque(5, 15, 6000), 10000.0, 1}),
    [](const ::testing::TestParamInfo<CasProfil>& info) { return std::string(info.param.nom); });

// A strip beside the pictures: columns across, rows along the film; the first frame's first row
// is row 0 of the image, since the cutter counts the frames' rows from there.
constexpr int kLongueurFrame = 420;
constexpr int kPas = 462;
constexpr int kPremiereLigne = 800; // of the first frame on the strip
constexpr prescanstrip::Density kBase{0.25, 0.55, 0.75};

struct Bande
{
    std::vector<int> valeurs; // optical value marked beside each frame
    int premiereColonne = 6;  // of the marks
    int derniereColonne = 26; // excluded
    int largeur = 60;
    double densiteMarque = 1.2; // above the base, on every layer unless told
    bool marqueVerteSeule = false;
    int lignesEnMoins = 0; // rows cut off the image's end
};

struct Film
{
    prescanstrip::PrescanStrip strip;
    SDescripteurImage image;
    std::vector<SDescripteurImage> frames;
};

Film Peint(const Bande& b)
{
    const int nb = int(b.valeurs.size());
    Film film{prescanstrip::PrescanStrip(b.largeur, std::max(1, nb * kPas - b.lignesEnMoins)), {}, {}};
    platform::QuickLcg bruit(99);
    for (int y = 0; y < film.strip.height(); ++y)
        for (int x = 0; x < b.largeur; ++x)
        {
            const double n = (double(bruit.next() >> 24) - 128.0) / 128.0 * 0.005;
            // The film's clear edge, the margin the marks lie in, then the pictures.
            const double d = x < 4 ? -0.05 : x < 36 ? 0.0 : 0.9;
            film.strip.setDensity(y, x, kBase.plus(d + n));
        }
    for (int f = 0; f < nb; ++f)
    {
        const int valeur = b.valeurs[std::size_t(f)];
        if (valeur == 0)
            continue;
        const int debut = f * kPas + (valeur == 1 ? 15 : 60);
        for (int y = debut; y < debut + 30 && y < film.strip.height(); ++y)
            for (int x = b.premiereColonne; x < b.derniereColonne; ++x)
            {
                prescanstrip::Density d = kBase.plus(b.densiteMarque);
                if (b.marqueVerteSeule)
                    d = {kBase.red, kBase.green + b.densiteMarque, kBase.blue};
                film.strip.setDensity(y, x, d);
            }
    }
    film.image.nLargeur = film.strip.width();
    film.image.dwHauteur = film.strip.height();
    film.image.dwTaille = std::uint32_t(film.strip.pixels().size() * 4);
    film.image.pPixels = film.strip.pixels().data();
    for (int f = 0; f < nb; ++f)
    {
        SDescripteurImage frame;
        frame.nDebut = kPremiereLigne + f * kPas;
        frame.nFin = frame.nDebut + kLongueurFrame;
        film.frames.push_back(frame);
    }
    return film;
}

std::vector<int> Cadrages(const Film& film, int centreFixe, CDecoupeurCadrageAPS* sortie = nullptr)
{
    CDecoupeurCadrageAPS local(centreFixe, true);
    CDecoupeurCadrageAPS& decoupeur = sortie ? *sortie : local;
    decoupeur.Initialise(film.frames, &film.image, nullptr);
    decoupeur.CalculeCadrages();
    std::vector<int> valeurs;
    for (int k = 0; k < int(film.frames.size()); ++k)
        valeurs.push_back(decoupeur.Donne_Cadrage(k));
    return valeurs;
}

const std::vector<int> kValeurs{1, 2, 0, 2, 1, 1, 0, 2, 2, 1, 0, 0, 1, 2, 1};

TEST(DecoupeurCadrageAPSTest, FixedBandReadsEachFramesMarks)
{
    const Film film = Peint({kValeurs});
    CDecoupeurCadrageAPS decoupeur(16, true);
    EXPECT_EQ(Cadrages(film, 16, &decoupeur), kValeurs);
    EXPECT_EQ(decoupeur.Donne_PremiereColonne(), 8);
    EXPECT_EQ(decoupeur.Donne_DerniereColonne(), 24);
    EXPECT_EQ(decoupeur.Donne_Plan(), CDecoupeurCadrageAPS::PLAN_ROUGE);
    EXPECT_LT(decoupeur.Donne_EcartTypeMiniAdmis(), 10000.0);
}

TEST(DecoupeurCadrageAPSTest, SearchedBandLiesInTheClearMarginBesideThePictures)
{
    const Film film = Peint({kValeurs});
    CDecoupeurCadrageAPS decoupeur(0, true);
    EXPECT_EQ(Cadrages(film, 0, &decoupeur), kValeurs);
    EXPECT_EQ(decoupeur.Donne_PremiereColonne(), 4);
    EXPECT_EQ(decoupeur.Donne_DerniereColonne(), 20);
}

TEST(DecoupeurCadrageAPSTest, PlaneWithTheLargestStepsIsUsed)
{
    Bande bande{kValeurs};
    bande.marqueVerteSeule = true;
    CDecoupeurCadrageAPS decoupeur(16, true);
    EXPECT_EQ(Cadrages(Peint(bande), 16, &decoupeur), kValeurs);
    EXPECT_EQ(decoupeur.Donne_Plan(), CDecoupeurCadrageAPS::PLAN_VERT);
}

TEST(DecoupeurCadrageAPSTest, FaintMarksAreNotTrusted)
{
    // Steps too small in every frame and plane: the deviation limit goes to 10000 and no mark
    // is read.
    Bande bande{kValeurs};
    bande.densiteMarque = 0.01;
    CDecoupeurCadrageAPS decoupeur(16, true);
    EXPECT_EQ(Cadrages(Peint(bande), 16, &decoupeur), std::vector<int>(kValeurs.size(), 0));
    EXPECT_EQ(decoupeur.Donne_EcartTypeMiniAdmis(), 10000.0);
}

struct CasBande
{
    const char* nom;
    int centre;
    int largeur;
    int premiere;
    int derniere;
};

class BandeFixeTest : public ::testing::TestWithParam<CasBande>
{
};

TEST_P(BandeFixeTest, BandStaysInsideTheImage)
{
    const CasBande& c = GetParam();
    Bande bande{{1, 2}};
    bande.largeur = c.largeur;
    bande.premiereColonne = 0;
    bande.derniereColonne = std::min(c.largeur, 26);
    CDecoupeurCadrageAPS decoupeur(c.centre, true);
    Cadrages(Peint(bande), c.centre, &decoupeur);
    EXPECT_EQ(decoupeur.Donne_PremiereColonne(), c.premiere);
    EXPECT_EQ(decoupeur.Donne_DerniereColonne(), c.derniere);
}

INSTANTIATE_TEST_SUITE_P(Bandes, BandeFixeTest,
                         ::testing::Values(CasBande{"NearTheFirstColumn", 5, 60, 0, 13},
                                           CasBande{"NearTheLastColumn", 55, 60, 47, 59},
                                           CasBande{"PastTheLastColumn", 90, 60, 60, 60},
                                           // Narrower than the search window: from column 4 on.
                                           CasBande{"SearchInANarrowImage", 0, 20, 4, 20},
                                           CasBande{"SearchInATinyImage", 0, 3, 3, 3}),
                         [](const ::testing::TestParamInfo<CasBande>& info)
                         { return std::string(info.param.nom); });

TEST(DecoupeurCadrageAPSTest, FramesRunningPastTheImageAreReadAsFarAsItGoes)
{
    // The last frame loses all but its first 40 rows: its value-1 run (rows 15 to 45) is cut.
    Bande bande{{2, 1, 2, 1}};
    bande.lignesEnMoins = kPas - 40;
    Film film = Peint(bande);
    // A frame listed before the first one reads rows before the image: nothing there.
    SDescripteurImage avant;
    avant.nDebut = kPremiereLigne - 5000;
    film.frames.push_back(avant);
    const auto valeurs = Cadrages(film, 16);
    ASSERT_EQ(valeurs.size(), 5u);
    EXPECT_EQ(valeurs[0], 2);
    EXPECT_EQ(valeurs[1], 1);
    EXPECT_EQ(valeurs[2], 2);
    EXPECT_EQ(valeurs[4], 0);
}

TEST(DecoupeurCadrageAPSTest, ValuesAreMinusOneUntilComputedAndBeyondTheFrames)
{
    const Film film = Peint({{1, 2, 1}});
    CDecoupeurCadrageAPS decoupeur(16, true);
    decoupeur.Initialise(film.frames, &film.image, nullptr);
    EXPECT_EQ(decoupeur.Donne_Cadrage(0), -1);
    decoupeur.CalculeCadrages();
    EXPECT_EQ(decoupeur.Donne_Cadrage(2), 1);
    EXPECT_EQ(decoupeur.Donne_Cadrage(3), -1);
    EXPECT_EQ(decoupeur.Donne_Cadrage(-1), -1);
}

TEST(DecoupeurCadrageAPSTest, NoImageGivesZeroForEveryFrame)
{
    const Film film = Peint({{1, 2}});
    CDecoupeurCadrageAPS decoupeur(0, true);
    decoupeur.Initialise(film.frames, nullptr, nullptr);
    decoupeur.CalculeCadrages();
    EXPECT_EQ(decoupeur.Donne_Cadrage(0), 0);
    EXPECT_EQ(decoupeur.Donne_Cadrage(1), 0);

    CDecoupeurCadrageAPS vide(0, true);
    vide.Initialise({}, &film.image, nullptr);
    vide.CalculeCadrages();
    EXPECT_EQ(vide.Donne_NbCadrages(), 0);
}

} // namespace
