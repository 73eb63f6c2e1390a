/*
 * Checks the exposure calculation from its settings down to its output tables. Each test writes
 * small files and hands their paths to Lecture_INI or Sauvegarde_INI; the tests that need a
 * picture then pass it through InitPhoto before asking for tables or film stages. Results are read
 * back from the calculator's output record and from the photo itself. Some expected values are
 * worked out by hand, others are taken from the calculator's own curves, which ties the tables to
 * one another.
 */
#include "ExpositionFixtures.h"

#include "lumcalc/AE_Numerique.h"

#include "rasterfx/EgalisationContraste.h"
#include "rasterlib/LUT.h"

#include "platform/profile.h"

#include <gtest/gtest.h>

namespace
{

using fixtures::Dossier;
using fixtures::Rgb;

// Both files are written on construction, so the paths are ready for Lecture_INI. The boundary
// file has sections 0 and 2 but no section 1, so the limit at angle 0 tells which section was
// used: 30, 20, or the default 40.
struct Fichiers
{
    // Has to stay ahead of the paths: members are initialised in declaration order, and both paths
    // come from dossier.write.
    Dossier dossier;
    std::string ae;
    std::string boundary;

    explicit Fichiers(const std::string& ae_ = "[Settings]\n")
        : ae(dossier.write("Ae.cst", ae_)),
          boundary(
              dossier.write("Boundary.cst", "[BOUNDARY_PHOTO0]\nLIMIT0=30\n[BOUNDARY_PHOTO2]\nLIMIT0=20\n"))
    {
    }
};

// The settings section is empty, so level 128 gets its default grey, 78. The curve rises by 100
// per decade: level 255 gives 78 + 100 x log10(255 / 128) = 107.9, cut to 107, while level 13
// gives 78 - 99.3, which is held to 0.
TEST(AE_Numerique, LogarithmicCurveOfTheGreyOfLevel128)
{
    Fichiers fichiers;
    CAE_Numerique calcul;
    ASSERT_TRUE(calcul.Lecture_INI(fichiers.ae.c_str(), fichiers.boundary.c_str()));
    const CLUT& courbe = calcul.Donne_LutLog().m_LutVert;
    EXPECT_EQ(courbe.m_Lut[128], 78);
    EXPECT_EQ(courbe.m_Lut[255], 107);
    EXPECT_EQ(courbe.m_Lut[13], 0);
    EXPECT_EQ(courbe.m_Lut[0], 0);
    EXPECT_EQ(calcul.Donne_LutLog().m_LutRouge.m_Lut[200], courbe.m_Lut[200]);
}

struct CasNumero
{
    int numero;
    // Limit expected at angle 0, which identifies the section that was read.
    float limite;
};

class NumeroBoundary : public ::testing::TestWithParam<CasNumero>
{
};

TEST_P(NumeroBoundary, IsHeldToZeroToTwo)
{
    Fichiers fichiers("[Settings]\nNUMERIC_BOUNDARY_PHOTO=" + std::to_string(GetParam().numero) + "\n");
    CAE_Numerique calcul;
    ASSERT_TRUE(calcul.Lecture_INI(fichiers.ae.c_str(), fichiers.boundary.c_str()));
    EXPECT_FLOAT_EQ(calcul.Donne_pBoundaryPhoto()->Donne(0), GetParam().limite);
}

// 7 is held to 2 and reads 20; -3 is held to 0 and reads 30. 1 is in range but has no section,
// which gives the default 40 and not a failed reading.
INSTANTIATE_TEST_SUITE_P(Numeros, NumeroBoundary,
                         ::testing::Values(CasNumero{7, 20.0f}, CasNumero{-3, 30.0f}, CasNumero{2, 20.0f},
                                           CasNumero{1, 40.0f}));

// A missing boundary file fails the whole reading even with a good settings file, and both
// pointers stay null, so callers must test the result before using them.
TEST(AE_Numerique, ReadingNeedsBothFiles)
{
    Fichiers fichiers;
    CAE_Numerique calcul;
    EXPECT_FALSE(calcul.Lecture_INI(fichiers.ae.c_str(), fichiers.dossier.file("absent").c_str()));
    EXPECT_EQ(calcul.Donne_pEgalisation(), nullptr);
    EXPECT_EQ(calcul.Donne_pBoundaryPhoto(), nullptr);
}

TEST(AE_Numerique, HasNoFilmStage)
{
    Fichiers fichiers;
    CAE_Numerique calcul;
    ASSERT_TRUE(calcul.Lecture_INI(fichiers.ae.c_str(), fichiers.boundary.c_str()));
    auto image = fixtures::degrade(160, 100, 20, 220);
    CPhotoAE photo;
    calcul.InitPhoto(&photo, image.get());
    CPhotoAEArray photos{&photo};
    // Marker value: a density written by either film call below would replace it.
    calcul.Donne_pAEOutput()->DensitePhoto = 1234;
    calcul.PrepareAnalyseFilm(&photos, "", true, true);
    calcul.ProcessLutDeltaDensite(&photo);
    EXPECT_EQ(calcul.Donne_pAEOutput()->DensitePhoto, 1234);
    EXPECT_FALSE(photo.Donne_bValide());
}

TEST(AE_Numerique, TableReadsTheExposureOnALogarithmicScale)
{
    Fichiers fichiers;
    CAE_Numerique calcul;
    ASSERT_TRUE(calcul.Lecture_INI(fichiers.ae.c_str(), fichiers.boundary.c_str()));
    auto image = fixtures::degrade(160, 100, 20, 220);
    CPhotoAE photo;
    calcul.InitPhoto(&photo, image.get());
    // The equalised image went through the logarithmic curve.
    EXPECT_EQ(fixtures::pixel(*photo.Donne_pDibPrescanLogEgalisee(), 0, 0).g,
              calcul.Donne_LutLog().m_LutVert.m_Lut[20]);
    // ...and the prescan image kept the picture as given.
    EXPECT_EQ(fixtures::pixel(*photo.Donne_pDibPrescan(), 0, 0).g, 20);
    auto rendue = calcul.ProcessLutPhoto(&photo, false, 55);
    ASSERT_NE(rendue, nullptr);
    const CAEOutput& sortie = *calcul.Donne_pAEOutput();
    // Code 1023 sits at (log10(1023 / 512) x 100 + 78) x 4 = 432; codes below 16 read entry 0.
    EXPECT_EQ(sortie.TableExposition[1][1023], sortie.LutExposition.m_LutVert.m_Lut[432] / 4);
    // Both ends of the range below 16 are checked; 0 is the code that has no logarithm.
    EXPECT_EQ(sortie.TableExposition[0][0], sortie.LutExposition.m_LutRouge.m_Lut[0] / 4);
    EXPECT_EQ(sortie.TableExposition[0][15], sortie.LutExposition.m_LutRouge.m_Lut[0] / 4);
    // Without an equalisation table the photo's 8-bit table stays.
    EXPECT_TRUE(photo.Donne_pLutAE()->m_LutVert.IsLinear45());
}

TEST(AE_Numerique, EightBitTableFollowsTheEqualisation)
{
    Fichiers fichiers("[EGALISATION]\nTYPE_EGALISATION=1\nPC_NOIR=1\nPC_BLANC=1\n");
    CAE_Numerique calcul;
    ASSERT_TRUE(calcul.Lecture_INI(fichiers.ae.c_str(), fichiers.boundary.c_str()));
    auto image = fixtures::degrade(160, 100, 60, 180);
    CPhotoAE photo;
    calcul.InitPhoto(&photo, image.get());
    const CLUT* egalisation = photo.Donne_pLutEgalisation();
    ASSERT_NE(egalisation, nullptr);
    calcul.ProcessLutPhoto(&photo, false, -999);
    const auto& table = calcul.Donne_pAEOutput()->TableExposition[2];
    // 0 and 255 lie outside the picture's greys of 60 to 180, so the ends of the table are covered
    // too.
    for (int k : {0, 60, 120, 180, 255})
    {
        // Level k is equalised to e, and e selects four consecutive entries of the finer table,
        // whose integer average is expected. For e = 255 these are entries 1020 to 1023.
        const int e = egalisation->m_Lut[k];
        const int t = (table[4 * e] + table[4 * e + 1] + table[4 * e + 2] + table[4 * e + 3]) / 4;
        EXPECT_EQ(photo.Donne_pLutAE()->m_LutBleu.m_Lut[k], t) << k;
    }
}

TEST(AE_Numerique, SavesTheEqualisationOnlyOnceRead)
{
    Dossier dossier;
    const std::string sortie = dossier.file("sortie.cst");
    CAE_Numerique neuf;
    // Nothing has been read yet, so this save writes the default settings but no equalisation
    // keys. The checks must come before the second save, which goes to the same file.
    neuf.Sauvegarde_INI(sortie.c_str());
    EXPECT_FALSE(platform::profile_read(sortie, "EGALISATION", "PC_NOIR").has_value());
    EXPECT_EQ(platform::profile_read(sortie, "Settings", "GRIS128_1"), "78");

    // Three different values, so keys swapped on reading or writing would show.
    Fichiers fichiers("[EGALISATION]\nTYPE_EGALISATION=2\nPC_NOIR=3\nPC_BLANC=4\n");
    CAE_Numerique lu;
    ASSERT_TRUE(lu.Lecture_INI(fichiers.ae.c_str(), fichiers.boundary.c_str()));
    lu.Sauvegarde_INI(sortie.c_str());
    EXPECT_EQ(platform::profile_read(sortie, "EGALISATION", "TYPE_EGALISATION"), "2");
    EXPECT_EQ(platform::profile_read(sortie, "EGALISATION", "PC_NOIR"), "3");
    EXPECT_EQ(platform::profile_read(sortie, "EGALISATION", "PC_BLANC"), "4");
}

TEST(AE_Numerique, CopiesOwnTheirEqualiserAndBoundary)
{
    Fichiers fichiers;
    // Held by pointer so it can be destroyed before the copy is used; a shared boundary would
    // dangle by then.
    auto original = std::make_unique<CAE_Numerique>();
    ASSERT_TRUE(original->Lecture_INI(fichiers.ae.c_str(), fichiers.boundary.c_str()));
    CAE_Numerique copie(*original);
    EXPECT_NE(copie.Donne_pBoundaryPhoto(), original->Donne_pBoundaryPhoto());
    EXPECT_NE(copie.Donne_pEgalisation(), original->Donne_pEgalisation());
    original.reset();
    // 30 is LIMIT0 of section 0, the section used when the settings give no number.
    EXPECT_FLOAT_EQ(copie.Donne_pBoundaryPhoto()->Donne(0), 30.0f);
}

} // namespace
