/*
 * Exercises the encoder scan and the calibration fed by it, against a simulated scanner. One test
 * runs a whole scan in calibration mode and parses the text files it leaves; two call the
 * calibration directly, once on files written by a helper and once with a file taken away. The
 * last initialises a photo object without scanning and checks its window arithmetic. The
 * diagnostic files are found by fixed names, so the tests that depend on one write or delete it
 * first.
 */
#include "ScanTestSupport.h"

#include <filesystem>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "acquisition/DonneesPhotoScanCodeur.h"
#include "calibration/CalCodeurE3.h"
#include "calibration/FichiersDiagnostic.h"
#include "calibration/ScanCodeurTestSupport.h"
#include "scanner/CheminsDonnees.h"

namespace
{

namespace fs = std::filesystem;

// A file that cannot be opened gives an empty vector, not an error, so callers check the size
// before indexing.
std::vector<std::string> LignesFichier(const std::string& chemin)
{
    std::ifstream fichier(chemin);
    std::vector<std::string> lignes;
    for (std::string ligne; std::getline(fichier, ligne);)
        lignes.push_back(ligne);
    return lignes;
}

} // namespace

TEST(DonneesPhotoScanCodeur, AnEncoderScanWritesItsRecordsToTheFourFilesTheCalibrationReads)
{
    ScanSimule c;
    c.Prepare(2);
    c.Scanner().Affecte_ModeCalibration(1);
    ASSERT_TRUE(c.Scanner().Scan());
    EXPECT_EQ(Suite(c.Messages()), (std::vector<UINT>{0x8004, 0x8007, 0x8005}));
    EXPECT_FALSE(fs::exists(c.Image(0))); // no image

    // A band of 20 CCD pixels at the middle of the line: 10 pixels at middle scan, 2 steps a line.
    EXPECT_EQ(LignesFichier(CheminDiagnostic("CalCod_Infos.txt")),
              (std::vector<std::string>{"10", "0", "2"}));
    const std::vector<std::string> tops = LignesFichier(CheminDiagnostic("CalCod_tops.txt"));
    // Fatal, because the next check indexes tops[1].
    ASSERT_GT(tops.size(), 100u);
    int numero = -1;
    int code = -1;
    int temps = -1;
    EXPECT_EQ(std::sscanf(tops[1].c_str(), "%d\tcod:%d\ttm:%d", &numero, &code, &temps), 3) << tops[1];
    EXPECT_EQ(numero, 1);
    for (const char* nom : {"CalCod_rgb.txt", "CalCod_ir.txt"})
    {
        const std::vector<std::string> lignes = LignesFichier(CheminDiagnostic(nom));
        ASSERT_GT(lignes.size(), 1000u) << nom;
        int ts = -1;
        int somme = -1;
        EXPECT_EQ(std::sscanf(lignes[1].c_str(), "%d\tts:%d\tsum:%d", &numero, &ts, &somme), 3) << lignes[1];
    }
}

TEST(DonneesPhotoScanCodeur, TheCalibrationReadsTheFilesOfTheScanAndWritesTheCarriersEncoderFile)
{
    ScanSimule c;
    c.Prepare(2);
    SScanCodeur scan;
    // The Infos path serves only to find the folder; the helper writes its files there.
    scan.Ecrit(fs::path(CheminDiagnostic("CalCod_Infos.txt")).parent_path());
    const std::string encodeur = CheminDonneesDriver("Cod135.ini");
    // Removed first, so that finding it afterwards proves this calibration wrote it.
    fs::remove(encodeur);
    EXPECT_EQ(CDonneesPhotoScanCodeur::CalibreCodeur(c.Scanner()), 0);
    EXPECT_TRUE(fs::exists(encodeur));
}

TEST(DonneesPhotoScanCodeur, AFailedCalibrationReportsItsCodeWithTheCarrierFlags)
{
    ScanSimule c;
    c.Prepare(2);
    fs::remove(CheminDiagnostic("CalCod_tops.txt"));
    EXPECT_EQ(CDonneesPhotoScanCodeur::CalibreCodeur(c.Scanner()), CCalCodeurE3::CAL_PAS_DE_FICHIER_TOPS);
    EXPECT_TRUE(ContientTrace(c.Textes(), "APS = false ; DIAPO = false"));
}

TEST(DonneesPhotoScanCodeur, TheLineIsNarrowedToTwentyPixelsAroundItsMiddle)
{
    ScanSimule c;
    c.Prepare(2);
    CGestionDonnees& g = *c.Scanner().Donne_GestionDonnees();
    ResultatCalibration r = *g.Donne_ResultatCalibration(2);
    // The middle is (100 + 301) / 2 = 200 in whole numbers, so the band runs from 190 to 210: 20
    // CCD pixels, 10 at middle scan.
    r.timings[0].dwHBlankD = 100;
    r.timings[0].dwHBlankF = 301;
    g.Affecte_ResultatCalibration(2, r);
    CDonneesPhotoScanCodeur photo(&c.Scanner(), &c.Travailleur().Donne_Manager(), nullptr);
    photo.Affecte_Index(0);
    ASSERT_TRUE(photo.Initialise());
    EXPECT_EQ(photo.Donne_ParamPhoto().m_TimingsCCD.dwHBlankD, 190u);
    EXPECT_EQ(photo.Donne_ParamPhoto().m_TimingsCCD.dwHBlankF, 210u);
    EXPECT_EQ(photo.Donne_PixelsParLigne(), 10);
    const SParamPhotoScan& p = photo.Donne_ParamPhoto();
    const auto lignes =
        static_cast<std::uint32_t>(p.Fenetre[CANAL_RGB].dwFin - p.Fenetre[CANAL_RGB].dwDebut) / 2;
    // Four bytes a pixel in colour, one in infrared: a window of 400 steps makes 200 lines, so
    // 8000 and 2000 bytes.
    EXPECT_EQ(p.Fenetre[CANAL_RGB].dwTaille, lignes * 10 * 4);
    EXPECT_EQ(p.Fenetre[CANAL_IR].dwTaille, lignes * 10);
}
