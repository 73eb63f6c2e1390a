// A scanner reset from power-on, built from the link and the command set as they stand: the traffic
// that the scanner object's reset and initialisation is to reproduce, with faults injected at its
// steps.
#include "GoldenTraffic.h"
#include "ScannerDeTest.h"

#include "link/Attente.h"

#include <hexwriter/HexWriter.h>
#include <platform/virtual_clock.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>

namespace
{

constexpr unsigned APRES_RESET_MS = 8000;
constexpr unsigned APRES_DORAM_MS = 8000;
constexpr int MODE_STANDBY = 3;
// With the 100 ms wait before each poll this allows 30 seconds of virtual time.
constexpr int POLLS_STANDBY_MAX = 300;
constexpr std::size_t OFFSET_MODE = 192; // sw.Scanner.iMode in the status record

class ResetSequence : public ::testing::Test
{
  protected:
    // A failed assertion here keeps the test body from running, so Reset starts with an open
    // scanner and both files on disk.
    void SetUp() override
    {
        ASSERT_TRUE(m_Scanner.EstOuvert());
        ASSERT_TRUE(hexwriter::write_file(m_Cpu, {{0x0, hexwriter::pattern(600, 21)}}));
        ASSERT_TRUE(hexwriter::write_file(m_Acex, {{0x0, hexwriter::pattern(64, 22)}}));
        // Drops whatever was recorded while the scanner was being opened, so a log begins with the
        // first command of Reset.
        m_Trafic.Efface();
    }

    bool AttendStandby()
    {
        std::array<std::uint8_t, CScannerTq4400BasNiveau::TAILLE_STATUS> status{};
        for (int polls = 0; polls < POLLS_STANDBY_MAX; ++polls)
        {
            AttenteMs(100);
            // Set back to 0 on each turn, so a failed GEN_Status counts as "not in standby yet"
            // and polling goes on instead of ending the wait.
            std::int32_t mode = 0;
            if (m_Scanner.GEN_Status(status.data()))
                std::memcpy(&mode, status.data() + OFFSET_MODE, sizeof mode);
            if (mode == MODE_STANDBY)
                return true;
        }
        return false;
    }

    // The steps in order, each stopping the sequence when it fails.
    bool Reset()
    {
        if (!m_Scanner.CPU_Monitor_Reset())
            return false;
        AttenteMs(APRES_RESET_MS);
        if (!m_Scanner.CPU_Monitor_Program(m_Cpu.c_str()))
            return false;
        AttenteMs(2000);
        if (!m_Scanner.CPU_Monitor_DoRam())
            return false;
        AttenteMs(APRES_DORAM_MS);
        std::uint32_t version = 0;
        // A reply with another version stops the sequence just as a failed command does, before
        // the ACEX file is sent.
        if (!m_Scanner.GEN_Status_Version(&version) || version != 0x02000000)
            return false;
        if (!m_Scanner.ACEX_Monitor_Program(m_Acex.c_str()))
            return false;
        AttenteMs(100);
        if (!m_Scanner.ACEX_Monitor_Boot())
            return false;
        AttenteMs(2000);
        if (!AttendStandby())
            return false;
        std::vector<std::uint8_t> log(CScannerTq4400BasNiveau::TAILLE_LOG);
        if (!m_Scanner.ERR_Log(log.data()))
            return false;
        for (std::uint8_t n = 0; n < 3; ++n)
        {
            std::array<std::uint8_t, CScannerTq4400BasNiveau::TAILLE_CONSIGNES_PV_APS> consignes{};
            // The blocks are filled with 0x30, 0x31 and 0x32, so their contents differ from one
            // index to the next.
            std::fill(consignes.begin(), consignes.end(), static_cast<std::uint8_t>(0x30 + n));
            if (!m_Scanner.MT_APS_Control_ConsignesPV_APS(consignes.data(), n))
                return false;
        }
        std::array<std::uint8_t, CScannerTq4400BasNiveau::TAILLE_INFO_ACQ> infoAcq{};
        infoAcq.fill(0x41);
        // The && chain sends these in order and stops at the first refusal. The last one sets
        // parameter 1 to 12, which the first test reads back from the simulator.
        return m_Scanner.INT_Control_InfoAcq(infoAcq.data()) &&
               m_Scanner.FL_Control_Lampe_Config(20, 90, 1800, 30) &&
               m_Scanner.GEN_Control_SetParam(0, 100) && m_Scanner.GEN_Control_SetParam(1, 12);
    }

    std::size_t Compte(const std::string& debut) const
    {
        const auto lignes = m_Trafic.Lignes();
        // rfind with position 0 can match at the start of the line and nowhere else, which makes
        // it a prefix test.
        return static_cast<std::size_t>(std::count_if(lignes.begin(), lignes.end(),
                                                      [&](const auto& l) { return l.rfind(debut, 0) == 0; }));
    }

    // Declaration order matters: the virtual clock is installed before anything can wait on it,
    // the recorded scanner exists before m_Scanner opens it by name, and the file paths come from
    // m_Trafic. Destruction runs the other way round.
    platform::VirtualClock m_Horloge;
    platform::ScopedClock m_Installe{m_Horloge};
    GoldenTraffic m_Trafic{"monitor"};
    CScannerDeTest m_Scanner{nullptr, GoldenTraffic::NOM};
    const std::string m_Cpu = m_Trafic.Fichier("cpu.hex");
    const std::string m_Acex = m_Trafic.Fichier("acex.hex");
};

} // namespace

TEST_F(ResetSequence, FromPowerOnToSettingsMatchesTheKnownGoodLog)
{
    ASSERT_TRUE(Reset());
    EXPECT_TRUE(m_Trafic.Sim().State().acexBooted);
    EXPECT_EQ(m_Trafic.Sim().State().params.at(1), 12u);
    EXPECT_TRUE(m_Trafic.Conforme("reset_init.log"));
}

TEST_F(ResetSequence, AFailedLogicDeviceLineEndsTheSequenceThere)
{
    m_Trafic.Sim().FailCommand(0x1001, 0x04, 1);
    EXPECT_FALSE(Reset());
    // The failed download must not leave the scanner marked as still downloading.
    EXPECT_FALSE(m_Scanner.EstTelechargementACEX());
    EXPECT_TRUE(m_Trafic.Conforme("reset_init_logic_line_fails.log"));
}

TEST_F(ResetSequence, AScannerThatNeverReachesStandbyIsPolledThreeHundredTimes)
{
    // The earlier steps still succeed, so Reset fails in AttendStandby.
    m_Trafic.Sim().SetNeverReady(true);
    const std::uint64_t debut = m_Horloge.nowMs();
    EXPECT_FALSE(Reset());
    // The blank after GEN_Status ends the name, so longer names beginning the same way are not
    // counted.
    EXPECT_EQ(Compte("STA 01 GEN_Status "), 300u);
    EXPECT_EQ(Compte("STA 62 ERR_Log"), 0u) << "nothing after the standby wait goes out";
    // The fixed waits add up to 8000 + 2000 + 8000 + 100 + 2000 = 20100 ms, and 300 polls at 100
    // ms add 30000. It is a lower bound, so time spent inside the commands does not matter.
    EXPECT_GE(m_Horloge.nowMs() - debut, 20100u + 30000u);
}
