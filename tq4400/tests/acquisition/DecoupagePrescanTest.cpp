/*
 * Paints synthetic film strips, feeds them to a prescan photo and checks the documents that the
 * cutting, the analysis and the magnetic reading leave behind. The documents are held by the
 * scanner and not by the photo, so results are read from the scanner's list and error state after
 * each call. The fixture starts on carrier 0 and media 1, and a test that needs another carrier,
 * media, photo size or calibration mode sets it before calling Decoupage. Film strips, calibration
 * strips and mounted slides all go through that one call, while AnalyseDocuments and ScanMagnet
 * work on documents that already exist.
 */
#include "DocumentsPrescanSupport.h"
#include "acquisition/DocumentsPrescan.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#include "runtime/ModeDebug.h"

namespace
{
constexpr int TOLERANCE = 8; // rows between a painted frame edge and the cut

// Fetches all three words on each call and returns one of them; i must be 0 to 2, as nothing
// checks it.
std::uint32_t Mots(CScannerTq4400& scanner, int i)
{
    std::uint32_t dmin[3] = {};
    scanner.Donne_DMinFilm(dmin);
    return dmin[i];
}

} // namespace

using DecoupagePrescan = DocumentsPrescanFixture;

TEST_F(DecoupagePrescan, CutsEveryFrameOfA135StripIntoANumberedDocument)
{
    // Replaces the fixture's media 1, which the negative film tests keep because the minimum
    // density is expected there.
    Scanner().Affecte_Media(3);
    const prescanstrip::Roll roll(Roll135(6));
    auto photo = Photo(roll.paint());
    ASSERT_TRUE(photo->Decoupage());
    // Stops the test on a wrong count, since the loop below indexes the painted frames by document
    // number.
    ASSERT_EQ(Documents().size(), roll.frames().size());
    for (std::size_t i = 0; i < Documents().size(); ++i)
    {
        const CPhotoPrescan& document = *Documents()[i];
        const prescanstrip::Frame& vue = roll.frames()[i];
        EXPECT_NEAR(document.Cadre.nDebut, vue.begin, TOLERANCE) << "photo " << i;
        EXPECT_NEAR(document.Cadre.nFin, vue.begin + vue.length, TOLERANCE) << "photo " << i;
        EXPECT_EQ(document.Cadre.dwHauteur, roll.layout().width);
        // A document is stored turned by a quarter: its width runs along the strip, from nDebut to
        // nFin, and its height is the strip's width.
        EXPECT_EQ(document.Cadre.nLargeur, document.Cadre.nFin - document.Cadre.nDebut);
        EXPECT_NE(document.Cadre.pPixels, nullptr);
        // Without an edge mark the photos are numbered in strip order.
        EXPECT_EQ(document.nIndex, static_cast<int>(i));
        // The list index counts from 0 and the frame number from 1, so the first photo has index 0
        // and number 1.
        EXPECT_EQ(document.CodeBarre.nFrameNumber, static_cast<int>(i) + 1);
        EXPECT_EQ(document.CodeBarre.nSecondFrameNumber, 255);
    }
    EXPECT_EQ(Scanner().GetGS_Error(), 0);
}

TEST_F(DecoupagePrescan, NegativeFilmGetsTheMinimumDensityOfItsBase)
{
    const prescanstrip::Roll roll(Roll135(5));
    auto photo = Photo(roll.paint());
    ASSERT_TRUE(photo->Decoupage());
    EXPECT_EQ(Documents().size(), 5u);
    // Base 0.25, 0.55, 0.75 at 300 levels per density unit.
    EXPECT_NEAR(Mots(Scanner(), 0), 75, 15);
    // The margin of 15 levels is 0.05 density, well below the 60 levels between the two closest
    // channels (165 and 225), so swapped channels would fail.
    EXPECT_NEAR(Mots(Scanner(), 1), 165, 15);
    EXPECT_NEAR(Mots(Scanner(), 2), 225, 15);
}

TEST_F(DecoupagePrescan, ANegativeWhoseMinimumDensityCannotBeFoundFailsWithC017)
{
    prescanstrip::RollLayout layout = Roll135(4);
    // A base without any density leaves no minimum to be found, while the frames themselves can
    // still be cut.
    layout.base = prescanstrip::Density::grey(0.0);
    auto photo = Photo(prescanstrip::Roll(layout).paint());
    EXPECT_FALSE(photo->Decoupage());
    EXPECT_EQ(Scanner().GetGS_Error(), 0xC017);
    EXPECT_EQ(Documents().size(), 4u); // the documents made so far stay
}

TEST_F(DecoupagePrescan, AStripWithoutPhotosEndsWithSuccessAndNoDocument)
{
    Scanner().Affecte_Media(3);
    prescanstrip::PrescanStrip bande(240, 400); // shorter than one photo
    prescanstrip::PrescanStripPainter(bande).paintFilmBase({0.25, 0.55, 0.75});
    auto photo = Photo(bande);
    // True does not promise a document: a caller has to look at the list before it takes the first
    // one.
    EXPECT_TRUE(photo->Decoupage());
    EXPECT_TRUE(Documents().empty());
}

TEST_F(DecoupagePrescan, WithoutACarrierTheCuttingFailsWithC00F)
{
    // Undoes the carrier choice made in SetUp; the strip itself holds two good frames, so the
    // missing carrier is the only reason to fail.
    Scanner().Affecte_PasseVueCourante(nullptr);
    auto photo = Photo(prescanstrip::Roll(Roll135(2)).paint());
    EXPECT_FALSE(photo->Decoupage());
    EXPECT_EQ(Scanner().GetGS_Error(), 0xC00F);
}

TEST_F(DecoupagePrescan, TheCalibrationFrameIsCutFixedOnStripsOfAtLeast4200Lines)
{
    Scanner().Affecte_ModeCalibration(1);
    Scanner().Affecte_Media(3);
    // One row below the limit. Neither strip of this test is painted, so the cut cannot depend on
    // the picture.
    prescanstrip::PrescanStrip courte(240, 4199);
    EXPECT_FALSE(Photo(courte)->Decoupage());
    EXPECT_EQ(Scanner().GetGS_Error(), 0xC015);
    EXPECT_TRUE(Documents().empty());

    // Clears the 0xC015 left by the short strip, so that the second half starts without an error.
    Scanner().SetGS_Error(0, 0);
    prescanstrip::PrescanStrip bande(240, 4200);
    // The photo is a temporary that is destroyed at the end of this statement; its document can
    // still be read below because the scanner's list owns it.
    ASSERT_TRUE(Photo(bande)->Decoupage());
    ASSERT_EQ(Documents().size(), 1u);
    // The cut is 1200 rows long and leaves 1500 rows on each side of a strip of 4200.
    EXPECT_EQ(Documents()[0]->Cadre.nDebut, 1500);
    EXPECT_EQ(Documents()[0]->Cadre.nFin, 2700);
}

TEST(Ratios120, SelectedSizesAndRatioIndexesMapBothWays)
{
    const int index[] = {0, 0, 1, 0, 2, 3, 4, 5, 6, 0};
    for (int taille = 0; taille < 10; ++taille)
        EXPECT_EQ(IndexRatio120(taille), index[taille]) << "size " << taille;
    // Sizes 2 to 8 survive the way there and back, for example 5 to index 3 to 5. Sizes 0, 1 and 9
    // share index 0 with size 3, so they come back as 3.
    const int tailles[] = {3, 2, 4, 5, 6, 7, 8, 0};
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(TailleDepuisIndexRatio120(i), tailles[i]) << "index " << i;
    // The best ratio 16.5 is index 6: detected size 8.
    EXPECT_FLOAT_EQ(RATIOS_FILM_120[6], 16.5f);
    EXPECT_EQ(TailleDepuisIndexRatio120(6), 8);
    // An index outside 0 to 6 gives size 0, on both sides: 7 in the table above and -1 here.
    EXPECT_EQ(TailleDepuisIndexRatio120(-1), 0);
}

TEST_F(DecoupagePrescan, TheAnalysisIsCalledInOrderAndItsAnswersReachTheDocuments)
{
    Scanner().Affecte_Media(3);
    // The recording analysis returns this word in nReserved0 when it is asked for its analysis
    // info.
    analyse.premierMotInfo = 1;
    auto photo = Photo(prescanstrip::Roll(Roll135(3)).paint());
    ASSERT_TRUE(photo->Decoupage());
    ASSERT_EQ(Documents().size(), 3u);
    ASSERT_TRUE(photo->AnalyseDocuments());
    // The order matters as much as the names: every image is added before the film is closed, and
    // photo answers are fetched only after the processing. The request for the analysis info is
    // answered without being recorded, so it would not show up here.
    const std::vector<std::string> attendus = {"OpenFilm",
                                               "AddImage",
                                               "AddImage",
                                               "AddImage",
                                               "CloseFilm",
                                               "ProcessAnalysis",
                                               "GetAnalysedPhotoInfo 0",
                                               "GetAnalysedPhotoInfo 1",
                                               "GetAnalysedPhotoInfo 2"};
    EXPECT_EQ(analyse.appels, attendus);
    // The film takes its size from the turned documents: the width is the first document's length
    // along the strip, the height the 240 pixels across it.
    EXPECT_EQ(analyse.film.nPrescanWidth, Documents()[0]->Cadre.nLargeur);
    EXPECT_EQ(analyse.film.nPrescanHeight, 240);
    EXPECT_EQ(analyse.traitement.nRequest1, 0);
    EXPECT_EQ(analyse.traitement.nRequest3, 1);
    for (int i = 0; i < 3; ++i)
    {
        // The recording analysis sets nNotAnalysed to index % 2 and nValue to the index, so photos
        // 0 and 2 are accepted, photo 1 is not, and the values are 0, 1 and 2.
        EXPECT_EQ(Documents()[i]->bAnalyse, i % 2 == 0);
        EXPECT_FLOAT_EQ(Documents()[i]->fValeur, static_cast<float>(i));
        // The channel minima were computed from the picture, below the 255 they start at.
        EXPECT_LT(Documents()[i]->nMinimaCanaux[0], 255);
    }
}

TEST_F(DecoupagePrescan, ARefusedImageStopsTheAnalysisWithC009)
{
    Scanner().Affecte_Media(3);
    analyse.refuseAjout = true;
    auto photo = Photo(prescanstrip::Roll(Roll135(3)).paint());
    ASSERT_TRUE(photo->Decoupage());
    EXPECT_FALSE(photo->AnalyseDocuments());
    // The refused call is recorded before it answers false. Nothing follows it: the remaining
    // images are not offered and CloseFilm is not called.
    EXPECT_EQ(analyse.appels, (std::vector<std::string>{"OpenFilm", "AddImage"}));
    EXPECT_EQ(Scanner().GetGS_Error(), 0xC009);
    EXPECT_EQ(Scanner().GetGS_Action(), 5);
}

TEST_F(DecoupagePrescan, MagneticDataNeedDocumentsAndStopAtTheTablesLastFrame)
{
    ChoisitPasseVue(1);
    auto photo = Photo(prescanstrip::PrescanStrip(240, 100));
    // On carrier 1 an empty document list is a failure.
    EXPECT_FALSE(photo->ScanMagnet());
    // More documents than the 41 frames of the magnetic table: the ones beyond get nothing.
    for (int i = 0; i < 45; ++i)
    {
        SDescripteurImage cadre;
        // Documents of 500 rows with 100 rows between them: the first covers 1000 to 1500, the
        // last (i = 44) 27400 to 27900.
        cadre.nDebut = 1000 + 600 * i;
        cadre.nFin = cadre.nDebut + 500;
        Documents().push_back(std::make_unique<CPhotoPrescan>(cadre));
    }
    EXPECT_TRUE(photo->ScanMagnet());
    for (int i = 41; i < 45; ++i)
        EXPECT_EQ(Documents()[i]->pDonneesMagnetiques, nullptr);
}

TEST_F(DecoupagePrescan, MagneticDataAreOnlyReadOnAps)
{
    auto photo = Photo(prescanstrip::PrescanStrip(240, 100));
    // Succeeds with no document at all, where carrier 1 refuses the same call: on other carriers
    // there is nothing to read.
    EXPECT_TRUE(photo->ScanMagnet());
}

TEST_F(DecoupagePrescan, TheDocumentsAreNumberedFromTheEdgePassMark)
{
    Scanner().Affecte_Media(3);
    const prescanstrip::Roll roll(Roll135(3));
    // Mark 12, read from the left, aimed at the first photo (its reference row 200 before its end).
    const prescanstrip::Frame& premiere = roll.frames()[0];
    DxCode code;
    code.dwFlags = DxCode::FLAG_FRAME_NUMBER | DxCode::FLAG_DX_POSITION | DxCode::FLAG_BEGIN_LEFT;
    code.bBeginLeft = 1;
    code.nFrameNumber = 12;
    const int reference = static_cast<int>(premiere.begin + premiere.length) - 200;
    // The mark starts 40 rows after the reference row and is 60 rows long. For a photo ending at
    // row 1000 the reference is 800 and the mark covers 840 to 900.
    code.DxPosition = {reference + 40, reference + 100};
    manager.Affecte_InfoDx(code);
    // A record left by an earlier film's edge pass is not this film's: numbered 1, 2, 3.
    for (const bool passeDx : {true, false})
    {
        // The mark stays installed in both rounds; only this flag decides whether it counts. With
        // it the photos are 12, 13 and 14.
        manager.Affecte_DxFait(passeDx);
        auto photo = Photo(roll.paint());
        ASSERT_TRUE(photo->Decoupage());
        ASSERT_EQ(Documents().size(), 3u);
        for (int i = 0; i < 3; ++i)
        {
            std::uint8_t record[28];
            Scanner().Donne_CodeBarreDocument(record, i);
            std::int32_t numero = 0;
            // The number sits at byte 8 of the 28-byte record; memcpy reads it without any demand
            // on the alignment of the byte array.
            std::memcpy(&numero, record + 8, 4);
            EXPECT_EQ(numero, passeDx ? 12 + i : 1 + i);
            EXPECT_EQ(record[12], 0); // no half frame
        }
        // Empties the list so that the size check of the second round counts only that round's
        // documents.
        Documents().clear();
    }
}

TEST_F(DecoupagePrescan, AFailedNumberingSavesTheEdgeStripUnderTheDebugFolderOnlyWhenAsked)
{
    // A negative without a mark is numbered 1, 2, 3 but not validly.
    const prescanstrip::Roll roll(Roll135(2));
    // The content of the kept strip does not matter, as only the presence and the name of the
    // saved file are checked.
    SDescripteurImage bordure = CopieBande(prescanstrip::PrescanStrip(64, 32));
    manager.Donne_ScanProcess().Affecte_ImageConservee(bordure);
    const std::filesystem::path dossier =
        std::filesystem::path(sim.Racine().Fichier("Debug")) / "base-codes-dx";

    // The cutting succeeds although the numbering is not valid, and with the debug mode off it
    // leaves no folder behind.
    ASSERT_TRUE(Photo(roll.paint())->Decoupage());
    EXPECT_FALSE(std::filesystem::exists(dossier));

    Scanner().Donne_GestionDonnees()->Affecte_ModeDebug(MODE_DEBUG_SAUVE_ERREUR_DX);
    ASSERT_TRUE(Photo(roll.paint())->Decoupage());
    ASSERT_TRUE(std::filesystem::exists(dossier));
    int nbFichiers = 0;
    for (const auto& fichier : std::filesystem::directory_iterator(dossier))
    {
        EXPECT_EQ(fichier.path().filename().string().substr(0, 3), "dx-");
        // The four characters at positions 3 to 6 are left open; everything around them is fixed,
        // which gives "dx-", four characters and "-v-135.bmp".
        EXPECT_EQ(fichier.path().filename().string().substr(7), "-v-135.bmp");
        ++nbFichiers;
    }
    EXPECT_EQ(nbFichiers, 1);
}

TEST_F(DecoupagePrescan, ApsDocumentsGetTheRowsOfTheWholeStripAndAnOpticalPrintFormat)
{
    ChoisitPasseVue(1);
    Scanner().Affecte_Media(3);
    const prescanstrip::Roll roll(Roll135(4));
    const prescanstrip::PrescanStrip bande = roll.paint();
    auto photo = Photo(bande);
    photo->PoseBandesAps(prescanstrip::PrescanStrip(40, bande.height()),
                         prescanstrip::PrescanStrip(40, bande.height()));
    // A finder count beyond the 40 positions the cutter keeps is bounded.
    std::vector<int> centres;
    for (const auto& vue : roll.frames())
        centres.push_back(static_cast<int>(vue.begin + vue.length / 2));
    photo->PosePositionsAps(centres, 45);
    ASSERT_TRUE(photo->Decoupage());
    ASSERT_EQ(Documents().size(), roll.frames().size());
    for (std::size_t i = 0; i < Documents().size(); ++i)
    {
        // Rows are counted from the start of the whole strip, 750 rows before the picture band: a
        // frame painted at row 100 of the band is expected at 850.
        EXPECT_NEAR(Documents()[i]->Cadre.nDebut, roll.frames()[i].begin + 750, 8) << "photo " << i;
        EXPECT_GE(Documents()[i]->nAspectAps, 0);
        EXPECT_LE(Documents()[i]->nAspectAps, 2);
    }
}

TEST_F(DecoupagePrescan, ASlideGivesOneDocumentAroundItsMountWindowWhenTheStripIsLongEnough)
{
    ChoisitPasseVue(3);
    Scanner().Affecte_Media(2);
    // Has to follow ChoisitPasseVue, which writes the 504 x 180 photo size for the same carrier
    // type and would overwrite this one.
    Scanner().Donne_GestionDonnees()->Affecte_TaillePhoto(Scanner().Donne_MasqueResolution(), 3,
                                                          TaillePhoto{180, 120});
    // An opaque card with a clear window of 180 rows and 120 columns from row 60, column 40.
    auto carte = [](int lignes)
    {
        prescanstrip::PrescanStrip image(200, lignes);
        for (int r = 0; r < lignes; ++r)
            for (int c = 0; c < 200; ++c)
            {
                const bool fenetre = r >= 60 && r < 240 && c >= 40 && c < 160;
                image.pixels()[static_cast<std::size_t>(r) * 200 + c] =
                    fenetre ? alg::packWord(700, 650, 600) : alg::packWord(40, 50, 30);
            }
        return image;
    };
    // With 170 rows for a slide of 180 the call succeeds without a document, like a film strip
    // that is too short.
    ASSERT_TRUE(Photo(carte(170))->Decoupage()); // shorter than the slide
    EXPECT_TRUE(Documents().empty());

    ASSERT_TRUE(Photo(carte(300))->Decoupage());
    ASSERT_EQ(Documents().size(), 1u);
    const SDescripteurImage& cadre = Documents()[0]->Cadre;
    EXPECT_NEAR(cadre.nDebut, 60, 2);
    // The end row is exclusive: 60 + 180 = 240, the first row below the window.
    EXPECT_NEAR(cadre.nFin, 240, 2);
    EXPECT_DOUBLE_EQ(cadre.dQualite, 100.0);
    EXPECT_NE(cadre.pPixels, nullptr);
}

TEST_F(DecoupagePrescan, TheCentringCalibrationsKeepHowFarTheSlidesWindowLiesFromTheImagesCentre)
{
    // One calibration mode and the offsets expected after it, in motor steps: mode 0 changes
    // neither, 3 only the vertical one, 4 only the horizontal one.
    struct Cas
    {
        int mode;
        int vertical;
        int horizontal;
    };
    // A 180 x 120 window from row 30, column 60 of a 300 x 200 image: its centre (120, 120) lies 30 rows
    // before and 20 columns after the image's (150, 100), 8 motor steps a prescan line.
    for (const Cas& c : {Cas{0, 0, 0}, Cas{3, 240, 0}, Cas{4, 0, -160}})
    {
        SCOPED_TRACE(c.mode);
        Documents().clear();
        ChoisitPasseVue(3);
        Scanner().Affecte_Media(2);
        // Both offsets go back to 0, or the 240 kept by mode 3 would still be there when mode 4
        // expects a vertical 0.
        Scanner().Affecte_DecalageVertical(0);
        Scanner().Affecte_DecalageHorizontal(0);
        Scanner().Affecte_ModeCalibration(c.mode);
        Scanner().Donne_GestionDonnees()->Affecte_TaillePhoto(Scanner().Donne_MasqueResolution(), 3,
                                                              TaillePhoto{180, 120});
        prescanstrip::PrescanStrip image(200, 300);
        for (int r = 0; r < 300; ++r)
            for (int col = 0; col < 200; ++col)
            {
                const bool fenetre = r >= 30 && r < 210 && col >= 60 && col < 180;
                image.pixels()[static_cast<std::size_t>(r) * 200 + col] =
                    fenetre ? alg::packWord(700, 650, 600) : alg::packWord(40, 50, 30);
            }
        ASSERT_TRUE(Photo(image)->Decoupage());
        ASSERT_EQ(Documents().size(), 1u);
        // The sign is the image's centre minus the window's: (150 - 120) x 8 = 240 and (100 - 120)
        // x 8 = -160. The margin of 16 steps is two prescan lines.
        EXPECT_NEAR(Scanner().Donne_DecalageVertical(), c.vertical, 16);
        EXPECT_NEAR(Scanner().Donne_DecalageHorizontal(), c.horizontal, 16);
    }
}

TEST_F(DecoupagePrescan, TheMinimumDensityDebugMarksLeaveTheKeptStripAsItWas)
{
    Scanner().Donne_GestionDonnees()->Affecte_ModeDebug(0x4000000);
    const prescanstrip::PrescanStrip bande = prescanstrip::Roll(Roll135(3)).paint();
    auto photo = Photo(bande);
    ASSERT_TRUE(photo->Decoupage());
    // Shows that a minimum density was really computed; otherwise an untouched strip would prove
    // nothing.
    EXPECT_GT(Mots(Scanner(), 0), 0u);
    const SDescripteurImage& gardee = photo->BufferComplet();
    // The photo works on its own copy, so the painted strip is an independent reference for every
    // pixel after the cut.
    EXPECT_TRUE(std::equal(bande.pixels().begin(), bande.pixels().end(), gardee.pPixels));
}
