/*
 * Checks how the application finds, chooses, opens and leaves a scanner, on a root holding none,
 * one or two simulators. A fixture picks the simulators, a test queues its box and dialog answers,
 * and Start() then builds the application and runs Prepare(). The closing tests begin with an open
 * scanner and send close commands to DemandeFermeture(), whose result says whether the program
 * goes on or by which route it ends. Answers have to be queued before the call that shows the box.
 */
#include "shell/ListeScanners.h"
#include "shell/LoginManager.h"
#include "shell/ScanBenchApp.h"

#include "ScanBenchRoot.h"

#include "link/DeviceRecord.h"
#include "scanner/GestionDonnees.h"
#include "scanner/ScannerTq4400.h"
#include "shell/DiagnosticInterface.h"
#include "shell/DiagnosticSauvegarde.h"
#include "tq4400/ZScan.h"

#include "runtime/Tracer.h"

#include "platform/clock.h"

#include <stillimage/StiDevice.h>
#include <stillimage/StillImage.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>

namespace
{

using ::testing::HasSubstr;

// Follows the "Unable to find..." sentence in the box; the three words are the buttons that the
// tests answer with IDABORT, IDRETRY and IDIGNORE.
const std::string kFailureTail = "\nABORT : Exit Scanbench\nRETRY : Retry connection\nIGNORE : Work without "
                                 "scanner [ MAY CRASH: debug only ] ";
const std::string kRequired =
    "'Reset + Program All' is REQUIRED\n\n(Click 'Reset + Program All' Button in 'Boot' page.)";

// The expected title for an English start, compared whole with its trailing blank. An empty text
// is valid and leaves the title starting with " (AutoDetect)", as after IGNORE.
std::string Title(const std::string& text, const char* mode, const char* user = "Technician")
{
    return text + " (" + mode + ") - SCANBENCH 5.0.14 for " + user + " (English help) ";
}

class Connection : public ::testing::Test
{
  protected:
    // One simulator per entry, named in order "TQ4400 A", "TQ4400 B" and so on.
    explicit Connection(const std::vector<std::string>& kinds) : r(kinds) {}
    ~Connection() override { CLoginManager::Libere(); }

    // Built on first use, so a test can still remove files, lock a device or script the dialogs
    // before the application looks at the root.
    CScanBenchApp& App()
    {
        if (!app)
            app = std::make_unique<CScanBenchApp>(r.dialogs);
        return *app;
    }
    // Logs in with English as the language. The name "-" stands for no Name parameter at all,
    // which leaves the choice to the application.
    bool Start(const std::string& login = "tec", const std::string& name = "-")
    {
        std::vector<std::string> parameters{"Login=" + login, "Language=english"};
        if (name != "-")
            parameters.push_back("Name=" + name);
        return App().Prepare(parameters);
    }

    ScanBenchRoot r;
    // Declared after the root, so it is destroyed first and ends while its files, clock and
    // simulators still exist.
    std::unique_ptr<CScanBenchApp> app;
};

class NoScanner : public Connection
{
  protected:
    // The empty list is passed explicitly; a root built without an argument would hold one
    // "running" scanner.
    NoScanner() : Connection(std::vector<std::string>{}) {}
};

TEST_F(NoScanner, AbortEndsTheStartAfterOneAttempt)
{
    r.box.queueAnswer(IDABORT);
    EXPECT_FALSE(Start());
    // A single box, since ABORT ends the start without another series of attempts.
    EXPECT_EQ(r.Boxes(), std::vector<std::string>{"Unable to find a scanner" + kFailureTail});
    EXPECT_EQ(r.box.shown()[0].type, MB_ABORTRETRYIGNORE | MB_ICONQUESTION);
    EXPECT_EQ(App().Donne_Scanner(), nullptr);
}

// The first failure shows box 1; RETRY runs a series and shows box 2, RETRY again box 3, where
// ABORT ends the start. Three boxes therefore enclose two series, and 2 x 4000 ms gives the 8000
// below.
TEST_F(NoScanner, RetryTriesOnceASecondForFourSeconds)
{
    r.box.queueAnswer(IDRETRY);
    r.box.queueAnswer(IDRETRY);
    r.box.queueAnswer(IDABORT);
    const auto start = GetTickCount64();
    EXPECT_FALSE(Start("tec", "Missing"));
    // Two series of attempts, each going on for at least four seconds.
    EXPECT_GE(GetTickCount64() - start, 8000u);
    ASSERT_EQ(r.Boxes().size(), 3u);
    EXPECT_EQ(r.Boxes()[0], "Unable to find the scanner \"Missing\"" + kFailureTail);
}

TEST_F(NoScanner, IgnoreKeepsAnUnopenedScannerThatTheRunSurvives)
{
    r.box.queueAnswer(IDIGNORE);
    ASSERT_TRUE(Start());
    // IGNORE keeps a scanner object that is not open, so code after the start has to ask
    // EstScannerOuvert() and not just test the pointer.
    ASSERT_NE(App().Donne_Scanner(), nullptr);
    EXPECT_FALSE(App().EstScannerOuvert());
    EXPECT_EQ(App().Donne_Titre(), Title("", "AutoDetect"));
    EXPECT_FALSE(App().EstOptionDonneesPhoto(0));
    // Without an open scanner the exit only asks.
    r.box.queueAnswer(IDNO);
    EXPECT_EQ(App().DemandeFermeture(CScanBenchApp::COMMANDE_FERMER, nullptr),
              CScanBenchApp::eFermeture::Continuer);
    r.box.queueAnswer(IDYES);
    // Without an open scanner the window's close command gives FinFeuille as well.
    EXPECT_EQ(App().DemandeFermeture(CScanBenchApp::COMMANDE_WM_CLOSE, nullptr),
              CScanBenchApp::eFermeture::FinFeuille);
    EXPECT_EQ(r.Boxes().back(), "Do you want to quit ?");
    App().DeconnecteScanner();
    EXPECT_EQ(App().Donne_Scanner(), nullptr);
}

class TwoScanners : public Connection
{
  protected:
    TwoScanners() : Connection({"running", "running"}) {}
};

TEST_F(TwoScanners, TheChoiceDialogNamesTheScannerOfTheTitle)
{
    // An index into the list the dialog offers, counted from zero: 1 picks "TQ4400 B [USB]".
    r.dialogs.scannerChoice = 1;
    ASSERT_TRUE(Start());
    ASSERT_EQ(r.dialogs.offeredScanners.size(), 1u);
    EXPECT_EQ(r.dialogs.offeredScanners[0], (std::vector<std::string>{"TQ4400 A [USB]", "TQ4400 B [USB]"}));
    EXPECT_EQ(App().Donne_Titre(), Title("TQ4400 B [USB]", "Forced"));
    // The title carries the list's text with its bus, the scanner itself the bare name.
    EXPECT_STREQ(App().Donne_Scanner()->Donne_Nom(), "TQ4400 B");
}

TEST_F(TwoScanners, AScannerHeldElsewhereIsListedButNotOffered)
{
    const auto service = stillimage::StillImage::Create();
    std::vector<stillimage::StiDeviceInfo> devices;
    ASSERT_EQ(service->GetDeviceList(devices), stillimage::kOk);
    ASSERT_EQ(devices.size(), 2u);
    // Lives until the end of the test, so the second device stays locked during both the list's
    // reading and the start.
    std::unique_ptr<stillimage::StiDevice> held;
    ASSERT_EQ(service->CreateDevice(devices[1].internalName, stillimage::kModeBoth, held), stillimage::kOk);
    ASSERT_EQ(held->LockDevice(30), stillimage::kOk);

    CListeScanners list;
    EXPECT_EQ(list.Donne_NbScanners(), 2);
    EXPECT_EQ(list.Donne_TextesOccupes(), std::vector<std::string>{"TQ4400 B [USB]"});
    // The dialog still opens with one entry, because two scanners were found; the index counts the
    // offered ones, not those in use.
    r.dialogs.scannerChoice = 0;
    ASSERT_TRUE(Start());
    EXPECT_EQ(r.dialogs.offeredScanners.at(0), std::vector<std::string>{"TQ4400 A [USB]"});
    EXPECT_EQ(App().Donne_Titre(), Title("TQ4400 A [USB]", "Forced"));
    EXPECT_TRUE(App().EstScannerOuvert());
}

// No choice is scripted, which the dialog reports as a cancel. The start then fails quietly,
// unlike a scanner that cannot be found.
TEST_F(TwoScanners, ACancelledChoiceEndsWithoutAMessage)
{
    EXPECT_FALSE(Start());
    EXPECT_TRUE(r.Boxes().empty());
    EXPECT_EQ(App().Donne_Scanner(), nullptr);
}

TEST_F(TwoScanners, AGivenNameSkipsTheDialog)
{
    ASSERT_TRUE(Start("tec", "TQ4400 B"));
    EXPECT_TRUE(r.dialogs.offeredScanners.empty());
    // A name given as parameter appears without the bus, since it did not come from the list.
    EXPECT_EQ(App().Donne_Titre(), Title("TQ4400 B", "Forced"));
}

TEST_F(TwoScanners, TheDriverInterfaceTakesTheHeldScannerAsItsHandleUntilTheApplicationLetsItGo)
{
    ASSERT_TRUE(Start("tec", "TQ4400 B"));
    const auto handle = reinterpret_cast<ZSCAN_HANDLE>(App().Donne_Scanner());
    // Starts on a value other than the expected one, so the check below shows that the call filled
    // it in.
    ZSCANDocType type = ZSCANDocTypeAPS;
    EXPECT_EQ(ZSCAN_get_document_type(handle, &type), ZSCAN_OK);
    EXPECT_EQ(type, ZSCANDocType135);
    App().DeconnecteScanner();
    EXPECT_EQ(ZSCAN_get_document_type(handle, &type), ZSCAN_ERR_INVALID_HANDLE);
}

class MonitorScanner : public Connection
{
  protected:
    MonitorScanner() : Connection({"monitor"}) {}
};

// The login "prod" brings the AutoBoot, which runs the reset dialog during the start; "tec" does
// not, as the last test of this fixture shows.
TEST_F(MonitorScanner, AutoBootResetsProgramsAndChecksTheVersions)
{
    ASSERT_TRUE(Start("prod"));
    EXPECT_EQ(r.dialogs.resetRuns, 1);
    EXPECT_TRUE(r.dialogs.resetResult);
    EXPECT_GT(r.dialogs.resetTicks, 0) << "the dialog followed the reset";
    EXPECT_TRUE(App().Donne_Scanner()->EstInitialise());
    EXPECT_TRUE(App().EstOptionDonneesPhoto(CScanBenchApp::MODE_DEBUG_OVERTORQUE));
    EXPECT_THAT(r.Boxes(), ::testing::Not(::testing::Contains(kRequired)));
    // The scanner is let go and the tracer flushed before the log is read, so that the last
    // entries are in the file.
    App().DeconnecteScanner();
    App().Donne_Tracer()->Flush();
    const std::string log = r.Log();
    EXPECT_THAT(log, HasSubstr("Embarqués " + r.File("Tq4400/Firmware/TQ44RAM.hex")));
    // Either verdict will do: the test wants the version check to have run, not a given result.
    EXPECT_THAT(log,
                ::testing::AnyOf(HasSubstr("Controle de version OK"), HasSubstr("Erreur dans le controle")));
}

TEST_F(MonitorScanner, AMissingFirmwareFailsTheResetBeforeTheScannerIsTouched)
{
    std::filesystem::remove(r.File("Tq4400/Firmware/ACEX.hex"));
    // The start succeeds although the reset fails: the program stays usable and reports the
    // failure in a box.
    ASSERT_TRUE(Start("prod"));
    EXPECT_FALSE(r.dialogs.resetResult);
    EXPECT_FALSE(App().Donne_Scanner()->EstInitialise());
    EXPECT_THAT(r.Boxes(), ::testing::Contains(std::string("Failed to Reset And Program All")));
    EXPECT_TRUE(App().EstOptionDonneesPhoto(CScanBenchApp::MODE_DEBUG_OVERTORQUE));
    App().DeconnecteScanner();
    App().Donne_Tracer()->Flush();
    EXPECT_THAT(r.Log(), HasSubstr("Firmware file " + r.File("Tq4400/Firmware/ACEX.hex") + " not found"));
}

TEST_F(MonitorScanner, WithoutAutoBootAnUnprogrammedScannerAsksForTheReset)
{
    ASSERT_TRUE(Start("tec"));
    EXPECT_EQ(r.dialogs.resetRuns, 0);
    EXPECT_THAT(r.Boxes(), ::testing::Contains(kRequired));
}

TEST(ScannerList, KeepsTheSelectionAcrossRefreshesAndFollowsNewDevices)
{
    // Makes the record of a device as a search would return it; the bus number decides the text in
    // brackets, and a device that is not free goes to the occupied list.
    auto device = [](const char* name, int bus, bool free)
    {
        SDeviceRecord record;
        record.strNomLocal = name;
        record.nBus = bus;
        record.bAccessible = free;
        return record;
    };
    // An empty root, so the list starts at zero scanners and the later contents come from
    // Remplit() alone.
    ScanBenchRoot r(std::vector<std::string>{});
    CListeScanners list;
    EXPECT_EQ(list.Donne_NbScanners(), 0);
    // The occupied C does not count in the selection: B is the sole free one and gets index 0,
    // although C is listed too.
    list.Remplit({device("B", 2, true), device("C", 1, false)});
    EXPECT_EQ(list.Donne_Selection(), 0);
    EXPECT_EQ(list.Donne_TextesLibres(), std::vector<std::string>{"B [USB]"});
    EXPECT_EQ(list.Donne_TextesOccupes(), std::vector<std::string>{"C [SCSI-0]"});
    // B was remembered as "B [USB]"; the same device now comes second and in lower case, so the
    // selection moves from 0 to 1 with it.
    list.Remplit({device("A", 7, true), device("b", 2, true)});
    EXPECT_EQ(list.Donne_Selection(), 1) << "the remembered text matches without regard to case";
    EXPECT_EQ(list.Donne_NomScanner(), "b");
    EXPECT_EQ(list.Donne_TexteScanner(), "b [USB]");
    EXPECT_EQ(list.Donne_TextesLibres()[0], "A [Unknown]");
    // A is free but is not taken in place of the lost b: a vanished choice is not silently
    // replaced by another scanner.
    list.Remplit({device("A", 3, true)});
    EXPECT_FALSE(list.EstChoixPossible()) << "the chosen scanner went away";
    // The next refill selects index 0 again, so losing a choice does not block the list for good.
    list.Remplit({device("A", 4, true), device("Z", 5, true)});
    EXPECT_EQ(list.Donne_Selection(), 0);
    EXPECT_EQ(list.Donne_TextesLibres()[1], "Z [DistantLAN]");
}

// The close requests with an open scanner.
class Closing : public Connection
{
  protected:
    // Opens the scanner for the tests. A googletest ASSERT cannot stand in a constructor, so a
    // failed start is recorded here and the test body still runs.
    Closing() : Connection({"running"})
    {
        // A flash that has been written once reports a finished write.
        r.scanners.scanner(0)->SetFlashFile(9, {'x'});
        EXPECT_TRUE(Start());
        // Removes the boxes of the start, leaving the tests with those of the close requests.
        r.box.clear();
    }
    // Goes through the held scanner, so it must not be called after DeconnecteScanner().
    bool FinalSave() { return App().Donne_Scanner()->Donne_GestionDonnees()->EstSauvegardeFinale(); }

    // Answers as the test sets it and records the calls, among them the display that the flash
    // copy was given.
    struct Diagnostic : CDiagnosticSauvegarde
    {
        bool EstFichierDiagnosticSauve() const override { return saved; }
        void UpdateIniFiles() override { ++iniUpdates; }
        bool SaveFilesToFlash(CDiagnosticInterface* display) override
        {
            displays.push_back(display);
            return flashPasses;
        }
        bool saved = true;
        bool flashPasses = true;
        int iniUpdates = 0;
        std::vector<CDiagnosticInterface*> displays;
    } diagnostic;

    // Records opening and closing in order as one text, "open close ", so that a missing, doubled
    // or swapped call shows in one comparison.
    struct Flash : CAffichageFlash
    {
        CDiagnosticInterface* Ouvre() override
        {
            calls += "open ";
            return display();
        }
        void Ferme() override { calls += "close "; }
        // The address Ouvre() returns, with which a test can tell that the copy got this very
        // display.
        CDiagnosticInterface* display() { return &shown; }
        struct Display : CDiagnosticInterface
        {
        } shown;
        std::string calls;
    } flash;
};

// No diagnostic is attached here, so the plain question is asked. Command 1 ends by FinFeuille and
// 16 by FermetureFenetre; cancelling either goes on.
TEST_F(Closing, ConfirmedRequestsCloseByTheirRouteAndCancelStays)
{
    using F = CScanBenchApp::eFermeture;
    const struct
    {
        int command;
        int answer;
        F expected;
    } cases[] = {{1, IDOK, F::FinFeuille},
                 {16, IDOK, F::FermetureFenetre},
                 {1, IDCANCEL, F::Continuer},
                 {16, IDCANCEL, F::Continuer}};
    for (const auto& c : cases)
    {
        r.box.queueAnswer(c.answer);
        EXPECT_EQ(App().DemandeFermeture(c.command, nullptr), c.expected) << c.command << " " << c.answer;
        EXPECT_EQ(r.Boxes().back(), "Do you want really want to quit ScanBench ?");
    }
    // A command that is no close request goes on without a question, and no answer is queued for
    // it.
    EXPECT_EQ(App().DemandeFermeture(42, nullptr), F::Continuer);
    EXPECT_FALSE(FinalSave());
}

// Verdicts the diagnostic pages could not save (another program held the record) end with the program: the
// quit's question names them first.
TEST_F(Closing, TheQuestionNamesTheResultsNotSaved)
{
    // The question shows the part of each record before its first semicolon: "Power
    // Supply;'1-1-1;Accepted;OK;" is named as "Power Supply".
    App().Donne_SessionDiagnostic().Affecte_NonSauvees(
        {{8, "Power Supply;'1-1-1;Accepted;OK;"}, {11, "Lamp;'1-1-4;Rejected;Fail;"}});
    r.box.queueAnswer(IDCANCEL);
    EXPECT_EQ(App().DemandeFermeture(1, nullptr), CScanBenchApp::eFermeture::Continuer);
    EXPECT_EQ(r.Boxes().back(), "Results not saved, lost if ScanBench ends now:\n  Power Supply\n  Lamp\n\n"
                                "Do you want really want to quit ScanBench ?");
    // An empty list brings the plain question back, without the heading.
    App().Donne_SessionDiagnostic().Affecte_NonSauvees({});
    r.box.queueAnswer(IDCANCEL);
    App().DemandeFermeture(1, nullptr);
    EXPECT_EQ(r.Boxes().back(), "Do you want really want to quit ScanBench ?");
}

// With a diagnostic attached the question is about saving. YES updates the ini files once, opens
// the display, copies to flash with it, closes it and sets the final save.
TEST_F(Closing, YesSavesTheSettingsAndCopiesTheFilesToFlash)
{
    App().Affecte_DiagnosticSauvegarde(&diagnostic);
    r.box.queueAnswer(IDYES);
    EXPECT_EQ(App().DemandeFermeture(16, &flash), CScanBenchApp::eFermeture::FermetureFenetre);
    EXPECT_EQ(r.Boxes(),
              std::vector<std::string>{"Settings have been changed.\nDo you want to save the state before "
                                       "exiting ?"});
    EXPECT_EQ(diagnostic.iniUpdates, 1);
    EXPECT_EQ(diagnostic.displays, std::vector<CDiagnosticInterface*>{flash.display()});
    EXPECT_EQ(flash.calls, "open close ");
    EXPECT_TRUE(FinalSave());
}

TEST_F(Closing, AFailedFlashCopyKeepsTheProgramRunning)
{
    App().Affecte_DiagnosticSauvegarde(&diagnostic);
    diagnostic.flashPasses = false;
    r.box.queueAnswer(IDYES);
    EXPECT_EQ(App().DemandeFermeture(1, &flash), CScanBenchApp::eFermeture::Continuer);
    // The display is closed after a failed copy too, since the program goes on and would otherwise
    // keep it open.
    EXPECT_EQ(flash.calls, "open close ");
    EXPECT_EQ(r.Boxes().back(), "An error occurred while saving files to flash");
    EXPECT_EQ(r.box.shown().back().type, MB_OK | MB_ICONERROR);
    // The final save is not set when the copy fails, so a later quit starts from the same state.
    EXPECT_FALSE(FinalSave());
}

TEST_F(Closing, NoClearsTheFinalSaveThatTheSuperUserSwitchSet)
{
    App().Affecte_DiagnosticSauvegarde(&diagnostic);
    // Returns the state after the switch: true here, false for the second call at the end.
    // Switching on also sets the final save, which NO has to clear.
    EXPECT_TRUE(App().BasculeSuperUtilisateur());
    EXPECT_TRUE(FinalSave());
    r.box.queueAnswer(IDNO);
    // No display is passed, as NO leaves without a flash copy.
    EXPECT_EQ(App().DemandeFermeture(1, nullptr), CScanBenchApp::eFermeture::FinFeuille);
    // The question comes in French once the super user is switched on, although the start was in
    // English.
    EXPECT_EQ(r.Boxes().back(),
              "Des réglages ont été modifiés.\nVoulez vous sauver l'état avant de sortir ?");
    EXPECT_FALSE(FinalSave());
    EXPECT_EQ(diagnostic.iniUpdates, 0);
    EXPECT_FALSE(App().BasculeSuperUtilisateur());
}

} // namespace
