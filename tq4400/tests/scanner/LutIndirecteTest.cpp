/*
 * Checks CLutIndirecte, which takes dark signal out of packed three-channel words by table lookup.
 * Calcule reads the dark levels of a line and builds, per channel, rows of codes counted by dark
 * level; Applique then replaces the fields of a word with entries from its pixel's rows. Calcule
 * returns the number of pixels held, or 0 when it refuses, and rows are read after it has
 * succeeded. The expected codes come from light = 1000 x 10^(-code / 300), less the pixel's excess
 * over the channel mean, turned back into a code and truncated.
 */
#include "scanner/LutIndirecte.h"

#include "ScannerTestSupport.h"

#include <algframe/ALGImage.h>

#include <gtest/gtest.h>

#include <vector>

namespace
{

// Dark levels R, G, B of each pixel.
std::vector<std::uint32_t> Niveaux(std::initializer_list<std::array<std::uint32_t, 3>> pixels)
{
    // The values lie flat, so channel c of pixel p is entry 3 p + c, which is the layout handed to
    // Calcule.
    std::vector<std::uint32_t> v;
    for (const auto& p : pixels)
        v.insert(v.end(), p.begin(), p.end());
    return v;
}

// Light at density 0 for the three channels. With the factor of 300 used here, 300 codes more
// divide the light by ten.
constexpr double NIVEAUX[3] = {1000, 1000, 1000};
constexpr double BASE_ZERO[3] = {0, 0, 0};
constexpr int SANS_COMPENSATION[3] = {0, 0, 0};

} // namespace

TEST(LutIndirecte, PixelsWithOneDarkLevelShareOneRowCloseToIdentity)
{
    CLutIndirecte lut;
    const auto niveaux = Niveaux({{40, 50, 60}, {40, 50, 60}, {40, 50, 60}});
    constexpr double base[3] = {0.1, 0.2, 0.3};
    ASSERT_EQ(lut.Calcule(niveaux.data(), 3, 300, NIVEAUX, base, SANS_COMPENSATION), 3);
    for (int c = 0; c < 3; ++c)
    {
        EXPECT_EQ(lut.Donne_NbLignes(c), 1);
        // Addresses are compared, not contents: pixels with the same level must use the same
        // stored row.
        const std::uint16_t* ligne = lut.Donne_LignePixel(c, 0);
        for (int p = 1; p < 3; ++p)
            EXPECT_EQ(lut.Donne_LignePixel(c, p), ligne);
        // No excess over the mean: every code gives itself back, up to the truncation.
        for (int m : {0, 1, 299, 700, 1023})
        {
            EXPECT_LE(ligne[m], m);
            EXPECT_GE(ligne[m] + 1, m);
        }
    }
}

TEST(LutIndirecte, DarkExcessIsTakenAwayInLinearLight)
{
    // Red levels 0 and 200: mean 100, so pixel 1 carries +100 of dark signal and pixel 0 -100.
    CLutIndirecte lut;
    const auto niveaux = Niveaux({{0, 7, 7}, {200, 7, 7}});
    ASSERT_EQ(lut.Calcule(niveaux.data(), 2, 300, NIVEAUX, BASE_ZERO, SANS_COMPENSATION), 2);
    // Rows cover the levels from 0 to 200 with both ends included, although the two pixels use
    // just the first and the last.
    EXPECT_EQ(lut.Donne_NbLignes(0), 201);
    const std::uint16_t* haut = lut.Donne_LignePixel(0, 1);
    EXPECT_EQ(haut[0], 13);     // light 1000 - 100: log10(1000 / 900) x 300
    EXPECT_EQ(haut[200], 281);  // 215.4 - 100
    EXPECT_EQ(haut[300], 1023); // light gone
    EXPECT_EQ(haut[1023], 1023);
    const std::uint16_t* bas = lut.Donne_LignePixel(0, 0);
    EXPECT_EQ(bas[0], 0);     // more light than full scale clamps to 0
    EXPECT_EQ(bas[300], 209); // 100 + 100: log10(5) x 300
}

TEST(LutIndirecte, CompensationShiftsTheMeanAndBaseDensityShiftsTheCodes)
{
    CLutIndirecte lut;
    const auto niveaux = Niveaux({{0, 0, 0}, {200, 200, 200}});
    // Compensation is added to the channel mean: red becomes 100 + 100 = 200, so level 200 has no
    // excess left, while blue keeps its mean of 100.
    constexpr int compensation[3] = {100, 0, 0};
    constexpr double base[3] = {0, 0, 0.5};
    ASSERT_EQ(lut.Calcule(niveaux.data(), 2, 300, NIVEAUX, base, compensation), 2);
    // Red of pixel 1 is now exactly at the compensated mean.
    EXPECT_GE(lut.Donne_LignePixel(0, 1)[200] + 1, 200);
    EXPECT_LE(lut.Donne_LignePixel(0, 1)[200], 200);
    // Blue: code 0 is density 0.5, light 316.2 - 100, back to log10(1000 / 216.2) - 0.5 = 0.1651.
    EXPECT_EQ(lut.Donne_LignePixel(2, 1)[0], 49);
}

TEST(LutIndirecte, LevelsAboveTheStartingMinimumUseRowsCountedFromIt)
{
    CLutIndirecte lut;
    const auto niveaux = Niveaux({{5000, 4200, 4096}, {5000, 4200, 4096}});
    ASSERT_EQ(lut.Calcule(niveaux.data(), 2, 300, NIVEAUX, BASE_ZERO, SANS_COMPENSATION), 2);
    // The search for the lowest level starts at 4095 and higher levels cannot raise it, so rows
    // are counted from there: 5000 - 4095 + 1 = 906 for channel 0.
    EXPECT_EQ(lut.Donne_NiveauPremiereLigne(0), 4095);
    EXPECT_EQ(lut.Donne_NbLignes(0), 906);
    EXPECT_EQ(lut.Donne_NbLignes(1), 106);
    EXPECT_EQ(lut.Donne_NbLignes(2), 2);
    // The pixel's row is the one of its own level: no dark excess, so close to identity.
    EXPECT_LE(lut.Donne_LignePixel(0, 0)[500], 500);
    EXPECT_GE(lut.Donne_LignePixel(0, 0)[500], 499);
}

TEST(LutIndirecte, ApplyRunsEachFieldThroughItsPixelsRow)
{
    CLutIndirecte lut;
    const auto niveaux = Niveaux({{0, 0, 0}, {200, 200, 200}});
    ASSERT_EQ(lut.Calcule(niveaux.data(), 2, 300, NIVEAUX, BASE_ZERO, SANS_COMPENSATION), 2);
    // All channels have the same levels here, so the codes 0, 200 and 300 read three entries of
    // equal rows.
    std::uint32_t mot = alg::packWord(0, 200, 300);
    lut.Applique(mot, 1);
    EXPECT_EQ(mot, alg::packWord(13, 281, 1023));
    mot = alg::packWord(300, 300, 300);
    lut.Applique(mot, 0);
    EXPECT_EQ(mot, alg::packWord(209, 209, 209));
}

TEST(LutIndirecte, ApplyKeepsChannelTwoCodesBeyondTheRowOnItsLastEntry)
{
    CLutIndirecte lut;
    const auto niveaux = Niveaux({{0, 0, 0}, {200, 200, 200}});
    ASSERT_EQ(lut.Calcule(niveaux.data(), 2, 300, NIVEAUX, BASE_ZERO, SANS_COMPENSATION), 2);
    // Channel 2 is 12 bits wide and can hold 4095, while a row ends at entry 1023; an index that
    // is not held back would read past the row.
    std::uint32_t mot = alg::packWord(0, 0, 4095);
    lut.Applique(mot, 0);
    EXPECT_EQ(mot & 0xFFF, lut.Donne_LignePixel(2, 0)[1023]);
}

TEST(LutIndirecte, PixelsOutsideTheBuiltLineAreLeftAsTheyAre)
{
    CLutIndirecte lut;
    std::uint32_t mot = alg::packWord(1, 2, 3);
    lut.Applique(mot, 0); // nothing built yet
    EXPECT_EQ(mot, alg::packWord(1, 2, 3));
    const auto niveaux = Niveaux({{0, 0, 0}, {200, 200, 200}});
    ASSERT_EQ(lut.Calcule(niveaux.data(), 2, 300, NIVEAUX, BASE_ZERO, SANS_COMPENSATION), 2);
    // The line holds pixels 0 and 1, so 2 is the first index past its end. The word is not reset
    // between calls, so a change made by one of them would show.
    for (int pixel : {-1, 2, 6000})
    {
        lut.Applique(mot, pixel);
        EXPECT_EQ(mot, alg::packWord(1, 2, 3)) << pixel;
    }
}

TEST(LutIndirecte, RefusesLinesItCannotHold)
{
    CLutIndirecte lut;
    // Sized for 6001 pixels, so that length is refused for its count and not for want of data;
    // 6000 is the longest line accepted.
    const std::vector<std::uint32_t> niveaux(3 * 6001, 10);
    EXPECT_EQ(lut.Calcule(niveaux.data(), 0, 300, NIVEAUX, BASE_ZERO, SANS_COMPENSATION), 0);
    EXPECT_EQ(lut.Calcule(niveaux.data(), 6001, 300, NIVEAUX, BASE_ZERO, SANS_COMPENSATION), 0);
    EXPECT_EQ(lut.Calcule(niveaux.data(), 6000, 0, NIVEAUX, BASE_ZERO, SANS_COMPENSATION), 0);
    EXPECT_EQ(lut.Calcule(niveaux.data(), 6000, 300, NIVEAUX, BASE_ZERO, SANS_COMPENSATION), 6000);
    EXPECT_NE(lut.Donne_LignePixel(2, 5999), nullptr);
}

TEST(LutIndirecte, TracesTheMeanDarkLevels)
{
    CurrentTestTracer tracer;
    CLutIndirecte lut;
    // Sums of 21, 60 and 61 over two pixels give 10.5, 30 and 30.5, traced truncated as 10 30 30.
    const auto niveaux = Niveaux({{10, 20, 31}, {11, 40, 30}});
    lut.Calcule(niveaux.data(), 2, 300, NIVEAUX, BASE_ZERO, SANS_COMPENSATION);
    const auto textes = TextesTrace(tracer);
    EXPECT_TRUE(ContientTrace(textes, "NiveauxCommun DSNU=10 30 30")) << ::testing::PrintToString(textes);
}
