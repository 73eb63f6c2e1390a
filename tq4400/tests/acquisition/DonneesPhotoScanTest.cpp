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

    ImageDecodee jpeg;
    ASSERT_TRUE(DecodeJpeg(c.Image(2), jpeg));
    const SDocumentScan document = c.Documents()(2);
    ASSERT_EQ(jpeg.largeur, document.nHauteur * 4);
    ASSERT_EQ(jpeg.hauteur, document.nLargeur * 4);
    EXPECT_FALSE(std::filesystem::exists(c.Image(0)));

    const SLba lba = c.Travailleur().Donne_Manager().Donne_ScanProcess().Donne_LBA(0);
    const int direction = c.Scanner().Donne_GestionDonnees()->Donne_ConsignesPV(2, 0).dwDirection;
    const std::vector<std::uint8_t> attendu = RenduAttendu(
        c.Scanner(), static_cast<std::uint32_t>(lba.nOffsetRGB), jpeg.largeur, jpeg.hauteur, 4, direction);
    // JPEG at quality 95 with 2x2 chroma: a small mean error, and only the sharpest edges further off.
    double somme = 0;
    std::size_t loin = 0;
    int minimum = 255;
    int maximum = 0;
    for (std::size_t i = 0; i < attendu.size(); ++i)
    {
        const int ecart = std::abs(int(jpeg.rgb[i]) - int(attendu[i]));
        somme += ecart;
        loin += ecart > 12;
        minimum = std::min<int>(minimum, attendu[i]);
        maximum = std::max<int>(maximum, attendu[i]);
    }
    EXPECT_LT(somme / double(attendu.size()), 1.5);
    EXPECT_LT(double(loin) / double(attendu.size()), 0.01);
    EXPECT_GT(maximum - minimum, 64) << minimum; // a picture, not a flat field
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
                                                  [](ScanSimule& c) { c.Analyse().refuse = true; }, 0xC009},
                                         CasEchec{"an image folder that cannot be written",
                                                  [](ScanSimule& c)
                                                  {
                                                      const std::string dossier = c.Image(0) + ".fichier";
                                                      std::ofstream(dossier) << "un fichier, pas un dossier";
                                                      c.Scanner().Affecte_FormatNomImage(
                                                          true, (dossier + "/scan%04d.jpg").c_str());
                                                  },
                                                  0xC009}));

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
