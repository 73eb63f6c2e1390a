/*
 * Checks three calculations of the prescan on small hand-made inputs: the density thresholds taken
 * from a strip's histograms, the channel minima of a cut image, and the conversion of a decoded
 * edge code into the driver's record. For the thresholds, Calcule picks a band of rows from the
 * photo frames and the gap between them, counts its pixels per channel and level, and derives one
 * threshold per channel. Marque comes after a successful Calcule, because it paints and writes out
 * those results.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "MotPixel.h"
#include "acquisition/CalculDMin.h"
#include "acquisition/DonneesPhotoPrePrescan.h"
#include "filmcode/SDxCode.h"
#include "fseg/ParamDecoup.h"
#include "scanner/CheminsDonnees.h"
#include "scanner/PhotoPrescan.h"
#include "testsupport/TempFolder.h"

namespace
{

// An image of packed words that owns its pixels.
struct SImage
{
    SImage(int largeur, int hauteur, std::uint32_t mot)
        : pixels(static_cast<std::size_t>(largeur) * static_cast<std::size_t>(hauteur), mot)
    {
        d.nLargeur = largeur;
        d.dwHauteur = hauteur;
        d.dwTaille = static_cast<std::uint32_t>(pixels.size() * 4);
        // The descriptor points into the vector, so the vector must not be resized while the
        // descriptor is in use.
        d.pPixels = pixels.data();
    }
    std::uint32_t& Pixel(int x, int y) { return pixels[static_cast<std::size_t>(y * d.nLargeur + x)]; }

    std::vector<std::uint32_t> pixels;
    SDescripteurImage d;
};

// Only the row bounds are set. The end row is excluded: 0 to 100 on an image 10 wide covers 1000
// pixels.
SDescripteurImage Cadre(int debut, int fin)
{
    SDescripteurImage cadre;
    cadre.nDebut = debut;
    cadre.nFin = fin;
    return cadre;
}

ParamDecoup Intervue(std::uint32_t lignes)
{
    ParamDecoup p{};
    p.dwTailleIntervue = lignes;
    return p;
}

} // namespace

// A band of 1000 pixels aims at 20: 5 pixels at red level 0 and 20 at level 3 give the threshold 3;
// the others count where their channel says, blue fields beyond 1023 at 1023.
TEST(CalculDMin, TheThresholdIsTheLevelWhereTheDarkestTwoPercentEnd)
{
    SImage image(10, 100, Mot(500, 500, 3000));
    // The 25 dark pixels fill rows 0 and 1 and half of row 2. In red, level 0 holds 5 pixels,
    // short of the 20 aimed at, and level 3 brings the total to 25, so the threshold is 3. Green
    // and blue have all 25 at one level, 7 and 9.
    for (int i = 0; i < 25; ++i)
        image.Pixel(i % 10, i / 10) = Mot(i < 5 ? 0 : 3, 7, 9);
    CCalculDMin calcul(nullptr);
    ASSERT_TRUE(calcul.Calcule(image.d, {Cadre(0, 100)}, Intervue(0)));
    EXPECT_EQ(calcul.Donne_NbPixels(), 1000);
    EXPECT_EQ(calcul.Donne_Seuils(), (std::array<std::int32_t, 3>{3, 7, 9}));
    // The other 1000 - 25 = 975 pixels have blue 3000, which is counted in the last level.
    EXPECT_EQ(calcul.Donne_Histogramme(2)[1023], 975u);
}

TEST(CalculDMin, TheBandIsThePhotosWidenedByTheGapAndKeptOnTheImage)
{
    struct SCas
    {
        std::vector<SDescripteurImage> cadres;
        std::uint32_t intervue;
        int premiere;
        int fin;
    };
    // With a gap of 40, the first case starts at 10 - 40, held at row 0, and ends at 50 + 40 = 90.
    // The second runs from 60 - 40 = 20 to 150 + 40 = 190, with the rows between its two frames
    // included. In the third, 260 + 40 is held at the image's 200 rows.
    const std::vector<SCas> cas = {
        {{Cadre(10, 50)}, 40, 0, 90},
        {{Cadre(60, 80), Cadre(100, 150)}, 40, 20, 190},
        {{Cadre(150, 190), Cadre(199, 260)}, 40, 110, 200}, // a frame past the image's end
    };
    for (const SCas& c : cas)
    {
        SImage image(4, 200, Mot(100, 100, 100));
        CCalculDMin calcul(nullptr);
        EXPECT_TRUE(calcul.Calcule(image.d, c.cadres, Intervue(c.intervue)));
        EXPECT_EQ(calcul.Donne_PremiereLigne(), c.premiere);
        EXPECT_EQ(calcul.Donne_LigneFin(), c.fin);
        EXPECT_EQ(calcul.Donne_NbPixels(), (c.fin - c.premiere) * 4);
    }
}

TEST(CalculDMin, FailsWithoutPhotosOrWithAChannelAtLevelZero)
{
    SImage image(4, 200, Mot(0, 100, 100));
    CCalculDMin calcul(nullptr);
    EXPECT_FALSE(calcul.Calcule(image.d, {}, Intervue(40)));
    EXPECT_EQ(calcul.Donne_NbPixels(), 0);
    // The same object is used again, so what the failed call left is cleared first.
    calcul.Raz();
    EXPECT_FALSE(calcul.Calcule(image.d, {Cadre(0, 200)}, Intervue(0)));
    // Every red pixel is at level 0, which makes the red threshold 0 and the call fail. The
    // thresholds are still filled in, as green shows.
    EXPECT_EQ(calcul.Donne_Seuils()[0], 0);
    EXPECT_EQ(calcul.Donne_Seuils()[1], 100);
}

// The debug mark paints the pixels under each threshold in the strip itself and writes the histograms,
// under the name they are looked for, in the driver's debug folder.
TEST(CalculDMin, TheDebugMarkWritesTheHistogramsAndThresholdsToTheDebugFolder)
{
    testsupport::TempRoot racine;
    SImage image(10, 100, Mot(500, 500, 3000));
    for (int i = 0; i < 25; ++i)
        image.Pixel(i % 10, i / 10) = Mot(i < 5 ? 0 : 3, 7, 9);
    CCalculDMin calcul(nullptr);
    ASSERT_TRUE(calcul.Calcule(image.d, {Cadre(0, 100)}, Intervue(0)));
    calcul.Marque(image.d);
    // Red 0 lies under the threshold of 3, so the whole word is replaced and the old green 7 and
    // blue 9 are gone. The background pixel at (9, 9) is above all three thresholds and keeps its
    // value.
    EXPECT_EQ(image.Pixel(0, 0), 0x3FFu << 22);
    EXPECT_EQ(image.Pixel(9, 9), Mot(500, 500, 3000));

    const std::filesystem::path dossier = CheminDonneesDriver("Debug");
    EXPECT_TRUE(std::filesystem::exists(dossier / "DMinSearchBuffer_10x100.bmp"));
    std::ifstream fichier(dossier / "DMinHistogramEtSeuil.txt");
    ASSERT_TRUE(fichier) << "no histogram file in " << dossier;
    std::vector<std::string> lignes;
    for (std::string ligne; std::getline(fichier, ligne);)
        lignes.push_back(ligne);
    // One line per level, 0 to 1023, with the red, green and blue counts separated by tabs.
    ASSERT_EQ(lignes.size(), 1024u);
    // The first line also carries the three thresholds, after an extra tab.
    EXPECT_EQ(lignes[0], "5\t0\t0\t\t3\t7\t9");
    EXPECT_EQ(lignes[3], "20\t0\t0\t");
    EXPECT_EQ(lignes[1023], "0\t0\t975\t");
}

TEST(PhotoPrescan, ChannelMinimaComeFromTheCentralPartOfTheCutImage)
{
    struct SCas
    {
        std::uint32_t fond;
        std::uint32_t bord; // on the 5 % margins, which don't count
        std::array<std::int32_t, 3> minima;
    };
    // Border words of 0 would pull the minima down to 0 if they were counted. Level 300 comes out
    // as 100, while 800, 900 and 4000 all come out as 255.
    const std::vector<SCas> cas = {
        {Mot(300, 300, 300), Mot(0, 0, 0), {100, 100, 100}},
        {Mot(800, 900, 4000), Mot(0, 0, 0), {255, 255, 255}},
    };
    for (const SCas& c : cas)
    {
        CPhotoPrescan document;
        document.Cadre.nLargeur = 40;
        document.Cadre.dwHauteur = 20;
        document.Cadre.pPixels = AlloueMots(800);
        // On 40 by 20 pixels, 5 % is two columns at each side and one row at the top and bottom.
        for (int r = 0; r < 20; ++r)
            for (int k = 0; k < 40; ++k)
                document.Cadre.pPixels[r * 40 + k] = r == 0 || r == 19 || k < 2 || k >= 38 ? c.bord : c.fond;
        document.CalculeMinimaCanaux();
        EXPECT_EQ(document.nMinimaCanaux, c.minima);
    }
}

TEST(PrePrescan, TheDecodersResultMapsFieldByFieldOntoTheDriversRecord)
{
    SDxCode source{};
    source.dwFlags = DX_HAS_FRAME_NUMBER | DX_HAS_DX_POSITION;
    source.nFrameNumber = 12;
    source.bSemiFrame = 1; // not flagged: not taken
    source.DxPosition = {400, 460};
    DxCode code = CDonneesPhotoPrePrescan::ConvertitCode(source);
    EXPECT_EQ(code.dwFlags, 0x101u);
    EXPECT_EQ(code.nFrameNumber, 12);
    EXPECT_EQ(code.bSemiFrame, 0);
    EXPECT_EQ(code.DxPosition.nBegin, 400);
    EXPECT_EQ(code.DxPosition.nEnd, 460);

    // With all ten low flags set, the bSemiFrame left at 1 above is now taken. bBeginLeft comes
    // out as 1, not 5: a nonzero value is reduced to a plain yes.
    source.dwFlags = 0x3FF;
    source.bBeginLeft = 5;
    source.nApsFilmID[2] = 77;
    source.nApsFrameCount = 25;
    code = CDonneesPhotoPrePrescan::ConvertitCode(source);
    EXPECT_EQ(code.dwFlags, 0x3FFu);
    EXPECT_EQ(code.bBeginLeft, 1);
    EXPECT_EQ(code.bSemiFrame, 1);
    EXPECT_EQ(code.nApsFilmID[2], 77);
    EXPECT_EQ(code.nApsFrameCount, 25);
}
