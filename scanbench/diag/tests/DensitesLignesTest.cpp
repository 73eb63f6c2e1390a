/*
 * Checks how the diagnostic turns fixed acquisitions into averaged lines, from the arithmetic on
 * one value up to whole acquisitions on the simulated scanner. The first two tests call the static
 * black subtraction and infrared compensation directly. The others go through a fixture that
 * builds the calibration parameters from the scanner's own data, hand them to an RGB or infrared
 * acquisition, then read the average and the optional picture. The black and factor tables belong
 * to the scanner's data manager, so a test must change them before it acquires.
 */
#include "DiagBench.h"

#include "algframe/ALGImage.h"
#include "platform/clock.h"
#include "rasterlib/Dib.h"
#include "scanner/GestionDonnees.h"
#include "scanner/MoyenneLignesCCD.h"
#include "scanner/MoyenneLignesCCDIR.h"
#include "scanner/ResultatCalibration.h"
#include "scanner/ScannerTq4400.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace
{

TEST(DensitesLignesCorrection, EachFieldLosesItsOwnBlackWithoutBorrowing)
{
    // Each field is subtracted alone and stops at 0: (100, 200, 300) less (40, 250, 10) gives (60,
    // 0, 290). A plain 32-bit subtraction would borrow from the neighbouring field wherever the
    // black is the larger one.
    const struct
    {
        std::uint32_t valeur;
        std::uint32_t noir;
        std::uint32_t attendu;
    } cas[] = {
        {alg::packWord(100, 200, 300), alg::packWord(100, 200, 300), 0},
        {alg::packWord(100, 200, 300), alg::packWord(40, 250, 10), alg::packWord(60, 0, 290)},
        {alg::packWord(0, 5, 0), alg::packWord(1, 0, 1), alg::packWord(0, 5, 0)},
        {0xFFFFFFFFu, 0xFFFFFFFFu, 0},
    };
    for (const auto& c : cas)
        EXPECT_EQ(CDiagnostic::SoustraitNoir(c.valeur, c.noir), c.attendu)
            << std::hex << c.valeur << " " << c.noir;
}

TEST(DensitesLignesCorrection, InfraredFactorsAbove512SaturateInsteadOfWrapping)
{
    // A factor of 512 is one: 200 x 256 / 512 gives 100, and 200 x 1024 / 512 would be 400, so it
    // is held at 255. A zero level stays zero even under the largest factor.
    const struct
    {
        std::uint8_t valeur;
        std::uint16_t facteur;
        std::uint8_t attendu;
    } cas[] = {{200, 512, 200},   {100, 1024, 200}, {200, 1024, 255},
               {255, 65535, 255}, {0, 65535, 0},    {200, 256, 100}};
    for (const auto& c : cas)
        EXPECT_EQ(CDiagnostic::CompenseIR(c.valeur, c.facteur), c.attendu)
            << int(c.valeur) << " x " << c.facteur;
}

// The fixed acquisitions of the simulated scanner at high scan resolution.
class DensitesLignes : public ::testing::Test
{
  protected:
    DensitesLignes()
    {
        CGestionDonnees& gestion = *bench.scanner->Donne_GestionDonnees();
        parametres = ResultatCalibration(gestion.Donne_OffsetsADC(), gestion.Donne_GainsADCGlobaux());
        parametres.timings[0] = gestion.Donne_TimingsCCD(1, 0);
        // The line keeps pixels 400 to 2400, which gives the 2000 pixels the tests below expect.
        parametres.timings[0].dwHBlankD = 400;
        parametres.timings[0].dwHBlankF = 2400;
        parametres.consignes[0].dwConsigne = 2000;
    }

    CDiagnostic& Test() { return bench.Test(30); }

    DiagBench bench;
    ResultatCalibration parametres;
    // The clock waits for this thread: the acquisitions poll their time-outs from it, and the
    // scanner's worker would otherwise run time on while it works.
    platform::ClockParticipant participant;
};

// With 100 lines asked and 100 skipped, none is left to average. The call returns false and the 4
// x 4 picture given to it loses its bits, unlike after a failed acquisition.
TEST_F(DensitesLignes, AsManyLeadingLinesAsLinesLeaveAnEmptyPictureAndNoAverage)
{
    CMoyenneLignesCCD moyenne;
    CDib image(4, 4, 24);
    EXPECT_FALSE(Test().AcquisitionMoyenneLignesCCDRGB(1, 100, 100, parametres, 0, moyenne, false, &image));
    EXPECT_EQ(image.GetBits(), nullptr);
    EXPECT_EQ(moyenne.Donne_Valeurs(), nullptr);
}

TEST_F(DensitesLignes, KeptLinesMakeThePictureAndTheAverage)
{
    CMoyenneLignesCCD moyenne;
    CDib image;
    ASSERT_TRUE(Test().AcquisitionMoyenneLignesCCDRGB(1, 100, 10, parametres, 0, moyenne, false, &image));
    EXPECT_EQ(image.Width(), 2000);
    // 100 lines less the 10 leading ones.
    EXPECT_EQ(image.Height(), 90);
    EXPECT_EQ(moyenne.Donne_NbPixels(), 2000);
}

TEST_F(DensitesLignes, AFieldAtItsBlackValueBecomesZero)
{
    const int pixels = 2000;
    auto noirs = std::make_unique<SNiveauNoir[]>(pixels);
    for (int j = 0; j < pixels; ++j)
    {
        // The entries form a ring, the last one pointing back to the first. The pointers aim into
        // the heap array, so they stay valid when its ownership moves to the data manager.
        noirs[j].pSuivant = &noirs[(j + 1) % pixels];
        // All bits set is the highest value of every field, so whatever the sensor gives must come
        // out as 0.
        noirs[j].dwValeur = 0xFFFFFFFFu;
    }
    bench.scanner->Donne_GestionDonnees()->Affecte_TableNiveauxNoir(1, std::move(noirs));
    CMoyenneLignesCCD moyenne;
    ASSERT_TRUE(Test().AcquisitionMoyenneLignesCCDRGB(1, 100, 10, parametres, 0, moyenne, false, nullptr));
    for (int x = 0; x < moyenne.Donne_NbPixels(); ++x)
        for (int c = 0; c < 3; ++c)
            ASSERT_EQ(moyenne.Donne_Valeur(x, c), 0u) << x << " " << c;
}

TEST_F(DensitesLignes, ABrightInfraredPixelSaturatesUnderALargeFactor)
{
    // This points into the live table, so each call of the lambda below refills it in place before
    // acquiring again.
    std::uint16_t* facteurs = bench.scanner->Donne_GestionDonnees()->Donne_TableCompensation16(1);
    ASSERT_NE(facteurs, nullptr);
    parametres.timingsSetReduit = parametres.timings[0];
    const auto moyennes = [&](std::uint16_t facteur)
    {
        std::fill(facteurs, facteurs + CGestionDonnees::NB_PIXELS_TABLE, facteur);
        CMoyenneLignesCCDIR moyenne;
        EXPECT_TRUE(
            Test().AcquisitionMoyenneLignesCCDIR(1, 100, 10, parametres, -1, moyenne, false, nullptr));
        return std::vector<std::uint32_t>(moyenne.Donne_Valeurs(),
                                          moyenne.Donne_Valeurs() + moyenne.Donne_NbPixels());
    };
    // 512 leaves the levels as they are, which makes this run the reference for the amplified one.
    const std::vector<std::uint32_t> bruts = moyennes(512);
    // Times 128: every level of 2 or more is past 255; kept in 8 bits it would fall to 0 or 128.
    const std::vector<std::uint32_t> amplifies = moyennes(65535);
    ASSERT_EQ(amplifies.size(), bruts.size());
    ASSERT_FALSE(bruts.empty()) << "the acquisition gave no line";
    // Without a level of at least 2 the strict check in the loop would never run.
    ASSERT_GE(*std::max_element(bruts.begin(), bruts.end()), 2u);
    for (std::size_t x = 0; x < bruts.size(); ++x)
    {
        ASSERT_LE(amplifies[x], 255u) << x;
        ASSERT_GE(amplifies[x], std::min<std::uint32_t>(bruts[x], 255u)) << x;
        if (bruts[x] >= 2)
        {
            // A level of 2 gives 2 x 65535 / 512, just under 256, and so 255 once cut to a whole
            // number.
            ASSERT_GT(amplifies[x], 128u) << x;
        }
    }
}

TEST_F(DensitesLignes, AFailedAcquisitionLeavesThePictureAndTheAverageUntouched)
{
    CMoyenneLignesCCD moyenne;
    CDib image(3, 2, 24);
    // The 7 takes the place of the 1 used elsewhere and makes the acquisition fail. The trace line
    // looked for below shows that the request did reach the scanner with that 7, and was not
    // turned down earlier.
    EXPECT_FALSE(Test().AcquisitionMoyenneLignesCCDRGB(7, 100, 10, parametres, 0, moyenne, false, &image));
    EXPECT_EQ(image.Width(), 3);
    EXPECT_EQ(moyenne.Donne_Valeurs(), nullptr);
    const std::vector<std::string> lignes = bench.r.TraceLines();
    EXPECT_TRUE(std::any_of(lignes.begin(), lignes.end(),
                            [](const std::string& ligne)
                            { return ligne.find("AcquisitionFixe(0,7,100,") != std::string::npos; }));
}

} // namespace
