/*
 * Runs the scanner's reset from its boot monitor, and the check of its configuration, against a
 * simulator on a virtual clock, so that waits of many seconds can be measured exactly. A test
 * prepares the simulator's flash, profile or failures first, calls the reset or the check, then
 * compares the return value, the report text, the state flags and the commands received. The flash
 * tests follow the files further, from the simulator to the disk and into the loaded settings.
 * ResetScanner serves where the traffic or a named profile matters, ScannerSimule where the
 * profile itself is altered.
 */
#include "ScannerObjetTestSupport.h"

#include "link/GoldenTraffic.h"
#include "platform/durable_file.h"
#include "platform/scoped_install.h"
#include "scanner/GestionDonnees.h"
#include "testsupport/FlushedRewrites.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <mutex>
#include <set>

namespace
{

// The scanner object opened on a simulator of a named profile, its traffic recorded.
class ResetScanner
{
  public:
    // The change is applied before the scanner object exists, so the opening already sees it. The
    // traffic of the opening is then erased, and the recording starts with what the test itself
    // does.
    explicit ResetScanner(std::string_view profil, void (*modifie)(scannersim::SimScanner&) = nullptr)
        : m_Trafic(profil)
    {
        if (modifie)
            modifie(m_Trafic.Sim());
        m_pScanner = std::make_unique<CScannerTq4400>(nullptr, GoldenTraffic::NOM);
        m_Trafic.Efface();
    }

    CScannerTq4400& Scanner() { return *m_pScanner; }
    GoldenTraffic& Trafic() { return m_Trafic; }
    const RacineDonnees& Racine() const { return m_Racine; }
    std::vector<std::string> Textes() { return TextesTrace(m_Tracer); }

  private:
    // Members are destroyed in reverse order, so the scanner goes first, while the traffic, the
    // clock, the data folder and the tracer it works with still exist. Keep m_pScanner last.
    CurrentTestTracer m_Tracer;
    RacineDonnees m_Racine{true};
    platform::VirtualClock m_Horloge;
    platform::ScopedClock m_Installe{m_Horloge};
    GoldenTraffic m_Trafic;
    std::unique_ptr<CScannerTq4400> m_pScanner;
};

} // namespace

TEST(ResetScanner, AResetFromTheBootMonitorSendsTheKnownGoodSequence)
{
    ResetScanner r("monitor");
    EXPECT_FALSE(r.Scanner().EstInitialise());
    const std::uint64_t debut = GetTickCount64();
    ASSERT_TRUE(r.Scanner().ResetAndInit(nullptr, ""));
    // The clock must have advanced by at least 20.1 s, which shows that the reset kept its waits
    // and did not just send the commands in order.
    EXPECT_GE(GetTickCount64() - debut, 20100u);
    EXPECT_TRUE(r.Scanner().EstInitialise());
    EXPECT_FALSE(r.Scanner().EstResetEnCours());
    EXPECT_EQ(r.Scanner().Donne_RapportReset(), ""); // nothing in flash to restore
    // The exchange is compared with the stored recording, so a command added, dropped or moved in
    // the reset shows up here.
    EXPECT_TRUE(r.Trafic().Conforme("scanner_reset_and_init.log"));
}

TEST(ResetScanner, AnotherProtocolAfterTheBootStopsTheReset)
{
    scannersim::SimProfile profil = testsupport::sim_profile("monitor");
    // The version is read as one byte, one byte and sixteen bits: 0x02010000 is 2-1-0, where 2-0-0
    // is expected. The boot itself goes well, so the failure comes from the version comparison
    // alone.
    profil.protocolVersion = 0x02010000;
    ScannerSimule r(profil);
    EXPECT_FALSE(r.Scanner().ResetAndInit(nullptr, nullptr));
    EXPECT_FALSE(r.Scanner().EstInitialise());
    EXPECT_FALSE(r.Scanner().EstResetEnCours());
    EXPECT_EQ(r.Scanner().Donne_RapportReset(),
              "Expected Protocole Version (2-0-0) != Returned Protocole Version (2-1-0)\n");
}

TEST(ResetScanner, AScannerThatNeverReachesStandbyFailsAfterThreeHundredAndOnePolls)
{
    ScannerSimule r(testsupport::sim_profile("monitor"));
    r.Sim().SetNeverReady(true);
    // Drops the commands of the opening, whose own status reads would otherwise be added to the
    // count below.
    r.Sim().ClearReceived();
    EXPECT_FALSE(r.Scanner().ResetAndInit(nullptr, nullptr));
    EXPECT_EQ(r.Scanner().Donne_RapportReset(), "Scanner not in Standby Mode 30s after its RESET\n");
    int lectures = 0;
    // Searching from position 0 backwards matches only at the start of a command, and each match
    // adds one.
    for (const auto& texte : r.Sim().ReceivedText())
        lectures += texte.rfind("STA 01 ", 0) == 0; // the status record
    EXPECT_EQ(lectures, 301);
}

TEST(ResetScanner, AFailedLogicDeviceDownloadIsReportedWithItsPath)
{
    ResetScanner r("monitor");
    // No such file is created, so the download has nothing to send. The report must repeat the
    // path as given, and the flag of a reset under way must fall on this early exit too.
    const std::string absent = r.Racine().Fichier("Firmware/absent.hex");
    EXPECT_FALSE(r.Scanner().ResetAndInit(nullptr, absent.c_str()));
    EXPECT_EQ(r.Scanner().Donne_RapportReset(), "ACEX Monitor Programming " + absent + " failed\n");
    EXPECT_FALSE(r.Scanner().EstResetEnCours());
}

TEST(ResetScanner, FilesKeptInFlashReplaceThePcCopiesAndTheSettingsAreReloaded)
{
    ResetScanner r("monitor");
    const std::string reglages = "[CCD_IR]\nFAST_SCAN_OFFSET=9\n";
    // Flash file 0 is the settings file and file 1 the encoder file of the 135 carrier. The report
    // lists them in that order.
    r.Trafic().Sim().SetFlashFile(0, std::vector<std::uint8_t>(reglages.begin(), reglages.end()));
    r.Trafic().Sim().SetFlashFile(1, {'[', 'C', 'O', 'D', 'E', 'U', 'R', ']', '\n'});
    ASSERT_TRUE(r.Scanner().ResetAndInit(nullptr, nullptr));
    EXPECT_EQ(r.Scanner().Donne_RapportReset(), "./Tq4400/tq4400data.ini read from flash\n"
                                                "./Tq4400/Cod135.ini read from flash\n");
    // The scanner loaded its settings when it was opened, before this file was put in flash.
    // Reading 9 here proves that the reset loaded them again after it wrote the copy.
    EXPECT_EQ(r.Scanner().Donne_GestionDonnees()->Donne_FastScanOffset(), 9);
    EXPECT_EQ(testsupport::read_file(r.Racine().Fichier("Cod135.ini")), "[CODEUR]\n");
}

// The files that were once rewritten durably, whatever quicker rewrite of them came after (the settings
// file's load writes the keys it misses back without a flush).
class RewritesDurables : public testsupport::FlushedRewrites
{
  public:
    explicit RewritesDurables(std::vector<std::string> fichiers) : m_Fichiers(std::move(fichiers)) {}
    // The base class goes first, because a file counts as durable only once its folder has been
    // flushed. A name that has entered the set is not removed, so a later unflushed rewrite cannot
    // hide the earlier durable one. The base's error goes back unchanged, so watching does not
    // alter the outcome.
    int flush_folder(const std::filesystem::path& dossier) override
    {
        const int erreur = FlushedRewrites::flush_folder(dossier);
        std::lock_guard garde(m_Garde);
        for (const std::string& fichier : m_Fichiers)
            if (durable(fichier))
                m_Durables.insert(fichier);
        return erreur;
    }
    bool AEteDurable(const std::string& fichier)
    {
        // Takes the same lock as flush_folder, so the set is not read while a name is being
        // inserted.
        std::lock_guard garde(m_Garde);
        return m_Durables.count(fichier) > 0;
    }

  private:
    std::mutex m_Garde;
    std::vector<std::string> m_Fichiers;
    std::set<std::string> m_Durables;
};

// The settings file and the four encoder files come back whole and flushed with their folder: other programs
// read them, and a power cut after the reset must not leave one half written or lost.
TEST(ResetScanner, EachFileKeptInFlashReachesThePcThroughTheFlushedRewrite)
{
    ResetScanner r("monitor");
    // The place in this table is the file's number in flash, so the order matters.
    const char* const noms[] = {"tq4400data.ini", "Cod135.ini", "CodAPS.ini", "Cod120.ini",
                                "CodMountedSlide.ini"};
    std::vector<std::string> fichiers;
    for (int numero = 0; numero < 5; ++numero)
    {
        // Each file carries its own name, so two files swapped on their way to the disk would fail
        // the comparison.
        const std::string texte = std::string("[FLASH]\nFichier=") + noms[numero] + "\n";
        r.Trafic().Sim().SetFlashFile(numero, std::vector<std::uint8_t>(texte.begin(), texte.end()));
        fichiers.push_back(r.Racine().Fichier(noms[numero]));
    }
    RewritesDurables etapes(fichiers);
    {
        // The inner block removes the watcher as soon as the reset ends. The watcher itself is
        // declared outside, since it must outlive its installation and answer the checks that
        // follow.
        const platform::ScopedInstall<platform::RewriteSteps, platform::install_rewrite_steps> installees(
            &etapes);
        ASSERT_TRUE(r.Scanner().ResetAndInit(nullptr, nullptr));
    }
    for (int numero = 0; numero < 5; ++numero)
    {
        SCOPED_TRACE(noms[numero]);
        EXPECT_TRUE(etapes.AEteDurable(fichiers[numero]));
        // The settings file gets the keys it misses once loaded.
        EXPECT_TRUE(testsupport::read_file(fichiers[numero])
                        .starts_with(std::string("[FLASH]\nFichier=") + noms[numero] + "\n"));
    }
}

TEST(ResetScanner, TheResetStaysUnderWayUntilTheFlashCopiesAreRestored)
{
    // Notes, at every wait of the reset, whether the object still says a reset is running.
    struct HorlogeEspion : platform::VirtualClock
    {
        void sleep(std::chrono::milliseconds duree) override
        {
            // The pointer is null except during the reset, so waits outside it are not noted. The
            // flag is read before the wait, as the reset left it when it went to sleep.
            if (scanner)
                enCours.push_back(scanner->EstResetEnCours());
            platform::VirtualClock::sleep(duree);
        }
        CScannerTq4400* scanner = nullptr;
        std::vector<bool> enCours;
    };
    ResetScanner r("monitor");
    const std::string reglages = "[CCD_IR]\nFAST_SCAN_OFFSET=9\n";
    r.Trafic().Sim().SetFlashFile(0, std::vector<std::uint8_t>(reglages.begin(), reglages.end()));
    HorlogeEspion horloge;
    // The fixture has already installed a clock of its own; this one takes its place until the end
    // of the test. Being declared after the fixture, it is removed first.
    platform::ScopedClock installe(horloge);
    horloge.scanner = &r.Scanner();
    ASSERT_TRUE(r.Scanner().ResetAndInit(nullptr, nullptr));
    horloge.scanner = nullptr;
    EXPECT_FALSE(r.Scanner().EstResetEnCours());
    EXPECT_EQ(r.Scanner().Donne_RapportReset(), "./Tq4400/tq4400data.ini read from flash\n");
    // Without this check a reset that never waited would pass, since an empty list holds no false
    // either.
    ASSERT_FALSE(horloge.enCours.empty());
    EXPECT_EQ(std::count(horloge.enCours.begin(), horloge.enCours.end(), false), 0);
}

TEST(ConfigurationScanner, FailedConfigurationReadsAreRetriedAfterClearingTheError)
{
    ResetScanner r("running");
    // The next two reads of the configuration fail and the third succeeds. Two waits of 500 ms
    // make the 1000 ms expected exactly below, and the error left by the failures must be back to
    // 0.
    r.Trafic().Sim().FailCommand(0x1003, 0x0A, 2);
    const std::uint64_t debut = GetTickCount64();
    EXPECT_EQ(r.Scanner().CheckConfigCode(false), 0);
    EXPECT_EQ(GetTickCount64() - debut, 1000u);
    EXPECT_EQ(r.Scanner().GetGS_Error(), 0);
    int essais = 0;
    for (const auto& texte : r.Textes())
        essais += texte.find("Failed to get scanner configuration, retry in 500 ms") != std::string::npos;
    EXPECT_EQ(essais, 2);
}

TEST(ConfigurationScanner, AConfigurationThatCannotBeReadGivesMinusThirteen)
{
    ResetScanner r("running");
    // Twenty failures outlast the retries, so the check gives up and returns its own error code.
    r.Trafic().Sim().FailCommand(0x1003, 0x0A, 20);
    EXPECT_EQ(r.Scanner().CheckConfigCode(false), -13);
    EXPECT_TRUE(ContientTrace(r.Textes(), "Failed to get scanner configuration, definitive"));
}

TEST(ConfigurationScanner, TheGlobalCheckLooksAtTheDriversFilesFirst)
{
    ResetScanner r("running");
    // Every library the check looks for is built beside the test programs, at its release version.
    EXPECT_EQ(r.Scanner().CheckConfigCode(true), 0);
    // A result of 0 is also what the short check gives, so the trace is what shows that the global
    // one ran.
    EXPECT_TRUE(ContientTrace(r.Textes(), "Starting scanner code check Global"));
}
