/*
 * Pins colour correction at three levels: the 256-entry table of each channel, the pixels that
 * Apply writes, and the text and ini forms of the seven values. The curve settings are static to
 * CCorrectCoul, so tests that depend on them use a fixture that reloads the shipped settings
 * before and after each test. Table tests read the curves through a probe subclass, while pixel
 * tests run Apply on small bitmaps. Larger saturation pictures are compared with a direct
 * per-pixel formula kept here as the reference.
 */
#include "rasterfx/CorrectCoul.h"

#include "FxTestSupport.h"
#include "ReglagesCorrections.h"

#include "platform/profile.h"
#include "testsupport/ScopedEnv.h"
#include "testsupport/TempFolder.h"

#include <gtest/gtest.h>

#include <climits>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <string>

using fxtest::Bgr;

namespace
{

// Reaches the protected table builder.
class SondeCorrectCoul : public CCorrectCoul
{
  public:
    using CCorrectCoul::CCorrectCoul;

    // Returns the tables in red, green, blue order, the order Canal indexes. nonId receives the
    // builder's result, which is true as soon as one channel differs from the identity; the other
    // tables must then still be filled, as the Red1 cases check on green and blue.
    std::array<std::array<unsigned char, 256>, 3> Tables(bool* nonId = nullptr) const
    {
        // Zeroed first, so the entries have a defined value even where the builder writes nothing.
        std::array<std::array<unsigned char, 256>, 3> t{};
        const bool ok = Donne_Luts_SiNonId(t[0].data(), t[1].data(), t[2].data());
        if (nonId)
            *nonId = ok;
        return t;
    }
};

const char* const PARAMETRES_DEFAUT = "[LUMINOSITY_CONTRAST]\nLINEARISATION=0\nCOEFF_CHROMA=3.0\n"
                                      "COEFF_DENSITY=6.0\nCOEFF_CONTRAST=5.0\n";
const char* const CONSTANTES_DEFAUT = "[LUMINOSITY_CONTRAST]\nPIVOT=127.5\nL_PIVOT=127.5\n";

// Every test starts from the shipped settings, whatever an earlier test loaded.
class CorrectCoulTest : public ::testing::Test
{
  protected:
    // A fatal failure here makes gtest skip the test body, so no test runs on settings that failed
    // to load.
    void SetUp() override { ASSERT_TRUE(Reinitialise(PARAMETRES_DEFAUT, CONSTANTES_DEFAUT)); }
    // The settings outlive the fixture, so they are put back for tests that do not derive from it.
    void TearDown() override { Reinitialise(PARAMETRES_DEFAUT, CONSTANTES_DEFAUT); }

    // Writes both texts to files and loads them, returning what Initialise returns. A test may
    // call it again after SetUp: the same two file names are used and the new settings replace the
    // current ones if they are accepted.
    bool Reinitialise(const std::string& parametres, const std::string& constantes)
    {
        const std::string p = dossier.write("p.ini", parametres);
        const std::string c = dossier.write("c.cst", constantes);
        return CCorrectCoul::Initialise(p.c_str(), c.c_str());
    }

    testsupport::TempFolder dossier;
};

enum Canal
{
    Rouge = 0,
    Vert = 1,
    Bleu = 2
};

// One point of one curve: entry entree of the table for canal must hold sortie. nom becomes part
// of the gtest name, so it must be unique in the suite and made of letters, digits and
// underscores.
struct CasTable
{
    const char* nom;
    tagCORRECTCOUL correction;
    Canal canal;
    int entree;
    int sortie;
};

// Joins the fixture that resets the settings with a gtest parameter, so each table entry is
// checked from the shipped curve.
class CorrectCoulTableTest : public CorrectCoulTest, public ::testing::WithParamInterface<CasTable>
{
};

TEST_P(CorrectCoulTableTest, EntryMatchesCurve)
{
    const CasTable& c = GetParam();
    const SondeCorrectCoul sonde(&c.correction);
    bool nonId = false;
    const auto t = sonde.Tables(&nonId);
    // Without this check an identity result would go unnoticed in cases whose expected output
    // equals the input, such as green under Red1.
    ASSERT_TRUE(nonId);
    EXPECT_EQ(t[c.canal][c.entree], c.sortie);
}

// density, red, green, blue, contrast, saturation, flash
constexpr tagCORRECTCOUL ROUGE1{0, 1, 0, 0, 0, 0, 0};
constexpr tagCORRECTCOUL CONTRASTE_P9{0, 0, 0, 0, 9, 0, 0};
constexpr tagCORRECTCOUL CONTRASTE_M9{0, 0, 0, 0, -9, 0, 0};
constexpr tagCORRECTCOUL DENSITE1{1, 0, 0, 0, 0, 0, 0};
constexpr tagCORRECTCOUL FLASH2{0, 0, 0, 0, 0, 0, 2};

// With the shipped coefficients one step of red lifts mid-range entries by 3 (100 to 103) and one
// step of density lowers them by 6 (100 to 94). The shift fades toward the ends, so 200 gains only
// 2 under red and 255 stays 255. Contrast turns around the pivot 127.5, hence 128 barely moves.
// Flash 2 scales by 0.9 and so also lowers white: 255 * 0.9 = 229.5, stored as 230.
INSTANTIATE_TEST_SUITE_P(
    ShippedSettings, CorrectCoulTableTest,
    ::testing::Values(
        CasTable{"Red1_0", ROUGE1, Rouge, 0, 0}, CasTable{"Red1_100", ROUGE1, Rouge, 100, 103},
        CasTable{"Red1_128", ROUGE1, Rouge, 128, 131}, CasTable{"Red1_200", ROUGE1, Rouge, 200, 202},
        CasTable{"Red1_255", ROUGE1, Rouge, 255, 255}, CasTable{"Red1_GreenIdentity", ROUGE1, Vert, 100, 100},
        CasTable{"Red1_BlueIdentity", ROUGE1, Bleu, 200, 200},
        CasTable{"ContrastPlus9_64", CONTRASTE_P9, Vert, 64, 29},
        CasTable{"ContrastPlus9_100", CONTRASTE_P9, Vert, 100, 75},
        CasTable{"ContrastPlus9_128", CONTRASTE_P9, Vert, 128, 129},
        CasTable{"ContrastPlus9_200", CONTRASTE_P9, Vert, 200, 234},
        CasTable{"ContrastMinus9_64", CONTRASTE_M9, Bleu, 64, 93},
        CasTable{"ContrastMinus9_200", CONTRASTE_M9, Bleu, 200, 168},
        CasTable{"Density1_100", DENSITE1, Rouge, 100, 94},
        CasTable{"Density1_128", DENSITE1, Rouge, 128, 122},
        CasTable{"Density1_200", DENSITE1, Rouge, 200, 195},
        CasTable{"Density1_255", DENSITE1, Rouge, 255, 255}, CasTable{"Flash2_100", FLASH2, Rouge, 100, 90},
        CasTable{"Flash2_200", FLASH2, Rouge, 200, 180}, CasTable{"Flash2_255", FLASH2, Rouge, 255, 230}),
    [](const ::testing::TestParamInfo<CasTable>& info) { return std::string(info.param.nom); });

// With nothing to correct, Apply still reports success and leaves the pixels as they were.
TEST_F(CorrectCoulTest, NullCorrectionLeavesPictureAlone)
{
    CDib image = fxtest::bruit24(17, 5, 1);
    const CDib avant(image);
    EXPECT_TRUE(CCorrectCoul().Apply(&image, &image));
    EXPECT_TRUE(fxtest::memesPixels(image, avant));
}

// Density 1 takes off 6 * 1 and each colour at 2 adds 3 * 2, so the shifts cancel. The values are
// not zero, yet the tables are the identity, and the builder has to report that from the resulting
// curve. The equality holds only with the shipped coefficients 3 and 6.
TEST_F(CorrectCoulTest, DensityWithTwiceItInEachColourIsIdentity)
{
    const SondeCorrectCoul sonde(1, 2, 2, 2, 0, 0, 0);
    // Starts as true so that the expected false has to come from the builder.
    bool nonId = true;
    sonde.Tables(&nonId);
    EXPECT_FALSE(nonId);
    CDib image = fxtest::bruit24(9, 4, 2);
    const CDib avant(image);
    EXPECT_TRUE(sonde.Apply(&image, &image));
    EXPECT_TRUE(fxtest::memesPixels(image, avant));
}

TEST_F(CorrectCoulTest, SeparateDestinationGetsTablesAndSourceStays)
{
    CDib src = fxtest::uni24(3, 2, {100, 100, 100});
    CDib dst = fxtest::uni24(3, 2, {7, 7, 7});
    EXPECT_TRUE(CCorrectCoul(0, 1, 0, 0, 0, 0, 0).Apply(&src, &dst));
    // Blue and green are 100 rather than the old 7: channels without a correction are copied
    // across too.
    EXPECT_EQ(fxtest::pixel(dst, 2, 1), (Bgr{100, 100, 103}));
    EXPECT_EQ(fxtest::pixel(src, 2, 1), (Bgr{100, 100, 100}));
}

// A null correction returns true without copying, so a caller with a separate destination must
// copy the picture itself.
TEST_F(CorrectCoulTest, NullCorrectionLeavesSeparateDestinationAsItWas)
{
    CDib src = fxtest::uni24(3, 2, {100, 100, 100});
    CDib dst = fxtest::uni24(3, 2, {7, 7, 7});
    EXPECT_TRUE(CCorrectCoul().Apply(&src, &dst));
    EXPECT_EQ(fxtest::pixel(dst, 0, 0), (Bgr{7, 7, 7}));
}

struct CasSaturation
{
    const char* nom;
    int saturation;
    Bgr entree;
    Bgr sortie;
};

class CorrectCoulSaturationTest : public CorrectCoulTest, public ::testing::WithParamInterface<CasSaturation>
{
};

// Blue, green and red move away from their mean, or toward it, by the gain 1 + saturation / 10.
// The second pixel is read, so the operation has to go past the first one.
TEST_P(CorrectCoulSaturationTest, PixelKeepsMeanAndHue)
{
    const CasSaturation& c = GetParam();
    CDib image = fxtest::uni24(2, 1, c.entree);
    EXPECT_TRUE(CCorrectCoul(0, 0, 0, 0, 0, c.saturation, 0).Apply(&image, &image));
    EXPECT_EQ(fxtest::pixel(image, 1, 0), c.sortie);
}

// Plus9 has mean 150 and a gain of 1945 / 1024, just under 1.9, so 200 gives 244.97, cut to 244.
// Plus9Clipped has mean 140 and would push 250 to about 348; its gain is cut to 1070 / 1024 so
// that the largest channel ends at 254 and the others keep their proportions. Greys have no
// distance from their mean and do not move.
INSTANTIATE_TEST_SUITE_P(
    Pixels, CorrectCoulSaturationTest,
    ::testing::Values(CasSaturation{"Plus9", 9, {100, 150, 200}, {55, 150, 244}},
                      CasSaturation{"Plus9Clipped", 9, {20, 150, 250}, {14, 150, 254}},
                      CasSaturation{"Minus9", -9, {100, 150, 200}, {145, 150, 154}},
                      CasSaturation{"GreyStaysGrey", 9, {90, 90, 90}, {90, 90, 90}},
                      CasSaturation{"WhiteStaysWhite", 9, {255, 255, 255}, {255, 255, 255}},
                      // Values beyond the operator's limits still follow the formula (gain 5).
                      CasSaturation{"Plus40BeyondLimits", 40, {100, 101, 102}, {96, 101, 106}}),
    [](const ::testing::TestParamInfo<CasSaturation>& info) { return std::string(info.param.nom); });

TEST_F(CorrectCoulTest, TablesThenSaturation)
{
    // Red +1 maps 200 to 202 first; saturation then works on (100, 150, 202).
    CDib image = fxtest::uni24(1, 1, {100, 150, 200});
    CDib attendu = fxtest::uni24(1, 1, {100, 150, 202});
    // The expected pixel gets saturation alone, starting from the value the red table yields.
    // Running saturation first would use the mean of (100, 150, 200), which is 150, instead of 452
    // / 3.
    EXPECT_TRUE(CCorrectCoul(0, 0, 0, 0, 0, 9, 0).Apply(&attendu, &attendu));
    EXPECT_TRUE(CCorrectCoul(0, 1, 0, 0, 0, 9, 0).Apply(&image, &image));
    EXPECT_EQ(fxtest::pixel(image, 0, 0), fxtest::pixel(attendu, 0, 0));
}

TEST_F(CorrectCoulTest, ApplyRefusesMismatchedOrInvalidBitmaps)
{
    // Neither the tables nor the saturation are neutral here, so a refusal cannot be confused with
    // the case where there is nothing to do.
    const CCorrectCoul c(0, 1, 0, 0, 0, 3, 0);
    CDib a = fxtest::uni24(4, 4, {1, 2, 3});
    CDib plusLarge = fxtest::uni24(5, 4, {1, 2, 3});
    CDib huitBits(4, 4, 8);
    CDib vide;
    EXPECT_FALSE(c.Apply(nullptr, &a));
    EXPECT_FALSE(c.Apply(&a, nullptr));
    EXPECT_FALSE(c.Apply(&a, &plusLarge));
    EXPECT_FALSE(c.Apply(&vide, &vide));
    // An 8-bit bitmap would be walked past its rows as 24-bit pixels.
    EXPECT_FALSE(c.Apply(&huitBits, &huitBits));
    // The refused calls that had this bitmap as source or destination must not have written to it.
    EXPECT_EQ(fxtest::pixel(a, 0, 0), (Bgr{1, 2, 3}));
}

struct CasTexte
{
    const char* nom;
    int valeur;
    const char* texte;
};

class ValeurVersChaineTest : public ::testing::TestWithParam<CasTexte>
{
};

// Non-zero values carry a sign, zero has none, and spaces fill up to three characters. Three is a
// minimum: 123 becomes the four characters +123 and is not cut.
TEST_P(ValeurVersChaineTest, SignedAndPaddedToThree)
{
    EXPECT_EQ(CCorrectCoul::ValeurVersChaine(GetParam().valeur), GetParam().texte);
}

INSTANTIATE_TEST_SUITE_P(Values, ValeurVersChaineTest,
                         ::testing::Values(CasTexte{"Five", 5, "+5 "}, CasTexte{"MinusTwelve", -12, "-12"},
                                           CasTexte{"Zero", 0, "0  "},
                                           CasTexte{"HundredTwentyThree", 123, "+123"}),
                         [](const ::testing::TestParamInfo<CasTexte>& info)
                         { return std::string(info.param.nom); });

TEST(CorrectCoulTexte, AllZeroText)
{
    // Each value takes its letter and a field of three characters; one more space separates the
    // first four corrections from the last three.
    EXPECT_EQ(CCorrectCoul().Donne_strValeur(), "D0  R0  G0  B0   C0  S0  F0  ");
}

// Corrections at zero are left out, so a null correction gives an empty text. The separators
// follow each item, including the last one.
TEST(CorrectCoulTexte, NonZeroCorrectionsWithAndWithoutBrackets)
{
    const CCorrectCoul c(1, -2, 0, 0, 0, 0, 0);
    EXPECT_EQ(c.Donne_strCorrectionsNonNulles(false), "D+1 R-2 ");
    EXPECT_EQ(c.Donne_strCorrectionsNonNulles(true), "D[+1]  R[-2]  ");
    EXPECT_EQ(CCorrectCoul().Donne_strCorrectionsNonNulles(true), "");
}

TEST(CorrectCoulTexte, LettersByIndex)
{
    const CCorrectCoul c(0, 0, 0, 0, 0, 4, 0);
    EXPECT_EQ(CCorrectCoul::Donne_ChaineSelonEnum(eCorrFlash), "F");
    // 7 is one past the last correction, and gives an empty text instead of a letter.
    EXPECT_EQ(CCorrectCoul::Donne_ChaineSelonEnum(static_cast<e_CorrectCoul>(7)), "");
    // The member version gives the letter only when that correction is not zero.
    EXPECT_EQ(c.Donne_CorrectionNonNulleSelonEnum(eCorrSaturation), "S");
    EXPECT_EQ(c.Donne_CorrectionNonNulleSelonEnum(eCorrRed), "");
}

// The written text has to be readable by Affecte_Valeur. Negative, positive and two-digit values
// are mixed, and every index is compared.
TEST(CorrectCoulTexte, TextReadsBackToSameValues)
{
    const CCorrectCoul source(-19, 7, -3, 12, 9, -9, 4);
    CCorrectCoul lu;
    EXPECT_TRUE(lu.Affecte_Valeur(source.Donne_strValeur()));
    for (int i = 0; i < CCorrectCoul::NB_CORRECTIONS; ++i)
        EXPECT_EQ(lu.Donne_Value(static_cast<e_CorrectCoul>(i)),
                  source.Donne_Value(static_cast<e_CorrectCoul>(i)));
}

// Reading is all or nothing. The first text has no F, and red staying at 1 although the text holds
// R-2 shows that the values found before the gap were not stored.
TEST(CorrectCoulTexte, MissingLetterOrEmptyTextChangesNothing)
{
    CCorrectCoul c(1, 1, 1, 1, 1, 1, 1);
    EXPECT_FALSE(c.Affecte_Valeur(std::string("D+1R-2G0B0C0S0")));
    EXPECT_FALSE(c.Affecte_Valeur(std::string()));
    EXPECT_EQ(c.Density(), 1);
    EXPECT_EQ(c.Red(), 1);
    EXPECT_EQ(c.Flash(), 1);
}

TEST(CorrectCoulTexte, LongTextIsRead)
{
    // No fixed working buffer: the letters are found however long the text is.
    CCorrectCoul c;
    // G3 to F7 have no sign and are read as positive values.
    const std::string texte = std::string(400, ' ') + "D+1 R-2 G3 B4 C5 S6 F7";
    EXPECT_TRUE(c.Affecte_Valeur(texte));
    EXPECT_EQ(c.Density(), 1);
    EXPECT_EQ(c.Flash(), 7);
}

// Sums are not held to the limits: contrast reaches 55 although its maximum is 9. Donne_Min and
// Donne_Max only report the limits, so a caller that needs values in range has to apply them
// itself.
TEST(CorrectCoulValeurs, SumsValuesAndKeepsLimits)
{
    const CCorrectCoul a(1, 2, 3, 4, 5, 6, 7);
    CCorrectCoul b(10, 20, 30, 40, 50, 60, 70);
    const CCorrectCoul s = a + b;
    EXPECT_EQ(s.Density(), 11);
    EXPECT_EQ(s.Flash(), 77);
    b += a;
    EXPECT_EQ(b.Contrast(), 55);
    EXPECT_EQ(s.Donne_Min()->nDensity, -19);
    EXPECT_EQ(s.Donne_Max()->nContrast, 9);
    EXPECT_EQ(s.Donne_Min()->nFlash, -9);
}

// Indexes 9 and -1 lie outside the corrections: writing there is ignored and reading there gives
// 0. IsNull is false because blue holds 5, until Raz clears the values.
TEST(CorrectCoulValeurs, IndexAccessIgnoresOtherIndexes)
{
    CCorrectCoul c;
    c.Affecte_Value(eCorrBlue, 5);
    c.Affecte_Value(static_cast<e_CorrectCoul>(9), 3);
    EXPECT_EQ(c.Blue(), 5);
    EXPECT_EQ(c.Donne_Value(static_cast<e_CorrectCoul>(-1)), 0);
    EXPECT_FALSE(c.IsNull());
    c.Raz();
    EXPECT_TRUE(c.IsNull());
}

TEST_F(CorrectCoulTest, CorrectionsRoundTripThroughIni)
{
    const std::string f = dossier.file("corr.ini");
    // A null section name stands for CORRECT, the section read back below. The seven values differ
    // from each other, so two swapped keys would show.
    CCorrectCoul(-3, 4, -5, 6, -7, 8, -9).Sauvegarde_INI(f.c_str(), nullptr);
    CCorrectCoul lu;
    EXPECT_TRUE(lu.Lecture_INI(f.c_str(), "CORRECT"));
    EXPECT_EQ(lu.Density(), -3);
    EXPECT_EQ(lu.Red(), 4);
    EXPECT_EQ(lu.Green(), -5);
    EXPECT_EQ(lu.Blue(), 6);
    EXPECT_EQ(lu.Contrast(), -7);
    EXPECT_EQ(lu.Saturation(), 8);
    EXPECT_EQ(lu.Flash(), -9);
}

// False means that at least one key was missing, not that nothing was read: red and green are
// taken from the file. Missing corrections become 0 and do not keep the 1 they held before.
TEST_F(CorrectCoulTest, MissingKeysReadAsZeroAndReportFalse)
{
    const std::string f = dossier.write("corr.ini", "[AUTRE]\nRED=5\nGREEN=-2\n");
    CCorrectCoul lu(1, 1, 1, 1, 1, 1, 1);
    EXPECT_FALSE(lu.Lecture_INI(f.c_str(), "AUTRE"));
    EXPECT_EQ(lu.Red(), 5);
    EXPECT_EQ(lu.Green(), -2);
    EXPECT_EQ(lu.Blue(), 0);
    EXPECT_EQ(lu.Saturation(), 0);
}

// The save cannot create its file, and the test goes on past it. Reading the same path then
// reports false and leaves a null correction.
TEST_F(CorrectCoulTest, SaveIntoMissingFolderKeepsGoing)
{
    const std::string f = dossier.file("absent/corr.ini");
    CCorrectCoul(1, 2, 3, 4, 5, 6, 7).Sauvegarde_INI(f.c_str(), nullptr);
    CCorrectCoul lu;
    EXPECT_FALSE(lu.Lecture_INI(f.c_str(), nullptr));
    EXPECT_TRUE(lu.IsNull());
}

TEST_F(CorrectCoulTest, SettingsChangeTheCurve)
{
    // A chroma coefficient of 0 makes a colour correction the identity's curve.
    ASSERT_TRUE(Reinitialise("[LUMINOSITY_CONTRAST]\nCOEFF_CHROMA=0\n", CONSTANTES_DEFAUT));
    // Red 5 times a coefficient of 0 shifts nothing, where the shipped coefficient would shift by
    // 15.
    const auto t = SondeCorrectCoul(0, 5, 0, 0, 0, 0, 0).Tables();
    EXPECT_EQ(t[Rouge][100], 100);
    EXPECT_EQ(t[Rouge][200], 200);
}

TEST_F(CorrectCoulTest, LinearisationHundredGivesStraightLine)
{
    ASSERT_TRUE(Reinitialise("[LUMINOSITY_CONTRAST]\nLINEARISATION=100\n", CONSTANTES_DEFAUT));
    // Red +1: u = i + 3 on a line of slope 1 through the pivot.
    const auto t = SondeCorrectCoul(0, 1, 0, 0, 0, 0, 0).Tables();
    // On a straight line the ends are not held, so black rises to 3, and 253 + 3 = 256 is clamped
    // to 255.
    EXPECT_EQ(t[Rouge][0], 3);
    EXPECT_EQ(t[Rouge][100], 103);
    EXPECT_EQ(t[Rouge][253], 255);
}

TEST_F(CorrectCoulTest, LinearisationMovesEndPointsOut)
{
    // L = 50: k = 50/51, end points at about -98 and 353, so 0 no longer maps to 0.
    ASSERT_TRUE(Reinitialise("[LUMINOSITY_CONTRAST]\nLINEARISATION=50\n", CONSTANTES_DEFAUT));
    const auto t = SondeCorrectCoul(0, 1, 0, 0, 0, 0, 0).Tables();
    EXPECT_GT(t[Rouge][0], 0);
    // Green has no correction, so its curve stays the identity and still starts at 0.
    EXPECT_EQ(t[Vert][0], 0);
}

struct CasRefus
{
    const char* nom;
    int linearisation;
};

class CorrectCoulRefusTest : public CorrectCoulTest, public ::testing::WithParamInterface<CasRefus>
{
};

// A linearisation above 100 makes the load fail as a whole. The fixture has loaded the shipped
// settings, so entry 100 still gives 103; it would give 100 if the coefficient 0 had been taken.
TEST_P(CorrectCoulRefusTest, KeepsCurrentSettings)
{
    const std::string p = "[LUMINOSITY_CONTRAST]\nLINEARISATION=" + std::to_string(GetParam().linearisation) +
                          "\nCOEFF_CHROMA=0\n";
    EXPECT_FALSE(Reinitialise(p, CONSTANTES_DEFAUT));
    // The chroma coefficient of the refused file was not taken either.
    const auto t = SondeCorrectCoul(0, 1, 0, 0, 0, 0, 0).Tables();
    EXPECT_EQ(t[Rouge][100], 103);
}

INSTANTIATE_TEST_SUITE_P(Linearisation, CorrectCoulRefusTest,
                         ::testing::Values(CasRefus{"L101", 101}, CasRefus{"L150", 150}),
                         [](const ::testing::TestParamInfo<CasRefus>& info)
                         { return std::string(info.param.nom); });

// The level is 6 - 6 * 1 = 0, so the curve has no height left between its low end and the pivot.
// That must give a row of zeros up to entry 127, the last one below the pivot 127.5, and Apply
// must still succeed with such a table.
TEST_F(CorrectCoulTest, LevelOnLowEndPointGivesFlatSide)
{
    // Density 1 with L_PIVOT 6 puts every level on 0, the low end point's Y.
    ASSERT_TRUE(Reinitialise(PARAMETRES_DEFAUT, "[LUMINOSITY_CONTRAST]\nPIVOT=127.5\nL_PIVOT=6\n"));
    const SondeCorrectCoul c(1, 0, 0, 0, 0, 0, 0);
    bool nonId = false;
    const auto t = c.Tables(&nonId);
    ASSERT_TRUE(nonId);
    for (int i = 0; i < 128; ++i)
        EXPECT_EQ(t[Rouge][i], 0) << i;
    CDib image = fxtest::bruit24(8, 8, 3);
    EXPECT_TRUE(c.Apply(&image, &image));
}

// The mirror case: 261 - 6 * 1 = 255 meets the high end point, so entries from 128 up are flat at
// 255 while the low side still starts at 0.
TEST_F(CorrectCoulTest, LevelOnHighEndPointGivesFlatSide)
{
    ASSERT_TRUE(Reinitialise(PARAMETRES_DEFAUT, "[LUMINOSITY_CONTRAST]\nPIVOT=127.5\nL_PIVOT=261\n"));
    const auto t = SondeCorrectCoul(1, 0, 0, 0, 0, 0, 0).Tables();
    for (int i = 128; i < 256; ++i)
        EXPECT_EQ(t[Bleu][i], 255) << i;
    EXPECT_EQ(t[Bleu][0], 0);
}

TEST_F(CorrectCoulTest, MissingFilesKeepCurrentSettings)
{
    const std::string absent = dossier.file("absent.ini");
    // A missing file is not a refusal: the load returns true and keeps what is in force, unlike a
    // file with a value out of range.
    EXPECT_TRUE(CCorrectCoul::Initialise(absent.c_str(), absent.c_str()));
    const auto t = SondeCorrectCoul(0, 1, 0, 0, 0, 0, 0).Tables();
    EXPECT_EQ(t[Rouge][100], 103);
    // Reading must not create the file it did not find.
    EXPECT_FALSE(std::filesystem::exists(absent));
}

TEST_F(CorrectCoulTest, LoadReadsBothFilesUnderDataRoot)
{
    testsupport::TempFolder racine;
    racine.write("Parametres/Corrections.ini", "[LUMINOSITY_CONTRAST]\nCOEFF_CHROMA=0\n");
    racine.write("Constantes/Corrections.cst", "[LUMINOSITY_CONTRAST]\nL_PIVOT=100\n");
    // Must be set before the calls below, which find both files under this root.
    const testsupport::ScopedEnv env("TQ4400_ROOT", racine.path().string());
    EXPECT_EQ(rasterfx::fichier_parametres_corrections(),
              (racine.path() / "Parametres/Corrections.ini").string());
    EXPECT_TRUE(rasterfx::initialise_corrections());
    // The level is now 100 for every colour, whatever its correction.
    const auto t = SondeCorrectCoul(0, 3, 0, 0, 0, 0, 0).Tables();
    // A level of 100 at the pivot 127.5 pulls entry 128 under 128, which shows that the constants
    // file was read. Red equal to green shows that the parameters file was read too, since only
    // its coefficient 0 cancels red 3.
    EXPECT_LT(t[Rouge][128], 128);
    EXPECT_EQ(t[Rouge][128], t[Vert][128]);
}

} // namespace

namespace
{

// Corrections at the ends of the int range must still give a successful run. The resulting pixels
// are not pinned.
TEST_F(CorrectCoulTest, AbsurdValuesStayDefined)
{
    CDib image = fxtest::bruit24(8, 8, 6);
    EXPECT_TRUE(CCorrectCoul(INT_MAX, INT_MIN, 0, 0, 0, 0, 0).Apply(&image, &image));
    EXPECT_TRUE(CCorrectCoul(0, 0, 0, 0, 0, INT_MAX, 0).Apply(&image, &image));
}

} // namespace

namespace
{

// The saturation of one pixel step by step: mean kept, gain reduced for the pixel when a channel leaves
// 0..255.
Bgr saturationDirecte(const Bgr& p, int saturation)
{
    // The gain has to stay small for the int products below. At saturation 40, the largest used
    // here, it is 5120, and 5120 * 170 * 1024 is about 891 million, which fits.
    const int G = static_cast<int>((saturation / 10.0 + 1.0) * 1024);
    const int c[3] = {p.b, p.g, p.r};
    const int m = (p.b + p.g + p.r) * 1024 / 3;
    const int h = m * 1024;
    int d[3];
    int s[3];
    bool dehors = false;
    for (int i = 0; i < 3; ++i)
    {
        d[i] = c[i] * 1024 - m;
        // The shift rounds down, so a sum just under zero becomes -1 and counts as out of range,
        // while 255.9 becomes 255 and does not.
        s[i] = d[i] != 0 ? (h + G * d[i]) >> 20 : c[i];
        dehors = dehors || s[i] < 0 || s[i] > 255;
    }
    if (dehors)
    {
        // Takes the largest gain, up to the requested one, that keeps every channel in range. For
        // (20, 150, 250) the top channel allows 115 / 110, or 1070, and the bottom one 140 / 120,
        // or 1194, so 1070 is used. Integer division rounds the gain down, so no channel crosses
        // its bound.
        int A = G;
        for (int i = 0; i < 3; ++i)
        {
            if (d[i] > 0)
                A = std::min(A, (255 * (1 << 20) - h) / d[i]);
            else if (d[i] < 0)
                A = std::min(A, -h / d[i]);
        }
        // All channels are redone with the reduced gain, not just the one that left the range;
        // otherwise the hue would shift.
        for (int i = 0; i < 3; ++i)
            if (d[i] != 0)
                s[i] = (h + A * d[i]) >> 20;
    }
    return {s[0] & 0xFF, s[1] & 0xFF, s[2] & 0xFF};
}

class CorrectCoulSaturationImageTest : public CorrectCoulTest, public ::testing::WithParamInterface<int>
{
};

// Rows longer than the working blocks, with many clipped pixels, in place and into another bitmap.
TEST_P(CorrectCoulSaturationImageTest, EveryPixelMatchesDirectFormula)
{
    const int saturation = GetParam();
    const CDib source = fxtest::bruit24(1037, 3, 17);
    CDib enPlace(source);
    CDib autre = fxtest::uni24(1037, 3, {0, 0, 0});
    CDib copie(source);
    const CCorrectCoul c(0, 0, 0, 0, 0, saturation, 0);
    ASSERT_TRUE(c.Apply(&enPlace, &enPlace));
    ASSERT_TRUE(c.Apply(&copie, &autre));
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 1037; ++x)
        {
            const Bgr attendu = saturationDirecte(fxtest::pixel(source, x, y), saturation);
            ASSERT_EQ(fxtest::pixel(enPlace, x, y), attendu) << x << "," << y;
            ASSERT_EQ(fxtest::pixel(autre, x, y), attendu) << x << "," << y;
        }
    // Writing into another bitmap must leave the source as it was.
    EXPECT_TRUE(fxtest::memesPixels(copie, source));
}

INSTANTIATE_TEST_SUITE_P(Gains, CorrectCoulSaturationImageTest, ::testing::Values(-9, -3, 4, 9, 40),
                         [](const ::testing::TestParamInfo<int>& info) {
                             // Gtest names cannot hold a minus sign, so the sign is spelt out; -9
                             // and 9 would otherwise share a name.
                             return (info.param < 0 ? "Minus" : "Plus") +
                                    std::to_string(std::abs(info.param));
                         });

} // namespace
