/*
 * Drives firmware downloads through CTQScsiEmbarque against a simulated scanner and checks both
 * the traffic sent and the image that arrives. The fixture opens a link on a virtual clock, writes
 * hex files into a temporary folder and empties the traffic records before a test starts. Main CPU
 * firmware has to be loaded and started before the logic device or a module can be programmed,
 * which DemarreCpu does for the tests that need it. Results are read from the simulator's state,
 * from its list of received blocks, or by comparing the recorder's log with a stored one. Two
 * tests run a second thread to check that pings stay out of a running download.
 */
#include "link/TQScsiEmbarque.h"

#include "GoldenTraffic.h"

#include "testsupport/ScopedEnv.h"

#include <hexwriter/HexWriter.h>
#include <platform/virtual_clock.h>

#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <thread>

namespace
{

using Octets = std::vector<std::uint8_t>;

// A scanner still in its boot monitor, its traffic recorded, and a folder for the firmware files of
// one test.
class FirmwareDownload : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        m_Lien = std::make_unique<CTQScsiEmbarque>(GoldenTraffic::NOM);
        ASSERT_TRUE(m_Lien->EstOuvert());
        m_Sim = &m_Trafic.Sim();
        // The simulator and the recorder keep separate lists. Both are emptied so that indexes and
        // log lines count from the operation under test.
        m_Sim->ClearReceived();
        m_Trafic.Efface();
    }

    std::string Fichier(const char* nom, const std::vector<hexwriter::Segment>& segments,
                        const hexwriter::Options& options = {})
    {
        const std::string chemin = m_Trafic.Fichier(nom);
        // The helper returns a value, so it must use EXPECT: a gtest ASSERT can stand only in a
        // function returning void.
        EXPECT_TRUE(hexwriter::write_file(chemin, segments, options));
        return chemin;
    }

    std::vector<std::string> Textes() const { return m_Sim->ReceivedText(); }

    // Main CPU firmware loaded and started, as the logic device and modules need it.
    void DemarreCpu()
    {
        // A failed ASSERT in here leaves this helper alone, and the calling test goes on. The
        // failure is still reported.
        const std::string cpu = Fichier("cpu.hex", {{0x0, hexwriter::pattern(1024, 11)}});
        ASSERT_TRUE(m_Lien->CPU_Monitor_Reset());
        ASSERT_TRUE(m_Lien->CPU_Monitor_Program(cpu.c_str()));
        ASSERT_TRUE(m_Lien->CPU_Monitor_DoRam());
        // The boot blocks are dropped from both lists, so a test sees its own traffic from index
        // 0.
        m_Sim->ClearReceived();
        m_Trafic.Efface();
    }

    // The order of these members matters. The clock is installed before the devices and the link
    // exist, and destruction runs in reverse, so the link goes first while its simulator, recorder
    // and clock are still there.
    platform::VirtualClock m_Horloge;
    platform::ScopedClock m_Installe{m_Horloge};
    GoldenTraffic m_Trafic{"monitor"};
    std::unique_ptr<CTQScsiEmbarque> m_Lien;
    // Borrowed from m_Trafic, which owns the simulator; not to be deleted.
    scannersim::SimScanner* m_Sim = nullptr;
};

// Both firmwares from power-on to the first status command of the running firmware.
bool Demarre(CTQScsiEmbarque& lien, const std::string& cpu, const std::string& acex)
{
    std::uint32_t version = 0;
    // The order is fixed: reset, load and start the CPU, then load and boot the logic device, then
    // ask for the version. The && chain stops at the first step that fails, so later steps send
    // nothing.
    return lien.CPU_Monitor_Reset() && lien.CPU_Monitor_Program(cpu.c_str()) && lien.CPU_Monitor_DoRam() &&
           lien.ACEX_Monitor_Program(acex.c_str()) && lien.ACEX_Monitor_Boot() &&
           lien.EnvoieStatus(0x00, 0, 0, 4, &version) && version == 0x02000000;
}

// Changes the command byte of the n-th block on its way to the device, as a driver mistake would.
class OctetCommandeChange : public stillimage::DeviceBackend
{
  public:
    OctetCommandeChange(std::shared_ptr<stillimage::DeviceBackend> device, int rang, std::uint8_t octet)
        : m_Device(std::move(device)), m_Rang(rang), m_Octet(octet)
    {
    }
    bool IsConnected() const override { return m_Device->IsConnected(); }
    std::string LockPath() const override { return m_Device->LockPath(); }
    stillimage::HRESULT Escape(std::uint32_t fonction, const void* entree, std::uint32_t taille,
                               void* donnees, std::uint32_t tailleDonnees, std::uint32_t* reel) override
    {
        // The input is const and belongs to the caller, so the change is made on a copy.
        std::vector<std::uint8_t> bloc(static_cast<const std::uint8_t*>(entree),
                                       static_cast<const std::uint8_t*>(entree) + taille);
        // The count goes up before the size test, so a block too short to alter still takes a
        // rank. Ranks start at 1, and byte 2 is the command byte.
        if (++m_Compte == m_Rang && bloc.size() > 2)
            bloc[2] = m_Octet;
        return m_Device->Escape(fonction, bloc.data(), taille, donnees, tailleDonnees, reel);
    }

  private:
    std::shared_ptr<stillimage::DeviceBackend> m_Device;
    int m_Rang;
    std::uint8_t m_Octet;
    // Blocks passed so far, counted over the life of this object and not per operation.
    int m_Compte = 0;
};

} // namespace

TEST_F(FirmwareDownload, CpuImageArrivesWholeAndRuns)
{
    const Octets image = hexwriter::pattern(20000, 42);
    const std::string chemin = Fichier("cpu.hex", {{0x0, image}});
    ASSERT_TRUE(m_Lien->CPU_Monitor_Reset());
    ASSERT_TRUE(m_Lien->CPU_Monitor_Program(chemin.c_str()));
    // Flat gives the received bytes as one run, so a lost, repeated or misplaced line would show
    // as a difference.
    EXPECT_EQ(m_Sim->State().cpuImage.Flat(), image);
    EXPECT_EQ(m_Sim->State().cpuLinesRefused, 0u);
    // The flag must be down after a successful download, or later pings would still be refused.
    EXPECT_FALSE(m_Lien->EstTelechargementCPU());
    ASSERT_TRUE(m_Lien->CPU_Monitor_DoRam());
    EXPECT_EQ(m_Sim->State().boot, scannersim::SimState::Boot::Running);
}

TEST_F(FirmwareDownload, ContiguousRecordsAreMergedWithoutSplittingOne)
{
    // Sixteen contiguous 16-byte records: 15 fit in 247 bytes, the 16th starts a new line.
    const std::string chemin = Fichier("cpu.hex", {{0x4000, hexwriter::pattern(256, 3)}});
    ASSERT_TRUE(m_Lien->CPU_Monitor_Program(chemin.c_str()));
    EXPECT_TRUE(m_Trafic.Conforme("firmware_cpu_merged_records.log"));
    const auto recus = m_Sim->Received();
    // Block 0 is the SDTR exchange and block 1 the first line with 15 × 16 = 240 bytes. Block 2
    // therefore starts at 0x4000 + 0xF0 = 0x40F0 and carries 0x10 bytes. Both numbers are 32-bit,
    // high byte first, ahead of the data.
    EXPECT_EQ(Octets(recus[2].dataIn.begin(), recus[2].dataIn.begin() + 8),
              (Octets{0x00, 0x00, 0x40, 0xF0, 0x00, 0x00, 0x00, 0x10}));
}

TEST_F(FirmwareDownload, AddressGapEndsALine)
{
    // The first record ends at 0x10F and the next starts at 0x120. Together they hold 32 bytes and
    // would fit one line, so the gap is the sole reason to split.
    const std::string chemin = Fichier("cpu.hex", {{0x100, Octets(16, 1)}, {0x120, Octets(16, 2)}});
    ASSERT_TRUE(m_Lien->CPU_Monitor_Program(chemin.c_str()));
    EXPECT_TRUE(m_Trafic.Conforme("firmware_cpu_address_gap.log"));
}

TEST_F(FirmwareDownload, LogicDeviceGetsOneLinePerRecord)
{
    DemarreCpu();
    const Octets image = hexwriter::pattern(100, 5);
    hexwriter::Options o;
    // 100 bytes make records of 32, 32, 32 and 4. They are contiguous, yet unlike CPU records they
    // must not be merged.
    o.bytesPerRecord = 32;
    o.crlf = false;
    const std::string chemin = Fichier("acex.hex", {{0x0, image}}, o);
    ASSERT_TRUE(m_Lien->ACEX_Monitor_Program(chemin.c_str()));
    EXPECT_TRUE(m_Trafic.Conforme("firmware_logic_device.log"));
    EXPECT_EQ(m_Sim->State().acexImage.Flat(), image);
    EXPECT_FALSE(m_Lien->EstTelechargementACEX());
}

TEST_F(FirmwareDownload, FullBootSequenceReachesRunningFirmware)
{
    const std::string cpu = Fichier("cpu.hex", {{0x0, hexwriter::pattern(4096, 1)}});
    const std::string acex = Fichier("acex.hex", {{0x0, hexwriter::pattern(2048, 2)}});
    ASSERT_TRUE(m_Lien->CPU_Monitor_Reset());
    ASSERT_TRUE(m_Lien->CPU_Monitor_Program(cpu.c_str()));
    ASSERT_TRUE(m_Lien->CPU_Monitor_DoRam());
    ASSERT_TRUE(m_Lien->ACEX_Monitor_Program(acex.c_str()));
    ASSERT_TRUE(m_Lien->ACEX_Monitor_Boot());
    // The boot is checked on the simulator first, then through a status command that the running
    // firmware answers with its version.
    EXPECT_TRUE(m_Sim->State().acexBooted);
    std::uint32_t version = 0;
    EXPECT_TRUE(m_Lien->EnvoieStatus(0x00, 0, 0, 4, &version));
    EXPECT_EQ(version, 0x02000000u);
}

TEST_F(FirmwareDownload, PeripheralProgramMarksItsFirstBlock)
{
    DemarreCpu();
    // Three records of 16 bytes, enough to tell the first block from those that follow it.
    const std::string chemin = Fichier("module.hex", {{0x0, hexwriter::pattern(48, 7)}});
    ASSERT_TRUE(m_Lien->Peripherique_ChargeFichierHex(chemin.c_str()));
    EXPECT_TRUE(m_Trafic.Conforme("firmware_peripheral.log"));
    EXPECT_EQ(m_Sim->State().peripheralImage.Flat(), hexwriter::pattern(48, 7));
}

struct FichierAbime
{
    const char* nom;
    std::string texte;
};

// The fixture already derives from ::testing::Test, so the parameter comes from
// WithParamInterface. TestWithParam would bring in a second Test base.
class FirmwareRefused : public FirmwareDownload, public ::testing::WithParamInterface<FichierAbime>
{
};

TEST_P(FirmwareRefused, NothingIsSentFromABadFile)
{
    const std::string chemin = m_Trafic.Fichier("abime.hex");
    {
        // Binary mode keeps the line ends as given, and the inner scope closes the stream so the
        // bytes are on disk before the driver opens the file.
        std::ofstream f(chemin, std::ios::binary);
        f << GetParam().texte;
    }
    EXPECT_FALSE(m_Lien->CPU_Monitor_Program(chemin.c_str()));
    EXPECT_FALSE(m_Lien->ACEX_Monitor_Program(chemin.c_str()));
    EXPECT_FALSE(m_Lien->Peripherique_ChargeFichierHex(chemin.c_str()));
    // Not even the SDTR exchange goes out. The whole file must be decoded before the first block
    // is sent, since the BadChecksum text starts with a good record.
    EXPECT_TRUE(m_Sim->Received().empty());
    EXPECT_FALSE(m_Lien->EstTelechargementCPU());
}

std::string Tronque()
{
    const std::string t = hexwriter::to_intel_hex({{0, hexwriter::pattern(64, 1)}});
    // Keeping the first half loses the end-of-file record, whatever line the cut falls in.
    return t.substr(0, t.size() / 2);
}

std::string ChecksumFaux()
{
    std::string t = hexwriter::to_intel_hex({{0, hexwriter::pattern(64, 1)}});
    // From the match, two characters of line end, the colon, two count, four address and two type
    // digits take offsets 0 to 10. Data starts at 11, so 14 is the low digit of the second data
    // byte.
    t[t.find("\r\n:10") + 14] ^= 0x01; // one data digit of the second data record
    return t;
}

INSTANTIATE_TEST_SUITE_P(
    Cas, FirmwareRefused,
    ::testing::Values(FichierAbime{"Truncated", Tronque()}, FichierAbime{"BadChecksum", ChecksumFaux()},
                      FichierAbime{"NotHex", "this is not a firmware file\n"}, FichierAbime{"Empty", ""}),
    [](const ::testing::TestParamInfo<FichierAbime>& info) { return std::string(info.param.nom); });

TEST_F(FirmwareDownload, MissingFileSendsNothing)
{
    EXPECT_FALSE(m_Lien->CPU_Monitor_Program(m_Trafic.Fichier("absent.hex").c_str()));
    EXPECT_FALSE(m_Lien->CPU_Monitor_Program(nullptr));
    EXPECT_TRUE(m_Sim->Received().empty());
}

TEST_F(FirmwareDownload, FailedLineStopsTheDownloadAndClearsTheFlag)
{
    const std::string chemin = Fichier("cpu.hex", {{0x0, hexwriter::pattern(2000, 1)}});
    // 2000 bytes would need nine lines of up to 240 bytes. Failing the first shows that the
    // remaining eight are not tried.
    m_Sim->FailCommand(0x1001, 0x00, 1);
    EXPECT_FALSE(m_Lien->CPU_Monitor_Program(chemin.c_str()));
    EXPECT_EQ(Textes().size(), 2u); // SDTR, then the failed first line
    // The flag has to fall on the failure path too; left up, it would block pings for good.
    EXPECT_FALSE(m_Lien->EstTelechargementCPU());
}

TEST_F(FirmwareDownload, PingIsRefusedWhileADownloadRuns)
{
    // 256 KiB make over a thousand program lines, which gives the second thread time to catch the
    // download in progress.
    const std::string chemin = Fichier("gros.hex", {{0x0, hexwriter::pattern(1 << 18, 9)}});
    std::atomic<bool> fini{false};
    std::atomic<int> refus{0};
    std::thread observateur(
        [&]
        {
            while (!fini)
            {
                // Ping is tried just after the flag was seen up, so a false result counts as a
                // refusal. The flag can fall between the two calls, in which case the ping may
                // succeed and is not counted.
                if (m_Lien->EstTelechargementCPU() && !m_Lien->Ping())
                    ++refus;
                std::this_thread::yield();
            }
        });
    EXPECT_TRUE(m_Lien->CPU_Monitor_Program(chemin.c_str()));
    // Must be set before the join, because the observer loops until it sees it.
    fini = true;
    observateur.join();
    EXPECT_GT(refus.load(), 0);
    // A ping may follow the last line once the flag is down, never come before it.
    const auto textes = Textes();
    std::size_t derniereLigne = 0;
    // rfind with position 0 is a starts-with test. This finds the index of the last CPU program
    // line, the end of the stretch in which no ping may appear.
    for (std::size_t i = 0; i < textes.size(); ++i)
        if (textes[i].rfind("MON 00", 0) == 0)
            derniereLigne = i;
    for (std::size_t i = 0; i < derniereLigne; ++i)
        EXPECT_NE(textes[i].rfind("CTL 00", 0), 0u) << "a ping went out during the download";
}

TEST_F(FirmwareDownload, PingIsRefusedWhileTheLogicDeviceDownloads)
{
    DemarreCpu();
    // 128 KiB in 16-byte records give 8192 lines, since this path sends one line per record.
    const std::string chemin = Fichier("acex.hex", {{0x0, hexwriter::pattern(1 << 17, 4)}});
    std::atomic<bool> fini{false};
    std::atomic<int> refus{0};
    std::thread observateur(
        [&]
        {
            while (!fini)
            {
                if (m_Lien->EstTelechargementACEX() && !m_Lien->Ping())
                    ++refus;
                std::this_thread::yield();
            }
        });
    EXPECT_TRUE(m_Lien->ACEX_Monitor_Program(chemin.c_str()));
    fini = true;
    observateur.join();
    EXPECT_GT(refus.load(), 0);
    // A ping may follow the last line once the flag is down, never come before it.
    const auto textes = Textes();
    std::size_t derniereLigne = 0;
    // Logic device lines show as "MON 04", where CPU lines show as "MON 00".
    for (std::size_t i = 0; i < textes.size(); ++i)
        if (textes[i].rfind("MON 04", 0) == 0)
            derniereLigne = i;
    for (std::size_t i = 0; i < derniereLigne; ++i)
        EXPECT_NE(textes[i].rfind("CTL 00", 0), 0u) << "a ping went out during the download";
    EXPECT_TRUE(m_Lien->Ping()) << "pings go out again once the download is over";
}

TEST_F(FirmwareDownload, SignatureIsPolledUntilTheModuleAnswers)
{
    DemarreCpu();
    m_Sim->SetPeripheralSignature(2, {0x1E, 0x93, 0x07});
    // Filled with 9 so that bytes left unwritten cannot pass for an answer.
    std::uint8_t signature[3] = {9, 9, 9};
    EXPECT_TRUE(m_Lien->Peripherique_Monitor_LectureSignature(2, signature));
    EXPECT_EQ(Octets(signature, signature + 3), (Octets{0x1E, 0x93, 0x07}));
    const auto textes = Textes();
    ASSERT_GE(textes.size(), 2u);
    // One control command names the module in p1. The polls after it carry no module number, so
    // they depend on that command having gone first.
    EXPECT_EQ(textes.front(), "CTL 0D p1=2 p2=0 len=0");
    for (std::size_t i = 1; i < textes.size(); ++i)
        EXPECT_EQ(textes[i], "STA 0B p1=0 p2=0 len=3");
}

TEST_F(FirmwareDownload, SilentModuleGivesZeroSignatureAfter200Polls)
{
    DemarreCpu();
    m_Sim->SetPeripheralSignature(3, {0, 0, 0});
    std::uint8_t signature[3] = {9, 9, 9};
    const auto debut = m_Horloge.nowMs();
    // A silent module is not an error: the call returns true with three zero bytes, and a caller
    // has to look at the bytes to tell.
    EXPECT_TRUE(m_Lien->Peripherique_Monitor_LectureSignature(3, signature));
    EXPECT_EQ(Octets(signature, signature + 3), (Octets{0, 0, 0}));
    EXPECT_EQ(m_Horloge.nowMs() - debut, 20300u);
    // One control command plus 200 polls. The elapsed time is read from the virtual clock, so the
    // test does not sit through those 20.3 seconds.
    ASSERT_EQ(Textes().size(), 201u);
    EXPECT_EQ(Textes().front(), "CTL 0D p1=3 p2=0 len=0");
}

TEST_F(FirmwareDownload, BootTrafficMatchesTheKnownGoodLog)
{
    const std::string cpu = Fichier("cpu.hex", {{0x0, hexwriter::pattern(300, 1)}});
    const std::string acex = Fichier("acex.hex", {{0x100, hexwriter::pattern(40, 2)}});
    ASSERT_TRUE(Demarre(*m_Lien, cpu, acex));
    EXPECT_TRUE(m_Trafic.Conforme("firmware_boot.log"));
}

TEST(FirmwareDownloadGolden, AChangedCommandByteShowsAsTheFirstDifference)
{
    // Never rewrite the known-good log from a run that is wrong on purpose.
    testsupport::ScopedEnv sansMiseAJour(testsupport::kGoldenUpdate, std::nullopt);
    platform::VirtualClock horloge;
    platform::ScopedClock installe(horloge);
    // The third block, the first program line, goes out as command 7 instead of 0.
    GoldenTraffic trafic("monitor",
                         [](auto device) { return std::make_shared<OctetCommandeChange>(device, 3, 7); });
    CTQScsiEmbarque lien(GoldenTraffic::NOM);
    ASSERT_TRUE(lien.EstOuvert());
    const std::string cpu = trafic.Fichier("cpu.hex");
    const std::string acex = trafic.Fichier("acex.hex");
    ASSERT_TRUE(hexwriter::write_file(cpu, {{0x0, hexwriter::pattern(300, 1)}}));
    ASSERT_TRUE(hexwriter::write_file(acex, {{0x100, hexwriter::pattern(40, 2)}}));
    // The outcome is left unchecked because the run is altered on purpose; the recorded traffic is
    // what counts.
    Demarre(lien, cpu, acex);
    const auto resultat = trafic.Conforme("firmware_boot.log");
    ASSERT_FALSE(resultat);
    const std::string message = resultat.message();
    EXPECT_NE(message.find("first difference at line 3"), std::string::npos) << message;
    // A minus marks the stored line and a plus the one just recorded. The length 248 is 8 bytes of
    // address and length plus 15 records of 16 bytes; 300 bytes of image would need a second line.
    EXPECT_NE(message.find("  - 3  MON 00 CPU_Monitor_ProgramLine v=0 len=248 >"), std::string::npos)
        << message;
    EXPECT_NE(message.find("  + 3  MON 07 Peripherique_Monitor_Programme v=0 len=248 >"), std::string::npos)
        << message;
}
