/*
 * Checks how the linearity measure reads its parameters, places the target patches, averages raw
 * pictures and writes its statistics. Synthetic prescans and scans hold known levels in the grey
 * patch and another level elsewhere, so a misplaced rectangle shows up as a wrong mean. Lit loads
 * the parameters first; raw pictures are then measured per frame and acquisition, and EcritCible
 * writes the results to the same temporary folder. The rectangle, mean and statistics helpers are
 * static and are also tested without any parameters.
 */
#include "sensito/LinearitySaturationMeasure.h"

#include "algframe/ALGImage.h"
#include "testsupport/TempFolder.h"

#include "platform/profile.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace
{

// Target points 0 and 100 on both axes placed at prescan (10, 10) and (110, 110): one target unit
// is one prescan pixel. The grey patch spans target (10, 40)-(30, 20), prescan columns 20..39 and
// rows 50..69; the red one target (50, 40)-(70, 20), columns 60..79.
constexpr const char* PARAMETRES_MIRE =
    "[LIN]\n"
    "MIRE_ORIGINE_X=0\nMIRE_ORIGINE_Y=0\nMIRE_ECHELLE_X=100\nMIRE_ECHELLE_Y=100\n"
    "PRESCAN_ORIGINE_X=10\nPRESCAN_ORIGINE_Y=90\n"
    "PRESCAN_ECHELLE_X=110\nPRESCAN_ECHELLE_Y=190\n"
    "MIRE_GREY_LEFT_X=10\nMIRE_GREY_TOP_Y=40\nMIRE_GREY_RIGHT_X=30\n"
    "MIRE_GREY_BOTTOM_Y=20\n"
    "MIRE_RED_LEFT_X=50\nMIRE_RED_TOP_Y=40\nMIRE_RED_RIGHT_X=70\n"
    "MIRE_RED_BOTTOM_Y=20\n";

// Large enough to hold both patches: the red one ends at column 79 and both end at row 69.
constexpr int LARGEUR_PRESCAN = 120;
constexpr int HAUTEUR_PRESCAN = 100;

// A packed raw prescan of one level everywhere but the grey patch.
struct PrescanBrutLin
{
    // The image points into this object's own vector, so the object must outlive its use and a
    // copy would still point at the original's pixels. At 4 bytes a pixel the byte size is 120 *
    // 100 * 4 = 48000.
    PrescanBrutLin(std::uint32_t fond, std::uint32_t gris)
        : pixels(static_cast<std::size_t>(LARGEUR_PRESCAN) * HAUTEUR_PRESCAN, fond)
    {
        for (int y = 50; y < 70; ++y)
            for (int x = 20; x < 40; ++x)
                pixels[static_cast<std::size_t>(y) * LARGEUR_PRESCAN + static_cast<std::size_t>(x)] = gris;
        image.dwFlags = 0x4F;
        image.dwFormat = ALG_FORMAT_PACKED30;
        image.nWidth = LARGEUR_PRESCAN;
        image.nHeight = HAUTEUR_PRESCAN;
        image.pPixels = pixels.data();
        image.nByteSize = static_cast<std::uint32_t>(pixels.size() * 4);
    }
    std::vector<std::uint32_t> pixels;
    ALGImage image{};
};

// A planar raw scan at the prescan's scale (mask 8): rows run across the prescan's rows, lines
// along its columns from the end; the grey patch's planes hold r, g, b.
struct ScanBrutLin
{
    ScanBrutLin(std::uint16_t r, std::uint16_t g, std::uint16_t b)
        : valeurs(static_cast<std::size_t>(3) * HAUTEUR_PRESCAN * LARGEUR_PRESCAN, 7)
    {
        const std::size_t plan = static_cast<std::size_t>(HAUTEUR_PRESCAN) * LARGEUR_PRESCAN;
        const std::uint16_t niveaux[3] = {r, g, b};
        for (std::size_t c = 0; c < 3; ++c)
            for (int ligne = LARGEUR_PRESCAN - 40; ligne < LARGEUR_PRESCAN - 20; ++ligne)
                for (int colonne = 50; colonne < 70; ++colonne)
                    valeurs[c * plan + static_cast<std::size_t>(ligne) * HAUTEUR_PRESCAN +
                            static_cast<std::size_t>(colonne)] = niveaux[c];
        image.dwFlags = 0xEF;
        image.dwFormat = ALG_FORMAT_PLANAR16;
        image.nWidth = HAUTEUR_PRESCAN;
        image.nHeight = LARGEUR_PRESCAN;
        image.pPixels = valeurs.data();
        image.nByteSize = static_cast<std::uint32_t>(valeurs.size() * 2);
        image.nPlaneSize = static_cast<std::uint32_t>(plan * 2);
        image.nChannels = 3;
    }
    std::vector<std::uint16_t> valeurs;
    ALGImage image{};
};

class LinearityMeasure : public ::testing::Test
{
  protected:
    // The extra keys are appended to the text of PARAMETRES_MIRE and so fall in its LIN section.
    // The results folder is the temporary folder itself, which is where the target file is looked
    // for later.
    void Lit(const std::string& cles)
    {
        const std::string fichier = dossier.write("lin.cst", std::string(PARAMETRES_MIRE) + cles);
        mesure.LitParametres(fichier, "LIN");
        mesure.Affecte_Dossiers(dossier.path().string(), "", "");
    }

    testsupport::TempFolder dossier{"linmeasure"};
    CLinearitySaturationMeasure mesure{CLinearitySaturationMeasure::MODE_QUANTIFICATION};
};

// Bit n selects frame n: 5 is binary 101, so frames 0 and 2, and 1073741824 is 2 to the power 30,
// so frame 30, the last of the slots. A negative mask selects nothing, although all its bits are
// set.
TEST_F(LinearityMeasure, FramesToAnalyseBitsPickTheFramesInOrderWithinTheThirtyOneSlots)
{
    const struct
    {
        const char* masque;
        std::vector<int> vues;
    } cas[] = {
        {"5", {0, 2}}, {"15", {0, 1, 2, 3}}, {"0", {}}, {"1073741824", {30}}, {"-1", {}},
    };
    for (const auto& c : cas)
    {
        Lit(std::string("FRAMES_TO_ANALYSE=") + c.masque + "\n");
        EXPECT_EQ(mesure.Donne_Vues(), c.vues) << c.masque;
    }
}

TEST_F(LinearityMeasure, AcquisitionCountStaysWithinOneToFifty)
{
    const struct
    {
        const char* valeur;
        int attendu;
    } cas[] = {{"16", 16}, {"0", 1}, {"-3", 1}, {"50", 50}, {"51", 50}};
    for (const auto& c : cas)
    {
        Lit(std::string("MAX_ITERATION=") + c.valeur + "\n");
        EXPECT_EQ(mesure.Donne_NbScans(), c.attendu) << c.valeur;
    }
}

TEST_F(LinearityMeasure, SaveRulesKeepTheAskedAcquisitions)
{
    // The values read as rules: 1 keeps the first acquisition, 2 each one and 3 the last one,
    // which is index 15 out of 16. The 7 is no known rule here and keeps none.
    Lit("MAX_ITERATION=16\nSAUVE_SCAN_RENDU=3\nSAUVE_SCAN_DENSITE=1\nSAUVE_PRESCAN_RENDU=2\n"
        "SAUVE_PRESCAN_DENSITE=7\n");
    for (int n = 0; n < 16; ++n)
    {
        EXPECT_EQ(mesure.DoitSauverScanRendu(n), n == 15) << n;
        EXPECT_EQ(mesure.DoitSauverScanDensite(n), n == 0) << n;
        EXPECT_TRUE(mesure.DoitSauverPrescanRendu(n)) << n;
        EXPECT_FALSE(mesure.DoitSauverPrescanDensite(n)) << n;
    }
}

TEST_F(LinearityMeasure, PatchesArePlacedOnThePrescanAndTurnedIntoTheScansAxes)
{
    Lit("");
    // Index 3 is the grey patch and 0 the red one. In x, target 10 and 30 shift by the prescan
    // origin 10 to give 20 and 40.
    EXPECT_EQ(mesure.RectPrescan(3), CRect(20, 50, 40, 70));
    EXPECT_EQ(mesure.RectPrescan(0), CRect(60, 50, 80, 70));
    // Scale 8 / mask; rows across the prescan's rows, lines counted back from the height.
    EXPECT_EQ(CLinearitySaturationMeasure::RectScan({20, 50, 40, 70}, 1, 960), CRect(400, 640, 560, 800));
    EXPECT_EQ(CLinearitySaturationMeasure::RectScan({20, 50, 40, 70}, 8, 120), CRect(50, 80, 70, 100));
}

TEST_F(LinearityMeasure, EqualTargetPointsOnAnAxisPlaceNoPatch)
{
    // Only the X scale is given, so X is usable but scale and origin stay equal on Y. One bad axis
    // is enough to make the target invalid and the rectangles empty.
    const std::string fichier = dossier.write("defauts.cst", "[LIN]\nMIRE_ECHELLE_X=100\n");
    mesure.LitParametres(fichier, "LIN");
    EXPECT_FALSE(mesure.EstMireValide());
    EXPECT_TRUE(mesure.RectPrescan(3).IsRectEmpty());
}

TEST(LinearityMeasureMeans, PackedFieldsAreAveragedTimesFourOverTheRectangleInsideThePicture)
{
    const std::vector<std::uint32_t> blanc(6, 0xFFFFFFFFu);
    std::array<double, 3> moyennes{};
    ASSERT_TRUE(CLinearitySaturationMeasure::MoyennesPacked(blanc.data(), 3, 2, {0, 0, 3, 2}, moyennes));
    // With all bits set, the first two fields give 1023 * 4 = 4092. The third gives 4095 * 4 =
    // 16380, because the two bits above its ten are not masked off.
    EXPECT_EQ(moyennes, (std::array<double, 3>{4092.0, 4092.0, 16380.0}));

    const std::vector<std::uint32_t> deux = {alg::packWord(1, 2, 3), alg::packWord(3, 4, 5)};
    // The rectangle is clipped to the 2 by 1 picture, so both pixels count: (1 + 3) / 2 * 4 = 8
    // for the first field.
    ASSERT_TRUE(CLinearitySaturationMeasure::MoyennesPacked(deux.data(), 2, 1, {-5, -5, 9, 9}, moyennes));
    EXPECT_EQ(moyennes, (std::array<double, 3>{8.0, 12.0, 16.0}));

    // A zero width, a row below the picture and a rectangle wholly outside it. Each must return
    // false and also reset the means, which still hold the previous result.
    const CRect vides[] = {{1, 0, 1, 1}, {0, 1, 2, 1}, {5, 5, 9, 9}};
    for (const CRect& vide : vides)
    {
        EXPECT_FALSE(CLinearitySaturationMeasure::MoyennesPacked(deux.data(), 2, 1, vide, moyennes));
        EXPECT_EQ(moyennes, (std::array<double, 3>{}));
    }
}

TEST(LinearityMeasureStatistics, OneAcquisitionHasNoSpreadAndSeveralTheSampleDeviation)
{
    const CLinearitySaturationMeasure::SStatistiques une = CLinearitySaturationMeasure::Statistiques({812.5});
    EXPECT_EQ(une.moyenne, 812.5);
    EXPECT_EQ(une.ecartType, 0.0);
    EXPECT_EQ(une.minimum, 812.5);
    EXPECT_EQ(une.maximum, 812.5);
    const CLinearitySaturationMeasure::SStatistiques quatre =
        CLinearitySaturationMeasure::Statistiques({2.0, 4.0, 4.0, 6.0});
    EXPECT_DOUBLE_EQ(quatre.moyenne, 4.0);
    // The squared deviations from 4 add up to 4 + 0 + 0 + 4 = 8, divided by n - 1 = 3 and not by
    // 4.
    EXPECT_DOUBLE_EQ(quatre.ecartType, std::sqrt(8.0 / 3.0));
    EXPECT_EQ(quatre.minimum, 2.0);
    EXPECT_EQ(quatre.maximum, 6.0);
}

TEST_F(LinearityMeasure, TargetFileCarriesTheStatisticsOfEveryAcquisitionUnderThePatternedKeys)
{
    Lit("MAX_ITERATION=3\nFRAMES_TO_ANALYSE=2\nCODE_VUE_01=3\n");
    mesure.Affecte_TwinSet("0007");
    for (int n = 0; n < 3; ++n)
    {
        // The raw prescan is handed over before MesurePrescan, which gets no picture of its own
        // here. Red rises by 1 per acquisition in the prescan and by 10 in the scan, so mean,
        // extremes and spread all differ.
        PrescanBrutLin prescan(alg::packWord(5, 5, 5), alg::packWord(100 + n, 200, 300));
        mesure.GardePrescanBrut(&prescan.image, 1);
        mesure.MesurePrescan(nullptr, 1, n);
        ScanBrutLin scan(static_cast<std::uint16_t>(1000 + 10 * n), 2000, 3000);
        mesure.MesureScanBrut(8, &scan.image, 1, n);
    }
    ASSERT_TRUE(mesure.EcritCible("Quantification0007Target.cst"));
    const std::string cible = dossier.file("Quantification0007Target.cst");
    // A missing key becomes NaN, which equals nothing, so the comparison fails instead of passing
    // on a default.
    const auto lit = [&](const char* section, const char* cle)
    { return std::stod(platform::profile_read(cible, section, cle).value_or("nan")); };
    // Packed prescan levels are multiplied by 4: 100, 101 and 102 give 400, 404 and 408, with a
    // mean of 404. Scan levels are kept as they are.
    EXPECT_DOUBLE_EQ(lit("Q-RESULTS", "QP3GRMOY"), 404.0);
    EXPECT_DOUBLE_EQ(lit("Q-RESULTS", "QP3GRMIN"), 400.0);
    EXPECT_DOUBLE_EQ(lit("Q-RESULTS", "QP3GRMAX"), 408.0);
    EXPECT_DOUBLE_EQ(lit("Q-RESULTS", "QP3GBMOY"), 1200.0);
    EXPECT_DOUBLE_EQ(lit("Q-RESULTS", "QS3GRMOY"), 1010.0);
    // Values 1000, 1010 and 1020 deviate by -10, 0 and 10, so the spread is the root of 200 / 2,
    // which is 10.
    EXPECT_DOUBLE_EQ(lit("Q-RESULTS", "QS3GRECT"), 10.0);
    EXPECT_DOUBLE_EQ(lit("Q-RESULTS", "QS3GVMOY"), 2000.0);
    // The patch behind this key lies off the grey one and so reads the background level 7.
    EXPECT_DOUBLE_EQ(lit("Q-RESULTS", "QS3CRMOY"), 7.0);
    EXPECT_DOUBLE_EQ(lit("Q-ACQUISITIONS", "QS3GR002"), 1020.0);
    EXPECT_EQ(platform::profile_read(cible, "GENERAL", "TWIN_SET"), "0007");
    EXPECT_EQ(platform::profile_read(cible, "GENERAL", "FRAMES_TO_ANALYSE"), "2");
    EXPECT_EQ(platform::profile_read(cible, "GENERAL", "CODE_VUE_01"), "3");
    EXPECT_DOUBLE_EQ(mesure.Donne_Moyenne(CLinearitySaturationMeasure::SCAN, 1, 3, 0), 1010.0);
}

TEST_F(LinearityMeasure, ARawRecordShorterThanItsSizeIsNotRead)
{
    Lit("FRAMES_TO_ANALYSE=1\n");
    PrescanBrutLin prescan(alg::packWord(5, 5, 5), alg::packWord(100, 200, 300));
    // The buffer is really complete; only the declared size is cut, to 16 bytes against the 48000
    // needed. Had the record been read, the mean would be 400, so 0.0 proves that it was refused.
    // The scan below is cut to 100 of its 72000 bytes in the same way.
    prescan.image.nByteSize = 16;
    mesure.GardePrescanBrut(&prescan.image, 0);
    mesure.MesurePrescan(nullptr, 0, 0);
    EXPECT_EQ(mesure.Donne_Mesure(CLinearitySaturationMeasure::PRESCAN, 0, 0, 3, 0), 0.0);
    ScanBrutLin scan(1000, 2000, 3000);
    scan.image.nByteSize = 100;
    mesure.MesureScanBrut(8, &scan.image, 0, 0);
    EXPECT_EQ(mesure.Donne_Mesure(CLinearitySaturationMeasure::SCAN, 0, 0, 3, 0), 0.0);
}

} // namespace
