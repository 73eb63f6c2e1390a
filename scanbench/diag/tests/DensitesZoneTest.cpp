/*
 * Checks how CDiagnostic measures a film zone and reports on it, mostly without running a whole
 * scan. The tests write settings files into a temporary bench root, feed made-up raw images to the
 * catch methods, then call the scan-ended handlers directly, as the end of an acquisition would.
 * Two users of the zone are exercised: test 294, set by the program's ini file, and test 55, a
 * compensation sweep set by the constants file. Raw images must be caught before the scan-ended
 * call that uses them, and settings must be written before the procedure or handler that reads
 * them.
 */
#include "PositionsBench.h"

#include "algframe/ALGImage.h"
#include "scanner/GestionDonnees.h"
#include "scanner/ScannerTq4400.h"
#include "testsupport/Files.h"
#include "toolbase/Ini.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <vector>

namespace
{

// A packed raw prescan and a planar raw scan of one level each.
struct BrutsZone
{
    // Both images point into this object's own vectors, so it has to outlive each catch call, and
    // a copy would still point at the first object's data.
    BrutsZone(std::uint32_t niveauPrescan, std::array<std::uint16_t, 3> niveauxScan)
        : packed(64, alg::packWord(niveauPrescan, niveauPrescan, niveauPrescan)), planar(3 * 32 * 32)
    {
        // Each plane has 32 * 32 = 1024 samples, so colour c fills c * 1024 up to (c + 1) * 1024;
        // colour 2 takes samples 2048 to 3071.
        for (std::size_t c = 0; c < 3; ++c)
            std::fill(planar.begin() + static_cast<long>(c * 1024),
                      planar.begin() + static_cast<long>((c + 1) * 1024), niveauxScan[c]);
        // The 64 packed words of 4 bytes make the 256 given here, which must agree with the 8 x 8
        // size.
        prescan = {0x4F, ALG_FORMAT_PACKED30, 8, 8, packed.data(), 0, 256, 0, 0, {}};
        // One plane is 1024 samples of 2 bytes, hence the 2048, and three planes make 6144.
        scan = {0xEF, ALG_FORMAT_PLANAR16, 32, 32, planar.data(), 0, 6144, 2048, 3, {}};
    }
    std::vector<std::uint32_t> packed;
    std::vector<std::uint16_t> planar;
    ALGImage prescan{};
    ALGImage scan{};
};

class DensitesZone : public ::testing::Test
{
  protected:
    // The application's ini name is shared by the whole process, so it is saved here before being
    // pointed into the bench's root.
    DensitesZone() : precedent(CIni::Donne_NomFicIniApplication())
    {
        bench.Serial();
        CIni::Affecte_NomFicIniApplication(bench.r.File("Parametres/scanbench.ini"));
    }
    // This body runs before the members are destroyed, so the old name is back before the bench
    // goes.
    ~DensitesZone() override { CIni::Affecte_NomFicIniApplication(precedent); }

    void Programme(const std::string& cles)
    {
        bench.r.Write("Parametres/scanbench.ini", "[MEAN_FILM_ZONE]\n" + cles);
    }
    void Constantes(const std::string& section, const std::string& cles)
    {
        bench.r.Write("Constantes/scanbench_diag.cst", "[" + section + "]\n" + cles);
    }
    // The constructor's Serial call has already built the manager, which is why bench.manager can
    // be used directly. An empty name gives the results folder itself, with its final slash.
    std::string Resultat(const std::string& nom)
    {
        return bench.Manager().Donne_DiagnosticFolder() + bench.manager->Donne_NomScanner() + "/" + nom;
    }

    DiagBench bench;
    std::string precedent;
};

// Each row isolates one refusal, except the first: its zone and its iteration count are both bad,
// and the expected text shows that the zone is judged first. The photo limit of 49 binds only when
// surEx is true, so 50 is refused there while 1 << 30 passes without it.
TEST(DensitesZoneReglages, UnmeasurableSettingsAreRefusedBeforeAnyDivision)
{
    const auto reglages = [](CRect zone, int iterations, int photo, int min, int max)
    {
        CDiagnostic::SReglagesZone r;
        r.zone = zone;
        r.iterations = iterations;
        r.photos = photo;
        r.compensationMin = min;
        r.compensationMax = max;
        return r;
    };
    const struct
    {
        CDiagnostic::SReglagesZone r;
        bool surEx;
        const char* refus;
    } cas[] = {
        {reglages({0, 0, 0, 0}, 0, 0, -2, 4), false, "Empty zone (0,0)(0,0): nothing to measure"},
        {reglages({60, 50, 60, 100}, 4, 0, -2, 4), true, "Empty zone (60,50)(60,100): nothing to measure"},
        {reglages({60, 50, 110, 100}, 0, 0, -2, 4), false,
         "MAX_ITERATION 0: at least one acquisition is needed"},
        {reglages({60, 50, 110, 100}, 4, 50, -2, 4), true, "FRAME_TO_ANALYSE 50: photo outside 0..49"},
        {reglages({60, 50, 110, 100}, 4, 3, 2, 1), true, "MAX_COMPENSATION 1 below MIN_COMPENSATION 2"},
        {reglages({60, 50, 110, 100}, 4, 49, -2, 4), true, ""},
        {reglages({60, 50, 110, 100}, 1, 1 << 30, -2, 4), false, ""},
    };
    for (const auto& c : cas)
        EXPECT_EQ(CDiagnostic::VerifieReglagesZone(c.r, c.surEx), c.refus);
}

TEST(DensitesZoneReglages, EqualDifferencesKeepTheLowerCompensation)
{
    // Rows are compensations starting at -1, columns are colours. Colour 0 reads 3, 1, 1 and gives
    // 0, the lower of the two equal ones; colour 1 is 2 throughout and gives -1; colour 2 has its
    // least value, 4, in the last row and gives 1.
    const std::vector<std::array<double, 3>> table = {{3, 2, 5}, {1, 2, 5}, {1, 2, 4}};
    EXPECT_EQ(CDiagnostic::MeilleureCompensation(table, -1, 0), 0);
    EXPECT_EQ(CDiagnostic::MeilleureCompensation(table, -1, 1), -1);
    EXPECT_EQ(CDiagnostic::MeilleureCompensation(table, -1, 2), 1);
}

TEST(DensitesZoneReglages, DumpNamesTakeOneIndexAndStayInTheirFolder)
{
    // Just the first integer conversion is replaced and other text, even %s, stays as written. A
    // pattern with a slash or a backslash gives an empty name, so a setting cannot lead the dump
    // out of its folder.
    const struct
    {
        const char* motif;
        const char* nom;
    } cas[] = {
        {"DibPlanar16Prescan_%04d.raw", "DibPlanar16Prescan_0007.raw"},
        {"Dump%d_%d.raw", "Dump7_%d.raw"},
        {"Dump%s_%d.raw", "Dump%s_7.raw"},
        {"Dump.raw", "Dump.raw"},
        {"../Dump%d.raw", ""},
        {"sub\\Dump%d.raw", ""},
        {"", ""},
    };
    for (const auto& c : cas)
        EXPECT_EQ(CDiagnostic::NomDumpZone(c.motif, 7), c.nom) << c.motif;
}

TEST_F(DensitesZone, TheShippedZeroZoneEndsTheMeanFilmZoneWithItsLine)
{
    // The program's settings as shipped: a fresh root takes them.
    bench.r.Write("Parametres/scanbench.ini",
                  testsupport::read_file(ScanBenchRoot::SourceData().parent_path() /
                                         "scanbench/shell/data/scanbench_default.ini"));
    CDiagnostic& test = bench.Test(294);
    (*bench.Manager().Donne_Procedures().Donne(95))(test);
    EXPECT_TRUE(test.IsRejected());
    EXPECT_EQ(test.Donne_Resultat(), "FAIL : Empty zone (0,0)(0,0): nothing to measure");
}

TEST_F(DensitesZone, RawCatchesKeepTheZoneMeansOfTheirPhotoOnly)
{
    Programme("LEFT_X=1\nTOP_Y=1\nRIGHT_X=3\nBOTTOM_Y=3\n");
    CDiagnostic& test = bench.Test(294);
    BrutsZone bruts(100, {300, 200, 100});
    test.CatchRawPrescan(&bruts.prescan, 2);
    test.CatchRawScan(&bruts.scan, 2);
    // A packed prescan level of 100 is kept as 400, while planar scan levels are kept unscaled;
    // this puts both on one scale for the comparison in the sweep.
    EXPECT_EQ(test.MoyennesZone(false, 2), (std::array<double, 3>{400, 400, 400}));
    EXPECT_EQ(test.MoyennesZone(true, 2), (std::array<double, 3>{300, 200, 100}));
    test.CatchRawPrescan(&bruts.prescan, 50);
    // Photo 50 is past the last index, 49, so nothing is stored and its means read as zeros.
    EXPECT_EQ(test.MoyennesZone(false, 50), (std::array<double, 3>{}));
    // A record shorter than its size is not read.
    bruts.prescan.nByteSize = 8;
    test.CatchRawPrescan(&bruts.prescan, 3);
    EXPECT_EQ(test.MoyennesZone(false, 3), (std::array<double, 3>{}));
}

TEST_F(DensitesZone, NoSelectedPhotoWritesNoLineAndTheLastAcquisitionGathersTheFiles)
{
    // For this test FRAME_TO_ANALYSE=0 selects no photo and 1 selects photo 0, whereas the sweep
    // takes the setting as the photo's index. With MAX_ITERATION=1 the single scan-ended call is
    // also the last, so it gives the verdict.
    Programme("LEFT_X=1\nTOP_Y=1\nRIGHT_X=3\nBOTTOM_Y=3\nMAX_ITERATION=1\nFRAME_TO_ANALYSE=0\n");
    CDiagnostic& test = bench.Test(294);
    std::filesystem::create_directories(Resultat(""));
    test.MeanFilmZoneScanEnded(nullptr);
    EXPECT_TRUE(test.IsAccepted());
    EXPECT_EQ(test.Donne_Resultat(), "OK");
    EXPECT_EQ(testsupport::read_file(Resultat("MeanFilmZone_All.txt")), "");
    EXPECT_FALSE(std::filesystem::exists(Resultat("MeanFilmZone_0000.txt")));
}

TEST_F(DensitesZone, ScanLinesBeginWithTheTimeAndATab)
{
    Programme("LEFT_X=1\nTOP_Y=1\nRIGHT_X=3\nBOTTOM_Y=3\nMAX_ITERATION=1\nFRAME_TO_ANALYSE=1\n");
    CDiagnostic& test = bench.Test(294);
    std::filesystem::create_directories(Resultat(""));
    BrutsZone bruts(100, {300, 200, 100});
    test.CatchRawScan(&bruts.scan, 0);
    test.MeanFilmZoneScanEnded(nullptr);
    const std::string ligne = testsupport::read_file(Resultat("MeanFilmZone_0000.txt"));
    // The match covers the whole file, so exactly one line is allowed. No rendered picture was
    // given to the test, hence the three zeros; the second triple comes from the raw scan caught
    // above.
    EXPECT_TRUE(std::regex_match(
        ligne, std::regex("\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d\\tScan Image Rendue\\t0\\.000000"
                          "\\t0\\.000000\\t0\\.000000\\tScan Image Densité\\t300\\.000000"
                          "\\t200\\.000000\\t100\\.000000\\n")))
        << ligne;
    // With one acquisition the gathered file must equal that acquisition's own file.
    EXPECT_EQ(testsupport::read_file(Resultat("MeanFilmZone_All.txt")), ligne);
}

TEST_F(DensitesZone, TheSweepTakesEveryCompensationAndLeavesTheBestTripleInTheParameterSet)
{
    // The section name comes from the test itself. Three compensations, -1 to 1, with two
    // acquisitions each make the six counted at the end.
    Constantes(bench.Test(55).Donne_NomSection(),
               "LEFT_X=1\nTOP_Y=1\nRIGHT_X=3\nBOTTOM_Y=3\nMAX_ITERATION=2\n"
               "MIN_COMPENSATION=-1\nMAX_COMPENSATION=1\nPREHEAT_SECONDS=0\n");
    CDiagnostic& test = bench.Test(55);
    (*bench.Manager().Donne_Procedures().Donne(67))(test);
    ASSERT_EQ(test.Donne_CompensationCourante(), -1);
    int acquisitions = 0;
    // The bound of 20 ends the loop if the sweep never reaches its verdict.
    while (!test.IsAccepted() && acquisitions < 20)
    {
        // Red is best at 0, green as good at -1 as at 1, blue best at 1.
        const int c = test.Donne_CompensationCourante();
        // These are the gaps between the prescan's 400 and the scan. For -1, 0 and 1, red gives 8,
        // 0, 8 and green 4, 8, 4, a tie that goes to -1; blue gives 12, 8, 0.
        const double rouge = 8.0 * std::abs(c);
        const double vert = c == 0 ? 8.0 : 4.0;
        const double bleu = c == -1 ? 12.0 : (c == 0 ? 8.0 : 0.0);
        BrutsZone bruts(100, {static_cast<std::uint16_t>(400 - rouge), static_cast<std::uint16_t>(400 - vert),
                              static_cast<std::uint16_t>(400 - bleu)});
        test.CatchRawPrescan(&bruts.prescan, 0);
        test.CatchRawScan(&bruts.scan, 0);
        test.SurExScanEnded(nullptr);
        ++acquisitions;
    }
    EXPECT_EQ(acquisitions, 6);
    EXPECT_EQ(test.Donne_Resultat(), "OK: Prescan Darkness Comp.:R=0 G=-1 B=1");
    // The verdict text is not enough: the chosen triple must also have reached the scanner's data.
    EXPECT_EQ(bench.scanner->Donne_GestionDonnees()->Donne_CompensationPrescan(4), (TripletInt{0, -1, 1}));
}

} // namespace

namespace
{

TEST_F(DensitesZone, ASweepWhoseSettingsTurnUnusableStopsWithoutMeasuring)
{
    const std::string section = bench.Test(55).Donne_NomSection();
    Constantes(section, "LEFT_X=1\nTOP_Y=1\nRIGHT_X=3\nBOTTOM_Y=3\nMAX_ITERATION=2\nPREHEAT_SECONDS=0\n");
    CDiagnostic& test = bench.Test(55);
    (*bench.Manager().Donne_Procedures().Donne(67))(test);
    // The sweep has already started with two iterations. Rewriting the file now shows that the
    // scan-ended handler reads the settings again and refuses them before it measures.
    Constantes(section, "LEFT_X=1\nTOP_Y=1\nRIGHT_X=3\nBOTTOM_Y=3\nMAX_ITERATION=0\nPREHEAT_SECONDS=0\n");
    test.SurExScanEnded(nullptr);
    EXPECT_TRUE(test.IsRejected());
    EXPECT_EQ(test.Donne_Resultat(), "FAIL : MAX_ITERATION 0: at least one acquisition is needed");
}

} // namespace

namespace
{

// The scan's raw dump the driver wrote in its image folder, renamed into the results folder after the
// kind, the photo, the picture's size and the acquisition; a file already there is never replaced.
struct SCasDump
{
    // Becomes the last part of the generated test's name, where GoogleTest accepts only letters,
    // digits and underscores.
    const char* nom;
    int test;
    const char* renomme;
    bool dejaLa;
};

// Takes only the parameter interface, since DensitesZone already derives from ::testing::Test and
// a second such base would be ambiguous.
class DumpsZone : public DensitesZone, public ::testing::WithParamInterface<SCasDump>
{
};

TEST_P(DumpsZone, TheScanDumpTakesItsKindsNameInTheResultsFolder)
{
    const SCasDump& c = GetParam();
    // The HR and MR patterns are the same, so the dump is found under either setting.
    const std::string cles =
        "LEFT_X=1\nTOP_Y=1\nRIGHT_X=3\nBOTTOM_Y=3\nMAX_ITERATION=1\nSAUVE_SCAN_DENSITE=2\n"
        "SCAN_DENSITY_FILE_NAME_HR=Dump_%04d.raw\nSCAN_DENSITY_FILE_NAME_MR=Dump_%04d.raw\n";
    Programme(cles + "FRAME_TO_ANALYSE=1\n");
    Constantes(bench.Test(55).Donne_NomSection(),
               cles + "FRAME_TO_ANALYSE=0\nMIN_COMPENSATION=0\nMAX_COMPENSATION=0\nPREHEAT_SECONDS=0\n");
    std::filesystem::create_directories(Resultat(""));
    const std::string dossierImages = bench.scanner->Donne_RepertoireImages();
    ASSERT_FALSE(dossierImages.empty());
    std::filesystem::create_directories(dossierImages);
    // The folder is joined without a separator, so it must already end with one.
    const std::string source = dossierImages + "Dump_0000.raw";
    // The temporary stream closes at the end of the statement, so the content is on disk before
    // the handler looks for the file.
    std::ofstream(source) << "dump";
    if (c.dejaLa)
        std::ofstream(Resultat(c.renomme)) << "kept";
    CDiagnostic& test = bench.Test(c.test);
    // The 40 x 30 picture supplies the size in the expected name, and release() gives up the
    // caller's ownership of it.
    test.SetPhoto(3, 0, PlainPicture(40, 30, 100).release());
    if (c.test == 55)
        test.SurExScanEnded(nullptr);
    else
        test.MeanFilmZoneScanEnded(nullptr);
    EXPECT_TRUE(test.IsAccepted()) << test.Donne_Resultat();
    EXPECT_EQ(testsupport::read_file(Resultat(c.renomme)), c.dejaLa ? "kept" : "dump");
    // The source disappears when it is renamed, and stays in place when the target name was
    // already taken.
    EXPECT_EQ(std::filesystem::exists(source), c.dejaLa);
    // The other kind's name must be absent, which catches a dump filed under the wrong test.
    const char* autre = c.test == 55 ? "135-MeanFilmZone Scan Log Planar16_0000_40x30-0.raw"
                                     : "135-SurExComp Scan Log Planar16_0000_40x30-0.raw";
    EXPECT_FALSE(std::filesystem::exists(Resultat(autre)));
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, DumpsZone,
    ::testing::Values(SCasDump{"SurEx", 55, "135-SurExComp Scan Log Planar16_0000_40x30-0.raw", false},
                      SCasDump{"MeanFilmZone", 294, "135-MeanFilmZone Scan Log Planar16_0000_40x30-0.raw",
                               false},
                      SCasDump{"AlreadyThere", 55, "135-SurExComp Scan Log Planar16_0000_40x30-0.raw", true}),
    [](const ::testing::TestParamInfo<SCasDump>& info) { return info.param.nom; });

} // namespace
