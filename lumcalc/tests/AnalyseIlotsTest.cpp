#include "AnalyseIlots.h"
#include "ExpositionFixtures.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace
{

using fixtures::Rgb;

constexpr int FOND = 60;
constexpr int CLAIR = 220;
constexpr int SEUIL = 150;
constexpr int CIBLE = 100;

struct CasIlot
{
    const char* nom;
    EAlgoPoidsCJ algo;
    // Bright rectangles, rows from the top of a 96 x 64 picture.
    std::vector<std::array<int, 4>> zones;
    // A pixel and the grey it should hold afterwards.
    int x;
    int y;
    int grisAttendu;
    bool ciel;
};

class AnalyseIlots : public ::testing::TestWithParam<CasIlot>
{
};

TEST_P(AnalyseIlots, DampsWhatTouchesTheFrame)
{
    const CasIlot& cas = GetParam();
    auto image = fixtures::uni(96, 64, Rgb{FOND, FOND, FOND});
    for (const auto& z : cas.zones)
        fixtures::peint(*image, z[0], z[1], z[2], z[3], Rgb{CLAIR, CLAIR, CLAIR});
    CAnalyseIlots::SReglages reglages;
    reglages.AlgoPoidsCJ = cas.algo;
    CAnalyseIlots ilots(*image, reglages);
    EXPECT_EQ(ilots.Analyse(SEUIL, CIBLE), cas.ciel);
    EXPECT_EQ(fixtures::pixel(*image, cas.x, cas.y).g, cas.grisAttendu);
    // The background is never touched.
    EXPECT_EQ(fixtures::pixel(*image, 50, 60).g, FOND);
}

// 5 % margins of 96 x 64: columns 4..91 and rows 3..60 are analysed.
INSTANTIATE_TEST_SUITE_P(
    Ilots, AnalyseIlots,
    ::testing::Values(
        // Along the whole top edge: weight 0, pulled by 75 % toward the target (220 - 90).
        CasIlot{"BandeHaute", eAlgoPoidsCJ_DoubleContact, {{0, 0, 96, 15}}, 40, 8, 130, true},
        // Rows outside the margins are left as they are.
        CasIlot{"BandeHauteHorsMarge", eAlgoPoidsCJ_DoubleContact, {{0, 0, 96, 15}}, 40, 1, CLAIR, true},
        // Touching the top over a quarter of its width: F = 0.5, weight 64, half of the damping.
        CasIlot{"QuartHaut", eAlgoPoidsCJ_DoubleContact, {{4, 0, 26, 10}}, 10, 5, 220 - 45, false},
        // Half the contact counts with the plain rule: weight 96, a quarter of the damping.
        CasIlot{"QuartHautContact", eAlgoPoidsCJ_Contact, {{4, 0, 26, 10}}, 10, 5, 220 - 22, false},
        // An island in the middle touching no edge is left alone.
        CasIlot{"IlotCentral", eAlgoPoidsCJ_DoubleContact, {{40, 20, 50, 30}}, 45, 25, CLAIR, false},
        // Any other rule gives large islands the full weight: no damping.
        CasIlot{"AutreRegle", static_cast<EAlgoPoidsCJ>(7), {{0, 0, 96, 15}}, 40, 8, CLAIR, true},
        // A small island with no large one beside it is pulled in proportion to its size:
        // 4 pixels of 25 weigh 20: pulled 108/128 of the way to the target.
        CasIlot{"PetitIlotSeul", eAlgoPoidsCJ_DoubleContact, {{40, 30, 42, 32}}, 40, 30, 220 - 101, false},
        // Beside a large island weighing 0 a small one weighs 128: left alone.
        CasIlot{"PetitIlotEtBande",
                eAlgoPoidsCJ_DoubleContact,
                {{0, 0, 96, 15}, {40, 30, 42, 32}},
                40,
                30,
                CLAIR,
                true}),
    [](const auto& info) { return std::string(info.param.nom); });

TEST(AnalyseIlots, ThresholdIsStrict)
{
    auto image = fixtures::uni(96, 64, Rgb{FOND, FOND, FOND});
    fixtures::peint(*image, 0, 0, 96, 15, Rgb{SEUIL, SEUIL, SEUIL});
    CAnalyseIlots ilots(*image, CAnalyseIlots::SReglages{});
    EXPECT_FALSE(ilots.Analyse(SEUIL, CIBLE));
    EXPECT_EQ(fixtures::pixel(*image, 40, 8).g, SEUIL);
}

TEST(AnalyseIlots, KeepsTheColourOfADampedPixel)
{
    auto image = fixtures::uni(96, 64, Rgb{FOND, FOND, FOND});
    fixtures::peint(*image, 0, 0, 96, 15, Rgb{240, 220, 200});
    CAnalyseIlots ilots(*image, CAnalyseIlots::SReglages{});
    ilots.Analyse(SEUIL, CIBLE);
    EXPECT_EQ(fixtures::pixel(*image, 40, 8), (Rgb{150, 130, 110}));
}

} // namespace
