/*
 * Checks how four crosses, one for each side of a picture, become border widths. Each placement
 * first limits the cross to its allowed part of the picture, then the width is computed from the
 * cross position and reported through the interface. The journal keeps those reports in order, so
 * both the values and their sequence can be compared. One test uses a chart painted with known
 * borders, the others a blank and an empty picture.
 */
#include "measure/OutilsBord.h"

#include "shell/DibMark.h"

#include "testcharts/TestCharts.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

// Writes each report as one line of text in a single list, which lets a test compare the order
// between different slots as well as their values.
struct Journal : CDibMesureBlackEdgeInterface
{
    std::vector<std::string> lignes;
    void Refresh() override { lignes.push_back("Refresh"); }
    void SetInstructions(const std::string& t) override { lignes.push_back(t); }
    void SetTop(int v) override { lignes.push_back("Top=" + std::to_string(v)); }
    void SetRight(int v) override { lignes.push_back("Right=" + std::to_string(v)); }
    void SetBottom(int v) override { lignes.push_back("Bottom=" + std::to_string(v)); }
    void SetLeft(int v) override { lignes.push_back("Left=" + std::to_string(v)); }
};

TEST(BlackEdge, ClicksAtThePaintedBordersGiveTheirWidths)
{
    testcharts::Chart chart;
    ASSERT_TRUE(testcharts::Paint(
        "bordered-frame",
        {{"width", 400}, {"height", 300}, {"left", 12}, {"right", 7}, {"top", 9}, {"bottom", 5}}, chart));
    Journal journal;
    // The proposals come in the order top, right, bottom, left. They give the first reports: top
    // 20, right |400 - 380 + 1| = 21, bottom |300 - 280 + 1| = 21, left 20.
    CDibMesureBlackEdge mesure(&chart.picture, false, {200, 20}, {380, 150}, {200, 280}, {20, 150}, &journal);
    EXPECT_EQ(mesure.Donne_NbMarques(), 4);
    EXPECT_EQ(journal.lignes, (std::vector<std::string>{"Top=20", "Right=21", "Bottom=21", "Left=20",
                                                        CDibMesureBlackEdge::INSTRUCTION, "Refresh"}));
    // The first interior row and column give the top and left widths; the
    // right and bottom formulas (abs(W - x + 1)) count one more than the
    // interior's edge, so their crosses sit on the border's second pixel.
    const int haut = int(chart.truth.number("top")), gauche = int(chart.truth.number("left"));
    const int droite = int(chart.truth.number("right")), bas = int(chart.truth.number("bottom"));
    mesure.PlaceTop(200, haut);
    mesure.PlaceLeft(gauche, 150);
    // Right: x = 400 - 7 + 1 = 394, and |400 - 394 + 1| = 7. Bottom: y = 300 - 5 + 1 = 296, and
    // |300 - 296 + 1| = 5.
    mesure.PlaceRight(400 - droite + 1, 150);
    mesure.PlaceBottom(200, 300 - bas + 1);
    EXPECT_EQ(mesure.Donne_BordHaut(), 9);
    EXPECT_EQ(mesure.Donne_BordGauche(), 12);
    EXPECT_EQ(mesure.Donne_BordDroit(), 7);
    EXPECT_EQ(mesure.Donne_BordBas(), 5);
    // Counted from the end, these offsets fit the six-line group checked after construction: top,
    // right, bottom, left, instruction, refresh. The top is reported again although the last
    // placement moved the bottom cross.
    EXPECT_EQ(journal.lignes[journal.lignes.size() - 6], "Top=9");
    EXPECT_EQ(journal.lignes[journal.lignes.size() - 3], "Left=12");
    EXPECT_EQ(mesure.Donne_Etat(), 3);
}

TEST(BlackEdge, PlacingKeepsEachCrossInItsOuterQuarterAndTheMarkClampsIntoThePicture)
{
    CDib image(2000, 1600, 24);
    CDibMesureBlackEdge mesure(&image, false, {500, 900}, {1990, 800}, {1000, 1590}, {10, 800}, nullptr);
    EXPECT_EQ(mesure.Donne_Croix(0).Donne_Position(), QPoint(500, 900))
        << "proposals are not clamped to quarters";
    struct Cas
    {
        int bord, x, y;
        QPoint position;
        int resultat;
    };
    // For 2000 x 1600, the top cross stops at row 400 and the right one at column 1500, so x = 100
    // becomes 1500 and gives |2000 - 1500 + 1| = 501. Points outside are first brought to the
    // edge: x = 2000 becomes 1999, which gives 2, not 1.
    for (const Cas& c :
         {Cas{0, 500, 900, {500, 400}, 400}, Cas{3, -5, 100, {0, 100}, 0}, Cas{1, 2000, 100, {1999, 100}, 2},
          Cas{1, 1500, 100, {1500, 100}, 501}, Cas{1, 100, 100, {1500, 100}, 501},
          Cas{2, 10, 1600, {10, 1599}, 2}, Cas{0, 10, -7, {10, 0}, 0}})
    {
        switch (c.bord)
        {
        case 0:
            mesure.PlaceTop(c.x, c.y);
            break;
        case 1:
            mesure.PlaceRight(c.x, c.y);
            break;
        case 2:
            mesure.PlaceBottom(c.x, c.y);
            break;
        default:
            mesure.PlaceLeft(c.x, c.y);
            break;
        }
        EXPECT_EQ(mesure.Donne_Croix(c.bord).Donne_Position(), c.position)
            << c.bord << " " << c.x << "," << c.y;
        // Must follow the numbering of the crosses, 0 top, 1 right, 2 bottom, 3 left, because
        // c.bord indexes it.
        const int resultats[] = {mesure.Donne_BordHaut(), mesure.Donne_BordDroit(), mesure.Donne_BordBas(),
                                 mesure.Donne_BordGauche()};
        EXPECT_EQ(resultats[c.bord], c.resultat) << c.bord << " " << c.x;
    }
    mesure.Affecte_IndexPhoto(3);
    EXPECT_EQ(mesure.Donne_IndexPhoto(), 3);
}

TEST(BlackEdge, ACrossNeverShownGivesZero)
{
    CDib vide;
    CDibMesureBlackEdge mesure(&vide, false, {5, 5}, {5, 5}, {5, 5}, {5, 5}, nullptr);
    // Hidden crosses give no width: each side reads 0 although the proposals stood at (5, 5).
    for (int i = 0; i < 4; ++i)
        mesure.Donne_Croix(i).Affecte_Visible(false);
    EXPECT_EQ(mesure.Donne_BordHaut(), 0);
    EXPECT_EQ(mesure.Donne_BordDroit(), 0);
    EXPECT_EQ(mesure.Donne_BordBas(), 0);
    EXPECT_EQ(mesure.Donne_BordGauche(), 0);
}

} // namespace
