/*
 * Checks the one-line text form that the traffic recorder gives to exchanges, and that recording
 * leaves the exchanges themselves alone. Two tests send commands through a real link to a recorded
 * simulated scanner and read the lines back; the other calls the static Line directly with
 * hand-made headers, data and error codes. The fixture installs the clock first, then the recorded
 * scanner, then the link that opens it by name.
 */
#include "link/TrafficRecorder.h"
#include "link/TQScsiEmbarque.h"

#include "GoldenTraffic.h"

#include <platform/virtual_clock.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace
{

using LignesTrafic = std::vector<std::string>;

// "NAME ... <digest": the line without its digest, for lines whose digest a test does not fix.
std::string SansEmpreinte(const std::string& ligne)
{
    // Cuts at the last digest mark and takes the blank before it too. Anything behind the digest,
    // such as an error code, is lost as well; a line without a mark comes back whole.
    const auto fin = ligne.find_last_of("<>");
    return fin == std::string::npos ? ligne : ligne.substr(0, fin - 1);
}

class TrafficRecorderTest : public ::testing::Test
{
  protected:
    platform::VirtualClock m_Horloge;
    platform::ScopedClock m_Installe{m_Horloge};
    GoldenTraffic m_Trafic{"running"};
    CTQScsiEmbarque m_Lien{GoldenTraffic::NOM};
};

} // namespace

TEST_F(TrafficRecorderTest, NamesEachExchangeFromTheDriversTable)
{
    ASSERT_TRUE(m_Lien.EstOuvert());
    // Opening the link may already have been recorded; the seven calls below must be the entire
    // log.
    m_Trafic.Efface();
    const std::uint8_t octets[4] = {1, 2, 3, 4};
    std::uint32_t mot = 0;
    std::uint8_t tampon[100];
    EXPECT_TRUE(m_Lien.EnvoieControl(0x0C, 1, 42, 0, nullptr));
    // Command 0x76 is sent with both values of its first parameter, because that parameter selects
    // the name.
    EXPECT_TRUE(m_Lien.EnvoieControl(0x76, 0, 0, 0, nullptr));
    EXPECT_TRUE(m_Lien.EnvoieControl(0x76, 1, 0, 0, nullptr));
    EXPECT_TRUE(m_Lien.EnvoieControl(0x71, 1, 5, 4, octets));
    EXPECT_TRUE(m_Lien.EnvoieStatus(0x00, 0, 0, 4, &mot));
    EXPECT_TRUE(m_Lien.LitDonnees(tampon, sizeof tampon, 0x80));
    // Not asserted here: the exchange fails, and its line must show "?" for the name and the error
    // code at the end.
    m_Lien.EnvoieControl(0x07, 0, 0, 0, nullptr);
    auto lignes = m_Trafic.Lignes();
    ASSERT_EQ(lignes.size(), 7u);
    // The simulated image bytes are not this test's business, only that the read carries a digest.
    EXPECT_EQ(SansEmpreinte(lignes[5]) + lignes[5][lignes[5].size() - 9], "RD flags=80 len=100<");
    // The digest was the last nine characters, the mark and eight hex digits. With this line
    // reduced to a fixed text the whole log can be compared at once.
    lignes[5] = "RD";
    EXPECT_EQ(lignes, (LignesTrafic{
                          "CTL 0C GEN_Control_SetParam p1=1 p2=42 len=0",
                          "CTL 76 DMA_Control_FinTransfert p1=0 p2=0 len=0",
                          "CTL 76 DMA_Control_DebutTransfert p1=1 p2=0 len=0",
                          "CTL 71 ADC_Control_EcritureReg p1=1 p2=5 len=4 >5734a87d", // FNV-1a of 01 02 03 04
                          "STA 00 GEN_Status_Version p1=0 p2=0 len=4 <4995f1ef",      // of 00 00 00 02
                          "RD",
                          "CTL 07 ? p1=0 p2=0 len=0 !8007001F",
                      }));
}

TEST_F(TrafficRecorderTest, MonitorIdentityAndFailuresHaveTheirOwnForms)
{
    // The third header byte is the command shown after MON and the fourth is the value shown as v.
    EXPECT_EQ(TrafficRecorder::Line(0x1001, "\x02\x00\x03\x00\x00\x00", 6, nullptr, 0, 0),
              "MON 03 CPU_Monitor_Reset v=0 len=0");
    const std::uint8_t ligne[10] = {0, 0, 0x10, 0, 0, 0, 0, 2, 0xAA, 0xBB};
    EXPECT_EQ(SansEmpreinte(TrafficRecorder::Line(0x1001, "\x02\x00\x06\x01\x0A\x00", 6, ligne, 10, 0)),
              "MON 06 Peripherique_Monitor_EcritureBloc v=1 len=10");
    std::uint8_t identite[144] = {};
    EXPECT_EQ(SansEmpreinte(TrafficRecorder::Line(0x1004, nullptr, 0, identite, 144, 0)), "ID len=144");
    // Data that never came back gets no digest; data sent keeps its own.
    const std::uint8_t statut[16] = {0x89, 0, 0x61, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x24, 0, 0};
    // The third byte of the header, 0x61, gives the command, and 0x24 is the length 36.
    EXPECT_EQ(TrafficRecorder::Line(0x1003, statut, 16, identite, 36, 0x8007048F),
              "STA 61 ERR_Status_ErreurScanner p1=0 p2=0 len=36 !8007048F");
    // The expected text has no error code, which holds only if a digest mark stands before it:
    // SansEmpreinte then removes both.
    EXPECT_EQ(
        SansEmpreinte(TrafficRecorder::Line(0x1001, "\x02\x00\x06\x01\x0A\x00", 6, ligne, 10, 0x8007001F)),
        "MON 06 Peripherique_Monitor_EcritureBloc v=1 len=10");
    // A code without a form of its own falls back to ESC with the two lengths. The input pointer
    // is null here, so the line has to be built from the length alone.
    EXPECT_EQ(TrafficRecorder::Line(0x1005, nullptr, 3, nullptr, 0, 0x80070032),
              "ESC 1005 in=3 len=0 !80070032");
}

TEST_F(TrafficRecorderTest, PassesEveryExchangeThroughUnchanged)
{
    ASSERT_TRUE(m_Lien.EstOuvert());
    EXPECT_TRUE(m_Trafic.Enregistreur().IsConnected());
    std::uint32_t version = 0;
    ASSERT_TRUE(m_Lien.EnvoieStatus(0x00, 0, 0, 4, &version));
    // The four reply bytes 00 00 00 02, read little-endian.
    EXPECT_EQ(version, 0x02000000u);
    ASSERT_TRUE(m_Lien.EnvoieControl(0x0C, 3, 77, 0, nullptr));
    // Read from the simulator's own state, which proves that the command went through the recorder
    // and arrived.
    EXPECT_EQ(m_Trafic.Sim().State().params.at(3), 77u);
    m_Trafic.Sim().Disconnect();
    EXPECT_FALSE(m_Trafic.Enregistreur().IsConnected());
    EXPECT_FALSE(m_Lien.EnvoieStatus(0x00, 0, 0, 4, &version));
    // A failed exchange is recorded too, as the latest line.
    EXPECT_EQ(m_Trafic.Lignes().back(), "STA 00 GEN_Status_Version p1=0 p2=0 len=4 !8007048F");
}
