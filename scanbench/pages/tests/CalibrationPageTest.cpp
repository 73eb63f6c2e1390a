/*
 * Runs the calibration page against a simulated scanner whose replies are scripted or made to
 * fail. Open() inserts a carrier, opens the scanner, builds the page and clears the traffic, so
 * that later counts leave out the opening. The tests then press the page's buttons or hand it
 * driver messages, and look at the message boxes, the page's strings, the driver's parameter set
 * reached through Gestion() and the recorded commands. The page points to the scanner it was
 * given, so tests that reopen release the page first, then the scanner.
 */
#include "pages/CalibrationPage.h"

#include "RegistresCpu.h"
#include "ScanBenchRoot.h"

#include "carriers/PasseVue.h"
#include "scanner/GestionDonnees.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

namespace
{

namespace fs = std::filesystem;
using scannersim::SimCarrier;

constexpr std::uint8_t kPlay = 0x49;
constexpr std::uint8_t kFcType = 0x32;
constexpr const char* kNoFilm = "Please verify that no film is inserted in the gate";

// The page on a scanner whose carrier was in place when the program opened it.
class CalibrationPageTest : public ::testing::Test
{
  protected:
    // The carrier goes in before the scanner is opened, so the driver meets it at start-up. The
    // wait is skipped when no carrier is inserted, since there is then nothing to greet.
    void Open(SimCarrier carrier = SimCarrier::Film135)
    {
        r.Sim().InsertCarrier(carrier);
        r.Sim().ClearReceived();
        scanner = r.OpenScanner();
        // The worker's greeting of the carrier clears a pending error: let it pass first.
        if (carrier != SimCarrier::None)
            r.WaitCarrierGreeting();
        page = std::make_unique<CCalibrationPage>(scanner.get(), r.File("Parametres/scanbench.ini"),
                                                  r.root.path().string(), nullptr);
        r.ClearTraffic();
    }

    // The page's own exchanges of one kind ("CTL 45") since the last ClearTraffic: the scanner's
    // worker polls the carrier on its own meanwhile.
    int Sent(const std::string& start) const
    {
        int lines = 0;
        // rfind with position 0 can match only at the start of the line, which makes it a prefix
        // test: "CTL 45" counts that command whatever follows it.
        for (const std::string& line : r.recorders.at(0)->Lines())
            lines += line.rfind(start, 0) == 0 ? 1 : 0;
        return lines;
    }
    int MotorCommands() const { return Sent("CTL 43") + Sent("CTL 44") + Sent("CTL 45"); }
    // Usable only while the scanner is open and has a parameter set: the pointer is followed
    // without a check.
    CGestionDonnees& Gestion() const { return *scanner->Donne_GestionDonnees(); }

    // Members are destroyed in reverse order: the page goes before the scanner it points to, and
    // the scanner before the simulator in r.
    ScanBenchRoot r;
    platform::ClockParticipant participant;
    std::unique_ptr<CScannerTq4400> scanner;
    std::unique_ptr<CCalibrationPage> page;
};

TEST_F(CalibrationPageTest, The135CalibrationStoresTheThresholdAndTheLargestPlayOfFourMeasures)
{
    Open();
    // -1 is outside what the check below accepts, so a value of 0 or more afterwards proves that
    // the run stored a threshold.
    Gestion().Affecte_SeuilDetectionFilm135(-1);
    // Four replies, one per measure. They are signed plays carried in unsigned words, and the
    // largest magnitude wins: 5, -9, 7, 2 gives 9, not 7.
    r.Sim().ScriptStatus(kPlay, {5, std::uint32_t(-9), 7, 2});
    page->OnCalibrationStandard();
    EXPECT_TRUE(r.TrafficMatches("scanbench/pages", "calibration_standard_135.log"));
    EXPECT_EQ(r.Boxes(), std::vector<std::string>{kNoFilm});
    EXPECT_EQ(page->m_strSeuilLed, std::to_string(Gestion().Donne_SeuilDetectionFilm135()));
    EXPECT_GE(Gestion().Donne_SeuilDetectionFilm135(), 0);
    EXPECT_EQ(Gestion().Donne_TransmissionPlay(0), 9);
    EXPECT_EQ(page->m_strJeu, "9");
    EXPECT_EQ(page->m_strStatus, "Transmission play calibration finished");
}

TEST_F(CalibrationPageTest, The120CarrierStoresItsOwnPlay)
{
    Open(SimCarrier::Film120);
    const int play135 = Gestion().Donne_TransmissionPlay(0);
    r.Sim().ScriptStatus(kPlay, {3, 4, std::uint32_t(-11), 10});
    page->OnCalibrationStandard();
    EXPECT_EQ(r.Boxes(), std::vector<std::string>{kNoFilm});
    EXPECT_EQ(Gestion().Donne_TransmissionPlay(2), 11);
    EXPECT_EQ(Gestion().Donne_TransmissionPlay(0), play135);
    EXPECT_EQ(Sent("CTL 45"), 4);
}

TEST_F(CalibrationPageTest, TheApsCalibrationStoresTheThresholdAndShowsNoPlay)
{
    Open(SimCarrier::Aps);
    Gestion().Affecte_SeuilDetectionFilmAps(-1);
    page->OnCalibrationStandard();
    EXPECT_EQ(r.Boxes(), std::vector<std::string>{kNoFilm});
    EXPECT_GE(Gestion().Donne_SeuilDetectionFilmAps(), 0);
    EXPECT_EQ(page->m_strSeuilLed, std::to_string(Gestion().Donne_SeuilDetectionFilmAps()));
    EXPECT_EQ(page->m_strJeu, "0");
    EXPECT_EQ(MotorCommands(), 0);
}

TEST_F(CalibrationPageTest, TheSlideCalibrationMeasuresEightTimesAtTheAutofocusPositionThenFindsItsZeros)
{
    Open(SimCarrier::MountedSlide);
    // Eight replies for eight measures; the largest magnitude sits fifth, so a run that stopped
    // after four would store 4 instead of 13.
    std::vector<std::uint32_t> plays = {1, 2, 3, 4, std::uint32_t(-13), 5, 6, 7};
    r.Sim().ScriptStatus(kPlay, plays);
    page->OnCalibrationStandard();
    EXPECT_EQ(r.Boxes(), std::vector<std::string>{kNoFilm});
    // No LED threshold on the slide carrier: its register 0 is never switched on.
    EXPECT_EQ(Sent("CTL 10"), 0);
    EXPECT_EQ(page->m_strSeuilLed, "???");
    EXPECT_EQ(Sent("CTL 45"), 8);
    EXPECT_EQ(Gestion().Donne_TransmissionPlay(3), 13);
    // The unchecked cast holds because Open() inserted the slide carrier.
    const auto* diapo = static_cast<const CPasseVueDiapo*>(scanner->Donne_PasseVueCourante());
    EXPECT_EQ(diapo->Donne_PositionChariotAutofocus(), 8200);
    // The carriage went towards the autofocus position first; the forced zero search ends the run.
    EXPECT_GT(Sent("CTL 40"), 0);
    EXPECT_GT(Sent("CTL A2"), 0);
    EXPECT_EQ(page->m_strStatus, "Transmission play calibration finished");
}

TEST_F(CalibrationPageTest, NoCarrierOrAFailedTypeStopsBeforeAnyMotorCommand)
{
    struct Case
    {
        SimCarrier carrier;
        bool fails;
        const char* message;
    };
    const Case cases[] = {
        {SimCarrier::None, false, "Incorrect gate type\nCalibration failed"},
        {SimCarrier::Film135, true,
         "Error during gate type detection\nPlease verify if the gate is correctly inserted"},
    };
    for (const Case& c : cases)
    {
        r.box.clear();
        Open(c.carrier);
        // Armed only after Open(), so that the failure hits the page's own query and not the
        // opening of the scanner.
        if (c.fails)
            r.Sim().FailCommand(kStatus, kFcType);
        page->OnCalibrationStandard();
        EXPECT_EQ(r.Boxes(), std::vector<std::string>{c.message});
        EXPECT_EQ(MotorCommands(), 0);
        EXPECT_EQ(Sent("CTL 10"), 0);
        page.reset();
        scanner.reset();
    }
}

TEST_F(CalibrationPageTest, AFailedMeasureLeavesTheStoredPlay)
{
    for (const std::uint8_t commande : {std::uint8_t(0x44), std::uint8_t(0x45)})
    {
        Open();
        r.box.clear();
        Gestion().Affecte_TransmissionPlay(0, 21);
        // The count of 2 puts the failure partway through the measures: plays already read must
        // not replace the stored 21.
        r.Sim().FailCommandAfter(kControl, commande, 2);
        page->OnCalibrationStandard();
        EXPECT_EQ(r.Boxes(), (std::vector<std::string>{kNoFilm, "Calibration failed on USB/SCSI Error"}));
        EXPECT_EQ(Gestion().Donne_TransmissionPlay(0), 21);
        page.reset();
        scanner.reset();
    }
}

TEST_F(CalibrationPageTest, TheRgbIrRunStartsFromAnEmptiedFolderWithTheCalibrationSettings)
{
    Open();
    const fs::path dossier = page->DossierCalibration();
    // An old image, a nested folder and a link to a folder elsewhere: emptying has to remove the
    // link itself without following it, or kept.txt would be lost.
    fs::create_directories(dossier / "old");
    r.root.write("Calibration/scan0000.jpg", "old");
    r.root.write("Calibration/old/DibIR_0000.bmp", "old");
    const std::string kept = r.root.write("elsewhere/kept.txt", "kept");
    fs::create_symlink(fs::path(kept).parent_path(), dossier / "link");
    // Values other than zero, so that the zeros found after the run show a reset. The registration
    // adds its result to the stored offsets, so a run must not start from old ones.
    Gestion().Affecte_FastScanOffset(9);
    Gestion().Affecte_SlowScanOffset(0, 7);
    Gestion().Affecte_ModeDebug(0x4);

    page->OnRGBIROffsets();

    EXPECT_TRUE(fs::is_directory(dossier));
    EXPECT_TRUE(fs::is_empty(dossier));
    EXPECT_TRUE(fs::exists(kept));
    EXPECT_EQ(r.Boxes(), std::vector<std::string>{"Insert calibration film"});
    EXPECT_EQ(scanner->CheminImageScannee(0), (dossier / "scan0000.jpg").string());
    EXPECT_EQ(scanner->Donne_ModeAcquisition(), 2);
    EXPECT_EQ(scanner->Donne_Media(), 3);
    EXPECT_EQ(scanner->Donne_Resolution(), 4);
    EXPECT_EQ(scanner->Donne_ScannerInterface(), page.get());
    // The run adds its bits to the debug mode and keeps the 0x4 set beforehand. The two masks
    // share bit 0x100000, so the result is 0x301005.
    EXPECT_EQ(Gestion().Donne_ModeDebug(), 0x4u | 0x101001u | 0x300000u);
    EXPECT_FALSE(Gestion().EstCycleDx());
    EXPECT_EQ(Gestion().Donne_FastScanOffset(), 0);
    EXPECT_EQ(Gestion().Donne_SlowScanOffset(0), 0);
    EXPECT_EQ(Gestion().Donne_NbLignes(8, 0), 16000);
    EXPECT_EQ(page->m_nResolutionScan, 2);
    // OnRGBIROffsets has started a prescan; it is ended here before the fixture is torn down.
    scanner->AbortAndEject();
}

TEST_F(CalibrationPageTest, TheApsRgbIrPrescanCopiesThe135CuttingAndForcesTheTorque)
{
    Open(SimCarrier::Aps);
    // Capturing must begin before the run, since the strip mode is checked through lines the
    // driver traces during it.
    r.CaptureTrace();
    page->OnRGBIROffsets();
    EXPECT_EQ(Gestion().Donne_NbLignes(8, 1), 12000);
    const ParamAcqIntensite intensite = Gestion().Donne_ParamAcqIntensite(1);
    EXPECT_EQ(intensite.OVER_TORQUE_FORWARD, 200);
    EXPECT_EQ(intensite.OVER_TORQUE_REWIND, 200);
    // Index 1 is the APS carrier and 0 the 135. The two records are compared byte for byte, so
    // every field of the cutting must have been copied.
    const ParamDecoup aps = Gestion().Donne_Decoupage(8, 1);
    const ParamDecoup film = Gestion().Donne_Decoupage(8, 0);
    EXPECT_EQ(std::memcmp(&aps, &film, sizeof aps), 0);
    // The page asks for the film as a strip, and the driver's prescan in the run's calibration mode keeps it.
    EXPECT_TRUE(r.Traced("APS + CALIBRATION : Affecte_bForceAPSEnBande(true)"));
    EXPECT_FALSE(r.Traced("Affecte_bForceAPSEnBande(false)"));
    EXPECT_TRUE(scanner->Donne_bForceAPSEnBande());
    scanner->AbortAndEject();
}

TEST_F(CalibrationPageTest, TheRunsBarcodePassSwitchIsSavedWithTheDriversSettings)
{
    Open();
    const std::string parametres = r.File("Tq4400/tq4400data.ini");
    EXPECT_EQ(platform::profile_read(parametres, "GENERAL", "CYCLE_DX").value_or("<absent>"), "1");
    page->OnRGBIROffsets();
    scanner->AbortAndEject();
    // In memory only until the scanner is closed.
    EXPECT_EQ(platform::profile_read(parametres, "GENERAL", "CYCLE_DX").value_or("<absent>"), "1");
    // Closing the scanner is what writes the settings, so it has to be destroyed before the file
    // can show 0; opening it again reads the value back.
    page.reset();
    scanner.reset();
    EXPECT_EQ(platform::profile_read(parametres, "GENERAL", "CYCLE_DX").value_or("<absent>"), "0");
    scanner = r.OpenScanner();
    EXPECT_FALSE(Gestion().EstCycleDx());
}

TEST_F(CalibrationPageTest, AFolderThatCannotBeMadeStopsTheRun)
{
    Open();
    // The data root is a file: no folder can be made in it.
    const std::string fichier = r.root.write("not-a-folder", "x");
    // This page replaces the one from Open() and takes a plain file as its data root, so creating
    // the Calibration folder under it must fail.
    page = std::make_unique<CCalibrationPage>(scanner.get(), r.File("Parametres/scanbench.ini"), fichier,
                                              nullptr);
    page->OnRGBIROffsets();
    EXPECT_EQ(r.Boxes(), (std::vector<std::string>{"Insert calibration film",
                                                   "Cannot create the 'Calibration' directory"}));
    EXPECT_EQ(scanner->Donne_ModeAcquisition(), 0);
}

TEST_F(CalibrationPageTest, CancelledQuestionsStartNothing)
{
    Open();
    // One answer for each of the two buttons pressed below, as each asks its question first.
    r.box.queueAnswer(IDCANCEL);
    r.box.queueAnswer(IDCANCEL);
    page->OnRGBIROffsets();
    page->OnCalibrationCodeur();
    EXPECT_EQ(scanner->Donne_ModeAcquisition(), 0);
    EXPECT_EQ(page->m_nModeCalibration, 0);
}

TEST_F(CalibrationPageTest, TheRegistrationRunsOnEachScannedImageAndSaysItsResult)
{
    Open();
    // Set by hand to stand for an RGB/IR run, so that the end-of-scan message below starts the
    // registration without any scan.
    page->m_nModeCalibration = 2;
    fs::create_directories(page->DossierCalibration());
    // Only the second image was scanned, and it is no picture: one registration, one message.
    r.root.write("Calibration/scan0001.jpg", "not a picture");
    r.box.clear();
    page->OnMessage(CCalibrationPage::MSG_FIN_SCAN, 0, 0);
    // The absent scan0000.jpg is passed over silently; otherwise a second box would report a
    // missing RGB image.
    EXPECT_EQ(r.Boxes(), std::vector<std::string>{"RGB/IR Calibration Failed: RGB Image Invalid."});
    EXPECT_EQ(page->m_strStatus, "RGB/IR Offsets Finished");
}

TEST_F(CalibrationPageTest, LeavingThePageEndsTheCalibrationModeAndClosingRestoresTheImageNames)
{
    Open();
    page->OnRGBIROffsets();
    scanner->AbortAndEject();
    // Leaving the page resets the scanner's mode but not the page's own, which stays 2.
    page->OnKillActive();
    EXPECT_EQ(scanner->Donne_ModeAcquisition(), 0);
    EXPECT_EQ(page->m_nModeCalibration, 2);
    // Destroying also withdraws the page as the scanner's interface, so that the scanner keeps no
    // pointer to a page that is gone.
    page->OnDestroy();
    EXPECT_EQ(scanner->CheminImageScannee(0), "./scan0000.jpg");
    EXPECT_EQ(scanner->Donne_ScannerInterface(), nullptr);
}

TEST_F(CalibrationPageTest, TheCarrierLabelFollowsTheDocumentType)
{
    Open(SimCarrier::MountedSlide);
    page->OnTimer();
    EXPECT_EQ(page->m_strPasseVue, "Slide");
}

TEST_F(CalibrationPageTest, TheDriversNotificationsShowTheirSteps)
{
    Open();
    const std::pair<UINT, const char*> etapes[] = {
        {CCalibrationPage::MSG_DEBUT_PRESCAN, "Prescan Begins"},
        {CCalibrationPage::MSG_DEBUT_SCAN, "Scan Begins"},
        {CCalibrationPage::MSG_ABANDON, "Scan Aborted"},
        {CCalibrationPage::MSG_FIN_PRESCAN, "Prescan Ends"},
    };
    for (const auto& [message, texte] : etapes)
    {
        EXPECT_TRUE(page->OnMessage(message, 0, 0));
        EXPECT_EQ(page->m_strStatus, texte);
    }
    // An error is shown twice, in the status and in a box with the same text; the steps above
    // change only the status.
    EXPECT_TRUE(page->OnMessage(CCalibrationPage::MSG_ERREUR, 0xC002, 1));
    EXPECT_EQ(page->m_strStatus.rfind("Erreur:\n", 0), 0u);
    EXPECT_EQ(r.Boxes(), std::vector<std::string>{page->m_strStatus});
    EXPECT_FALSE(page->OnMessage(0x8100, 0, 0));
}

TEST_F(CalibrationPageTest, TheFilterIdentificationReportsThe120FilterUnderTheWaitCursorWithoutTheScanner)
{
    Open();
    std::vector<std::string> etapes;
    page->Affecte_Attente([&](bool enAttente) { etapes.push_back(enAttente ? "wait on" : "wait off"); });
    page->Affecte_Echange(
        [&](bool sauve)
        {
            // Only calls with false are kept: at those the new status text is ready to be shown,
            // so the list holds the texts in order between the two cursor changes.
            if (!sauve)
                etapes.push_back(page->m_strStatus);
        });
    page->OnIdentificationFiltre();
    EXPECT_EQ(etapes, (std::vector<std::string>{"wait on", "Filter Detection Running", "120 Filter Detected.",
                                                "wait off"}));
    EXPECT_EQ(page->m_strStatus, "120 Filter Detected.");
    // Still empty since Open() cleared it: the identification exchanges nothing with the scanner.
    EXPECT_TRUE(r.recorders.at(0)->Lines().empty());
    EXPECT_TRUE(r.Boxes().empty());
    EXPECT_EQ(scanner->Donne_ScannerInterface(), nullptr);
}

// The page the operator opens after choosing to work without the scanner that could not be opened: the
// scanner object has no parameter set, and every calibration stops at its first failure, saying why.
TEST(CalibrationPageSansScannerTest, EveryCalibrationStopsAtItsFirstFailure)
{
    ScanBenchRoot r;
    platform::ClockParticipant participant;
    // A null device leaves the scanner without a parameter set, so the page must get through each
    // handler without following that pointer.
    CScannerTq4400 scanner(nullptr, "TQ4400 absent", ServicesScannerTq4400());
    ASSERT_EQ(scanner.Donne_GestionDonnees(), nullptr);
    CCalibrationPage page(&scanner, r.File("Parametres/scanbench.ini"), r.root.path().string(), nullptr);
    const std::string lastRun = r.root.write("Calibration/scan0000.jpg", "last run");
    page.OnInitDialog(nullptr);
    EXPECT_EQ(page.m_strPasseVue, "???");
    EXPECT_TRUE(page.OnSetActive());
    const char* const noCarrier = "Software error : no film carrier or film carrier mismatch";
    const struct
    {
        // Pointer to the handler, so that one loop can press each button; the boxes must match in
        // number and order.
        void (CCalibrationPage::*press)();
        std::vector<std::string> boxes;
    } cases[] = {
        {&CCalibrationPage::OnCalibrationStandard,
         {"Error during gate type detection\nPlease verify if the gate is correctly inserted"}},
        {&CCalibrationPage::OnCalibrationCodeur, {"Insert calibration film LAST FRAME FIRST", noCarrier}},
        {&CCalibrationPage::OnRGBIROffsets, {"Insert calibration film", noCarrier}},
        {&CCalibrationPage::OnIdentificationFiltre, {}},
        {&CCalibrationPage::OnCancel, {}},
    };
    for (const auto& c : cases)
    {
        r.box.clear();
        (page.*c.press)();
        EXPECT_EQ(r.Boxes(), c.boxes) << (c.boxes.empty() ? "" : c.boxes.front());
    }
    EXPECT_TRUE(fs::exists(lastRun)) << "a run that cannot start keeps the last run's images";
    EXPECT_TRUE(page.OnKillActive());
    page.OnDestroy();
    EXPECT_EQ(scanner.Donne_ScannerInterface(), nullptr);
}

} // namespace
