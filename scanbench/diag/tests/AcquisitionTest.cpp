/*
 * Checks how a diagnostic test sets the driver up, reacts to the ends of the prescan and of the
 * scan, and reports failures, on a simulated scanner without a carrier. StartScanCycle is run for
 * real: the prescan is refused at once, and the set-up it left in the scanner object is read back.
 * The later steps are entered directly, by placing photos in the scanner or in the test's tables
 * and calling OnPrescanEnded, OnScanEnded or HandleNotification. Outcomes are read from the test's
 * state and texts, the page log, the traced warnings, the operator's sheets and the recorded
 * traffic.
 */
#include "DiagBench.h"
#include "ImageReperee.h"

#include "rasterlib/Dib.h"
#include "scanner/GestionDonnees.h"
#include "scanner/PhotoPrescan.h"
#include "scanner/ScannerTq4400.h"

#include "platform/clock.h"
#include "stillimage/StiTypes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstring>

namespace
{

// Given to FailCommand with the status escape, so that the simulator's status read fails and the
// scan that depends on it is refused.
constexpr std::uint8_t kErrStatus = 0x60;

// One bit per catch lets a case state its whole set as one number: AVANT_ASPK | IR_RECONSTRUIT is
// 8 + 32 = 40. A catch wrongly left on by an earlier case then shows as a mismatch too.
enum Capte : unsigned
{
    AUCUNE = 0,
    PRE_PRESCAN = 1u << 0,
    PRESCAN = 1u << 1,
    SCAN_BRUT_DIB = 1u << 2,
    AVANT_ASPK = 1u << 3,
    IR_BRUT = 1u << 4,
    IR_RECONSTRUIT = 1u << 5,
    BRUTS = 1u << 6,
};

// Folds the test's catch flags into a Capte mask. BRUTS needs the raw prescan and the raw scan
// catches together; one of them alone sets no bit. The after-AE catch has no bit because the
// set-up test expects it on in all its cases and checks it apart.
unsigned Captes(const CDiagnostic& test)
{
    return (test.Donne_CatchFullPrePrescan() ? PRE_PRESCAN : 0u) |
           (test.Donne_CatchFullPrescan() ? PRESCAN : 0u) |
           (test.Donne_CatchRawScanDib() ? SCAN_BRUT_DIB : 0u) |
           (test.Donne_CatchBeforeDustRemoval() ? AVANT_ASPK : 0u) |
           (test.Donne_CatchIRRaw() ? IR_BRUT : 0u) | (test.Donne_CatchIRBuilt() ? IR_RECONSTRUIT : 0u) |
           (test.Donne_CatchRawPrescan() && test.Donne_CatchRawScan() ? BRUTS : 0u);
}

// Walks the whole table in rising order, so comparing the result with a literal list also proves
// that no other photo is flagged.
std::vector<int> Selection(const CDiagnostic& test, int table)
{
    std::vector<int> photos;
    for (int i = 0; i < CDiagnostic::NB_PHOTOS_TABLE; ++i)
        if (test.IsPhotoSelected(table, i))
            photos.push_back(i);
    return photos;
}

// The end is excluded: DeA(1, 4) gives 1, 2, 3, and a start at or past the end gives an empty
// list.
std::vector<int> DeA(int premier, int fin)
{
    std::vector<int> photos;
    for (int i = premier; i < fin; ++i)
        photos.push_back(i);
    return photos;
}

// GoogleTest builds a new fixture, and so a new bench, for each test. Cases looped inside one test
// share theirs, and must reset what the previous case left.
class AcquisitionTest : public ::testing::Test
{
  protected:
    // No carrier: a prescan is refused without a scanner error.
    AcquisitionTest()
    {
        bench.r.Sim().InsertCarrier(scannersim::SimCarrier::None);
        // The removal is not seen at once, so the current carrier is polled, at most 200 times 100
        // ms or 20 seconds. Running out of tries does not fail here; it would show later as a
        // prescan that is not refused.
        for (int i = 0; i < 200 && bench.scanner->Donne_PasseVueCourante(); ++i)
            Sleep(100);
        bench.Manager();
    }

    // The photos of a prescan as the scanner object holds them after one.
    void PhotosPrescan(int nombre)
    {
        auto& photos = bench.scanner->Donne_vPhotosPrescan();
        // Cleared first so that the count is exact when a test calls this again for its next case.
        // The photos are default-built: the tests that use them depend on their number.
        photos.clear();
        for (int i = 0; i < nombre; ++i)
            photos.push_back(std::make_unique<CPhotoPrescan>());
    }

    // Counts over the whole trace, not since the last call, so a test that loops must expect the
    // sum of its cases.
    int Warnings(std::string_view texte) const
    {
        const std::vector<std::string> lignes = bench.r.TraceLines();
        return static_cast<int>(std::count_if(lignes.begin(), lignes.end(),
                                              [&](const std::string& ligne) {
                                                  // rfind from position 0 can match at the very start
                                                  // alone, which makes it a prefix test: a line that
                                                  // merely quotes the tag further on is not counted.
                                                  return ligne.rfind("#WRN ScanDiag", 0) == 0 &&
                                                         ligne.find(texte) != std::string::npos;
                                              }));
    }

    DiagBench bench;
};

// Each kind's set-up as the scanner object holds it afterwards. No carrier is in, so the prescan is
// refused without a scanner error and the test fails at once.
TEST_F(AcquisitionTest, EachKindSetsTheDriverUpBeforeItsPrescan)
{
    // No photo has a negative index, so -1 in first place cannot be mistaken for a real selection.
    constexpr int TOUTES = -1;
    struct Cas
    {
        int test;
        // The acquisition step, for tests that take several passes: 54 flags photo 0 at step 0 but
        // the medium's whole length at step 2.
        int etape;
        std::uint32_t debug;
        bool dx;
        const char* image;
        bool spk;
        int calibration;
        unsigned captes;
        std::vector<int> photos; // {TOUTES, n}: every frame of the medium from n
        int resolution;
    };
    // All rows run on the same bench, so their order matters: a row also proves that the set-up
    // undoes the one before. Test 36 turns the SPK on, for example, and 124 right after it expects
    // it off. For 290 the step picks the file name: 0, 1 and 4 give +0, -1 and +2.
    const std::vector<Cas> cas = {
        {35, 0, 0, false, "Sharp0000.jpg", false, 0, SCAN_BRUT_DIB, {0, 1}, 3},
        {291, 0, 0x200000, false, "ScanIR0000.jpg", true, 0, IR_BRUT, {0}, 3},
        {36, 0, 0x200000, false, "RGB0000.jpg", true, 0, IR_RECONSTRUIT, {0}, 3},
        {124, 0, 0x80000, false, "V_Offset0000.jpg", false, 4, AUCUNE, {0}, 3},
        {48, 0, 0x200000, true, "Tst135CodBarLens0000.jpg", true, 0, PRE_PRESCAN, {}, 3},
        {50, 0, 0x80000, true, "DX0000.jpg", false, 0, AUCUNE, {}, 4},
        {50, 3, 0, true, "DX0000.jpg", false, 0, AUCUNE, {}, 4},
        {51, 0, 0x400000, false, "H_Offset0000.jpg", false, 0, AUCUNE, {TOUTES, 0}, 4},
        {52, 0, 0x200000, false, "CalEncoder0000.jpg", true, 1, AUCUNE, {}, 3},
        {53, 0, 0x300000, false, "CalRGB_IR0000.jpg", true, 2, AUCUNE, {1}, 4},
        {54, 0, 0x80000, false, "Scratch_0000.jpg", true, 0, IR_RECONSTRUIT, {0}, 4},
        {54, 2, 0x80000, false, "Scratch_0000.jpg", true, 0, IR_RECONSTRUIT, {TOUTES, 0}, 4},
        {57, 0, 0, false, "ASPK_0000.jpg", true, 0, AVANT_ASPK | IR_RECONSTRUIT, {0}, 3},
        {55, 0, 0x80000, false, "SurExComp0000.jpg", false, 0, BRUTS, {0}, 3},
        {73, 0, 0x200000, false, "CalOffsetLedCcd0000.jpg", true, 1, PRESCAN, {}, 3},
        {78, 0, 0, true, "Mag0000.jpg", false, 0, AUCUNE, {}, 4},
        {289, 0, 0x80000, false, "NoStopScan0000.jpg", false, 0, AUCUNE, {0}, 4},
        {123, 0, 0, false, "Autofocus0000.jpg", true, 3, IR_BRUT, {0}, 3},
        {290, 0, 0, false, "Autofocus+0.jpg", false, 0, AUCUNE, {0}, 3},
        {290, 1, 0, false, "Autofocus-1.jpg", false, 0, AUCUNE, {0}, 3},
        {290, 4, 0, false, "Autofocus+2.jpg", false, 0, AUCUNE, {0}, 3},
        {294, 0, 0x80000, false, "MeanFilmZone0000.jpg", false, 0, BRUTS, {}, 3},
        {301, 0, 0, false, "WhiteEdge0000.jpg", false, 0, AUCUNE, {0, 1}, 3},
        {293, 0, 0x400000, false, "AutoBlackEdges0000.jpg", false, 0, SCAN_BRUT_DIB, {TOUTES, 1}, 4},
        {172, 0, 0x400000, false, "BlackEdges0000.jpg", false, 0, AUCUNE, {0}, 3},
    };
    CScannerTq4400& scanner = *bench.scanner;
    CGestionDonnees& gestion = *scanner.Donne_GestionDonnees();
    for (const Cas& c : cas)
    {
        SCOPED_TRACE(c.test);
        SCOPED_TRACE(c.etape);
        CDiagnostic& test = bench.Test(c.test);
        test.Affecte_EtapeAcquisition(c.etape);
        test.Affecte_NbExecutions(3);
        // A value other than zero is planted so that the 0 expected of test 53 below proves its
        // set-up cleared it.
        gestion.Affecte_FastScanOffset(7);
        // The step must be set before this call, which reads it for the set-up. The refusal comes
        // back within the call, so everything below can be checked without waiting.
        test.StartScanCycle();

        EXPECT_EQ(gestion.Donne_ModeDebug(), c.debug);
        EXPECT_EQ(gestion.EstCycleDx(), c.dx);
        EXPECT_EQ(scanner.CheminImageScannee(0), bench.Manager().Donne_DiagnosticFolder() + c.image);
        EXPECT_EQ(scanner.Donne_UtiliseSpk(), c.spk);
        EXPECT_EQ(scanner.Donne_ModeAcquisition(), c.calibration);
        EXPECT_EQ(Captes(test), c.captes);
        EXPECT_TRUE(test.Donne_CatchAfterAE());
        const int vues = test.Donne_Media().Donne_NbVues();
        // The medium's frame count is known only at run time, so the marker is expanded here:
        // {TOUTES, 1} on a medium of 25 frames would give 1 to 24.
        const std::vector<int> photos =
            !c.photos.empty() && c.photos[0] == TOUTES ? DeA(c.photos[1], vues) : c.photos;
        EXPECT_EQ(Selection(test, 3), photos);
        EXPECT_EQ(scanner.Donne_Resolution(), c.resolution);
        EXPECT_EQ(scanner.Donne_Media(), test.Donne_Media().Donne_GenreFilm());
        // The refused prescan does not detach the test: it is still the one the scanner reports
        // to.
        EXPECT_EQ(scanner.Donne_ScannerInterface(), &test);
        if (c.test == 53)
        {
            EXPECT_EQ(gestion.Donne_FastScanOffset(), 0);
        }
        if (c.test == 291 || c.test == 36)
        {
            // These two infrared tests flag photo 0 in table 0 as well as in table 3.
            EXPECT_EQ(Selection(test, 0), std::vector<int>{0});
        }

        EXPECT_TRUE(test.IsRejected());
        EXPECT_EQ(test.Donne_Resultat(), "FAIL : Prescan not ready");
    }
    // The trace adds up over the loop, so the total is one of each warning per row; a prescan
    // accepted or tried twice would change it.
    EXPECT_EQ(Warnings("Prescan returned false"), static_cast<int>(cas.size()));
    EXPECT_EQ(Warnings("Prescan not ready"), static_cast<int>(cas.size()));
}

// The debug mode shows the decision: 58 gets 0x80000 while its end time is ahead and 0 once it is
// past, whereas 84 gets 0 even with a minute left.
TEST_F(AcquisitionTest, EnduranceCyclesWhileItsEndTimeIsNotPastExceptOnAps)
{
    // The clock waits for this thread: the end time, a minute away, never passes while it is descheduled.
    platform::ClockParticipant participant;
    // Taken from the platform clock, not from the system's own, and cut to whole seconds; an end
    // time of one second less is therefore already past.
    const std::time_t maintenant = std::chrono::system_clock::to_time_t(platform::current_clock().wallTime());
    struct Cas
    {
        int test;
        std::time_t fin;
        std::uint32_t debug;
    };
    for (const Cas& c :
         {Cas{58, maintenant + 60, 0x80000}, Cas{58, maintenant - 1, 0}, Cas{84, maintenant + 60, 0}})
    {
        SCOPED_TRACE(c.test);
        CDiagnostic& test = bench.Test(c.test);
        test.Affecte_FinEndurance(c.fin);
        test.StartScanCycle();
        EXPECT_EQ(bench.scanner->Donne_GestionDonnees()->Donne_ModeDebug(), c.debug);
    }
}

TEST_F(AcquisitionTest, TheEnduranceCycleGoesOnUntilItsEndTimeIsPastThenAsksForAVerdict)
{
    // The clock waits for this thread: the end time, a minute away, never passes while it is descheduled.
    platform::ClockParticipant participant;
    CDiagnostic& test = bench.Test(58);
    test.SetStateRunning();
    const std::time_t maintenant = std::chrono::system_clock::to_time_t(platform::current_clock().wallTime());
    // Until the end time another cycle starts (its prescan is refused here: no carrier). The end time is a
    // minute away, so the time the cycle itself takes never reaches it.
    test.Affecte_FinEndurance(maintenant + 60);
    // The cycle is counted although its prescan is refused, hence the count of 1 below.
    test.CycleEndurance(nullptr);
    EXPECT_EQ(Warnings("Prescan returned false"), 1);
    EXPECT_EQ(test.Donne_CyclesEndurance(), 1);

    // The refused prescan has just failed the test, so it is put back to running before its last
    // cycle.
    test.SetStateRunning();
    test.Affecte_FinEndurance(maintenant - 1);
    // Drops the first cycle's lines, so that exactly the three of the closing cycle remain to be
    // checked.
    bench.page.log.clear();
    test.CycleEndurance(nullptr);
    EXPECT_TRUE(test.IsQualify());
    EXPECT_EQ(test.Donne_Conseil(), "Qualifying this test please...");
    const std::vector<std::string> log = bench.page.LogTexts();
    ASSERT_EQ(log.size(), 3u);
    // The counter stood at 1 when this second call began: its first line shows that 1, and its
    // last one the raised count, 2.
    EXPECT_EQ(log[0], "Cycle 1");
    EXPECT_EQ(log[1].rfind("Stop on ", 0), 0u);
    EXPECT_EQ(log[2], "After 2 cycles(s)");
}

TEST_F(AcquisitionTest, AnAcquisitionKindRunsItsSetUpAfterTheMedium)
{
    CDiagnostic& test = bench.Test(301);
    // No start condition: the run goes straight to the medium.
    test.Define(4, 3, 96, "", 0, 31, 0);
    test.Run(bench.fenetre);
    // One request for the medium, then the file name and refusal text that the set-up table
    // expects of 301: Run went on to the acquisition by itself.
    EXPECT_EQ(bench.op.medias.size(), 1u);
    EXPECT_EQ(bench.scanner->CheminImageScannee(0),
              bench.Manager().Donne_DiagnosticFolder() + "WhiteEdge0000.jpg");
    EXPECT_EQ(test.Donne_Resultat(), "FAIL : Prescan not ready");
}

TEST_F(AcquisitionTest, AFlaggedPhotoThatNeverArrivedFailsTheTestAndEjects)
{
    CDiagnostic& test = bench.Test(35);
    test.SetStateRunning();
    test.SelectPhoto(3, 0, true);
    // Photo 1 is flagged but receives no image below, which is the whole point of the case; photo
    // 0 has both.
    test.SelectPhoto(3, 1, true);
    test.SetPhoto(3, 0, new CDib(ImageReperee(2, 2)));
    bool evaluee = false;
    // Stands in for the evaluation of test 35 on this bench's manager, so that a call to it can be
    // noticed.
    bench.Manager().Donne_EvaluationsScan().Enregistre(35,
                                                       [&](CDiagnostic&, HWND)
                                                       {
                                                           evaluee = true;
                                                           return LRESULT{0};
                                                       });
    // Empties the record, leaving just what the scan end sends to be compared with the reference
    // file.
    bench.r.ClearTraffic();
    test.OnScanEnded(0, 0);
    EXPECT_FALSE(evaluee);
    EXPECT_TRUE(test.IsRejected());
    EXPECT_EQ(test.Donne_Resultat(), "FAIL : DIB Buffer empty");
    EXPECT_EQ(test.Donne_Conseil(), "1) Check Film\n");
    EXPECT_EQ(Warnings("DIB Buffer empty"), 1);
    // The end of the scan is logged before the photos are checked, so this line is there although
    // the test fails.
    EXPECT_EQ(bench.page.LogTexts(), std::vector<std::string>{"Scan Ended"});
    EXPECT_TRUE(bench.TrafficMatches("scan_end_missing_photo.log"));
}

TEST_F(AcquisitionTest, TheScanEndRunsTheTestsEvaluationThenEjects)
{
    CDiagnostic& test = bench.Test(35);
    HWND recue = nullptr;
    bench.Manager().Donne_EvaluationsScan().Enregistre(35,
                                                       [&](CDiagnostic& evaluee, HWND fenetre)
                                                       {
                                                           recue = fenetre;
                                                           evaluee.Affecte_Resultat("OK");
                                                           evaluee.SetStateAccepted(true);
                                                           return LRESULT{0};
                                                       });
    test.SetStateRunning();
    test.SelectPhoto(3, 0, true);
    // The single flagged photo has its image, so the check for missing photos lets the evaluation
    // run.
    test.SetPhoto(3, 0, new CDib(ImageReperee(2, 2)));
    bench.r.ClearTraffic();
    test.OnScanEnded(0, 0);
    EXPECT_TRUE(test.IsAccepted());
    EXPECT_EQ(recue, test.Donne_Fenetre());
    EXPECT_TRUE(bench.TrafficMatches("scan_end_eject.log"));
}

TEST_F(AcquisitionTest, InfraredQualificationStretchesTheRawImageAndWaitsForTheOperator)
{
    CDiagnostic& test = bench.Test(291);
    test.SetStateRunning();
    // Writes byte 2 of each pixel, the red one in a 24-bit DIB's blue-green-red order: 100, 110,
    // 120 and 130 from the left column to the right, the same on both rows.
    CDib infrarouge(4, 2, 24);
    for (int x = 0; x < 4; ++x)
        for (int y = 0; y < 2; ++y)
            infrarouge.PixelPtrTopLeft(x, y)[2] = static_cast<unsigned char>(100 + x * 10);
    test.SetPhoto(4, 0, new CDib(infrarouge));
    test.OnScanEnded(0, 0); // no photo flagged: the evaluation runs at once
    EXPECT_TRUE(test.IsQualify());
    EXPECT_EQ(test.Donne_Conseil(), "Qualifying this test please...");
    // The raw infrared image went into table 4; the stretched one is expected in table 5 under the
    // same photo number.
    const CDib* etiree = test.GetPhoto(5, 0);
    ASSERT_NE(etiree, nullptr);
    EXPECT_EQ(etiree->BitCount(), 24);
    // The lowest value, 100, becomes 0 and the highest, 130, becomes 255. They are read from byte
    // 0, although the source values were written to byte 2.
    EXPECT_EQ(etiree->PixelPtrTopLeft(0, 0)[0], 0);
    EXPECT_EQ(etiree->PixelPtrTopLeft(3, 0)[0], 255);
    ASSERT_EQ(bench.op.feuilles.size(), 1u);
    EXPECT_EQ(bench.op.feuilles[0].genre, 0u);
    EXPECT_EQ(bench.op.feuilles[0].legende, "IR Image");
    EXPECT_EQ(bench.op.feuilles[0].images, 1u);
}

TEST_F(AcquisitionTest, TheImageViewerOpensAnEmptySheetOtherTestsNone)
{
    // Opening the viewer is enough to accept this test, with no image and no parent window.
    bench.Test(265).VisualiseImages(nullptr);
    EXPECT_TRUE(bench.Test(265).IsAccepted());
    bench.Test(35).AfficheMesures(nullptr);
    // One sheet after both calls: it is the viewer's, so asking test 35 for its measurements
    // opened none.
    ASSERT_EQ(bench.op.feuilles.size(), 1u);
    EXPECT_EQ(bench.op.feuilles[0].genre, 1u);
    EXPECT_EQ(bench.op.feuilles[0].legende, "Image Viewer");
    EXPECT_EQ(bench.op.feuilles[0].images, 0u);
}

TEST_F(AcquisitionTest, AScannerErrorFailsTheTestWithItsTextAndClearsIt)
{
    CDiagnostic& test = bench.Test(35);
    test.SetStateRunning();
    // The error is made pending in the scanner first, or the zero expected after the notification
    // would prove nothing.
    bench.scanner->SetGS_Error(0xC017, 0);
    test.HandleNotification(WM_APP + 6, 0xC017, 0);
    EXPECT_TRUE(test.IsRejected());
    EXPECT_EQ(test.Donne_Resultat(), "Fail: [0xC017] Film DMin could not be determined");
    EXPECT_EQ(bench.scanner->GetGS_Error(), 0);
    ASSERT_FALSE(bench.r.Boxes().empty());
    // The operator is shown the same error text in a message box, besides the test's result.
    EXPECT_NE(bench.r.Boxes().back().find("Film DMin could not be determined"), std::string::npos);
}

TEST_F(AcquisitionTest, TheFrameFinderStatusIsLogged)
{
    CDiagnostic& test = bench.Test(35);
    // Two known statuses and one unknown. The unknown one is still logged, as question marks
    // padded to the nine characters of the other labels.
    for (WPARAM statut : {0, 1, 7})
        test.HandleNotification(WM_APP + 10, statut, 0);
    EXPECT_EQ(bench.page.LogTexts(),
              (std::vector<std::string>{"Frame Finder: Analysis ", "Frame Finder: APS perfo",
                                        "Frame Finder: ???      "}));
    // This message is not one the test takes: the handler returns false.
    EXPECT_FALSE(test.HandleNotification(WM_APP + 7, 0, 0));
}

TEST_F(AcquisitionTest, EnduranceScansSeventhsOfALongFilmAndTheFilmOfAShortOne)
{
    CDiagnostic& test = bench.Test(58);
    // The short film's expected selection follows the medium's own frame count, so a change of
    // medium needs no change here.
    const int requis = test.Donne_Media().Donne_NbVues();
    struct Cas
    {
        int photos;
        int compteur;
        std::vector<int> selection;
    };
    // On the long film the counter modulo 7 is the first photo, then every seventh follows:
    // counter 8 starts at 1 again and gives 1, 8, 15, 22, 29, 36, the next, 43, being past the 40
    // photos. With 14 photos the selection is the medium's frames from 0.
    const std::vector<Cas> cas = {
        {14, 0, DeA(0, requis)},
        {40, 0, {0, 7, 14, 21, 28, 35}},
        {40, 1, {1, 8, 15, 22, 29, 36}},
        {40, 8, {1, 8, 15, 22, 29, 36}},
    };
    for (const Cas& c : cas)
    {
        SCOPED_TRACE(c.photos);
        SCOPED_TRACE(c.compteur);
        PhotosPrescan(c.photos);
        test.SetStateRunning();
        // Flags stay from one case to the next, so all the tables are emptied; otherwise the
        // previous selection would mix with the new one.
        for (int table = 0; table < CDiagnostic::NB_TABLES_PHOTOS; ++table)
            test.ClearSelections(table);
        test.Affecte_CompteurSelectionEndurance(c.compteur);
        // The scan is refused: its error read fails.
        bench.r.Sim().FailCommand(stillimage::kEscapeStatus, kErrStatus, 1);
        test.OnPrescanEnded(0, 0);
        EXPECT_EQ(Selection(test, 3), c.selection);
        // The counter moves on although the scan was refused, so a next cycle would start one
        // photo further.
        EXPECT_EQ(test.Donne_CompteurSelectionEndurance(), c.compteur + 1);
    }
}

TEST_F(AcquisitionTest, TooFewPrescanPhotosFailTheTestBeforeTheScan)
{
    CDiagnostic& test = bench.Test(35);
    test.SetStateRunning();
    // One photo, where the set-up of test 35 flags two, 0 and 1.
    PhotosPrescan(1);
    test.OnPrescanEnded(0, 0);
    // A single photo is written without the plural s.
    EXPECT_EQ(bench.page.LogTexts()[0], "Prescan Ended with 1 dib");
    EXPECT_EQ(test.Donne_Resultat(), "FAIL : Only 1 images found");
    EXPECT_EQ(test.Donne_Conseil(), "1) Check Film\n");
    EXPECT_TRUE(test.IsRejected());
}

TEST_F(AcquisitionTest, ARefusedScanWithoutErrorFailsAtOnce)
{
    CDiagnostic& test = bench.Test(301);
    test.SetStateRunning();
    test.Affecte_PrescanHauteResolution(1);
    test.SelectPhoto(3, 0, true);
    // As many photos as the medium has frames, so that the check for too few images passes and the
    // scan is really tried.
    PhotosPrescan(test.Donne_Media().Donne_NbVues());
    // The failed status read makes the scan refuse to start while no scanner error is pending,
    // which gives the not ready text rather than an error's.
    bench.r.Sim().FailCommand(stillimage::kEscapeStatus, kErrStatus, 1);
    test.OnPrescanEnded(0, 0);
    EXPECT_TRUE(test.IsRejected());
    EXPECT_EQ(test.Donne_Resultat(), "FAIL : Scan not ready");
    EXPECT_EQ(Warnings("Scan returned false"), 1);
    EXPECT_EQ(Warnings("Scan not ready"), 1);
    // Checked after the refusal: 1 here, where the set-up table expects 3 of this same test at its
    // prescan.
    EXPECT_EQ(bench.scanner->Donne_Resolution(), 1);
}

TEST_F(AcquisitionTest, TheApsDxDisplayShowsEitherCodeAndLeavesQualify)
{
    struct Cas
    {
        std::uint32_t drapeaux;
        const char* texte;
    };
    // Flag 0x10 selects the form with the exposures and 0x0C the product one. 0x08 by itself gives
    // an empty text, so 0x04 is needed for the product code.
    for (const Cas& c : {Cas{0x10, "012-345, 25 exp"}, Cas{0x0C, "01a3-0000"}, Cas{0x08, ""}})
    {
        SCOPED_TRACE(c.texte);
        std::array<std::uint8_t, CScannerTq4400::TAILLE_CODE_BARRE> record{};
        // Writes a four-byte word at a byte offset. The copy avoids any alignment demand on the
        // byte array, and words not written stay zero.
        const auto mot = [&](std::size_t octet, std::uint32_t valeur)
        { std::memcpy(&record[octet], &valeur, 4); };
        mot(4, c.drapeaux);
        // With 0x0C these two words give 01a and 3, the class in hexadecimal on three digits.
        mot(48, 0x1A); // product class
        mot(52, 3);    // film specifier
        mot(56, 9);
        // With 0x10 this word and the next two give 012, 345 and 25 exp; the 9 above shows in none
        // of the expected texts.
        mot(60, 12);
        mot(64, 345);
        mot(68, 25);
        bench.scanner->Affecte_BarCodeInfo(record.data());
        bench.page.log.clear();
        CDiagnostic& test = bench.Test(79);
        test.SetStateRunning();
        // No photos at all, yet this test is left to the operator's verdict instead of failing for
        // too few images.
        PhotosPrescan(0);
        test.OnPrescanEnded(0, 0);
        EXPECT_TRUE(test.IsQualify());
        // The code is the last line logged. With no code to show, that line is still written, but
        // empty.
        EXPECT_EQ(bench.page.LogTexts().back(), c.texte);
    }
}

} // namespace
