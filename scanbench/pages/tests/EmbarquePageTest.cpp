/*
 * Runs the firmware page against a simulated scanner: downloading the CPU and ACEX images,
 * resetting, resyncing, booting, and reprogramming everything at once. The fixture opens the
 * scanner, waits for the carrier's greeting and builds the page on a settings file under the test
 * root. The download, reset and boot handlers return a result code and append stamped lines to the
 * page's journal. The tests arm failures in the simulator by command, press a handler, then
 * compare the result, the journal, the commands received and the stored paths. Journal and
 * received commands accumulate, so a test notes a starting size or clears the simulator first.
 */
#include "pages/EmbarquePage.h"

#include "ModuleImages.h"
#include "RefusTelechargement.h"
#include "RegistresCpu.h"

#include "rasterlib/Dib.h"
#include "runtime/ModeDebug.h"
#include "scanner/GestionDonnees.h"
#include "shell/ScanbenchIniDefaut.h"
#include "shell/SmartFileIni.h"

#include "platform/clock.h"
#include "platform/gdi_constants.h"
#include "platform/message_pump.h"

#include <gtest/gtest.h>

#include <regex>
#include <sstream>

namespace
{

// These four are sent under kMonitor, the two below under kStatus. The groups number separately: 0
// is the version under kStatus, but under kMonitor it carries the CPU file's records.
constexpr std::uint8_t kDoRam = 2, kReset = 3, kAcexBoot = 5, kSdtr = 1;
constexpr std::uint8_t kVersion = 0x00, kConfig = 0x0A;

class EmbarquePageTest : public ::testing::Test
{
  protected:
    EmbarquePageTest()
        : scanner(r.OpenScanner()), page(scanner.get(), r.File("Parametres/scanbench.ini"), false, r.File(""))
    {
        r.WaitCarrierGreeting();
    }

    // The log without its time stamps, each checked on the way.
    std::vector<std::string> Log() const
    {
        // A stamp such as [12:34:56] and its space take 11 characters, the part cut off below. The
        // cut is bounded by the line's length because a failed EXPECT does not stop the loop, and
        // substr throws when it starts past the end.
        static const std::regex stamp(R"(^\[\d\d:\d\d:\d\d\] )");
        std::vector<std::string> lines;
        for (const std::string& line : page.Donne_Journal())
        {
            EXPECT_TRUE(std::regex_search(line, stamp)) << line;
            lines.push_back(line.substr(std::min<std::size_t>(11, line.size())));
        }
        return lines;
    }
    // The CPU back in its boot monitor, the shipped images named on the page.
    void InMonitor()
    {
        ASSERT_EQ(page.OnReset(), CEmbarquePage::OK);
        page.m_strCheminCPU = r.File("Tq4400/Firmware/TQ44RAM.hex");
        page.m_strCheminACEX = r.File("Tq4400/Firmware/ACEX.hex");
        // Cleared last, so that the reset just sent is not among the commands a test looks at.
        r.Sim().ClearReceived();
    }
    // "START", each non-empty line of the scanner's report, then the end.
    std::vector<std::string> Framed(const char* end) const
    {
        // Built from the scanner's latest report, so it has to be called after the run it
        // describes.
        std::vector<std::string> lines = {"START"};
        std::istringstream report(scanner->Donne_RapportReset());
        for (std::string line; std::getline(report, line);)
            if (!line.empty())
                lines.push_back(line);
        lines.push_back(end);
        return lines;
    }
    std::string Setting(const char* key) const
    {
        return platform::profile_read(r.File("Parametres/scanbench.ini"), "FILES", key).value_or("");
    }

    // The order matters: members are destroyed from the last up, so the page goes before the
    // scanner it points to, and the scanner before the root that gives access to the simulator.
    ScanBenchRoot r;
    platform::ClockParticipant participant;
    std::unique_ptr<CScannerTq4400> scanner;
    CEmbarquePage page;
};

TEST_F(EmbarquePageTest, ADownloadWithoutAFileLogsItAndSendsNothing)
{
    r.Sim().ClearReceived();
    EXPECT_EQ(page.OnTelechargeCPU(), CEmbarquePage::ECHEC);
    EXPECT_EQ(page.OnTelechargeACEX(), CEmbarquePage::ECHEC);
    EXPECT_EQ(Log(), (std::vector<std::string>{"CPU file name has not been specified",
                                               "ACEX file name has not been specified"}));
    EXPECT_TRUE(r.Sim().Received().empty());
}

TEST_F(EmbarquePageTest, TheCpuDownloadBootsAndChecksTheProtocolVersion)
{
    struct Case
    {
        std::uint32_t version;
        int result;
        const char* last;
        const char* trace;
    };
    // The page expects 2.0.0. The top byte of the status carries the 2 and the lowest byte the
    // last figure, so 0x02000001 reads as 2.0.1 and gives VERSION_DIFFERENTE, although the CPU was
    // programmed and booted.
    const Case cases[] = {
        {0x02000000, CEmbarquePage::OK, "xpected and Returned Protocole Version are matching",
         "Expected and Returned Protocole Version (2.0.0) are matching"},
        {0x02000001, CEmbarquePage::VERSION_DIFFERENTE,
         "Expected Protocole Version != Returned Protocole Version",
         "Expected Protocole Version (2.0.0) != Returned Protocole Version (2.0.1)"},
    };
    r.CaptureTrace();
    for (const Case& c : cases)
    {
        InMonitor();
        r.Sim().ScriptStatus(kVersion, {c.version});
        // The journal still holds the earlier case's lines, so only those added after this count
        // are compared.
        const std::size_t before = page.Donne_Journal().size();
        EXPECT_EQ(page.OnTelechargeCPU(), c.result);
        const std::vector<std::string> log = Log();
        const std::vector<std::string> lines(log.begin() + static_cast<long>(before), log.end());
        ASSERT_EQ(lines.size(), 7u);
        EXPECT_EQ(lines[0], "CPU Programming " + page.m_strCheminCPU + " ...");
        EXPECT_EQ(lines[1], "CPU Programming OK");
        EXPECT_EQ(lines[2], "CPU Boot ...");
        EXPECT_EQ(lines[3], "CPU Boot Ok");
        // The duration varies, so only the start of the line is compared: rfind from position 0
        // finds the text there or nowhere.
        EXPECT_EQ(lines[4].rfind("CPU Programming + Boot duration: ", 0), 0u);
        EXPECT_EQ(lines[5], "Verifying Protocole Version ...");
        EXPECT_EQ(lines[6], c.last);
        EXPECT_TRUE(r.Traced(c.trace)) << c.trace;
        EXPECT_EQ(Setting("EMBARQUE"), page.m_strCheminCPU);
        EXPECT_EQ(MonitorValues(r.Sim(), kDoRam).size(), 1u);
    }
    EXPECT_FALSE(r.Traced("Returned Protocole Version (2.0.1) are matching"));
}

TEST_F(EmbarquePageTest, AFailedStepOfTheCpuDownloadGivesItsResult)
{
    InMonitor();
    r.Sim().FailCommand(kMonitor, kDoRam);
    EXPECT_EQ(page.OnTelechargeCPU(), CEmbarquePage::ECHEC_BOOT);
    // The duration is logged even after a failed boot, which puts the error one line above it, and
    // no version check follows.
    EXPECT_EQ(Log().back().rfind("CPU Programming + Boot duration: ", 0), 0u);
    EXPECT_EQ(Log()[Log().size() - 2], "CPU Boot Error");

    InMonitor();
    r.Sim().FailCommand(kStatus, kVersion, 5);
    EXPECT_EQ(page.OnTelechargeCPU(), CEmbarquePage::VERSION_ILLISIBLE);
    EXPECT_EQ(Log().back(), "Unable to verifying protocole version");

    InMonitor();
    page.m_strCheminCPU = r.File("HEX/corrupt.hex");
    // The record carries four bytes at address 0. They add up with the length to 04 + 01 + 02 + 03
    // + 04 = 0E, so the checksum that closes the sum is F2, and F0 breaks the file. The download
    // fails before any record is sent, yet the path is still stored.
    r.Write("HEX/corrupt.hex", ":0400000001020304F0\n");
    EXPECT_EQ(page.OnTelechargeCPU(), CEmbarquePage::ECHEC_PROGRAMMATION);
    EXPECT_EQ(Log()[Log().size() - 2], "CPU Programming failed");
    EXPECT_TRUE(MonitorValues(r.Sim(), 0).empty());
    EXPECT_EQ(Setting("EMBARQUE"), r.File("HEX/corrupt.hex"));
}

TEST_F(EmbarquePageTest, TheAcexDownloadBootsTheLogicDeviceTwice)
{
    InMonitor();
    ASSERT_EQ(page.OnTelechargeCPU(), CEmbarquePage::OK);
    r.Sim().ClearReceived();
    const std::size_t before = page.Donne_Journal().size();
    EXPECT_EQ(page.OnTelechargeACEX(), CEmbarquePage::OK);
    const std::vector<std::string> log = Log();
    const std::vector<std::string> lines(log.begin() + static_cast<long>(before), log.end());
    ASSERT_EQ(lines.size(), 6u);
    EXPECT_EQ(lines[0], "ACEX Programming " + page.m_strCheminACEX + " ...");
    EXPECT_EQ(lines[1].rfind("ACEX Programming Duration: ", 0), 0u);
    EXPECT_EQ(std::vector<std::string>(lines.begin() + 2, lines.end()),
              (std::vector<std::string>{"ACEX Boot ...", "ACEX Boot Ok", "ACEX Boot ...", "ACEX Boot Ok"}));
    EXPECT_EQ(MonitorValues(r.Sim(), kAcexBoot).size(), 2u);
    EXPECT_EQ(Setting("ACEX"), page.m_strCheminACEX);

    // The failure is armed to come after one boot command, so a second boot that fails is enough
    // to turn the whole download into ECHEC_BOOT.
    r.Sim().FailCommandAfter(kMonitor, kAcexBoot, 1);
    EXPECT_EQ(page.OnTelechargeACEX(), CEmbarquePage::ECHEC_BOOT);
    EXPECT_EQ(Log().back(), "ACEX Boot Error");
    page.m_strCheminACEX = r.File("HEX/missing.hex");
    EXPECT_EQ(page.OnTelechargeACEX(), CEmbarquePage::ECHEC_PROGRAMMATION);
    EXPECT_EQ(Log()[Log().size() - 2], "ACEX Programming failed");
}

// A failed download says why on the line after its failure, as the gate page's box does: the file
// first, then the scanner.
TEST_F(EmbarquePageTest, AFailedDownloadSaysWhyOnTheNextLine)
{
    const std::string racine = r.root.path().string();
    // The record of the corrupt file in the earlier test, here with the checksum F2 that brings
    // its sum to 0x100.
    r.Write("HEX/short.hex", ":0400000001020304F2\n");
    CScannerTq4400 absent(nullptr, "TQ4400 absent", ServicesScannerTq4400());
    struct Download
    {
        const char* name;
        int (CEmbarquePage::*press)();
        std::string CEmbarquePage::*path;
        const char* image;   // a good file of its kind, under the root
        std::uint8_t record; // the monitor command that carries the file's records
    };
    const Download downloads[] = {
        {"CPU", &CEmbarquePage::OnTelechargeCPU, &CEmbarquePage::m_strCheminCPU,
         "Tq4400/Firmware/TQ44RAM.hex", 0x00},
        {"ACEX", &CEmbarquePage::OnTelechargeACEX, &CEmbarquePage::m_strCheminACEX,
         "Tq4400/Firmware/ACEX.hex", 0x04},
    };
    for (const Download& d : downloads)
    {
        for (const RefusTelechargement& c :
             RefusTelechargements(r.root, scanner.get(), &absent, d.image, r.root.file(d.image)))
        {
            SCOPED_TRACE(std::string(d.name) + ": " + c.name);
            r.Sim().ClearReceived();
            // Here the simulator turns down the command that carries the records. In the other
            // cases the failure has to come before that command, so none may have been received.
            if (c.refused)
                r.Sim().FailCommand(kMonitor, d.record);
            // A new page for each case starts with an empty journal, and the case's path replaces
            // what the settings gave.
            CEmbarquePage surRacine(c.scanner, r.File("Parametres/scanbench.ini"), false, racine);
            surRacine.*d.path = c.path;
            EXPECT_EQ((surRacine.*d.press)(), CEmbarquePage::ECHEC_PROGRAMMATION);
            const std::vector<std::string>& log = surRacine.Donne_Journal();
            ASSERT_GE(log.size(), 2u);
            EXPECT_EQ(log[log.size() - 2].substr(11), std::string(d.name) + " Programming failed");
            EXPECT_EQ(log.back().substr(11), c.reason);
            if (!c.refused)
            {
                EXPECT_TRUE(MonitorValues(r.Sim(), d.record).empty());
            }
        }
    }
}

TEST_F(EmbarquePageTest, ResetWaitsFiveSecondsEvenWhenTheCommandFails)
{
    for (bool fails : {false, true})
    {
        if (fails)
            r.Sim().FailCommand(kMonitor, kReset);
        // The wait lets the page paint, its first line shown.
        int peintures = 0;
        // A paint counts only while the opening line is the last one, which shows that the line
        // was logged before the wait began.
        platform::ScopedThreadPainter peintre([&] { peintures += Log().back() == "CPU Reset ..." ? 1 : 0; });
        const DWORD start = GetTickCount();
        EXPECT_EQ(page.OnReset(), fails ? CEmbarquePage::ECHEC : CEmbarquePage::OK);
        EXPECT_GE(GetTickCount() - start, 5000u);
        EXPECT_GE(peintures, 5000 / static_cast<int>(platform::kPaintSliceMs));
        EXPECT_EQ(Log().back(), fails ? "CPU Reset Error" : "CPU Reset Ok");
    }
    EXPECT_EQ(Log().front(), "CPU Reset ...");
}

TEST_F(EmbarquePageTest, ResyncAndTheBootsSayWhetherTheirCommandWentThrough)
{
    EXPECT_EQ(page.OnResync(), CEmbarquePage::OK);
    r.Sim().FailCommand(kMonitor, kSdtr);
    EXPECT_EQ(page.OnResync(), CEmbarquePage::ECHEC);
    r.Sim().FailCommand(kMonitor, kAcexBoot);
    EXPECT_EQ(page.BootACEX(), CEmbarquePage::ECHEC);
    r.Sim().FailCommand(kMonitor, kDoRam);
    EXPECT_EQ(page.BootCPU(), CEmbarquePage::ECHEC);
    EXPECT_EQ(Log(),
              (std::vector<std::string>{"Sync ...", "Sync Ok", "Sync ...", "Sync Error", "ACEX Boot ...",
                                        "ACEX Boot Error", "CPU Boot ...", "CPU Boot Error"}));
}

TEST_F(EmbarquePageTest, ResetAndProgramAllLogsTheReportAndSetsTheOvertorqueBitAfterOk)
{
    page.m_strCheminCPU = "Tq4400/Firmware/TQ44RAM.hex"; // under the root
    page.m_strCheminACEX = r.File("Tq4400/Firmware/ACEX.hex");
    CGestionDonnees& donnees = *scanner->Donne_GestionDonnees();
    // Cleared first, so that the overtorque bit found afterwards can only have been set during the
    // run.
    donnees.Affecte_ModeDebug(0);
    r.CaptureTrace();
    EXPECT_EQ(page.OnResetProgrammeTout(), CEmbarquePage::OK);
    EXPECT_EQ(Log(), Framed("OK"));
    EXPECT_TRUE(r.Traced(" ------------- Controle de version OK -------------------"));
    EXPECT_TRUE(r.Boxes().empty());
    EXPECT_TRUE(donnees.EstModeDebug(MODE_DEBUG_OVERTORQUE));

    // A configuration that cannot be read is a mismatch: the operator is warned.
    donnees.Affecte_ModeDebug(0);
    // The result stays OK: the mismatch adds a warning box and a trace line, and the overtorque
    // bit is still set.
    r.Sim().FailCommandAfter(kStatus, kConfig, 0, 100);
    EXPECT_EQ(page.OnResetProgrammeTout(), CEmbarquePage::OK);
    EXPECT_EQ(r.Boxes(), std::vector<std::string>{"Warning: versions mismatch"});
    EXPECT_TRUE(r.Traced("ATTENTION : Erreur dans le controle de version"));
    EXPECT_TRUE(donnees.EstModeDebug(MODE_DEBUG_OVERTORQUE));
}

// The page starts on the settings' release names, which a simulator root lacks; the operator
// types the shipped images into the edits and programs at once.
TEST_F(EmbarquePageTest, ResetAndProgramAllProgramsTheFilesTheEditsShow)
{
    page.m_strCheminCPU = ".\\HEX\\tq44ram_v3-1-3.hex";
    page.m_strCheminACEX = ".\\HEX\\acex_v5-0-2.hex";
    // Plays the window's edits: called with true, it puts their text into the page's members. The
    // good names appear only then, so the run can end in OK only if the page makes this call
    // before it uses the paths.
    page.Affecte_Echange(
        [this](bool sauve)
        {
            if (sauve)
            {
                page.m_strCheminCPU = "Tq4400/Firmware/TQ44RAM.hex";
                page.m_strCheminACEX = "Tq4400/Firmware/ACEX.hex";
            }
        });
    EXPECT_EQ(page.OnResetProgrammeTout(), CEmbarquePage::OK);
    EXPECT_EQ(Log(), Framed("OK"));
}

TEST_F(EmbarquePageTest, AFailedResetAndProgramAllLogsFailedAndLeavesTheDebugMask)
{
    page.m_strCheminCPU = r.File("Tq4400/Firmware/missing.hex");
    page.m_strCheminACEX = r.File("Tq4400/Firmware/ACEX.hex");
    scanner->Donne_GestionDonnees()->Affecte_ModeDebug(0);
    EXPECT_EQ(page.OnResetProgrammeTout(), CEmbarquePage::ECHEC);
    // Without this check an empty report would reduce the expected journal to START and FAILED,
    // and the comparison would prove little.
    EXPECT_NE(scanner->Donne_RapportReset().find("\n"), std::string::npos);
    EXPECT_EQ(Log(), Framed("FAILED"));
    EXPECT_EQ(scanner->Donne_GestionDonnees()->Donne_ModeDebug(), 0u);
}

TEST_F(EmbarquePageTest, TheOpenedPathsAreKeptAndReadBackByTheNextPage)
{
    std::vector<std::string> offered;
    // The picker receives the current path and returns the chosen one, or nothing on a cancel. The
    // first call gives /firmware/1.hex to the CPU, the second /firmware/2.hex to the ACEX, and the
    // third is offered /firmware/1.hex and cancels.
    page.Affecte_ChoixFichier(
        [&](const std::string& initial) -> std::optional<std::string>
        {
            offered.push_back(initial);
            if (offered.size() == 3)
                return std::nullopt;
            return "/firmware/" + std::to_string(offered.size()) + ".hex";
        });
    page.OnOuvrirCPU();
    page.OnOuvrirACEX();
    page.OnOuvrirCPU(); // cancelled: the path stays and is written again
    EXPECT_EQ(offered, (std::vector<std::string>{"", "", "/firmware/1.hex"}));
    EXPECT_EQ(Setting("EMBARQUE"), "/firmware/1.hex");
    EXPECT_EQ(Setting("ACEX"), "/firmware/2.hex");
    // A second page on the same settings file: the paths it shows can only come from what the
    // first one stored.
    const CEmbarquePageTec tec(scanner.get(), r.File("Parametres/scanbench.ini"), true);
    EXPECT_EQ(tec.m_strCheminCPU, "/firmware/1.hex");
    EXPECT_EQ(tec.m_strCheminACEX, "/firmware/2.hex");
    EXPECT_EQ(tec.m_strNom, r.DeviceName());
}

// The settings file the program writes at its first start names the two release files under the
// root's HEX folder; a file without them leaves both paths empty.
TEST_F(EmbarquePageTest, TheFirstPathsAreThoseOfTheProgramsSettingsFile)
{
    const std::string fresh = r.File("Parametres/fresh.ini");
    // Opening the absent file writes the program's default settings into it, and the two pages
    // below read that result.
    const CSmartFileIni regenerated(fresh, SCANBENCH_VERSION, ScanbenchIniDefaut());
    ASSERT_TRUE(regenerated.EstRegenere());
    const CEmbarquePage first(scanner.get(), fresh, false, r.File(""));
    EXPECT_EQ(first.m_strCheminCPU, ".\\HEX\\tq44ram_v3-1-3.hex");
    EXPECT_EQ(first.m_strCheminACEX, ".\\HEX\\acex_v5-0-2.hex");
    // Built without the root argument, it shows the same text: the relative paths are kept as
    // written, not resolved when the page is built.
    const CEmbarquePageTec tec(scanner.get(), fresh, false);
    EXPECT_EQ(tec.m_strCheminCPU, first.m_strCheminCPU);
    EXPECT_EQ(tec.m_strCheminACEX, first.m_strCheminACEX);

    const std::string bare = r.File("Parametres/bare.ini");
    // Holds only a version section, and the page reads it without the regenerating step used
    // above, so nothing fills in the paths.
    r.Write("Parametres/bare.ini", "[APP_VERSION]\nVersion=5.0.14\n");
    const CEmbarquePage empty(scanner.get(), bare, false, r.File(""));
    EXPECT_EQ(empty.m_strCheminCPU, "");
    EXPECT_EQ(empty.m_strCheminACEX, "");
}

TEST_F(EmbarquePageTest, TheTitleCarriesTheVersionAndTheUpdateGateMode)
{
    EXPECT_EQ(page.m_strVersion, "TQ4400 v5.0.14");
    EXPECT_EQ(CEmbarquePageTec::TexteVersion(true), "TQ4400 v5.0.14 (Update Gate6)");
    EXPECT_EQ(page.m_strFabricant, scanner->Donne_Fabricant());
    EXPECT_EQ(page.m_strProduit, scanner->Donne_Description());
}

TEST(EmbarquePictureTest, ThePictureIsBlendedWithTheButtonFace)
{
    CDib picture(2, 1, 24);
    unsigned char* first = picture.PixelPtr(0, 0);
    first[0] = 200; // blue
    first[1] = 100;
    first[2] = 0;
    unsigned char* second = picture.PixelPtr(1, 0);
    second[0] = second[1] = second[2] = 255;
    // The face colour is given red first while a pixel is stored blue first, so the blend has to
    // cross the channels. With red taken for blue, the first byte would be 80 + 6 = 86 instead of
    // 80 + 144 = 224.
    CEmbarquePage::Fond(picture, RGB(10, 20, 240)); // red 10, green 20, blue 240
    EXPECT_EQ(first[0], 224);                       // 0.4 x 200 + 0.6 x 240
    EXPECT_EQ(first[1], 52);                        // 0.4 x 100 + 0.6 x 20
    EXPECT_EQ(first[2], 6);                         // 0.6 x 10
    EXPECT_EQ(second[0], 246);                      // 102 + 144
    EXPECT_EQ(second[1], 114);                      // 102 + 12
    EXPECT_EQ(second[2], 108);                      // 102 + 6
}

} // namespace
