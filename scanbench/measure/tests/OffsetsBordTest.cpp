/*
 * Pins the border offsets and the inner frame with tables of exact results, including one-pixel,
 * zero and INT_MAX inputs at the limits of int arithmetic.
 */
#include "measure/OffsetsBord.h"

#include <gtest/gtest.h>

#include <climits>

namespace
{

TEST(OffsetsBord, AHorizontalEdgeCountsFromTheNearerSide)
{
    struct Cas
    {
        int x, largeur, offset;
    };
    // Left of the middle the offset is x + 30; from the middle on it is -(largeur - x + 30), so
    // 500 of 1000 gives -530.
    for (const Cas& c :
         {Cas{120, 1000, 150}, Cas{499, 1000, 529}, Cas{500, 1000, -530}, Cas{980, 1000, -50},
          Cas{0, 1000, 30}, Cas{999, 1000, -31}, Cas{0, 1, -31}, Cas{INT_MAX, 10, INT_MAX - 40}})
        EXPECT_EQ(offsets::DecalageHorizontal(c.x, c.largeur), c.offset) << c.x << " of " << c.largeur;
}

TEST(OffsetsBord, TheFrameMovesInByHalfOfThreePercent)
{
    struct Cas
    {
        int largeur, hauteur;
        CRect cadre;
        bool vide;
    };
    // Each margin is 1.5 percent, truncated, and the far side counts from the last pixel: 100
    // gives 1 and 99 - 1 = 98.
    for (const Cas& c : {Cas{100, 60, {1, 0, 98, 59}, false}, Cas{1000, 800, {15, 12, 984, 787}, false},
                         Cas{1, 1, {0, 0, 0, 0}, true}, Cas{0, 0, {0, 0, -1, -1}, true}})
    {
        EXPECT_EQ(offsets::CadreInterieur(c.largeur, c.hauteur), c.cadre) << c.largeur << " x " << c.hauteur;
        EXPECT_EQ(offsets::CadreInterieur(c.largeur, c.hauteur).IsRectEmpty(), c.vide) << c.largeur;
    }
}

TEST(OffsetsBord, AVerticalOffsetIsRoundedToEightWithTheSignOfTheSide)
{
    struct Cas
    {
        int attendue, mesuree, offset;
    };
    // Halves round away from zero: 4 gives 8 and -12 gives -16. A zero input gives 0, and the
    // extreme pair saturates.
    for (const Cas& c :
         {Cas{1000, 987, 16}, Cas{1000, 1003, 0}, Cas{1000, 1012, -16}, Cas{1000, 996, 8},
          Cas{1000, 1004, -8}, Cas{1000, 0, 0}, Cas{0, 987, 0}, Cas{INT_MAX, INT_MIN, INT_MAX & ~7}})
        EXPECT_EQ(offsets::DecalageVertical(c.attendue, c.mesuree), c.offset)
            << c.attendue << " / " << c.mesuree;
}

} // namespace
