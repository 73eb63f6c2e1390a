// The slide autofocus computations on sweeps made by the test: encoder positions per line, the two
// sharpness measures and the choice of the line of best focus.
#include "MotPixel.h"
#include "carriers/PasseVue.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace
{

// A colour sweep of two-pixel lines, one encoder sample a line (10 + line), whose line j has the
// contrast nettetes[j] (blue step of 4 x contrast between its two pixels).
struct Balayage
{
    explicit Balayage(int lignes) : pixels(static_cast<std::size_t>(2 * lignes), 0)
    {
        for (int j = 0; j < lignes; ++j)
            echantillons.push_back(static_cast<std::uint32_t>(10 + j % 200));
    }
    void Nettete(int ligne, int contraste)
    {
        pixels[static_cast<std::size_t>(2 * ligne + 1)] =
            Mot(0, 0, static_cast<std::uint32_t>(4 * contraste));
    }
    int Calcule(CPasseVueDiapo& diapo) const
    {
        // 8 bytes a line and a sample every 4 x 2 bytes: one sample a line.
        return diapo.CalculeAutofocusRGB(echantillons.data(), static_cast<int>(echantillons.size()),
                                         pixels.data(), 2, static_cast<int>(pixels.size() / 2), 2);
    }

    std::vector<std::uint32_t> echantillons;
    std::vector<std::uint32_t> pixels;
};

TEST(AutofocusDiapo, EncoderPositionsWrapPast249AndPairsWithinOneLineWriteNothing)
{
    // One line of 4 bytes and a sample every 24 bytes: a pair spans 6 lines.
    const std::uint32_t echantillons[] = {240, 5};
    const std::vector<float> p = CPasseVueDiapo::PositionsCodeurLignes(echantillons, 2, 4, 9, 6);
    const float attendues[] = {240.0f, 242.5f, 245.0f, 247.5f, 250.0f, 2.5f, 5.0f, 0.0f, 0.0f};
    ASSERT_EQ(p.size(), 9u);
    for (std::size_t j = 0; j < p.size(); ++j)
        EXPECT_FLOAT_EQ(p[j], attendues[j]) << j;

    // Samples every 4 bytes on lines of 40 bytes: consecutive pairs mostly share a line.
    const std::uint32_t serres[] = {10, 20, 30, 40, 50, 60, 70, 80, 90, 100, 110, 120};
    const std::vector<float> q = CPasseVueDiapo::PositionsCodeurLignes(serres, 12, 40, 3, 1);
    EXPECT_FLOAT_EQ(q[0], 100.0f); // the pair 9-10 is the only one from line 0 to line 1
    EXPECT_FLOAT_EQ(q[1], 110.0f);
    EXPECT_FLOAT_EQ(q[2], 0.0f);
}

TEST(AutofocusDiapo, ContrastRoundsEachStepDownBeforeItsMagnitudeAndReversalsCountSlopeChanges)
{
    const std::uint32_t ligne[] = {Mot(0, 0, 0), Mot(4, 0, 1), Mot(4, 8, 0), Mot(0, 8, 0)};
    // Steps: red +4 -> 1; blue +1 -> 0; green +8 -> 2, blue -1 -> -1 -> 1; red -4 -> 1.
    EXPECT_EQ(CPasseVueDiapo::ContrasteLigne(ligne, 4), 5);

    // Levels from pixel 1: 4, 8, 8, 2, 6, 6, 1 from a previous level of 0 rising.
    const std::uint32_t niveaux[] = {Mot(1000, 1000, 4000), Mot(16, 0, 0), Mot(16, 16, 0), Mot(0, 32, 0),
                                     Mot(8, 0, 0),          Mot(24, 0, 0), Mot(12, 12, 0), Mot(0, 0, 4)};
    EXPECT_EQ(CPasseVueDiapo::InversionsLigne(niveaux, 8), 3);
}

TEST(AutofocusDiapo, TheFirstPartWinsOnlyWhenTenPercentSharper)
{
    struct Cas
    {
        int premiere, seconde; // contrast of line 60 and of line 150
        int ligne;
    };
    for (const Cas& c : {Cas{95, 100, 150}, Cas{111, 100, 60}, Cas{110, 100, 150}})
    {
        Balayage balayage(300);
        balayage.Nettete(60, c.premiere);
        balayage.Nettete(150, c.seconde);
        CPasseVueDiapo diapo(nullptr);
        EXPECT_EQ(balayage.Calcule(diapo), 10 + c.ligne) << c.premiere;
        EXPECT_EQ(diapo.Donne_LigneAutofocus(), c.ligne);
        EXPECT_EQ(diapo.Donne_NetteteAutofocus(), c.ligne == 60 ? c.premiere : c.seconde);
    }
}

TEST(AutofocusDiapo, EqualMaximaKeepTheLowerLineAndMarginsSkipTheEnds)
{
    Balayage balayage(300);
    balayage.Nettete(200, 50);
    balayage.Nettete(180, 50);
    balayage.Nettete(297, 90); // inside the last five lines
    balayage.Nettete(3, 90);   // inside the first five
    CPasseVueDiapo diapo(nullptr);
    EXPECT_EQ(balayage.Calcule(diapo), 190);
    EXPECT_EQ(diapo.Donne_LigneAutofocus(), 180);
}

TEST(AutofocusDiapo, EncoderZeroIsAPositionButLinesNoSampleReachesMoveTheMargin)
{
    // The sweep passes the encoder's zero at line 20: a line like any other.
    Balayage balayage(300);
    balayage.echantillons[20] = 0;
    balayage.Nettete(20, 90);
    balayage.Nettete(160, 40);
    CPasseVueDiapo diapo(nullptr);
    EXPECT_EQ(balayage.Calcule(diapo), 0);
    EXPECT_EQ(diapo.Donne_LigneAutofocus(), 20);

    // Samples that stop at line 200 leave the lines after it without position: the margin then
    // leaves no line and the computation finds nothing.
    balayage.echantillons.resize(201);
    CPasseVueDiapo autre(nullptr);
    EXPECT_EQ(balayage.Calcule(autre), -1);
}

TEST(AutofocusDiapo, ARequestedPositionKeepsTheLineFoundBefore)
{
    Balayage balayage(300);
    balayage.Nettete(150, 70);
    CPasseVueDiapo diapo(nullptr);
    ASSERT_EQ(balayage.Calcule(diapo), 160);
    ASSERT_TRUE(diapo.Affecte_PositionAutofocus(33));

    Balayage autre(300);
    autre.Nettete(150, 20);
    autre.Nettete(250, 80);
    EXPECT_EQ(autre.Calcule(diapo), 10 + 50); // line 250's sample is 10 + 50
    EXPECT_EQ(diapo.Donne_LigneAutofocus(), 150);
    EXPECT_EQ(diapo.Donne_NetteteAutofocus(), 20);
    EXPECT_EQ(diapo.Donne_PositionAutofocus(), 33);
}

TEST(AutofocusDiapo, InfraredSharpnessSumsPixelStepsOnLinesWithAPosition)
{
    constexpr int LIGNES = 300;
    constexpr int LARGEUR = 3;
    std::vector<std::uint8_t> pixels(LIGNES * LARGEUR, 100);
    std::vector<std::uint32_t> echantillons;
    // 3 bytes a line, a sample every 4 bytes: 4 samples cover 5 lines.
    for (int i = 0; i < 400; ++i)
        echantillons.push_back(static_cast<std::uint32_t>(1 + i % 240));
    auto ligne = [&](int j) { return pixels.data() + j * LARGEUR; };
    ligne(200)[1] = 160; // steps 60 + 60
    ligne(100)[2] = 200; // 100 on line 100 (first part), not 10 % sharper
    CPasseVueDiapo diapo(nullptr);
    const std::vector<float> p =
        CPasseVueDiapo::PositionsCodeurLignes(echantillons.data(), 400, LARGEUR, LIGNES, 1);
    EXPECT_EQ(diapo.CalculeAutofocusIR(echantillons.data(), 400, pixels.data(), LARGEUR, LIGNES, 1),
              static_cast<int>(p[200]));
    EXPECT_EQ(diapo.Donne_LigneAutofocus(), 0); // the infrared pass leaves the colour results alone
}

} // namespace
