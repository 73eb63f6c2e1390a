/*
 * Checks how CAEParam exchanges its settings with a constants file and how it holds its curves,
 * step images and output names. The file tests write a small file in a folder of their own, read
 * it with eIniLecture, and look at both the getters and the text left on disk. CLES_PAR_DEFAUT
 * ties them together: it is the expected content after a first reading, the list of keys to attack
 * with absurd values, and the expected number of keys after a save.
 */
#include "ExpositionFixtures.h"

#include "lumcalc/AEParam.h"

#include "rasterlib/LUT_Coul.h"

#include "platform/profile.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

using fixtures::Dossier;

// Order and spelling both count, since the pairs are compared one by one with the file. Real
// numbers carry six decimals, as the class writes them.
const std::vector<std::pair<std::string, std::string>> CLES_PAR_DEFAUT = {
    {"GRIS128_1", "78"},
    {"DENSITE_CIBLE", "78"},
    {"POIDS_SOMBRE", "1"},
    {"POIDS_MEDIANE", "1"},
    {"POIDS_CLAIRE", "1"},
    {"SEUIL_DELTA_ND", "-34"},
    {"POIDS_W_COMPRESSION", "30"},
    {"DELTA_SPOT", "-10"},
    {"SEUIL_MASQUE", "10"},
    {"SEUIL_VOILEE", "220"},
    {"TAILLE_LIM_ILOT", "25"},
    {"AMORTISEMENT_CJ", "75"},
    {"POURCENT_HAUT_ECRETE", "30"},
    {"POURCENT_DYNAMIQUE", "80"},
    {"ECRETAGE_ANALYSE_COULEUR_BAS", "10"},
    {"ECRETAGE_ANALYSE_COULEUR_HAUT", "15"},
    {"CHA_SEUIL_ALGO_CIEL", "10"},
    {"BA_ECART_MIN", "50"},
    {"BA_DENSITE_MAX", "160"},
    {"PUISSANCE_POIDS_ECARTS_COULEURS", "1.000000"},
    {"S1_PHOTO", "0.200000"},
    {"S2_PHOTO", "0.730000"},
    {"PndGen", "1.000000"},
    {"ShiftNormal", "23"},
    {"aCoefUnderBl", "0.008000"},
    {"aCoefUnderN", "0.014400"},
    {"LimNulBl", "30"},
    {"LimMaxBl", "140"},
    {"LimNulN", "30"},
    {"LimMaxN", "140"},
    {"bEgalisation", "1"},
    {"bAnalyseCouleur", "1"},
    {"bAnalyseContraste", "1"},
    {"DensiteMoyenneNega", "1.370000"},
    {"DensiteMoyenneDiapo", "0.980000"},
    {"GammaMoyenNega", "-0.600000"},
    {"GammaMoyenDiapo", "1.500000"},
};

TEST(AEParam, AFirstReadingCompletesTheFileWithEveryDefault)
{
    Dossier dossier;
    // The file starts with a foreign section, to show that completing the settings leaves it
    // alone.
    const std::string fichier = dossier.write("Ae.cst", "[RGBLut]\nRGB0=0,0,0\n");
    CAEParam param;
    // The constructor and the file default differ for this key, 70 against 30, so the change shows
    // that reading stores the file default.
    EXPECT_EQ(param.GetPoidsWCompression(), 70);
    param.Echange_INI(fichier.c_str(), eIniLecture);
    EXPECT_EQ(param.GetPoidsWCompression(), 30);
    EXPECT_EQ(param.GetDensiteCible(), 78);
    EXPECT_EQ(param.GetSeuilVoilee(), 220);
    EXPECT_FLOAT_EQ(param.GetS2Photo(), 0.73f);
    EXPECT_FLOAT_EQ(param.GetGammaMoyenNega(), -0.6f);

    const platform::ProfilePairs cles = platform::profile_section(fichier, "Settings");
    ASSERT_EQ(cles.size(), CLES_PAR_DEFAUT.size());
    for (std::size_t i = 0; i < cles.size(); ++i)
        EXPECT_EQ(cles[i], CLES_PAR_DEFAUT[i]) << i;
    EXPECT_EQ(platform::profile_read(fichier, "RGBLut", "RGB0"), "0,0,0");
}

TEST(AEParam, PresentKeysAreReadAndNotRewritten)
{
    Dossier dossier;
    const std::string fichier =
        dossier.write("Ae.cst", "[Settings]\nDENSITE_CIBLE=90\nS1_PHOTO=0.25\nPOIDS_CLAIRE=3\nPndGen=0\n");
    // The short text 0.25 is the witness: rewriting the key would have turned it into 0.250000.
    // PndGen=0 shows that a zero in the file is not taken for an absent key.
    CAEParam param;
    param.Echange_INI(fichier.c_str(), eIniLecture);
    EXPECT_EQ(param.GetDensiteCible(), 90);
    EXPECT_FLOAT_EQ(param.GetS1Photo(), 0.25f);
    EXPECT_EQ(param.GetPoidsTranches(2), 3);
    EXPECT_FLOAT_EQ(param.GetPndGen(), 0.0f);
    EXPECT_EQ(platform::profile_read(fichier, "Settings", "S1_PHOTO"), "0.25");
}

TEST(AEParam, AReadOnlyFolderStillReadsDefaults)
{
    Dossier dossier;
    const std::string fichier = dossier.file("absent/Ae.cst");
    CAEParam param;
    // Starts from a value that is not the default, so 78 can come from the reading alone.
    param.SetDensiteCible(5);
    param.Echange_INI(fichier.c_str(), eIniLecture);
    EXPECT_EQ(param.GetDensiteCible(), 78);
    EXPECT_EQ(param.GetPoidsWCompression(), 30);
}

TEST(AEParam, WrittenValuesReadBack)
{
    Dossier dossier;
    const std::string fichier = dossier.file("Ae.cst");
    CAEParam ecrit;
    ecrit.SetDensiteCible(91);
    ecrit.SetSeuilDeltaND(-12);
    ecrit.SetPoidsTranches(1, 4);
    ecrit.SetPuissancePoidsEcartCouleurs(2.5f);
    // Seven decimals go in and six are stored, hence 0.012346 and a tolerance below.
    ecrit.SetaCoefUnderN(0.0123456f);
    ecrit.SetbAnalyseCouleur(0);
    ecrit.SetGammaMoyenDiapo(1.75f);
    ecrit.Echange_INI(fichier.c_str(), eIniEcriture);

    CAEParam lu;
    lu.Echange_INI(fichier.c_str(), eIniLecture);
    EXPECT_EQ(lu.GetDensiteCible(), 91);
    EXPECT_EQ(lu.GetSeuilDeltaND(), -12);
    EXPECT_EQ(lu.GetPoidsTranches(1), 4);
    EXPECT_FLOAT_EQ(lu.GetPuissancePoidsEcartCouleurs(), 2.5f);
    EXPECT_NEAR(lu.GetaCoefUnderN(), 0.012346f, 1e-6);
    EXPECT_EQ(lu.GetbAnalyseCouleur(), 0);
    EXPECT_FLOAT_EQ(lu.GetGammaMoyenDiapo(), 1.75f);
    // The save wrote the constructor's 70; a key present in the file wins over the default of 30.
    EXPECT_EQ(lu.GetPoidsWCompression(), 70);
    EXPECT_EQ(platform::profile_keys(fichier, "Settings").size(), CLES_PAR_DEFAUT.size());
}

// Each numeric key with values no use of it can take: the warning names the file and the key, and
// saving afterwards writes the key's default.
TEST(AEParam, OverflowingAndAbsurdValuesAreRefusedWithAWarningAndTheDefaultKept)
{
    Dossier dossier;
    for (const auto& [cle, defaut] : CLES_PAR_DEFAUT)
        for (const char* absurde : {"2147483647", "1e30", "nan"})
        {
            // Each round replaces the file with one bad key, so the warning can concern no other
            // setting.
            const std::string fichier = dossier.write("Ae.cst", "[Settings]\n" + cle + "=" + absurde + "\n");
            CAEParam param;
            testing::internal::CaptureStderr();
            param.Echange_INI(fichier.c_str(), eIniLecture);
            const std::string avertissement = testing::internal::GetCapturedStderr();
            EXPECT_NE(avertissement.find(fichier), std::string::npos) << cle << "=" << absurde;
            EXPECT_NE(avertissement.find(cle + "=" + absurde), std::string::npos) << avertissement;

            // Saving to a second file shows what the object holds, not the text that the first
            // file still contains.
            const std::string sauve = dossier.file("sauve.cst");
            param.Echange_INI(sauve.c_str(), eIniEcriture);
            EXPECT_EQ(platform::profile_read(sauve, "Settings", cle), defaut) << cle << "=" << absurde;
        }
}

// An empty error stream shows that these bounds are inclusive: 100 and 0 percent, 1 for S2 and 0
// for a flag pass without a warning.
TEST(AEParam, ValuesAtTheEndsOfTheirRangeAreTakenSilently)
{
    Dossier dossier;
    const std::string fichier = dossier.write(
        "Ae.cst",
        "[Settings]\nPOURCENT_HAUT_ECRETE=100\nECRETAGE_ANALYSE_COULEUR_BAS=0\nS2_PHOTO=1\nbEgalisation=0\n");
    CAEParam param;
    testing::internal::CaptureStderr();
    param.Echange_INI(fichier.c_str(), eIniLecture);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(param.GetPourcentHautEcrete(), 100);
    EXPECT_EQ(param.GetEcretageAnalyseCouleurBas(), 0);
    EXPECT_FLOAT_EQ(param.GetS2Photo(), 1.0f);
    EXPECT_EQ(param.GetbEgalisation(), 0);
}

// An image is offered at index 0, yet the getter answers null there as well as at the other
// indices tried, negative one included.
TEST(AEParam, StepImagesAreNeverHeld)
{
    CAEParam param;
    CDib image(4, 4, 24);
    param.SetpDibEtape(0, &image);
    for (int i : {-1, 0, 3, 4})
        EXPECT_EQ(param.GetpDibEtape(i), nullptr) << i;
}

// The same names are given twice; they are stored on the call whose flag is true. GetbOutput still
// answers false after it.
TEST(AEParam, OutputFolderChangesOnlyWithTheFlag)
{
    CAEParam param;
    param.SetOutput(false, "dossier", "nom");
    EXPECT_STREQ(param.GetOutputDir(), "");
    param.SetOutput(true, "dossier", "nom");
    EXPECT_STREQ(param.GetOutputDir(), "dossier");
    EXPECT_STREQ(param.GetOutputNom(), "nom");
    EXPECT_FALSE(param.GetbOutput());
}

TEST(AEParam, SourceCurvesAndCopies)
{
    CLUT_Coul lut8;
    // Widening multiplies both index and value by four: entry 10 holding 20 becomes entry 40
    // holding 80. Red was not touched and stays the identity, 40 to 40.
    lut8.m_LutBleu.m_Lut[10] = 20;
    CAEParam param;
    param.SetLutSourceScan(lut8);
    EXPECT_EQ(param.GetLut10SourceScan().m_LutBleu.m_Lut[40], 80);
    EXPECT_EQ(param.GetLut10SourceScan().m_LutRouge.m_Lut[40], 40);

    // A single 10-bit curve fills the channels; green is the one looked at.
    std::uint16_t plat[CLUT10::TAILLE] = {};
    param.SetLut10SourceScan(CLUT10(plat));
    EXPECT_EQ(param.GetLut10SourceScan().m_LutVert.m_Lut[500], 0);

    // Writing into the copy and finding the source still at 0 shows that curves and histogram are
    // not shared.
    CAEParam copie(param);
    copie.GetLut10SourceScan().m_LutVert.m_Lut[500] = 7;
    copie.GetHist()[3] = 9;
    EXPECT_EQ(param.GetLut10SourceScan().m_LutVert.m_Lut[500], 0);
    EXPECT_EQ(param.GetHist()[3], 0);
    // Getters hand out the field itself.
    param.GetSeuilMasque() = 12;
    EXPECT_EQ(param.GetSeuilMasque(), 12);
}

} // namespace
