#include "ScanTestSupport.h"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>

#include <gtest/gtest.h>

#include "testsupport/GoldenLog.h"

namespace
{

std::uint32_t Canal(std::uint32_t mot, int canal)
{
    const std::uint32_t v = canal == 0 ? mot >> 22 : canal == 1 ? (mot >> 12) & 0x3FF : mot & 0xFFF;
    return std::min<std::uint32_t>(v, 1023);
}

// The photo's colour words as the scanner's memory holds them after the scan, realigned as the
// CCD rows saw the film (red, green and blue rows f lines apart) and rendered to 8 bits.
std::vector<std::uint8_t> RenduAttendu(CScannerTq4400& scanner, std::uint32_t location, int largeur,
                                       int hauteur, int f, int direction)
{
    const std::size_t mots = static_cast<std::size_t>(hauteur + 2 * f) * largeur;
    std::vector<std::uint32_t> memoire(mots);
    EXPECT_TRUE(scanner.GEN_Control_LBA(0, location));
    EXPECT_TRUE(scanner.GEN_Status_LectureDataScan(memoire.data(), static_cast<std::uint32_t>(mots * 4), 0));
    const int decalages[3] = {direction == 0 ? 2 * f : 0, f, direction == 0 ? 0 : 2 * f};
    std::vector<std::uint8_t> rgb(static_cast<std::size_t>(largeur) * hauteur * 3);
    for (int y = 0; y < hauteur; ++y)
        for (int x = 0; x < largeur; ++x)
            for (int c = 0; c < 3; ++c)
            {
                const std::uint32_t mot = memoire[static_cast<std::size_t>(y + decalages[c]) * largeur + x];
                rgb[(static_cast<std::size_t>(y) * largeur + x) * 3 + c] =
                    static_cast<std::uint8_t>(Canal(mot, c) / 4);
            }
    return rgb;
}

// The photo's JPEG against its words in the scanner's memory after the scan (its block the last
// one read): JPEG at quality 95 with 2x2 chroma, a small mean error, only the sharpest edges further off.
// The test's analysis lays the scan's rows from the bitmap's bottom row up; the file opens with the
// bitmap's top, the scan's last row.
void ImageDuScanner(ScanSimule& c, int index)
{
    ImageDecodee jpeg;
    ASSERT_TRUE(DecodeJpeg(c.Image(index), jpeg));
    const SDocumentScan document = c.Documents()(index);
    ASSERT_EQ(jpeg.largeur, document.nHauteur * 4);
    ASSERT_EQ(jpeg.hauteur, document.nLargeur * 4);
    const SLba lba = c.Travailleur().Donne_Manager().Donne_ScanProcess().Donne_LBA(0);
    const int direction = c.Scanner().Donne_GestionDonnees()->Donne_ConsignesPV(2, 0).dwDirection;
    const std::vector<std::uint8_t> attendu = RenduAttendu(
        c.Scanner(), static_cast<std::uint32_t>(lba.nOffsetRGB), jpeg.largeur, jpeg.hauteur, 4, direction);
    double somme = 0;
    std::size_t loin = 0;
    int minimum = 255;
    int maximum = 0;
    const std::size_t ligne = static_cast<std::size_t>(jpeg.largeur) * 3;
    for (std::size_t i = 0; i < attendu.size(); ++i)
    {
        const std::size_t retourne = attendu.size() - (i / ligne + 1) * ligne + i % ligne;
        const int ecart = std::abs(int(jpeg.rgb[retourne]) - int(attendu[i]));
        somme += ecart;
        loin += ecart > 12;
        minimum = std::min<int>(minimum, attendu[i]);
        maximum = std::max<int>(maximum, attendu[i]);
    }
    EXPECT_LT(somme / double(attendu.size()), 1.5);
    EXPECT_LT(double(loin) / double(attendu.size()), 0.01);
    EXPECT_GT(maximum - minimum, 64) << minimum; // a picture, not a flat field
}

} // namespace

TEST(DonneesPhotoScan, AScannedPhotoIsSavedAsAJpegOfTheFramesDataAsTheScannerDeliveredThem)
{
    ScanSimule c;
    c.Prepare(2);
    c.Selectionne({2});
    c.Trafic().Efface();
    ASSERT_TRUE(c.Scanner().Scan());
    EXPECT_EQ(Suite(c.Messages()), (std::vector<UINT>{0x8004, 0x8007, 0x8005}));
    EXPECT_TRUE(testsupport::matches_golden_log(c.TraficCycle(),
                                                testsupport::golden_path("tq4400", "scan_photo.log")));

    EXPECT_FALSE(std::filesystem::exists(c.Image(0)));
    ImageDuScanner(c, 2);
}

namespace
{

struct CasEchec
{
    const char* nom;
    std::function<void(ScanSimule&)> prepare;
    UINT erreur;
};

void PrintTo(const CasEchec& cas, std::ostream* os)
{
    *os << cas.nom;
}

class EchecScan : public testing::TestWithParam<CasEchec>
{
};

} // namespace

// A photo that cannot be read, rendered or saved leaves no file and the scan ends with its error,
// never with the end message.
TEST_P(EchecScan, APhotoThatFailsLeavesNoFileAndTheScanEndsWithItsError)
{
    ScanSimule c;
    c.Prepare(2);
    c.Selectionne({1});
    GetParam().prepare(c);
    ASSERT_TRUE(c.Scanner().Scan());
    const std::vector<UINT> suite = Suite(c.Messages());
    ASSERT_GE(suite.size(), 2u);
    EXPECT_EQ(suite.front(), 0x8004u);
    EXPECT_EQ(suite.back(), 0x8009u);
    EXPECT_EQ(std::count(suite.begin(), suite.end(), 0x8005u), 0);
    EXPECT_EQ(c.Scanner().GetGS_Error(), static_cast<int>(GetParam().erreur));
    EXPECT_FALSE(std::filesystem::exists(c.Image(1)));
    EXPECT_FALSE(c.Travailleur().EstCycleEnCours());
}

INSTANTIATE_TEST_SUITE_P(DonneesPhotoScan, EchecScan,
                         testing::Values(CasEchec{"a read that fails",
                                                  [](ScanSimule& c) { c.Sim().FailReadChunk(3); }, 0xC002},
                                         CasEchec{"the scanner's error state while reading",
                                                  [](ScanSimule& c) { c.Sim().SetReadState3(true); }, 0xC003},
                                         CasEchec{"an analysis that cannot render",
                                                  [](ScanSimule& c) { c.Analyse().refuse = true; }, 0xC009}));

TEST(DonneesPhotoScan, AnAnalysisThatWritesTheImageItselfIsGivenThePathAndTheDriverWritesNoJpeg)
{
    ScanSimule c;
    c.Prepare(2);
    c.Selectionne({3});
    c.Analyse().ecritFichier = true;
    ASSERT_TRUE(c.Scanner().Scan());
    EXPECT_EQ(Suite(c.Messages()), (std::vector<UINT>{0x8004, 0x8007, 0x8005}));
    EXPECT_EQ(c.Analyse().rendus, 1);
    EXPECT_FALSE(std::filesystem::exists(c.Image(3)));
}

namespace
{

void ImagesCompletes(ScanSimule& c, std::initializer_list<int> documents)
{
    for (int i : documents)
    {
        ImageDecodee jpeg;
        ASSERT_TRUE(DecodeJpeg(c.Image(i), jpeg)) << i;
        EXPECT_EQ(jpeg.largeur, c.Documents()(i).nHauteur * 4) << i;
        EXPECT_EQ(jpeg.hauteur, c.Documents()(i).nLargeur * 4) << i;
    }
}

} // namespace

TEST(DonneesPhotoScan, PhotosScannedInBlocksOfTheirOwnAreAllSaved)
{
    ScanSimule c;
    c.Prepare(2);
    c.Selectionne({1, 2, 3});
    c.Sim().SetPhotoMemory(18u << 20); // a photo and a half
    c.Trafic().Efface();
    ASSERT_TRUE(c.Scanner().Scan());
    EXPECT_EQ(Suite(c.Messages()), (std::vector<UINT>{0x8004, 0x8007, 0x8005}));
    EXPECT_EQ(Compte(c.TraficCycle(), "CTL 05 GEN_Control_ScanPhoto"), 3);
    ImagesCompletes(c, {1, 2, 3});
}

TEST(DonneesPhotoScan, ARecoverableOverflowReadsTheBlockAgainAndEveryPhotoIsSaved)
{
    ScanSimule c;
    c.Prepare(2);
    c.Selectionne({1, 2});
    // The memory fills up while the first block is read: its free space falls below the data ready.
    c.Sim().ScriptStatus(0x03, {0x10000000, 0x10000000, 0x10000000, 0});
    c.Trafic().Efface();
    ASSERT_TRUE(c.Scanner().Scan());
    EXPECT_EQ(Suite(c.Messages()), (std::vector<UINT>{0x8004, 0x8007, 0x8005}));
    EXPECT_TRUE(ContientTrace(c.Textes(), "AttenteEtLectureDonnees() returned 32769"));
    EXPECT_EQ(Compte(c.TraficCycle(), "CTL 01 GEN_Control_StopScan"), 1);
    ImagesCompletes(c, {1, 2});
}

TEST(DonneesPhotoScan, TwoPhotosOfTheSameSetComputeTheDsnuTablesOnce)
{
    ScanSimule c;
    c.Prepare(2, 1);
    c.Documents().minima = {55, 55, 55}; // negatives dense enough for the DSNU correction
    c.Documents().Remplit(c.Scanner());
    c.Selectionne({1, 2});
    ASSERT_TRUE(c.Scanner().Scan());
    EXPECT_EQ(Suite(c.Messages()), (std::vector<UINT>{0x8004, 0x8007, 0x8005}));
    const std::vector<std::string> textes = c.Textes();
    EXPECT_EQ(std::count_if(textes.begin(), textes.end(),
                            [](const std::string& t) { return t.find("InitLutDSN(") != std::string::npos; }),
              1);
    ImagesCompletes(c, {1, 2});
}

namespace
{

struct CasInitialise
{
    const char* nom;
    int media;
    std::int32_t debut;             // the document's first prescan row
    std::int32_t densiteMin;        // its smallest channel minimum
    int nbSets;                     // calibrated sets
    std::vector<SReglage> reglages; // settings of the [DSNU] section
    std::int32_t dwDebut;
    int set;
    bool dsnu;
};

void PrintTo(const CasInitialise& cas, std::ostream* os)
{
    *os << cas.nom;
}

class InitialiseScan : public testing::TestWithParam<CasInitialise>
{
};

} // namespace

// The window from the document's rows and the exposure set from its density, as the worker's
// set-up of a middle scan finds them.
TEST_P(InitialiseScan, TheWindowAndTheExposureSetComeFromTheDocument)
{
    const CasInitialise& cas = GetParam();
    ScanSimule c("running", cas.reglages);
    c.Prepare(2, cas.media);
    CGestionDonnees& g = *c.Scanner().Donne_GestionDonnees();
    ResultatCalibration r = *g.Donne_ResultatCalibration(2);
    r.nbSets = cas.nbSets;
    g.Affecte_ResultatCalibration(2, r);
    CPhotoPrescan& document = *c.Scanner().Donne_PhotoPrescan(1);
    document.Cadre.nFin = cas.debut + (document.Cadre.nFin - document.Cadre.nDebut);
    document.Cadre.nDebut = cas.debut;
    document.nMinimaCanaux = {cas.densiteMin + 7, cas.densiteMin, cas.densiteMin + 3};

    CDonneesPhotoScan photo(&c.Scanner(), &c.Travailleur().Donne_Manager());
    photo.Affecte_Index(1);
    ASSERT_TRUE(photo.Initialise());
    const SFenetreAcquisition& fenetre = photo.Donne_ParamPhoto().Fenetre[CANAL_RGB];
    EXPECT_EQ(fenetre.dwDebut, cas.dwDebut);
    EXPECT_EQ(fenetre.dwFin, 8 * document.Cadre.nFin + 8);
    EXPECT_EQ(photo.Donne_HauteurReelle(), static_cast<std::uint32_t>(fenetre.dwFin - fenetre.dwDebut) / 2);
    EXPECT_EQ(fenetre.dwTaille, photo.Donne_HauteurReelle() * photo.Donne_PixelsParLigne() * 4);
    EXPECT_EQ(photo.Donne_SetCalibration(), cas.set);
    EXPECT_EQ(photo.EstDsnu(), cas.dsnu);
}

INSTANTIATE_TEST_SUITE_P(
    DonneesPhotoScan, InitialiseScan,
    testing::Values(
        CasInitialise{"a document at the strip's first row", 2, 0, 100, 2, {}, 0, 0, false},
        CasInitialise{"a positive film", 2, 300, 100, 2, {}, 2392, 0, false},
        CasInitialise{"a dense negative", 1, 300, 60, 2, {}, 2392, 1, true},
        CasInitialise{"a dense negative with one set", 1, 300, 60, 1, {}, 2392, 0, true},
        CasInitialise{"a negative above the DSNU threshold", 1, 300, 50, 2, {}, 2392, 0, true},
        CasInitialise{"a thin negative", 1, 300, 49, 2, {}, 2392, 0, false},
        CasInitialise{
            "every negative corrected", 1, 300, 10, 2, {{"DSNU", "CORRECT_ALL", "1"}}, 2392, 0, true},
        CasInitialise{"every negative corrected, the correction off",
                      1,
                      300,
                      10,
                      2,
                      {{"DSNU", "CORRECT_ALL", "1"}, {"DSNU", "USE_DSNU_CORRECTION", "0"}},
                      2392,
                      0,
                      false}));

namespace
{

class ScanSupport : public testing::TestWithParam<scannersim::SimCarrier>
{
};

} // namespace

// The strip carriers' default films: one JPEG per selected photo, none for the others.
TEST_P(ScanSupport, EachSelectedPhotoOfTheCarriersFilmIsSavedAsAJpeg)
{
    ScanSimule c;
    c.Prepare(2, 2, {}, GetParam());
    const int nb = std::min(c.Scanner().Donne_NbDocuments(), c.Documents().film.frames);
    ASSERT_GE(nb, 2);
    c.Selectionne({0, nb - 1});
    ASSERT_TRUE(c.Scanner().Scan());
    EXPECT_EQ(Suite(c.Messages()), (std::vector<UINT>{0x8004, 0x8007, 0x8005}));
    ImagesCompletes(c, {0, nb - 1});
    for (int i = 1; i < nb - 1; ++i)
        EXPECT_FALSE(std::filesystem::exists(c.Image(i))) << i;
}

INSTANTIATE_TEST_SUITE_P(DonneesPhotoScan, ScanSupport,
                         testing::Values(scannersim::SimCarrier::Film135, scannersim::SimCarrier::Film120,
                                         scannersim::SimCarrier::Aps));

// Data that stop short of a chunk are never taken as they stand: once the wait for them is over
// the block is read again, and the photo saved is the whole of its data.
TEST(DonneesPhotoScan, AChunkThatStaysIncompleteIsReadAgainNotSavedAsItStands)
{
    ScanSimule c;
    c.Prepare(2);
    c.Selectionne({2});
    c.Sim().ScriptStatus(0x08, std::vector<std::uint32_t>(40, 4096)); // GEN_Status_TailleDataScan
    ASSERT_TRUE(c.Scanner().Scan());
    EXPECT_EQ(Suite(c.Messages()), (std::vector<UINT>{0x8004, 0x8007, 0x8005}));
    EXPECT_TRUE(ContientTrace(c.Textes(), "HACK: on force"));
    EXPECT_TRUE(ContientTrace(c.Textes(), "AttenteEtLectureDonnees() returned 32769"));
    ImageDuScanner(c, 2);
}
