// The prescan strip's bitmap: its layout, and each component as scanned or as the analysis shows it.
#include "image/BandePrescan.h"
#include "image/DescripteurImage.h"
#include "rasterlib/Dib.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace
{

// The analysed form of a component: 256 - v, at most 255, where v = 255 ((255 - c) / 255)^2.5 truncated.
unsigned Analysee(unsigned c)
{
    const auto v = static_cast<unsigned>(255.0 * std::pow((255.0 - c) / 255.0, 2.5));
    return std::min(256u - v, 255u);
}

// A packed word with the three 8-bit components the bitmap takes: bits 2, 14 and 24 up.
std::uint32_t Mot(unsigned bleu, unsigned vert, unsigned rouge)
{
    return bleu << 2 | vert << 14 | rouge << 24;
}

SDescripteurImage Bande(std::vector<std::uint32_t>& mots, int largeur)
{
    SDescripteurImage bande;
    bande.nLargeur = largeur;
    bande.dwHauteur = static_cast<std::int32_t>(mots.size()) / largeur;
    bande.dwTaille = static_cast<std::uint32_t>(mots.size() * 4);
    bande.pPixels = mots.data();
    return bande;
}

// One column along the strip for each of the 256 values, each field of the word a different value, the
// bits beside the fields set to show that they are left out.
std::vector<std::uint32_t> ToutesLesValeurs()
{
    std::vector<std::uint32_t> mots;
    for (unsigned c = 0; c < 256; ++c)
        mots.push_back(Mot(c, 255 - c, (c * 7) % 256) | 0x3u | 0x3u << 10 | 0x3u << 22);
    return mots;
}

TEST(BandePrescan, EveryComponentValueTakesTheAnalysedFormula)
{
    std::vector<std::uint32_t> mots = ToutesLesValeurs();
    const auto dib = DibBandePrescan(Bande(mots, 1), true);
    ASSERT_NE(dib, nullptr);
    ASSERT_EQ(dib->Width(), 256);
    ASSERT_EQ(dib->Height(), 1);
    for (unsigned c = 0; c < 256; ++c)
    {
        const unsigned char* pixel = dib->PixelPtrTopLeft(static_cast<int>(c), 0);
        EXPECT_EQ(pixel[0], Analysee(c)) << c;
        EXPECT_EQ(pixel[1], Analysee(255 - c)) << c;
        EXPECT_EQ(pixel[2], Analysee((c * 7) % 256)) << c;
    }
}

TEST(BandePrescan, TheAnalysedFormAtBothEndsAndTheMiddle)
{
    std::vector<std::uint32_t> mots = {Mot(0, 128, 255)};
    const auto dib = DibBandePrescan(Bande(mots, 1), true);
    ASSERT_NE(dib, nullptr);
    const unsigned char* pixel = dib->PixelPtrTopLeft(0, 0);
    EXPECT_EQ(pixel[0], 1);   // 256 - 255
    EXPECT_EQ(pixel[1], 212); // 256 - 44
    EXPECT_EQ(pixel[2], 255); // 256 - 0, limited
}

TEST(BandePrescan, AsScannedEveryComponentIsItsField)
{
    std::vector<std::uint32_t> mots = ToutesLesValeurs();
    const auto dib = DibBandePrescan(Bande(mots, 1), false);
    ASSERT_NE(dib, nullptr);
    for (unsigned c = 0; c < 256; ++c)
    {
        const unsigned char* pixel = dib->PixelPtrTopLeft(static_cast<int>(c), 0);
        EXPECT_EQ(pixel[0], c);
        EXPECT_EQ(pixel[1], 255 - c);
        EXPECT_EQ(pixel[2], (c * 7) % 256);
    }
}

// The strip runs column by column along the film; the bitmap is as long as the strip, its first word
// across the film on the bottom row. Strips narrower and wider than the rows filled together.
class BandePrescanDisposition : public ::testing::TestWithParam<int>
{
};

TEST_P(BandePrescanDisposition, TheStripIsLaidAlongTheBitmapAndFlipped)
{
    const int largeur = GetParam();
    constexpr int longueur = 7;
    std::vector<std::uint32_t> mots;
    for (unsigned n = 0; n < static_cast<unsigned>(largeur * longueur); ++n)
        mots.push_back(Mot(n % 256, (3 * n) % 256, (5 * n + 1) % 256));
    const auto dib = DibBandePrescan(Bande(mots, largeur), false);
    ASSERT_NE(dib, nullptr);
    ASSERT_EQ(dib->Width(), longueur);
    ASSERT_EQ(dib->Height(), largeur);
    for (int i = 0; i < largeur; ++i)
        for (int j = 0; j < longueur; ++j)
        {
            const auto n = static_cast<unsigned>(j * largeur + (largeur - 1 - i));
            const unsigned char* pixel = dib->PixelPtrTopLeft(j, i);
            EXPECT_EQ(pixel[0], n % 256) << i << ", " << j;
            EXPECT_EQ(pixel[1], (3 * n) % 256) << i << ", " << j;
            EXPECT_EQ(pixel[2], (5 * n + 1) % 256) << i << ", " << j;
        }
}

INSTANTIATE_TEST_SUITE_P(Largeurs, BandePrescanDisposition, ::testing::Values(1, 5, 16, 37));

TEST(BandePrescan, NoStripGivesNoBitmap)
{
    std::vector<std::uint32_t> mots(4);
    SDescripteurImage vide;
    EXPECT_EQ(DibBandePrescan(vide, true), nullptr);
    SDescripteurImage sansLargeur = Bande(mots, 1);
    sansLargeur.nLargeur = 0;
    EXPECT_EQ(DibBandePrescan(sansLargeur, false), nullptr);
}

} // namespace
