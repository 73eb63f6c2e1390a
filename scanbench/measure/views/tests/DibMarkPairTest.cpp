/*
 * Checks a pair of marks as a small state machine driven by clicks: state 0 moves the first mark,
 * state 1 the second, and state 2 holds a finished pair. A fixture replays a given number of
 * clicks, and a shared check then compares state, visibility and positions. The remaining tests
 * cover switching the pair off, clamping to the picture and the line drawn between the marks,
 * which is checked pixel by pixel on a plain grey image.
 */
#include "measure/DibMarkPair.h"

#include "testcharts/TestCharts.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <vector>

namespace
{

CDib PairChart()
{
    testcharts::Chart chart;
    EXPECT_TRUE(testcharts::Paint("coordinates", {{"width", 120}, {"height", 80}}, chart));
    return chart.picture;
}

// A pair brought to a state through clicks, its first mark at (10, 20) and the mouse at (40, 50).
struct Paire
{
    // Built before the pair, which receives its address, and destroyed after it.
    CDib image = PairChart();
    CDibMarkPair paire{0, false, &image};

    explicit Paire(int clics)
    {
        paire.Affecte_Actif(true);
        paire.Affecte_Etat(0);
        paire.Affecte_PositionCourante(10, 20);
        // The second mark is moved only on reaching state 1. So 0 clicks leave just the first mark
        // placed, 1 click leaves the second at (40, 50) and still current, and 2 clicks leave both
        // placed in state 2.
        for (int i = 0; i < clics; ++i)
        {
            paire.EtatSuivant();
            if (paire.Donne_Etat() == 1)
                paire.Affecte_PositionCourante(40, 50);
        }
    }
};

struct Attendu
{
    bool visible1;
    bool visible2;
    QPoint position2;
};

void Verifie(const CDibMarkPair& paire, int etat, const Attendu& attendu, const char* cas)
{
    EXPECT_EQ(paire.Donne_Etat(), etat) << cas;
    EXPECT_EQ(paire.Donne_Marque1().EstVisible(), attendu.visible1) << cas;
    EXPECT_EQ(paire.Donne_Marque2().EstVisible(), attendu.visible2) << cas;
    // A hidden second mark has no expected position, so the cases that hide it leave position2 at
    // its default.
    if (attendu.visible2)
    {
        EXPECT_EQ(paire.Donne_PositionMarque2(), attendu.position2) << cas;
    }
    // Holds in each case that uses this check, even when the marks are hidden: hiding does not
    // lose the first mark's place.
    EXPECT_EQ(paire.Donne_PositionMarque1(), QPoint(10, 20)) << cas;
}

TEST(DibMarkPair, ClicksAdvanceTheStateAndMoveOrHideTheMarks)
{
    {
        Paire p(0);
        p.paire.EtatSuivant();
        Verifie(p.paire, 1, {true, true, {10, 20}}, "0 -> 1 puts the second mark onto the first");
        EXPECT_EQ(&p.paire.Donne_MarqueCourante(), &p.paire.Donne_Marque2());
    }
    {
        Paire p(1);
        p.paire.EtatSuivant();
        Verifie(p.paire, 2, {true, true, {40, 50}}, "1 -> 2 leaves both");
        EXPECT_TRUE(p.paire.EstComplet());
    }
    {
        Paire p(2);
        p.paire.EtatSuivant();
        Verifie(p.paire, 0, {false, false, {}}, "2 -> 0 hides both");
        EXPECT_TRUE(p.paire.EstVide());
    }
}

// EtatSuivant acts according to the state it arrives in: 1 puts the second mark onto the first, 2
// leaves both, 0 hides both. Affecte_Etat applies the same actions according to the state it
// leaves. Going from 1 to 2 by a click therefore keeps the second mark at (40, 50), while setting
// 2 directly from 1 moves it back to (10, 20).
TEST(DibMarkPair, SettingTheStateDirectlyActsOnTheStateStoredBefore)
{
    struct Cas
    {
        const char* nom;
        int clics;
        int nouvel;
        Attendu attendu;
    };
    const std::vector<Cas> cas = {
        {"2 from state 1 moves the second mark onto the first", 1, 2, {true, true, {10, 20}}},
        {"2 from state 0 hides both", 0, 2, {false, false, {}}},
        {"5 from state 2 leaves the marks", 2, 5, {true, true, {40, 50}}},
        {"0 from state 2 leaves the marks", 2, 0, {true, true, {40, 50}}},
    };
    for (const Cas& c : cas)
    {
        Paire p(c.clics);
        p.paire.Affecte_Etat(c.nouvel);
        Verifie(p.paire, c.nouvel, c.attendu, c.nom);
    }
    Paire cinq(2);
    cinq.paire.Affecte_Etat(5);
    // Outside the states 0 to 2 the first mark is the current one, and a further click neither
    // advances nor wraps the state.
    EXPECT_EQ(&cinq.paire.Donne_MarqueCourante(), &cinq.paire.Donne_Marque1());
    cinq.paire.EtatSuivant();
    Verifie(cinq.paire, 5, {false, false, {}}, "another state stays and hides both");
}

TEST(DibMarkPair, InactiveHidesBothAndKeepsTheState)
{
    Paire p(2);
    p.paire.Affecte_Actif(false);
    Verifie(p.paire, 2, {false, false, {}}, "inactive");
    EXPECT_FALSE(p.paire.EstActif());
}

TEST(DibMarkPair, ThePositionIsClampedIntoThePictureAndKeepsItsPixel)
{
    Paire p(0);
    EXPECT_TRUE(p.paire.Affecte_PositionCourante(500, -3));
    // In a picture of 120 x 80 the last column is 119, so 500 becomes 119 and -3 becomes 0.
    EXPECT_EQ(p.paire.Donne_PositionMarque1(), QPoint(119, 0));
    // The chart stores the low byte of x first in each pixel. 119 shows that the colour was read
    // at the clamped place; the low byte of 500 would be 244.
    EXPECT_EQ(p.paire.Donne_Marque1().Donne_Couleur()[0], 119);
}

QImage Fond()
{
    QImage image(100, 100, QImage::Format_RGB32);
    image.fill(QColor(128, 128, 128));
    return image;
}

TEST(DibMarkPair, DrawJoinsTheMarksWithADashedWhiteLineOverADashedBlackOne)
{
    Paire p(2);
    QImage image = Fond();
    {
        // The inner scope ends the painter before the image's pixels are read.
        QPainter painter(&image);
        // The line follows the two points passed here, not the marks' own positions (10, 20) and
        // (40, 50).
        p.paire.Draw(painter, QPoint(0, 50), QPoint(99, 50));
    }
    int blancs = 0;
    int gris = 0;
    int noirs = 0;
    // Only the columns 20 to 79 are examined, away from the line's ends. Row 50 may hold white or
    // background, row 51 carries the black dashes, and rows 49 and 52 must stay untouched.
    for (int x = 20; x < 80; ++x)
    {
        const QRgb ligne = image.pixel(x, 50);
        blancs += ligne == qRgb(255, 255, 255);
        gris += ligne == qRgb(128, 128, 128);
        noirs += image.pixel(x, 51) == qRgb(0, 0, 0);
        EXPECT_TRUE(ligne == qRgb(255, 255, 255) || ligne == qRgb(128, 128, 128)) << x;
        EXPECT_EQ(image.pixel(x, 49), qRgb(128, 128, 128)) << x;
        EXPECT_EQ(image.pixel(x, 52), qRgb(128, 128, 128)) << x;
    }
    EXPECT_GT(blancs, 10) << "white dashes";
    EXPECT_GT(gris, 10) << "gaps between them";
    EXPECT_GT(noirs, 10) << "black dashes one pixel lower";
}

TEST(DibMarkPair, DrawWithOneMarkVisibleOrNothingPlacedDrawsNothing)
{
    for (int clics : {0, 1, 2})
    {
        Paire p(clics);
        // With no click there is only the placed first mark to consider; after 1 or 2 clicks the
        // second mark is hidden by hand, so that Draw again finds an incomplete pair.
        if (clics > 0)
            p.paire.Donne_Marque2().Affecte_Visible(false);
        QImage image = Fond();
        {
            QPainter painter(&image);
            p.paire.Draw(painter, QPoint(30, 50), QPoint(70, 50));
        }
        EXPECT_EQ(image, Fond()) << clics << " clicks";
    }
}

} // namespace
