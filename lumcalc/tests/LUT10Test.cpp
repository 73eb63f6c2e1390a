/*
 * Checks the 10-bit curves, alone and as red, green and blue triples: INI reading and writing,
 * interpolation, widening from 8 bits, composition, mapping an image and drawing. Tests that write
 * a file do so in a temporary folder of their own, and results are mostly compared entry by entry
 * in m_Lut. The expected values follow from tables of 1024 entries holding 0 to 1023, where 8-bit
 * level v sits at entry 4v.
 */
#include "ExpositionFixtures.h"

#include "lumcalc/LUT10_Coul.h"

#include "rasterlib/LUT.h"
#include "rasterlib/LUT_Coul.h"
#include "rasterlib/LutColours.h"

#include "platform/memory_surface.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

using fixtures::Dossier;
using fixtures::Rgb;

struct PointAttendu
{
    int entree;
    int sortie;
};

struct CasInterpole
{
    const char* nom;
    std::string section;
    std::vector<PointAttendu> points;
};

class LectureInterpolee : public ::testing::TestWithParam<CasInterpole>
{
};

TEST_P(LectureInterpolee, GivesTheExpectedEntries)
{
    Dossier dossier;
    const std::string fichier = dossier.write("Ae.cst", "[LUT_SOURCE]\n" + GetParam().section);
    CLUT10 courbe;
    // Preparation comes before the reading. Points that the section does not give are then filled
    // by interpolation, with 0 and 1023 as the ends when those are missing too.
    courbe.InitInterpolation();
    EXPECT_TRUE(courbe.Lecture_INI_Interpole(fichier.c_str(), "LUT_SOURCE", "V%d"));
    for (const PointAttendu& p : GetParam().points)
        EXPECT_EQ(courbe.m_Lut[p.entree], p.sortie) << "entry " << p.entree;
}

// With only V512=100, entry 3 is 300 / 512 = 0.59 and becomes 1, and entry 768 is 100 + 923 * 256
// / 511 = 562.4 and becomes 562. With 1023 held at entry 100 and 0 at entry 200, entry 150 is
// 511.5 and rounds to 512.
INSTANTIATE_TEST_SUITE_P(
    Courbes, LectureInterpolee,
    ::testing::Values(
        // One point: two straight runs, halves rounded up.
        CasInterpole{"SeulPoint512",
                     "V512=100\n",
                     {{0, 0}, {1, 0}, {3, 1}, {256, 50}, {512, 100}, {768, 562}, {1023, 1023}}},
        CasInterpole{"SectionVide", "", {{0, 0}, {1, 1}, {500, 500}, {1023, 1023}}},
        // A stored curve cannot reach past the 10-bit range, in either direction.
        CasInterpole{"ValeursHorsPlage", "V100=5000\nV200=-5\n", {{100, 1023}, {200, 0}, {150, 512}}},
        // 65535 marks a point left open: it is interpolated like a missing one.
        CasInterpole{"ValeurAbsente", "V0=0\nV512=65535\nV1023=1023\n", {{512, 512}}},
        CasInterpole{"BornesDonnees", "V0=1023\nV1023=0\n", {{0, 1023}, {1023, 0}, {511, 512}, {512, 511}}}),
    [](const auto& info) { return std::string(info.param.nom); });

// Level 255 lands on entry 4 * 255 = 1020. There is no higher level to interpolate towards, so the
// last three entries repeat its value instead of climbing to 1023.
TEST(LUT10, WideningTheIdentityStopsAt1020)
{
    CLUT10 courbe;
    courbe = CLUT();
    for (int i = 0; i <= 1019; ++i)
        ASSERT_EQ(courbe.m_Lut[i], i);
    for (int i = 1020; i <= 1023; ++i)
        EXPECT_EQ(courbe.m_Lut[i], 1020);
}

TEST(LUT10, WideningInterpolatesBetweenLevels)
{
    unsigned char marches[256] = {};
    // Level 1 becomes 400 at entry 4. Its neighbours are 0, so the curve climbs and falls by a
    // quarter of that, 100, per entry.
    marches[1] = 100;
    CLUT10 courbe;
    courbe = CLUT(marches);
    // Entries 0..3 run from level 0 towards level 1, 4..7 from level 1 back towards 0.
    const int attendus[8] = {0, 100, 200, 300, 400, 300, 200, 100};
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(courbe.m_Lut[i], attendus[i]) << i;
}

TEST(LUT10, ComposingWithTheIdentityOnEitherSideKeepsTheCurve)
{
    std::uint16_t valeurs[CLUT10::TAILLE];
    // Multiplying by an odd number modulo 1024 gives every value exactly once, in scrambled order,
    // so a misplaced entry cannot go unnoticed.
    for (int i = 0; i < CLUT10::TAILLE; ++i)
        valeurs[i] = static_cast<std::uint16_t>((i * 7 + 13) % 1024);
    const CLUT10 courbe(valeurs);

    CLUT10 avant;
    avant *= courbe;
    CLUT10 apres(courbe);
    apres *= CLUT10();
    for (int i = 0; i < CLUT10::TAILLE; ++i)
    {
        ASSERT_EQ(avant.m_Lut[i], valeurs[i]);
        ASSERT_EQ(apres.m_Lut[i], valeurs[i]);
    }
    EXPECT_TRUE(CLUT10().IsLinear45());
    EXPECT_FALSE(courbe.IsLinear45());
}

// Entry 0 is inverted to 1023, then halved to 511. The other order would halve 0 and invert it to
// 1023, so the result tells the two orders apart.
TEST(LUT10, CompositionAppliesThisCurveFirst)
{
    std::uint16_t inverse[CLUT10::TAILLE];
    std::uint16_t moitie[CLUT10::TAILLE];
    for (int i = 0; i < CLUT10::TAILLE; ++i)
    {
        inverse[i] = static_cast<std::uint16_t>(1023 - i);
        moitie[i] = static_cast<std::uint16_t>(i / 2);
    }
    CLUT10 courbe(inverse);
    courbe *= CLUT10(moitie);
    EXPECT_EQ(courbe.m_Lut[0], 511);
    EXPECT_EQ(courbe.m_Lut[1023], 0);
    // A curve composed with itself reads its old entries.
    CLUT10 double_(inverse);
    // Overwriting entries while reading them would break this: entry 0 becomes 0 first, and entry
    // 1023, which looks up entry 0, would then get 0 instead of 1023.
    double_ *= double_;
    EXPECT_TRUE(double_.IsLinear45());
}

TEST(LUT10, PointsOutsideTheTableAreIgnored)
{
    CLUT10 courbe;
    courbe.InitInterpolation();
    // An index outside the table is dropped, not moved to the nearest end, or entry 0 would read
    // 500. A value out of range is clamped instead: 9999 is stored as 1023.
    courbe.SetValeurInterpolation(-4, 500);
    courbe.SetValeurInterpolation(4000, 500);
    courbe.SetValeurInterpolation(512, 9999);
    courbe.CalculInterpolation();
    EXPECT_EQ(courbe.m_Lut[0], 0);
    EXPECT_EQ(courbe.m_Lut[512], 1023);
    EXPECT_EQ(courbe.m_Lut[1023], 1023);
}

// lu is the expected return value of the reading, and entree0 holds the three channel values
// expected at entry 0.
struct CasTriple
{
    const char* nom;
    std::string valeur0;
    bool lu;
    Rgb entree0;
};

class LectureTriple : public ::testing::TestWithParam<CasTriple>
{
};

// Builds a full section whose key 0 holds the case's text and every other key n "n,n,n".
std::string sectionComplete(const std::string& valeur0, int manquante = -1)
{
    std::string texte = "[RGBLut]\n";
    for (int n = 0; n < CLUT10::TAILLE; ++n)
    {
        // The default of -1 matches no n, so the section is then complete.
        if (n == manquante)
            continue;
        texte += "RGB" + std::to_string(n) + "=" +
                 (n == 0 ? valeur0 : std::to_string(n) + "," + std::to_string(n) + "," + std::to_string(n)) +
                 "\n";
    }
    return texte;
}

TEST_P(LectureTriple, ReadsKeyZero)
{
    Dossier dossier;
    const std::string fichier = dossier.write("lut.ini", sectionComplete(GetParam().valeur0));
    CLUT10_Coul lut;
    EXPECT_EQ(lut.Lecture_INI(fichier.c_str(), "RGBLut"), GetParam().lu);
    EXPECT_EQ((Rgb{lut.m_LutRouge.m_Lut[0], lut.m_LutVert.m_Lut[0], lut.m_LutBleu.m_Lut[0]}),
              GetParam().entree0);
}

// Semicolon, colon and comma all separate the parts. Values are held to the 10-bit range: 5000
// becomes 1023 and -7 becomes 0.
INSTANTIATE_TEST_SUITE_P(Valeurs, LectureTriple,
                         ::testing::Values(CasTriple{"Separateurs", "1;2:3", true, {1, 2, 3}},
                                           CasTriple{"Virgules", "4,5,6", true, {4, 5, 6}},
                                           CasTriple{"HorsPlage", "5000,-7,1023", true, {1023, 0, 1023}},
                                           // Fewer than three parts stop the reading at once.
                                           CasTriple{"DeuxParties", "8,9", false, {0, 0, 0}}),
                         [](const auto& info) { return std::string(info.param.nom); });

TEST(LUT10_Coul, ReadingStopsAtTheFirstMissingKeyAndKeepsTheRest)
{
    Dossier dossier;
    const std::string fichier = dossier.write("lut.ini", sectionComplete("0,0,0", 10));
    std::uint16_t anciennes[CLUT10::TAILLE];
    // 777 differs from what a complete section would give at the entries checked, so it shows
    // which ones were left unwritten.
    for (int i = 0; i < CLUT10::TAILLE; ++i)
        anciennes[i] = 777;
    CLUT10 ancienne(anciennes);
    CLUT10_Coul lut(ancienne, ancienne, ancienne);
    // Keys 0 to 9 are stored before key 10 turns out to be missing. The false return does not undo
    // them, so the caller is left with a mix of new and old entries.
    EXPECT_FALSE(lut.Lecture_INI(fichier.c_str(), "RGBLut"));
    EXPECT_EQ(lut.m_LutVert.m_Lut[9], 9);
    EXPECT_EQ(lut.m_LutVert.m_Lut[10], 777);
    EXPECT_EQ(lut.m_LutBleu.m_Lut[1023], 777);
}

TEST(LUT10_Coul, WrittenCurvesReadBackWithTheirNames)
{
    Dossier dossier;
    const std::string fichier = dossier.file("lut.ini");
    std::uint16_t valeurs[CLUT10::TAILLE];
    for (int i = 0; i < CLUT10::TAILLE; ++i)
        valeurs[i] = static_cast<std::uint16_t>(1023 - i);
    // Red and blue are inverted while green is the identity, so key 1 must read 1022,1,1022 and a
    // green curve written in the wrong place would show.
    CLUT10_Coul ecrite{CLUT10{valeurs}, CLUT10{}, CLUT10{valeurs}};
    ecrite.Sauvegarde_INI(fichier.c_str(), "Courbes");
    EXPECT_EQ(ecrite.Donne_Section(), "Courbes");
    EXPECT_NE(testsupport::read_file(fichier).find("RGB1=1022,1,1022"), std::string::npos);

    const CLUT10_Coul relue(fichier.c_str(), "Courbes");
    for (int i = 0; i < CLUT10::TAILLE; ++i)
    {
        ASSERT_EQ(relue.m_LutRouge.m_Lut[i], 1023 - i);
        ASSERT_EQ(relue.m_LutVert.m_Lut[i], i);
    }
    EXPECT_EQ(relue.Donne_Fichier(), fichier);
    // A null section name falls back to RGBLut, although this file was saved with the section
    // Courbes.
    EXPECT_EQ(CLUT10_Coul(fichier.c_str(), nullptr).Donne_Section(), "RGBLut");
}

TEST(LUT10_Coul, AssignmentCopiesCurvesNotNames)
{
    CLUT10_Coul nommee("a.ini", "A");
    CLUT10_Coul autre;
    autre.m_LutRouge.m_Lut[5] = 900;
    // Only the tables come over; the target stays tied to its own file and section.
    nommee = autre;
    EXPECT_EQ(nommee.m_LutRouge.m_Lut[5], 900);
    EXPECT_EQ(nommee.Donne_Section(), "A");
    EXPECT_EQ(nommee.Donne_Fichier(), "a.ini");
}

TEST(LUT10_Coul, ProcessMapsEachChannelThroughEntryFourV)
{
    std::uint16_t moitie[CLUT10::TAILLE];
    for (int i = 0; i < CLUT10::TAILLE; ++i)
        moitie[i] = static_cast<std::uint16_t>(i / 2);
    const CLUT10_Coul lut{CLUT10{moitie}, CLUT10{}, CLUT10{moitie}};
    // Level v is looked up at entry 4v and the result divided by 4. 200 reads entry 800, which
    // holds 400, and gives 100; 255 reads entry 1020, which holds 510, and gives 127 with the
    // fraction dropped. The pixel checked is the last one of the last row.
    auto image = fixtures::uni(5, 3, Rgb{200, 201, 255});
    ASSERT_TRUE(lut.Process(image.get()));
    EXPECT_EQ(fixtures::pixel(*image, 4, 2), (Rgb{100, 201, 127}));

    CDib gris(4, 4, 8);
    gris.GetBits()[0] = 200;
    // An 8-bit image is refused with its first byte unchanged, and null gives false as well.
    EXPECT_FALSE(lut.Process(&gris));
    EXPECT_EQ(gris.GetBits()[0], 200);
    EXPECT_FALSE(lut.Process(nullptr));
}

TEST(LUT10_Coul, WideningAnEightBitTriple)
{
    CLUT_Coul lut8;
    // Entry 1016 keeps 1016 from level 254 and entry 1020 drops to 0, so entry 1018, halfway
    // between them, is 508.
    lut8.m_LutRouge.m_Lut[255] = 0;
    CLUT10_Coul lut;
    lut = lut8;
    EXPECT_EQ(lut.m_LutRouge.m_Lut[1020], 0);
    EXPECT_EQ(lut.m_LutRouge.m_Lut[1018], 508);
    EXPECT_EQ(lut.m_LutVert.m_Lut[1020], 1020);
}

TEST(LUT10_Coul, DisplayDrawsTheFrameAndTheThreeCurves)
{
    platform::MemorySurface surface(120, 120, RGB(0, 0, 0));
    std::uint16_t zero[CLUT10::TAILLE] = {};
    const CLUT10_Coul lut{CLUT10{}, CLUT10{zero}, CLUT10{zero}};
    CRect rect(10, 10, 110, 110);
    lut.Display(&surface, &rect);
    // The rectangle is also an output: it comes back smaller by the one-pixel frame on each side.
    EXPECT_EQ(rect, CRect(11, 11, 109, 109));
    EXPECT_EQ(surface.getPixel(50, 10), lut_couleurs::CADRE_CLAIR);
    EXPECT_EQ(surface.getPixel(10, 50), lut_couleurs::CADRE_CLAIR);
    // The right and bottom of a CRect lie just outside it, so the last framed column and row are
    // 109.
    EXPECT_EQ(surface.getPixel(109, 50), lut_couleurs::CADRE_SOMBRE);
    EXPECT_EQ(surface.getPixel(10, 109), lut_couleurs::CADRE_SOMBRE);
    // The identity runs up from the bottom left corner; the flat curves lie on the bottom edge, blue last.
    EXPECT_EQ(surface.getPixel(60, 60), lut_couleurs::COURBE_ROUGE);
    // Both zero curves run along row 109, over the dark frame line.
    EXPECT_EQ(surface.getPixel(60, 109), lut_couleurs::COURBE_BLEUE);
    EXPECT_EQ(surface.getPixel(60, 108), RGB(0, 0, 0));
}

} // namespace
