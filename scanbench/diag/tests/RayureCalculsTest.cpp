#include "diag/CalculsRayure.h"

#include "platform/seeded_random.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace rayure_calculs
{

using namespace calculsrayure;

std::vector<double> Valeurs(const CMeasureVector& v)
{
    return {v.Valeurs(), v.Valeurs() + v.Donne_Nombre()};
}

TEST(RayureMaximum, TheLinearRunningMaximumIsTheMeasureVectorsMaxFilter)
{
    platform::SeededRandom aleatoire(75, 0);
    STravailMaximum travail;
    for (const int nombre : {1, 2, 3, 7, 41, 300})
        for (const int n : {-1, 0, 1, 2, 5, 20, 40, 400})
        {
            CMeasureVector attendu(nombre);
            for (int i = 0; i < nombre; ++i)
                attendu.SetValue(i, aleatoire.between(0, 255));
            CMeasureVector calcule(attendu);
            attendu.MaxFilter(n);
            MaximumGlissant(calcule.Valeurs(), nombre, 1, n, travail);
            EXPECT_EQ(Valeurs(calcule), Valeurs(attendu)) << nombre << " values, window " << n;
        }
}

TEST(RayureMaximum, ColumnsTakeTheRunningMaximumDownTheirOwnValues)
{
    // Two columns: a dark pixel in the first at row 2, in the second at row 4.
    CMeasureImage image(2, 6);
    image.Fill(255);
    image.Affecte_Valeur(0, 2, 0);
    image.Affecte_Valeur(1, 4, 0);
    image.Affecte_Valeur(1, 5, 0);
    MaximumColonnes(image, 0);
    // A window of two rows: a lone dark pixel goes, a pair leaves its first row dark.
    EXPECT_EQ(Valeurs(image.Donne_Colonne(0)), (std::vector<double>{255, 255, 255, 255, 255, 255}));
    EXPECT_EQ(Valeurs(image.Donne_Colonne(1)), (std::vector<double>{255, 255, 255, 255, 0, 0}));
}

TEST(RayureSeuil, TheThresholdLiesSixPercentOfTheRangeBelowTheMostFrequentLevel)
{
    struct SCas
    {
        std::string nom;
        std::vector<double> valeurs;
        double seuil;
        std::vector<double> binaire;
    };
    const std::vector<SCas> cas = {
        {"uniform grey: nothing below", {120, 120, 120, 120}, 120, {255, 255, 255, 255}},
        {"range 100 below the mode 200", {200, 200, 200, 150, 194, 250}, 194, {255, 255, 255, 0, 255, 255}},
        // Levels above 255 are out of the histogram: the mode is taken among the others.
        {"the first of equal counts",
         {10, 10, 30, 30, 600, 600, 600},
         10 - 0.06 * 590,
         {255, 255, 255, 255, 255, 255, 255}},
    };
    for (const SCas& c : cas)
    {
        CMeasureImage image(static_cast<int>(c.valeurs.size()), 1);
        for (std::size_t i = 0; i < c.valeurs.size(); ++i)
            image.Affecte_Valeur(static_cast<int>(i), 0, c.valeurs[i]);
        EXPECT_DOUBLE_EQ(Seuil(image), c.seuil) << c.nom;
        Binarise(image);
        EXPECT_EQ(Valeurs(image.Donne_Ligne(0)), c.binaire) << c.nom;
    }
}

// An infrared picture 400 x 300 of level 200 with dark (40) segments along its rows.
struct SSegment
{
    int ligne;
    int debut;
    int longueur;
    int hauteur = 1;
};

CMeasureImage Infrarouge(const std::vector<SSegment>& segments)
{
    CMeasureImage image(400, 300);
    image.Fill(200);
    for (const SSegment& s : segments)
        for (int y = s.ligne; y < s.ligne + s.hauteur; ++y)
            for (int x = s.debut; x < s.debut + s.longueur; ++x)
                image.Affecte_Valeur(x, y, 40);
    return image;
}

TEST(RayureAnalyse, ADarkRunAcrossPartOfTheRowsIsAScratchWhenItOutlastsTheWindows)
{
    struct SCas
    {
        std::string nom;
        std::vector<SSegment> segments;
        int hauteurAcceptee;
        bool rayure;
    };
    const std::vector<SCas> cas = {
        {"uniform", {}, 1, false},
        // The row window is 4 % of 400: 16, each pixel kept dark only where 18 in a row are.
        {"a line shorter than the row window", {{120, 50, 17, 3}}, 1, false},
        {"a line longer than the row window", {{120, 50, 200, 3}}, 1, true},
        // One row high: the column window of the default height (two rows) fills it.
        {"a line one row high", {{120, 50, 200, 1}}, 1, false},
        {"a line one row high, without column filter", {{120, 50, 200, 1}}, 0, true},
        {"a line two rows high taller than the accepted height", {{120, 50, 200, 2}}, 1, true},
        // Rows dark from end to end (the carrier's mask) raise the limit about them.
        {"rows dark from end to end", {{0, 0, 400, 4}}, 1, false},
        {"a short scratch next to the mask's edge", {{0, 0, 400, 4}, {10, 50, 100, 3}}, 1, false},
        {"a scratch far from the mask's edge", {{0, 0, 400, 4}, {150, 50, 100, 3}}, 1, true},
    };
    for (const SCas& c : cas)
    {
        CMeasureImage image = Infrarouge(c.segments);
        const SAnalyse analyse = Analyse(image, 4.0, c.hauteurAcceptee);
        EXPECT_EQ(analyse.Rayure(), c.rayure) << c.nom;
        EXPECT_EQ(analyse.profils.touche.Donne_Nombre(), 300) << c.nom;
    }
}

TEST(RayureAnalyse, TheExcessIsTheRowsProfileHeldUnderTheLimit)
{
    CMeasureVector touche(4);
    CMeasureVector limite(4);
    const double t[] = {-1, 5, 2, 9};
    const double l[] = {0, 1, 2, 3};
    for (int i = 0; i < 4; ++i)
    {
        touche.SetValue(i, t[i]);
        limite.SetValue(i, l[i]);
    }
    const SDepassement depassement = Depassement(touche, limite);
    EXPECT_EQ(Valeurs(depassement.exces), (std::vector<double>{-1, 1, 2, 3}));
    EXPECT_EQ(depassement.lignes, 2);
}

TEST(RayureAnalyse, TheLimitSpreadsTheFullRowsAndRisesWithTheirSpreadAboveTheQuietRows)
{
    // One full row in 101, centred: spread over the 20 rows before it and the next one, averaged over 41,
    // raised; the quiet rows far from it keep their centred level whatever the spread.
    const double moyenne = 255.0 / 101;
    CMeasureVector plein(101, -moyenne);
    plein.SetValue(50, 255 - moyenne);
    for (const double ecart : {0.0, 10.0})
    {
        const CMeasureVector limite = Limite(plein, moyenne, ecart);
        EXPECT_NEAR(limite.Donne_Valeur(50), 255.0 * 22 / 41 * (1 + ecart / 5) - moyenne, 1e-9) << ecart;
        EXPECT_NEAR(limite.Donne_Valeur(0), -moyenne, 1e-9) << ecart;
        EXPECT_NEAR(limite.Donne_Valeur(100), -moyenne, 1e-9) << ecart;
    }
}

} // namespace rayure_calculs
