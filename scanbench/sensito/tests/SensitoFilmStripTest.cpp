/*
 * Checks strip location, patch measure and verdict on pictures built in memory, so that expected
 * columns and densities can be worked out by hand. BandOf draws bands for LocaliseMotif, which
 * must find the frame, its direction and its up-down flag. StripSetup frames a strip from such a
 * band, after which a test writes a synthetic planar dump and measures, in that order. The verdict
 * tests need no picture and work on density tables directly. PetitsReglages, the settings text in
 * StripSetup and kDumpWidth repeat the same geometry and have to change together.
 */
#include "sensito/SensitoFilmStrip.h"

#include "rasterlib/Dib.h"
#include "testsupport/TempFolder.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <vector>

namespace
{

using namespace SensitoFilm;

// Small settings, so a band stays a few hundred columns wide.
ReglagesDetection PetitsReglages()
{
    ReglagesDetection r;
    r.tailleMotifComplet = 300;
    r.tailleMotifJaune = 21;
    // The frame takes 50 columns on one side of the mark and 200 on the other, 250 in all, which
    // is also kDumpWidth. A strip read the other way swaps the two sides.
    r.gaucheDeJaune = 50;
    r.droiteDeJaune = 200;
    r.longIdSensito = 30;
    r.crop = 10;
    r.hautRecherchePlot = 5;
    r.voffRecherchePlot = 2;
    r.debutRecherchePlot = 60;
    r.finRecherchePlot = 100;
    r.hauteur = 7;
    r.largeur = 5;
    // In patch order: D-Min, LD, HD, D-Max, Yellow.
    r.offsets = {20, 120, 60, 40, 1};
    return r;
}

constexpr int kBandHeight = 40;

// A yellow mark: blue well above red over 21 columns centred on centre; the
// strip is brighter in blue on the side its pattern runs to.
struct Mark
{
    int centre;
    int orientation = 0;
    // Blue minus red inside the mark. Blue becomes 20 + force, so force has to stay at or below
    // 235 to fit in a byte.
    int force = 180;
    int hautBas = 0; // a dark dot in the lower zone instead of the upper one
};

// Applies the marks in order to each pixel, a later one painting over an earlier one. Outside the
// yellow, blue and red stay equal at any brightness, so their difference is 0 there and force
// inside. A given side function replaces the bright flank and colours every column outside the
// mark's 21, so with several marks the last would overwrite the others; it suits a single mark.
CDib BandOf(int width, const std::vector<Mark>& marks, const std::function<int(int, const Mark&)>& side = {})
{
    CDib dib(width, kBandHeight, 24);
    const ReglagesDetection r = PetitsReglages();
    for (int y = 0; y < kBandHeight; ++y)
        for (int x = 0; x < width; ++x)
        {
            int blue = 100;
            int red = 100;
            for (const Mark& m : marks)
            {
                const int d = x - m.centre;
                if (d >= -10 && d <= 10)
                {
                    blue = 20 + m.force;
                    red = 20;
                }
                else if (side)
                    blue = red = side(d, m);
                else if ((m.orientation == 0 ? d : -d) > 10 && (m.orientation == 0 ? d : -d) <= 40)
                    blue = red = 150;
                // Distance towards the side the pattern runs to, so one test places the dot right
                // or left. For a mark at 400 with orientation 1, columns 326 to 330 give 74 down
                // to 70, inside the 60 to 100 search range.
                const int zone = m.orientation == 0 ? d : -d;
                // Counted from the bottom row: 40 - 1 - 5 - 2 = 32, so rows 32 to 36, against rows
                // 2 to 6 for the upper zone.
                const bool lower = y >= kBandHeight - 1 - r.hautRecherchePlot - r.voffRecherchePlot &&
                                   y < kBandHeight - 1 - r.voffRecherchePlot;
                const bool upper = y >= r.voffRecherchePlot && y < r.voffRecherchePlot + r.hautRecherchePlot;
                if (zone >= 70 && zone < 75 && (m.hautBas ? lower : upper))
                    blue = red = 0;
            }
            unsigned char* p = dib.PixelPtrTopLeft(x, y);
            p[0] = static_cast<unsigned char>(blue);
            p[1] = 100;
            p[2] = static_cast<unsigned char>(red);
        }
    return dib;
}

// Orientation 0 frames 300 - 50 = 250 to 300 + 200 = 500; orientation 1 swaps the margins, 400 -
// 200 = 200 to 400 + 50 = 450. The anchor is the mark's column counted from the frame's start,
// hence 50 and 200. The up-down flag must follow the dot without moving the frame.
TEST(SensitoFilmLocation, FramesThePatternAroundItsYellowMarkInEitherDirection)
{
    const ReglagesDetection r = PetitsReglages();
    const struct
    {
        const char* name;
        Mark mark;
        int debut, fin, ancre;
    } cases[] = {
        {"left to right", {300, 0, 180, 0}, 250, 500, 50},
        {"right to left", {400, 1, 180, 0}, 200, 450, 200},
        {"upside down", {300, 0, 180, 1}, 250, 500, 50},
        {"upside down, right to left", {400, 1, 180, 1}, 200, 450, 200},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const CadreMotif cadre = LocaliseMotif(BandOf(700, {c.mark}), r, 1, "");
        ASSERT_TRUE(cadre.trouve);
        EXPECT_EQ(cadre.debut, c.debut);
        EXPECT_EQ(cadre.fin, c.fin);
        EXPECT_EQ(cadre.orientation, c.mark.orientation);
        EXPECT_EQ(cadre.hautBas, c.mark.hautBas);
        EXPECT_EQ(cadre.ancre, c.ancre);
    }
}

TEST(SensitoFilmLocation, SkipsAPatternClippedByTheBandsEndForTheNextMark)
{
    // The mark at 30 is drawn whole, columns 20 to 40, so it is the missing margin that rules it
    // out and not its yellow. The one at 500 gives 450 to 700.
    const ReglagesDetection r = PetitsReglages();
    // The first mark's pattern would start 20 columns before the band.
    const CadreMotif cadre = LocaliseMotif(BandOf(900, {{30}, {500}}), r, 1, "");
    ASSERT_TRUE(cadre.trouve);
    EXPECT_EQ(cadre.debut, 450);
    EXPECT_EQ(cadre.fin, 700);
    // Alone, the clipped one frames nothing.
    EXPECT_FALSE(LocaliseMotif(BandOf(900, {{30}}), r, 1, "").trouve);
}

TEST(SensitoFilmLocation, CloseMarksKeepTheThresholdOneStepAboveWhereTheyMet)
{
    // 168 / 180 is 0.933. A threshold of 0.92 is 165.6 and lets the weaker mark in, while 0.94 is
    // 169.2 and keeps it out; the frame then starts at 400 - 50 = 350.
    const ReglagesDetection r = PetitsReglages();
    // A weaker mark (0.93 of the strongest) 100 columns before the strong one:
    // both pass at 0.92, too close for two patterns, so 0.94 holds and only
    // the strong one is framed.
    const CadreMotif cadre = LocaliseMotif(BandOf(900, {{300, 0, 168}, {400, 0, 180}}), r, 1, "");
    ASSERT_TRUE(cadre.trouve);
    EXPECT_EQ(cadre.debut, 350);
    // Far apart, the threshold goes on down and the first whole pattern wins.
    const CadreMotif loin = LocaliseMotif(BandOf(1200, {{100, 0, 168}, {500, 0, 180}}), r, 1, "");
    ASSERT_TRUE(loin.trouve);
    EXPECT_EQ(loin.debut, 50);
}

TEST(SensitoFilmLocation, AnotherStripTypeReadsItsOwnSectionsAndLooksTwiceAsFar)
{
    // CROP stands in two sections: reading 10 and not 33 shows that TYPE_SENSITO picks the
    // section. HAUTEUR is in neither, so 31 is the value kept when the key is absent.
    testsupport::TempFolder dossier("sensito");
    const std::string parametres = dossier.write("SensitoFilm.ini", "[GENERAL]\nTYPE_SENSITO=KODA_SHORT\n");
    const std::string constantes =
        dossier.write("SensitoFilm.cst", "[DETECTION-MERIX_ROLL]\nCROP=33\n"
                                         "[DETECTION-KODA_SHORT]\nTAILLE_MOTIF_JAUNE=21\n"
                                         "GAUCHE_DE_JAUNE=50\nDROITE_DE_JAUNE=200\n"
                                         "CROP=10\n[ZONES_PRESCAN-KODA_SHORT]\nLARGEUR=5\n");
    CSensitoFilmSensito strip(parametres, constantes);
    EXPECT_EQ(strip.Donne_Type().code, 2);
    EXPECT_EQ(strip.Donne_Reglages().crop, 10);
    EXPECT_EQ(strip.Donne_Reglages().largeur, 5);
    EXPECT_EQ(strip.Donne_Reglages().hauteur, 31);

    // Bright in blue 21 to 40 columns right of the mark, brighter still 42 to 60 left of it.
    const auto side = [](int d, const Mark&)
    { return d > 10 && d <= 40 ? 150 : (d >= -60 && d < -41 ? 200 : 100); };
    // The right side is 50 above the background at 11 to 40 columns, the left side 100 above it at
    // 42 to 60. A search ending before column 42 meets the right side alone and answers 0; one
    // twice as long also meets the brighter left side and answers 1. Picture and settings are the
    // same in both calls, so the type code makes the difference.
    const ReglagesDetection r = PetitsReglages();
    EXPECT_EQ(LocaliseMotif(BandOf(700, {{300}}, side), r, 1, "").orientation, 0);
    EXPECT_EQ(LocaliseMotif(BandOf(700, {{300}}, side), r, 2, "").orientation, 1);
}

// The driver's planar dump of a framed strip: each patch's rectangle holds 12
// x its density in every plane, the rest 0.
constexpr int kDumpWidth = 250;

// Differs for each patch and channel, so a swapped patch or plane shows: patch 1, channel 2 is 100
// + 20 + 5 = 125. Whole numbers let the tests compare the tables exactly.
Densites DensitesDeTest()
{
    Densites d{};
    for (int p = 0; p < NB_PATCHS; ++p)
        for (int c = 0; c < NB_CANAUX; ++c)
            d[p][c] = 100.0 * p + 10.0 * c + 5.0;
    return d;
}

// Writes three planes one after another, each of rows lines of kDumpWidth samples, low byte first.
// The rows argument shapes the data alone; the size in the file's name is chosen in EcritDump, so
// a test can make the two disagree.
std::string Dump(const ReglagesDetection& r, int orientation, int rows = HAUTEUR_DOCUMENT)
{
    std::vector<std::uint16_t> samples(static_cast<std::size_t>(kDumpWidth) * rows * 3, 0);
    const Densites d = DensitesDeTest();
    const int ancre = orientation == 0 ? r.gaucheDeJaune : r.droiteDeJaune;
    for (int p = 0; p < NB_PATCHS; ++p)
    {
        const RectPatch rect = DonneRectPatch(r, p, ancre, orientation, rows);
        for (int c = 0; c < 3; ++c)
            for (int y = rect.haut; y < rect.haut + r.hauteur && y < rows; ++y)
                for (int x = rect.gauche; x < rect.gauche + r.largeur; ++x)
                    samples[(static_cast<std::size_t>(c) * rows + y) * kDumpWidth + x] =
                        static_cast<std::uint16_t>(12 * d[p][c]);
    }
    std::string bytes;
    for (std::uint16_t s : samples)
    {
        bytes.push_back(static_cast<char>(s & 0xFF));
        bytes.push_back(static_cast<char>(s >> 8));
    }
    return bytes;
}

// A framed document whose pixel (x, y) is blue x, green y / 2.
CDib Document(int rows = HAUTEUR_DOCUMENT)
{
    // The colours encode the position, so a cut can be traced to its source. The row is halved
    // because 327 would not fit in a byte; the column, at most 249, does.
    CDib dib(kDumpWidth, rows, 24);
    for (int y = 0; y < rows; ++y)
        for (int x = 0; x < kDumpWidth; ++x)
        {
            unsigned char* p = dib.PixelPtrTopLeft(x, y);
            p[0] = static_cast<unsigned char>(x);
            p[1] = static_cast<unsigned char>(y / 2);
            p[2] = 0;
        }
    return dib;
}

// A strip with the small settings, framed by the mark of a band.
struct StripSetup
{
    // Members are built in declaration order, so dossier must stay above strip: the settings files
    // are written while strip is being constructed. The mark at 350 leaves room for a whole frame
    // either way, 300 to 550 or 150 to 400.
    explicit StripSetup(int orientation, int hautBas = 0)
        : strip(dossier.write("SensitoFilm.ini", "[GENERAL]\nTYPE_SENSITO=MERIX_ROLL\n"),
                dossier.write("SensitoFilm.cst",
                              "[DETECTION-MERIX_ROLL]\nTAILLE_MOTIF_JAUNE=21\nTAILLE_MOTIF_COMPLET="
                              "300\nGAUCHE_DE_JAUNE=50\nDROITE_DE_JAUNE=200\nLONG_ID_SENSITO=30\n"
                              "CROP=10\nHAUT_RECHERCHE_PLOT=5\nVOFF_RECHERCHE_PLOT=2\n"
                              "DEBUT_RECHERCHE_PLOT=60\nFIN_RECHERCHE_PLOT=100\n"
                              "[ZONES_PRESCAN-MERIX_ROLL]\nHAUTEUR=7\nLARGEUR=5\nOFFSET_DMIN=20\n"
                              "OFFSET_LD=120\nOFFSET_HD=60\nOFFSET_DMAX=40\nOFFSET_YELLOW=1\n"))
    {
        travail = dossier.folder("LastRefSensitoScan");
        historique = dossier.folder("History");
        strip.Affecte_Index(4);
        const CadreMotif cadre = strip.Localise(BandOf(700, {{350, orientation, 180, hautBas}}), travail);
        // EXPECT, because a fatal assertion cannot be used in a constructor; the test goes on even
        // when the strip was not found.
        EXPECT_TRUE(cadre.trouve);
    }
    void EcritDump(const std::string& bytes, const std::string& nom = "DibPlanar16Prescan_0000_250x328.raw")
    {
        dossier.write("Debug/" + nom, bytes);
    }
    bool Mesure(std::string& erreur, int rows = HAUTEUR_DOCUMENT)
    {
        return strip.MesurePatchs(Document(rows), travail, historique, (dossier.path() / "Debug").string(),
                                  erreur);
    }

    testsupport::TempFolder dossier{"sensito"};
    CSensitoFilmReference strip;
    std::string travail;
    std::string historique;
};

// A rectangle is 7 x 5 = 35 pixels. Patch 1, channel 2 holds samples of 12 x 125 = 1500; their
// sum, 52500, over 12 x 35 = 420 gives 125 back. A rectangle read one column off would take in
// samples of 0 and miss the exact equality.
TEST(SensitoFilmPatchMeasure, DensitiesAreTheRectangleSumsOverTwelveTimesThePixels)
{
    // The driver's document is as high as its prescan line is wide: 369 rows on the 135 prescan.
    for (int rows : {HAUTEUR_DOCUMENT, 369})
        for (int orientation : {0, 1})
        {
            SCOPED_TRACE(std::to_string(rows) + " rows, orientation " + std::to_string(orientation));
            StripSetup s(orientation);
            s.EcritDump(Dump(s.strip.Donne_Reglages(), orientation, rows),
                        "DibPlanar16Prescan_0000_250x" + std::to_string(rows) + ".raw");
            std::string erreur;
            ASSERT_TRUE(s.Mesure(erreur, rows)) << erreur;
            EXPECT_EQ(s.strip.Donne_DensitesMesurees(), DensitesDeTest());
            EXPECT_TRUE(std::filesystem::exists(s.historique + "/Reference4-ControlZones.jpg"));
            EXPECT_TRUE(std::filesystem::exists(s.historique + "/Reference4-Id.bmp"));
            EXPECT_TRUE(std::filesystem::exists(s.travail + "/ReferencePrescan.bmp"));
            EXPECT_TRUE(std::filesystem::exists(s.travail + "/ReferenceBleuMoinsRouge.txt"));
        }
}

// The blue (column) and green (row) values of a picture.
std::array<std::set<int>, 2> Values(const CDib& dib)
{
    std::array<std::set<int>, 2> values;
    for (int y = 0; y < dib.Height(); ++y)
        for (int x = 0; x < dib.Width(); ++x)
        {
            values[0].insert(dib.PixelPtrTopLeft(x, y)[0]);
            values[1].insert(dib.PixelPtrTopLeft(x, y)[1]);
        }
    return values;
}

// Blue gives the source columns: 0 to 29 for orientation 0, the frame's first 30, and 249 down to
// 220 for orientation 1, the last 30. Comparing whole sets catches a column too many as well as
// one missing.
TEST(SensitoFilmPatchMeasure, TheIdentityIsTurnedTheWayTheStripReadsAndCutAtItsWidth)
{
    std::array<int, 4> premierVert{};
    int n = 0;
    for (int orientation : {0, 1})
        for (int hautBas : {0, 1})
        {
            SCOPED_TRACE(std::to_string(orientation) + std::to_string(hautBas));
            StripSetup s(orientation, hautBas);
            ASSERT_EQ(s.strip.Donne_HautBas(), hautBas);
            s.EcritDump(Dump(s.strip.Donne_Reglages(), orientation));
            std::string erreur;
            ASSERT_TRUE(s.Mesure(erreur)) << erreur;
            const CDib* id = s.strip.Donne_ImageId();
            ASSERT_NE(id, nullptr);
            // Turned a quarter: the identification's 30 columns become its rows.
            EXPECT_EQ(id->Width(), HAUTEUR_DOCUMENT);
            EXPECT_EQ(id->Height(), 30);
            std::set<int> colonnes;
            for (int x = 0; x < 30; ++x)
                colonnes.insert(orientation == 0 ? x : kDumpWidth - 1 - x);
            EXPECT_EQ(Values(*id)[0], colonnes);
            premierVert[n++] = id->PixelPtrTopLeft(0, 0)[1];
        }
    // The up-down flag turns the rows over: the first row becomes the last.
    EXPECT_EQ(premierVert[0] + premierVert[1], (HAUTEUR_DOCUMENT - 1) / 2);
    // One flag puts the document's row 0 first, green 0, and the other row 327, green 163. The sum
    // is 163 whichever flag shows which.
    EXPECT_EQ(premierVert[2] + premierVert[3], (HAUTEUR_DOCUMENT - 1) / 2);
}

// The four dumps are absent, 300 rows long under a 328-row name, four bytes too long, or complete
// under a 300-row name. The message must name the file looked for, and the densities set
// beforehand must survive the failed measure.
TEST(SensitoFilmPatchMeasure, AShortMissingOrMisplacedDumpFailsWithAMessageAndKeepsTheDensities)
{
    const struct
    {
        const char* name;
        std::function<void(StripSetup&)> prepare;
    } cases[] = {
        {"missing", [](StripSetup&) {}},
        {"short", [](StripSetup& s) { s.EcritDump(Dump(s.strip.Donne_Reglages(), 0, 300)); }},
        {"longer", [](StripSetup& s) { s.EcritDump(Dump(s.strip.Donne_Reglages(), 0) + "xxxx"); }},
        {"other size", [](StripSetup& s)
         { s.EcritDump(Dump(s.strip.Donne_Reglages(), 0), "DibPlanar16Prescan_0000_250x300.raw"); }},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        StripSetup s(0);
        Densites avant{};
        avant[1][2] = 7.0;
        s.strip.Affecte_DensitesMesurees(avant);
        c.prepare(s);
        std::string erreur;
        EXPECT_FALSE(s.Mesure(erreur));
        EXPECT_NE(erreur.find("DibPlanar16Prescan_0000_250x328.raw"), std::string::npos) << erreur;
        EXPECT_EQ(s.strip.Donne_DensitesMesurees(), avant);
    }
    // Patches beyond the pattern's end.
    testsupport::TempFolder dossier("sensito");
    // LD's offset of 300 exceeds the frame's 50 + 200 = 250 columns, while the dump has the
    // expected name and length. The message's wording is left open.
    CSensitoFilmSensito loin(dossier.write("p.ini", ""),
                             dossier.write("c.cst",
                                           "[DETECTION-MERIX_ROLL]\nGAUCHE_DE_JAUNE=50\nDROITE_DE_JAUNE=200\n"
                                           "[ZONES_PRESCAN-MERIX_ROLL]\nOFFSET_LD=300\n"));
    dossier.write("Debug/DibPlanar16Prescan_0000_250x328.raw", Dump(PetitsReglages(), 0));
    std::string erreur;
    EXPECT_FALSE(loin.MesurePatchs(Document(), dossier.folder("w"), dossier.folder("h"),
                                   (dossier.path() / "Debug").string(), erreur));
    EXPECT_FALSE(erreur.empty());
}

// Aims all 100; the control strip's densities are offsets from them.
Densites Aims()
{
    Densites a{};
    for (auto& p : a)
        p.fill(100.0);
    return a;
}

TEST(SensitoFilmVerdict, EachCriterionAgainstEachLevelAndTheLightsFromThem)
{
    // The columns are D-Min, LD, contrast, D-Max red and yellow. The fourth limit is negative
    // because that value must stay above it, while the others must stay below theirs. Control is
    // the wider level, so a strip can miss action and still pass control.
    Limites limites{};
    limites[NIVEAU_ACTION] = {5, 5, 5, -5, 5};
    limites[NIVEAU_CONTROL] = {10, 10, 10, -10, 10};
    const struct
    {
        const char* name;
        std::function<void(Densites&)> change;
        Limites limites;
        std::array<bool, NB_CRITERES> action, control;
        std::array<int, 2> feux;
    } cases[] = {
        {"on aim", [](Densites&) {}, limites, {1, 1, 1, 1, 1}, {1, 1, 1, 1, 1}, {FEU_VERT, FEU_VERT}},
        {"dmin 6 over in blue",
         [](Densites& m) { m[PATCH_DMIN][CANAL_B] += 6; },
         limites,
         {0, 1, 1, 1, 1},
         {1, 1, 1, 1, 1},
         {FEU_ORANGE, FEU_VERT}},
        {"dmin far under is fine",
         [](Densites& m) { m[PATCH_DMIN][CANAL_R] -= 50; },
         limites,
         {1, 1, 1, 1, 1},
         {1, 1, 1, 1, 1},
         {FEU_VERT, FEU_VERT}},
        {"ld exactly at the limit",
         [](Densites& m) { m[PATCH_LD][CANAL_G] -= 5; },
         limites,
         {1, 0, 0, 1, 1},
         {1, 1, 1, 1, 1},
         {FEU_ORANGE, FEU_VERT}},
        {"contrast moves with hd only",
         [](Densites& m) { m[PATCH_HD][CANAL_R] += 12; },
         limites,
         {1, 1, 0, 1, 1},
         {1, 1, 0, 1, 1},
         {FEU_ROUGE, FEU_VERT}},
        {"ld and hd together keep the contrast",
         [](Densites& m)
         {
             // Contrast is HD minus LD: 104 - 104 stays at 0, and LD's own shift of 4 is under 5.
             m[PATCH_LD][CANAL_R] += 4;
             m[PATCH_HD][CANAL_R] += 4;
         },
         limites,
         {1, 1, 1, 1, 1},
         {1, 1, 1, 1, 1},
         {FEU_VERT, FEU_VERT}},
        {"dmax red falls 7 below green",
         [](Densites& m) { m[PATCH_DMAX][CANAL_R] -= 7; },
         limites,
         {1, 1, 1, 0, 1},
         {1, 1, 1, 1, 1},
         {FEU_VERT, FEU_ORANGE}},
        {"yellow: dmax blue 12 over",
         [](Densites& m) { m[PATCH_DMAX][CANAL_B] += 12; },
         limites,
         {1, 1, 1, 1, 0},
         {1, 1, 1, 1, 0},
         {FEU_VERT, FEU_ROUGE}},
        {"all limits 0, on aim",
         [](Densites&) {},
         Limites{},
         {0, 0, 0, 0, 0},
         {0, 0, 0, 0, 0},
         {FEU_ROUGE, FEU_ROUGE}},
        {"all limits 0, below aim, dmax up, yellow down",
         [](Densites& m)
         {
             // Limits of 0 show that the comparisons are strict. D-Min at -1, D-Max red at +1 and
             // D-Max blue minus Yellow blue at 100 - 101 = -1 pass; LD and contrast sit exactly at
             // 0 and fail.
             for (double& v : m[PATCH_DMIN])
                 v -= 1;
             m[PATCH_DMAX][CANAL_R] += 1;
             m[PATCH_YELLOW][CANAL_B] += 1;
         },
         Limites{},
         {1, 0, 0, 1, 1},
         {1, 0, 0, 1, 1},
         {FEU_ROUGE, FEU_VERT}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        Densites m = Aims();
        c.change(m);
        // The first three criteria drive the first light, the last two the second. Missing action
        // alone gives orange, missing control gives red: HD red 12 up puts the contrast past both
        // 5 and 10, so the first light is red.
        const Verdict v = CalculeVerdict(m, Aims(), c.limites);
        EXPECT_EQ(v[NIVEAU_ACTION], c.action);
        EXPECT_EQ(v[NIVEAU_CONTROL], c.control);
        EXPECT_EQ(CalculeFeux(v), c.feux);
    }
}

TEST(SensitoFilmVerdict, TheReferenceGivesItsAimsAsMeasuredPlusTheCorrections)
{
    testsupport::TempFolder dossier("sensito");
    CSensitoFilmReference reference(dossier.file("none.ini"), dossier.file("none.cst"));
    Densites mesure = Aims();
    Densites corrections{};
    // Lowers the measured 100 by 5, to an aim of 95.
    corrections[PATCH_LD][CANAL_G] = -0.05;
    reference.Affecte_DensitesMesurees(mesure);
    reference.Affecte_Corrections(corrections);
    EXPECT_DOUBLE_EQ(reference.Donne_Densites()[PATCH_LD][CANAL_G], 95.0);
    EXPECT_DOUBLE_EQ(reference.Donne_Densites()[PATCH_LD][CANAL_R], 100.0);
    // Set from aims, the measured densities take the corrections off again.
    reference.Affecte_Densites(reference.Donne_Densites());
    // The corrections are still set, so handing back 95 must store 100 as measured; otherwise
    // writing back what was read would apply them twice.
    EXPECT_EQ(reference.Donne_DensitesMesurees(), mesure);
}

} // namespace
