/*
 * Checks 256-entry lookup tables, alone in CLUT and as a red, green and blue trio in CLUT_Coul:
 * composing them, applying them to pixels, drawing them, and storing them in INI files. Tables are
 * built from a small function through table(), so expected entries can be worked out by hand. On
 * disk a trio is one section with keys RGB0 to RGB255, each holding red, green and blue in that
 * order. Reading back either leaves entries without a key at identity or, when the last argument
 * asks for it, interpolates them. Files live in a DossierTemporaire local to the test, so no test
 * relies on another's files.
 */
#include "TestImages.h"

#include "rasterlib/LUT.h"
#include "rasterlib/LUT_Coul.h"

#include "platform/gdi_constants.h"
#include "platform/memory_surface.h"
#include "platform/profile.h"

#include "testsupport/Files.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace test_images;

namespace
{

// Takes a plain function pointer, so only lambdas without captures can be passed. The cast keeps
// the low byte of f(i).
CLUT table(int (*f)(int))
{
    unsigned char t[256];
    for (int i = 0; i < 256; ++i)
        t[i] = static_cast<unsigned char>(f(i));
    return CLUT(t);
}

} // namespace

TEST(Lut, IdentityByDefaultAndFromBytes)
{
    DossierTemporaire dossier;
    CLUT identite;
    EXPECT_TRUE(identite.IsLinear45());
    const CLUT inverse = table([](int i) { return 255 - i; });
    EXPECT_FALSE(inverse.IsLinear45());
    EXPECT_EQ(inverse.m_Lut[10], 245);
    CLUT copie(inverse);
    EXPECT_EQ(copie.m_Lut[0], 255);
    identite = inverse;
    EXPECT_EQ(identite.m_Lut[255], 0);
}

TEST(Lut, ComposingAppliesThisTableFirst)
{
    DossierTemporaire dossier;
    // Composing a table with itself catches an update done in place. Entry 85 maps to 0 (256 &
    // 0xFF), and entry 0 was 1, so the result must be 1; an ascending in-place pass would already
    // have changed entry 0 to 4.
    CLUT t = table([](int i) { return (i * 3 + 1) & 0xFF; });
    const CLUT original(t);
    t *= t;
    for (int i = 0; i < 256; ++i)
        ASSERT_EQ(t.m_Lut[i], original.m_Lut[original.m_Lut[i]]);
    CLUT demi = table([](int i) { return i / 2; });
    demi *= table([](int i) { return 255 - i; });
    // 100 is halved to 50, then inverted to 205. The opposite order would give 155 / 2 = 77.
    EXPECT_EQ(demi.m_Lut[100], 255 - 50);
}

TEST(LutCouleur, ProcessAppliesBlueGreenRedTablesToTwentyFourBits)
{
    DossierTemporaire dossier;
    // The constructor takes red, green, blue, while Bgr lists blue first. The three tables differ
    // so that a swapped channel shows up.
    CLUT_Coul luts(table([](int i) { return i / 2; }), table([](int i) { return 255 - i; }),
                   table([](int) { return 9; }));
    auto dib = codee24(5, 4);
    ASSERT_TRUE(luts.Process(dib.get()));
    // The far corner of the image is read, so a loop that stops early or steps wrongly from row to
    // row is noticed.
    const Bgr avant = attendu24(4, 3);
    EXPECT_EQ(lire24(*dib, 4, 3), (Bgr{9, 255 - avant.g, avant.r / 2}));
    auto huit = codee8(2, 2);
    // Process reports false for an 8-bit image and for a null one.
    EXPECT_FALSE(luts.Process(huit.get()));
    EXPECT_FALSE(luts.Process(nullptr));
}

TEST(LutCouleur, SavedTablesReadBack)
{
    DossierTemporaire dossier;
    const std::string fichier = dossier.file("lut.ini");
    CLUT_Coul luts(table([](int i) { return i / 2; }), table([](int i) { return 255 - i; }),
                   table([](int i) { return (i * 7) & 0xFF; }));
    EXPECT_TRUE(luts.Sauvegarde_INI(fichier.c_str(), "Courbe"));
    // Entry 3 is 3 / 2 = 1 in red, 255 - 3 = 252 in green and 3 * 7 = 21 in blue.
    EXPECT_EQ(platform::profile_read(fichier, "Courbe", "RGB3").value_or(""), "1,252,21");
    CLUT_Coul relu(fichier.c_str(), "Courbe");
    EXPECT_EQ(relu.Donne_Section(), "Courbe");
    // Null file and section fall back on those given to the constructor. Without interpolation,
    // true here goes with a section holding all 256 keys; a single key gives false in a later
    // test.
    EXPECT_TRUE(relu.Lecture_INI(nullptr, nullptr, false));
    for (int i = 0; i < 256; ++i)
    {
        ASSERT_EQ(relu.m_LutRouge.m_Lut[i], luts.m_LutRouge.m_Lut[i]);
        ASSERT_EQ(relu.m_LutVert.m_Lut[i], luts.m_LutVert.m_Lut[i]);
        ASSERT_EQ(relu.m_LutBleu.m_Lut[i], luts.m_LutBleu.m_Lut[i]);
    }
}

// A table that cannot be written says so, and the file keeps the table it had.
TEST(LutCouleur, ASaveThatCannotWriteSaysSoAndKeepsTheFile)
{
    DossierTemporaire dossier;
    CLUT_Coul luts(table([](int i) { return i / 2; }), table([](int i) { return 255 - i; }),
                   table([](int i) { return (i * 7) & 0xFF; }));
    EXPECT_FALSE(luts.Sauvegarde_INI(dossier.file("absent/lut.ini").c_str(), "Courbe")) << "no such folder";

    const std::string protege = dossier.file("protege.ini");
    dossier.write("protege.ini", "[Courbe]\nRGB3=9,9,9\n");
    std::filesystem::permissions(protege, std::filesystem::perms::owner_read);
    EXPECT_FALSE(luts.Sauvegarde_INI(protege.c_str(), "Courbe")) << "read-only";
    // Write permission is restored so that the file can be removed afterwards, which some
    // platforms refuse for a read-only file.
    std::filesystem::permissions(protege, std::filesystem::perms::owner_all);
    EXPECT_EQ(testsupport::read_file(protege), "[Courbe]\nRGB3=9,9,9\n");
}

struct CasFichier
{
    // Becomes the suffix of the test name, so it must be unique and made of letters and digits.
    const char* nom;
    // Separates a missing file from an empty one; when false, contenu is not used.
    bool existe;
    const char* contenu;
};

class LutFichierExistant : public ::testing::TestWithParam<CasFichier>
{
};

// The tables go in one rewrite of the file, which leaves on disk the bytes that writing their keys one by one
// left, whatever the file held before.
TEST_P(LutFichierExistant, SavedTablesLeaveTheBytesOfAKeyByKeyWrite)
{
    DossierTemporaire dossier;
    const CasFichier& cas = GetParam();
    const std::string unParUn = dossier.file("un_par_un.ini");
    const std::string enUneFois = dossier.file("en_une_fois.ini");
    if (cas.existe)
    {
        dossier.write("un_par_un.ini", cas.contenu);
        dossier.write("en_une_fois.ini", cas.contenu);
    }
    CLUT_Coul luts(table([](int i) { return i / 2; }), table([](int i) { return 255 - i; }),
                   table([](int i) { return (i * 7) & 0xFF; }));
    for (int i = 0; i < 256; ++i)
    {
        const std::string valeur = std::to_string(luts.m_LutRouge.m_Lut[i]) + "," +
                                   std::to_string(luts.m_LutVert.m_Lut[i]) + "," +
                                   std::to_string(luts.m_LutBleu.m_Lut[i]);
        // Builds the reference file: one profile call per key, in ascending order.
        WritePrivateProfileStringA(CLUT_Coul::SECTION_PAR_DEFAUT, ("RGB" + std::to_string(i)).c_str(),
                                   valeur.c_str(), unParUn.c_str());
        // With three null arguments the call asks Windows to flush its cached copy of the file, so
        // the bytes are on disk before they are read.
        WritePrivateProfileStringA(nullptr, nullptr, nullptr, unParUn.c_str());
    }
    luts.Sauvegarde_INI(enUneFois.c_str(), CLUT_Coul::SECTION_PAR_DEFAUT);
    const std::string attendu = testsupport::read_file(unParUn);
    // Guards the comparison below, which would also pass if both files were empty. Entry 255 gives
    // 127, 0 and 1785 & 0xFF = 249.
    EXPECT_NE(attendu.find("RGB255=127,0,249"), std::string::npos) << attendu;
    EXPECT_EQ(testsupport::read_file(enUneFois), attendu);
}

// The starting contents vary what a rewrite has to preserve or merge: a last line without a
// newline, spaces around the equals sign, a key with no value, quoted or repeated keys, a section
// repeated in another case, and a byte order mark with Windows line ends.
INSTANTIATE_TEST_SUITE_P(
    Fichiers, LutFichierExistant,
    ::testing::Values(
        CasFichier{"NoFile", false, ""}, CasFichier{"EmptyFile", true, ""},
        CasFichier{"OtherSectionsAndComments", true, "; reglages\n[Scanner]\nModele=TQ4400\n\n[Autre]\nA=1"},
        CasFichier{
            "PartOfTheTableInAnotherOrder", true,
            "[Avant]\nX=1\n[RGBLut]\nRGB3=9,9,9\nRGB0=0,255,0\n; milieu\nRGB200 = 1,2,3\n\n[Apres]\nY=2\n"},
        CasFichier{"SectionAndKeysInOtherCaseQuotedAndRepeated", true,
                   "[rgblut]\nrgb1=\"0,254,7\"\nRGB1=5,5,5\nRGB2\n[RGBLUT]\nRGB4=8,8,8\n"},
        CasFichier{"WindowsLinesAndMark", true, "\xEF\xBB\xBF[RGBLut]\r\nRGB10=1,1,1\r\n[Fin]\r\nZ=3"}),
    [](const ::testing::TestParamInfo<CasFichier>& info) { return info.param.nom; });

// The curve runs through (0, 0), (128, 200) and (255, 255). Entry 64 is halfway up the first
// segment, 100; entry 192 is 200 + 55 * 64 / 127 = 227.7, rounded to 228.
TEST(LutCouleur, SingleKeyIsInterpolatedToTheEnds)
{
    DossierTemporaire dossier;
    const std::string fichier = dossier.file("une.ini");
    ASSERT_TRUE(platform::profile_write(fichier, "RGBLut", "RGB128", "200,100,50"));
    CLUT_Coul luts;
    EXPECT_TRUE(luts.Lecture_INI(fichier.c_str(), nullptr, true));
    EXPECT_EQ(luts.m_LutRouge.m_Lut[0], 0);
    EXPECT_EQ(luts.m_LutRouge.m_Lut[128], 200);
    EXPECT_EQ(luts.m_LutRouge.m_Lut[255], 255);
    EXPECT_EQ(luts.m_LutRouge.m_Lut[64], 100);
    EXPECT_EQ(luts.m_LutRouge.m_Lut[192], 228);
    EXPECT_EQ(luts.m_LutBleu.m_Lut[128], 50);
}

TEST(LutCouleur, SingleKeyWithoutInterpolationChangesOnlyThatEntry)
{
    DossierTemporaire dossier;
    const std::string fichier = dossier.file("une.ini");
    ASSERT_TRUE(platform::profile_write(fichier, "RGBLut", "RGB128", "200,100,50"));
    CLUT_Coul luts;
    // False because the other 255 keys are absent, yet the one key found is still applied.
    EXPECT_FALSE(luts.Lecture_INI(fichier.c_str(), nullptr, false));
    for (int i = 0; i < 256; ++i)
    {
        if (i != 128)
        {
            ASSERT_EQ(luts.m_LutVert.m_Lut[i], i);
        }
    }
    EXPECT_EQ(luts.m_LutVert.m_Lut[128], 100);
}

struct CasValeur
{
    const char* nom;
    const char* valeur;
    // Expected entry 10 of each channel; 10 itself means the channel kept its identity value.
    int rouge, vert, bleu;
    // True when the text holds all three components.
    bool complet;
};

class LutValeur : public ::testing::TestWithParam<CasValeur>
{
};

TEST_P(LutValeur, ValueIsCutAtCommasSemicolonsAndColons)
{
    DossierTemporaire dossier;
    const std::string fichier = dossier.file("valeur.ini");
    ASSERT_TRUE(platform::profile_write(fichier, "RGBLut", "RGB10", GetParam().valeur));
    CLUT_Coul luts;
    luts.Lecture_INI(fichier.c_str(), nullptr, false);
    EXPECT_EQ(luts.m_LutRouge.m_Lut[10], GetParam().rouge);
    EXPECT_EQ(luts.m_LutVert.m_Lut[10], GetParam().vert);
    EXPECT_EQ(luts.m_LutBleu.m_Lut[10], GetParam().bleu);
    // Interpolating, a complete key anchors the curve at 10; an incomplete one does not.
    CLUT_Coul interpole;
    EXPECT_TRUE(interpole.Lecture_INI(fichier.c_str(), nullptr, true));
    // Compares two booleans, so an incomplete key must not take effect: for "7,8" the red entry
    // must differ from 7. The test on 10 allows for an expected red equal to the identity value,
    // where both outcomes look alike.
    EXPECT_EQ(interpole.m_LutRouge.m_Lut[10] == GetParam().rouge,
              GetParam().complet || GetParam().rouge == 10);
}

// 300 keeps its low byte, 300 - 256 = 44. In "7,8" red and green are applied and blue stays at 10.
INSTANTIATE_TEST_SUITE_P(Cas, LutValeur,
                         ::testing::Values(CasValeur{"MixedSeparators", "1;2:3", 1, 2, 3, true},
                                           CasValeur{"LowByteKept", "300,0,0", 44, 0, 0, true},
                                           CasValeur{"MissingBlue", "7,8", 7, 8, 10, false}),
                         [](const ::testing::TestParamInfo<CasValeur>& info) { return info.param.nom; });

TEST(LutCouleur, MissingFileReadsFalseAndKeepsIdentity)
{
    DossierTemporaire dossier;
    // A null section selects the default one, RGBLut.
    CLUT_Coul luts(dossier.file("absent.ini").c_str(), nullptr);
    EXPECT_EQ(luts.Donne_Section(), "RGBLut");
    EXPECT_FALSE(luts.Lecture_INI(nullptr, nullptr, false));
    EXPECT_TRUE(luts.m_LutRouge.IsLinear45());
}

TEST(LutCouleur, DisplayFramesTheBoxAndDrawsTheCurves)
{
    DossierTemporaire dossier;
    platform::MemorySurface surface(260, 260, RGB(0, 0, 0));
    CLUT_Coul luts;
    CRect rect(0, 0, 258, 258);
    luts.Display(&surface, &rect);
    // Display shrinks the caller's rectangle by the one-pixel frame. That leaves 256 by 256, one
    // pixel per entry and level: entry i lies at x = 1 + i, and value v at y = 257 - v.
    EXPECT_EQ(rect, CRect(1, 1, 257, 257));
    EXPECT_EQ(surface.getPixel(5, 0), RGB(255, 255, 255));
    EXPECT_EQ(surface.getPixel(257, 5), RGB(105, 105, 105));
    // The identity curve: the blue one is drawn last, over the others.
    EXPECT_EQ(surface.getPixel(1 + 100, 257 - 100), RGB(0, 0, 255));
    CLUT seule(table([](int) { return 0; }));
    platform::MemorySurface autre(100, 100, RGB(0, 0, 0));
    CRect zone(0, 0, 100, 100);
    seule.Display(&autre, &zone, RGB(1, 2, 3));
    // A flat zero curve lies on the rectangle's bottom edge, just outside the surface.
    EXPECT_EQ(autre.getPixel(50, 99), RGB(0, 0, 0));
    // 128 is half of the 256 levels, so in a zone 100 pixels high the line falls on row 50.
    CLUT haute(table([](int) { return 128; }));
    haute.Display(&autre, &zone, RGB(1, 2, 3));
    EXPECT_EQ(autre.getPixel(50, 50), RGB(1, 2, 3));
}
