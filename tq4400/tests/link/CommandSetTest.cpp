/*
 * Checks a scanner command class from end to end against a simulated device: which blocks go out,
 * what state the device ends in, and which errors come back. In the fixture tests a scanner is
 * opened on simulated traffic, the opening traffic is discarded, and one or more commands are
 * issued. The results are then read from three places: the simulator's state and received blocks,
 * a stored log of the expected exchanges, and the error and warning lists collected by the scanner
 * object. Two tests at the level of enumeration and lifetime build their own simulated devices
 * instead of using the fixture.
 */
#include "GoldenTraffic.h"
#include "ScannerDeTest.h"
#include "SimulatedScanners.h"
#include "runtime/ScannerTq4400Config.h"
#include "runtime/ScannerTq4400Dump.h"
#include "tq4400/ZScanTypes.h"

#include <platform/virtual_clock.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace
{

// Index counts 32-bit words, not bytes, so index 2 reads octets 8 to 11. The copy avoids an
// unaligned read, but it keeps the host's byte order, so the result is little-endian only on a
// little-endian host. There is no bounds check: the caller must know that the block holds at least
// 4 * (index + 1) octets.
std::uint32_t MotLE(const std::vector<std::uint8_t>& octets, std::size_t index)
{
    std::uint32_t mot = 0;
    std::memcpy(&mot, octets.data() + 4 * index, 4);
    return mot;
}

class CommandSet : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        // Opening the device may itself produce traffic, so both records are emptied afterwards;
        // otherwise exact comparisons in the tests would include it. If the opening fails, the
        // assertion leaves SetUp with m_Sim still null, and GoogleTest then skips the test body.
        m_Scanner = std::make_unique<CScannerDeTest>(nullptr, GoldenTraffic::NOM);
        ASSERT_TRUE(m_Scanner->EstOuvert());
        m_Sim = &m_Trafic.Sim();
        m_Sim->ClearReceived();
        m_Trafic.Efface();
    }

    // The traffic since the set-up (or the last Efface) against tq4400/tests/golden/<log>.
    ::testing::AssertionResult Conforme(const char* log) const { return m_Trafic.Conforme(log); }

    // Blocks received since the set-up, without the error polls.
    std::vector<scannersim::ReceivedBlock> SansPoll() const
    {
        // Blocks are copied, so the result stays valid when later commands add to the simulator's
        // list. Callers use back() on it, which needs at least one block that is not a poll; they
        // assert first that the command succeeded.
        std::vector<scannersim::ReceivedBlock> r;
        for (auto& b : m_Sim->Received())
            if (!(b.function == 0x1003 && b.block[0] == 0x89 && b.block[2] == 0x61))
                r.push_back(b);
        return r;
    }

    // Declaration order matters: the clock is installed before the traffic and the scanner exist,
    // and destruction runs in reverse, so the scanner goes while its simulator and the clock are
    // still there. m_Sim only points into m_Trafic and owns nothing.
    platform::VirtualClock m_Horloge;
    platform::ScopedClock m_Installe{m_Horloge};
    GoldenTraffic m_Trafic{"running"};
    std::unique_ptr<CScannerDeTest> m_Scanner;
    scannersim::SimScanner* m_Sim = nullptr;
};

using Paire = std::pair<int, int>;

} // namespace

// One call leaves two entries because the error poll and the command are separate exchanges, and
// each failure is raised on its own.
TEST_F(CommandSet, ControlWithScannerOffFailsAndRaisesCommunicationErrorForPollAndCommand)
{
    m_Sim->Disconnect();
    EXPECT_FALSE(m_Scanner->GEN_Control_Mode(3));
    EXPECT_EQ(m_Scanner->gsErreurs, (std::vector<Paire>{{0xC002, 0}, {0xC002, 0}}));
}

TEST_F(CommandSet, FailedStatusRaisesTwiceWhenItsPollFailedToo)
{
    // Two failures are needed: the first is used up by the poll, the second by the status command
    // itself.
    m_Sim->FailNextExchanges(2);
    std::uint32_t present = 0;
    EXPECT_FALSE(m_Scanner->FC_Status_FilmPresent(&present));
    EXPECT_EQ(m_Scanner->gsErreurs, (std::vector<Paire>{{0xC002, 0}, {0xC002, 0}}));
}

TEST_F(CommandSet, VersionSendsOneExchangeWithoutPoll)
{
    std::uint32_t version = 0;
    EXPECT_TRUE(m_Scanner->GEN_Status_Version(&version));
    EXPECT_EQ(version, 0x02000000u);
    EXPECT_EQ(m_Sim->ReceivedText(), (std::vector<std::string>{"STA 00 p1=0 p2=0 len=4"}));
    // With no poll in front, a single injected failure hits the command itself and leaves exactly
    // one entry, against two for the polled commands above.
    m_Sim->FailNextExchanges(1);
    EXPECT_FALSE(m_Scanner->GEN_Status_Version(&version));
    EXPECT_EQ(m_Scanner->gsErreurs, (std::vector<Paire>{{0xC002, 0}}));
}

// The command still returns true: a pending warning is reported on the side and does not count as
// a failure of the command that found it.
TEST_F(CommandSet, WarningAloneReachesOnlyTheWarningHandler)
{
    m_Sim->RaiseWarning(1);
    EXPECT_TRUE(m_Scanner->GEN_Control_Scan());
    EXPECT_TRUE(m_Scanner->erreurs.empty());
    ASSERT_EQ(m_Scanner->warnings.size(), 1u);
    EXPECT_EQ(m_Scanner->warnings[0].dwWarning, 1u);
    EXPECT_TRUE(m_Scanner->gsErreurs.empty());
}

TEST_F(CommandSet, HardwareErrorReachesTheErrorHandlerOnTheNextPolledCommand)
{
    m_Sim->RaiseHardwareError(0x4002, 2);
    std::uint8_t log[CScannerTq4400BasNiveau::TAILLE_LOG];
    // Reading the log must leave the pending error undelivered. The positioning command that
    // follows does poll, so it delivers the error with its code and action, and still returns
    // true.
    EXPECT_TRUE(m_Scanner->ERR_Log(log));
    EXPECT_TRUE(m_Scanner->erreurs.empty()) << "log reads send no poll";
    EXPECT_TRUE(m_Scanner->MT_Control_PositionZero());
    ASSERT_EQ(m_Scanner->erreurs.size(), 1u);
    EXPECT_EQ(m_Scanner->erreurs[0].dwErreur, 0x4002u);
    EXPECT_EQ(m_Scanner->erreurs[0].dwAction, 2u);
}

TEST_F(CommandSet, CcdTimingsAreAdjustedBeforeSending)
{
    TimingsCCD t;
    t.dwLenD = 100;
    t.dwLenF = 150;
    t.dwHBlankD = 50;
    t.dwHBlankF = 95;
    // The structure is adjusted in place, so the caller sees the values that were really sent.
    // Here dwLenD stays 100, dwHBlankD rises from 50 to 110, dwHBlankF from 95 to 158 and dwLenF
    // from 150 to 168, which leaves 10 between each outer limit and the blanking limit next to it.
    // The same four words must appear in the block and in the device registers.
    ASSERT_TRUE(m_Scanner->CCD_Control_TimingRegs(t));
    EXPECT_EQ(t.dwHBlankD, 110u);
    EXPECT_EQ(t.dwHBlankF, 158u);
    EXPECT_EQ(t.dwLenF, 168u);
    const auto bloc = SansPoll().back();
    EXPECT_EQ(MotLE(bloc.dataIn, 0), 100u);
    EXPECT_EQ(MotLE(bloc.dataIn, 1), 168u);
    EXPECT_EQ(MotLE(bloc.dataIn, 2), 110u);
    EXPECT_EQ(MotLE(bloc.dataIn, 3), 158u);
    EXPECT_EQ(m_Sim->State().timingRegs[1], 168u);
}

TEST_F(CommandSet, TimingValuesBecomeRegisters)
{
    TimingsCCD v;
    v.dwLenD = 10;
    v.dwLenF = 5000;
    v.dwHBlankD = 100;
    v.dwHBlankF = 4100;
    v.dwLogR = 300;
    v.dwLogG = 200;
    v.dwLogB = 100;
    v.dwTgD = 1000;
    v.dwTgF = 50;
    ASSERT_TRUE(m_Scanner->CCD_Control_ValeursTiming(v));
    const auto& r = m_Sim->State().timingRegs;
    // dwTgF acts as a length: the end register is 1000 + 50 = 1050. The three log lengths are
    // counted back from that end, giving 1050 - 300 = 750, 1050 - 200 = 850 and 1050 - 100 = 950,
    // so a longer exposure starts earlier and all three stop together.
    EXPECT_EQ(r[8], 1000u);
    EXPECT_EQ(r[9], 1050u);
    EXPECT_EQ(r[4], 750u);
    EXPECT_EQ(r[5], 850u);
    EXPECT_EQ(r[6], 950u);
    EXPECT_EQ(r[7], 0u);
}

TEST_F(CommandSet, InverseBaseLogTableFigures)
{
    ASSERT_TRUE(m_Scanner->SRAM_Control_Ecriture_LutLogBaseInverse());
    EXPECT_TRUE(Conforme("lut_log_inverse_base.log"));
    for (int c = 0; c < 2; ++c)
    {
        const auto& lut = m_Sim->State().luts[c];
        ASSERT_EQ(lut.size(), 4096u);
        for (int i = 0; i <= 11; ++i)
            EXPECT_EQ(lut[i], 0) << i;
        EXPECT_EQ(lut[12], 432);
        EXPECT_EQ(lut[2048], 57798);
        EXPECT_EQ(lut[4095], 65532);
    }
    // The third table holds a quarter of the values of the other two, with integer division: 432
    // becomes 108, 57798 becomes 14449 and 65532 becomes 16383.
    const auto& bleu = m_Sim->State().luts[2];
    EXPECT_EQ(bleu[12], 432 / 4);
    EXPECT_EQ(bleu[2048], 57798 / 4);
    EXPECT_EQ(bleu[4095], 65532 / 4);
}

TEST_F(CommandSet, LogTableFlatUpToTheCommonBlackLevelAndClearsBlackTables)
{
    std::vector<std::uint32_t> noirs(3 * 10);
    for (std::size_t k = 0; k < 10; ++k)
    {
        // Levels are interleaved by colour, three per pixel. Red alternates between two halves
        // around 200, so its table is right only if the levels are averaged: (5 * 190 + 5 * 210) /
        // 10 = 200.
        noirs[3 * k] = k < 5 ? 190 : 210; // mean 200
        noirs[3 * k + 1] = 200;
        noirs[3 * k + 2] = 200;
    }
    ASSERT_TRUE(m_Scanner->SRAM_Control_Ecriture_LutLog(100, noirs.data(), 10));
    const auto& rouge = m_Sim->State().luts[0];
    // Entries follow log10(4096 / (j - 200)) * 6400, cut to an integer. At j = 201 the divisor is
    // 1, giving 23119, and lower entries keep that value instead of dividing by zero or a negative
    // number. At j = 202 the divisor is 2, hence log10(2048). Entry 0 is set apart at 65535.
    const int m1 = static_cast<int>(std::log10(4096.0) * 6400);
    EXPECT_EQ(rouge[0], 65535);
    for (int j = 1; j <= 201; ++j)
        ASSERT_EQ(rouge[j], m1) << j;
    EXPECT_EQ(rouge[202], static_cast<int>(std::log10(2048.0) * 6400));
    EXPECT_EQ(m_Sim->State().luts[2][1], m1 / 4);
    for (int t = 4; t <= 6; ++t)
        EXPECT_EQ(std::count(m_Sim->State().luts[t].begin(), m_Sim->State().luts[t].end(), 0), 4096);
}

TEST_F(CommandSet, BlackLevelTablesFillTheirWindowOnly)
{
    std::vector<std::uint32_t> noirs(3 * 3000);
    for (std::size_t k = 0; k < 3000; ++k)
        for (int c = 0; c < 3; ++c)
            noirs[3 * k + c] = 20 + static_cast<std::uint32_t>(k % 7) + c;
    const std::uint32_t refs[3] = {22, 22, 22};
    ASSERT_TRUE(m_Scanner->SRAM_Control_Ecriture_NiveauxNoir(noirs.data(), 3000, 100, refs));
    const auto& t4 = m_Sim->State().luts[4];
    EXPECT_EQ(t4[99], 0);
    EXPECT_EQ(t4[100], 0); // 20 - 22 < 0
    EXPECT_EQ(t4[102], 0); // 22 - 22
    EXPECT_EQ(t4[106], 4); // 26 - 22
    // The last filled entry is 100 + 2999. Since 2999 % 7 is 3, it holds 23 - 22 = 1, which
    // differs from the zero expected just past the window.
    EXPECT_EQ(t4[3099], 20 + 2999 % 7 - 22);
    EXPECT_EQ(t4[3100], 0);
    EXPECT_EQ(m_Sim->State().luts[6][106], 6);

    // A null array with a count of zero is a valid request that clears all three black tables.
    ASSERT_TRUE(m_Scanner->SRAM_Control_Ecriture_NiveauxNoir(nullptr, 0, 0, nullptr));
    for (int t = 4; t <= 6; ++t)
        EXPECT_EQ(std::count(m_Sim->State().luts[t].begin(), m_Sim->State().luts[t].end(), 0), 4096);
}

TEST_F(CommandSet, LinearTable)
{
    // Entries are 16 * gain * (i + offset), limited to 65535. With gain 1 the last is 16 * 4095 =
    // 65520. With gain 2 and offset 100 the first is 32 * 100 = 3200, and the last would be
    // 134240, so it is clipped.
    ASSERT_TRUE(m_Scanner->SRAM_Control_Ecriture_LutLin(1.0, 0));
    const auto& luts = m_Sim->State().luts;
    EXPECT_EQ(luts[0][1], 16);
    EXPECT_EQ(luts[1][4095], 65520);
    EXPECT_EQ(luts[2][4095], 65520 / 4);
    ASSERT_TRUE(m_Scanner->SRAM_Control_Ecriture_LutLin(2.0, 100));
    EXPECT_EQ(luts[0][0], 3200);
    EXPECT_EQ(luts[0][4095], 65535);
}

TEST_F(CommandSet, EncoderRecordsComeInChunksOf128)
{
    std::vector<std::array<std::uint8_t, 8>> infos(320);
    // The index is spread over two octets so that records 10 and 266, which share the low octet
    // 0x0A, still differ. A chunk written to the wrong place would otherwise go unnoticed.
    for (std::size_t i = 0; i < infos.size(); ++i)
        infos[i] = {static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(i >> 8), 1, 2, 3, 4, 5, 6};
    m_Sim->SetEncoderInfos(infos);
    std::vector<std::array<std::uint8_t, 8>> sortie(310);
    ASSERT_TRUE(m_Scanner->CDR_Status_TabInfos(10, 300, sortie.data(), 310));
    // 128, 128 and 44 records from record 10 on: param2 = count << 24 | first.
    EXPECT_TRUE(Conforme("encoder_records.log"));
    // Records are stored at their absolute number, so the array needs 10 + 300 = 310 places
    // although 300 are read. Entries 10, 138 and 266 are the first of each chunk, and 309 is the
    // last of all.
    EXPECT_EQ(sortie[10], infos[10]);
    EXPECT_EQ(sortie[138], infos[138]);
    EXPECT_EQ(sortie[266], infos[266]);
    EXPECT_EQ(sortie[309], infos[309]);
}

// Each call needs 310 places and is offered 309. The size is checked before anything is sent, so
// the refusal costs no exchange, not even a poll, and is not raised as a communication error.
TEST_F(CommandSet, ChunkedReadsRefuseAnArrayTooSmall)
{
    std::vector<std::uint32_t> sortie(309);
    EXPECT_FALSE(m_Scanner->CDR_Status_TabInfos(10, 300, sortie.data(), 309));
    EXPECT_FALSE(m_Scanner->CDR_Status_TimeStamp(1, 0, 310, sortie.data(), 309));
    EXPECT_FALSE(m_Scanner->GEN_Status_SumG({0, 310}, sortie.data(), 309));
    EXPECT_FALSE(m_Scanner->DIA_Status_ValeursAutofocus(310, sortie.data(), 309));
    EXPECT_FALSE(m_Scanner->FC_Status_NiveauxFilm(310, false, sortie.data(), 309));
    EXPECT_TRUE(m_Sim->Received().empty());
    EXPECT_TRUE(m_Scanner->gsErreurs.empty());
}

TEST_F(CommandSet, TimeStampsCarryTheSelector)
{
    std::vector<std::uint32_t> valeurs(200);
    for (std::size_t i = 0; i < valeurs.size(); ++i)
        valeurs[i] = static_cast<std::uint32_t>(1000 + i);
    m_Sim->SetTimeStamps(2, valeurs);
    std::vector<std::uint32_t> sortie(200);
    // The values were stored under selector 2 only, so reading back 1000 + 199 at the end shows
    // that the selector reached the device.
    ASSERT_TRUE(m_Scanner->CDR_Status_TimeStamp(2, 0, 200, sortie.data(), 200));
    EXPECT_TRUE(Conforme("time_stamps.log"));
    EXPECT_EQ(sortie[199], 1199u);
}

TEST_F(CommandSet, SumGComesInChunksOf255AndReportsAFailedChunk)
{
    std::vector<std::uint32_t> sortie(600);
    // The range excludes its end, 1600 - 1000 = 600 values, and the output starts at index 0. This
    // differs from the encoder records, where the array is indexed by absolute number.
    EXPECT_TRUE(m_Scanner->GEN_Status_SumG({1000, 1600}, sortie.data(), 600));
    // 255, 255 and 90 values from 1000, 1255 and 1510.
    EXPECT_TRUE(Conforme("sumg_chunks.log"));

    m_Trafic.Efface();
    m_Sim->FailCommand(0x1003, 0x0C, 1);
    EXPECT_FALSE(m_Scanner->GEN_Status_SumG({1000, 1600}, sortie.data(), 600));
    EXPECT_TRUE(Conforme("sumg_failed_chunk.log")) << "the chunks after a failed one still go out";
    EXPECT_EQ(m_Scanner->gsErreurs, (std::vector<Paire>{{0xC002, 0}}));
}

TEST_F(CommandSet, PixelsPerLineFollowTheResolution)
{
    TimingsCCD fenetre;
    fenetre.dwHBlankD = 500;
    fenetre.dwHBlankF = 1500;
    // The window is 1500 - 500 = 1000 wide. Resolution 2 halves it, 4 and 8 both give an eighth,
    // and a value outside the known set, such as 3, falls back to the full width.
    EXPECT_EQ(m_Scanner->GEN_Donne_NbPixelsParLigne(fenetre, 1), 1000);
    EXPECT_EQ(m_Scanner->GEN_Donne_NbPixelsParLigne(fenetre, 2), 500);
    EXPECT_EQ(m_Scanner->GEN_Donne_NbPixelsParLigne(fenetre, 4), 125);
    EXPECT_EQ(m_Scanner->GEN_Donne_NbPixelsParLigne(fenetre, 8), 125);
    EXPECT_EQ(m_Scanner->GEN_Donne_NbPixelsParLigne(fenetre, 3), 1000);
}

TEST_F(CommandSet, InfraredScanReadPollsTwiceAndFlagsEveryChunk)
{
    std::vector<std::uint8_t> tampon(70000);
    EXPECT_TRUE(m_Scanner->GEN_IR_Status_LectureDataScan(tampon.data(), 70000, 0));
    EXPECT_TRUE(Conforme("infrared_scan_read.log"));
}

TEST_F(CommandSet, ModuleVersionThroughSpiRegisters)
{
    // The 0xEE start value shows that the command writes both octets, including the zeros expected
    // after a failure.
    std::uint8_t premier = 0xEE, second = 0xEE;
    EXPECT_TRUE(m_Scanner->SPI_Status_VersionModule(1, &premier, &second));
    EXPECT_TRUE(Conforme("module_version.log"));
    SRegistreSpi registre;
    // Reading a register takes two steps: a control command asks for it, then a status command
    // fetches the answer. Repeating them by hand for register 0 gives an independent value to
    // compare with the first version octet.
    ASSERT_TRUE(m_Scanner->SPI_Control_LectureReg(1, 0));
    m_Horloge.advance(std::chrono::milliseconds(10)); // the module answers a moment later
    ASSERT_TRUE(m_Scanner->SPI_Status_LectureReg(1, 0, &registre));
    EXPECT_EQ(premier, registre.bValeur);

    m_Sim->FailCommand(0x1003, 0x10, 1);
    EXPECT_FALSE(m_Scanner->SPI_Status_VersionModule(1, &premier, &second));
    EXPECT_EQ(premier, 0);
    EXPECT_EQ(second, 0);
}

TEST_F(CommandSet, ModuleThatNeverValidatesLeavesBothVersionBytesZero)
{
    std::uint8_t premier = 0xEE, second = 0xEE;
    EXPECT_FALSE(m_Scanner->SPI_Status_VersionModule(7, &premier, &second));
    EXPECT_EQ(premier, 0);
    EXPECT_EQ(second, 0);
    EXPECT_TRUE(Conforme("module_version_never_valid.log"));
    EXPECT_TRUE(m_Scanner->gsErreurs.empty()) << "an invalid register is no communication failure";
}

TEST_F(CommandSet, AutofocusValuesOneLineEach)
{
    std::uint32_t valeurs[3] = {};
    // Asking for zero lines still sends one exchange with a length of 36. The list holds that
    // single entry, so this command sends no poll either.
    EXPECT_TRUE(m_Scanner->DIA_Status_ValeursAutofocus(0, valeurs, 3));
    EXPECT_EQ(m_Sim->ReceivedText(), (std::vector<std::string>{"STA 61 p1=0 p2=0 len=36"}));
    m_Sim->SetAutofocusLines({5, 6, 7});
    m_Trafic.Efface();
    EXPECT_TRUE(m_Scanner->DIA_Status_ValeursAutofocus(3, valeurs, 3));
    EXPECT_TRUE(Conforme("autofocus_values.log"));
    EXPECT_EQ(valeurs[0], 5u);
    EXPECT_EQ(valeurs[2], 7u);
}

TEST_F(CommandSet, LampAndErrorRecordsCarryTheirWords)
{
    ASSERT_TRUE(m_Scanner->FL_Control_Lampe_Config(20, 1800, 0, 0));
    // Taken by copy, because the vector returned by SansPoll is gone at the end of the statement.
    // Lampe_Config multiplies its first two arguments by 1000 before sending: 20 becomes 20000 and
    // 1800 becomes 1800000.
    auto bloc = SansPoll().back();
    EXPECT_EQ(MotLE(bloc.dataIn, 0), 20000u);
    EXPECT_EQ(MotLE(bloc.dataIn, 1), 1800000u);
    EXPECT_EQ(MotLE(bloc.dataIn, 2), 0u);

    ASSERT_TRUE(m_Scanner->FL_Control_Lampe(19000, true, 1800000));
    bloc = SansPoll().back();
    // FL_Control_Lampe sends its arguments unscaled, as three little-endian words: 0x4A38 is
    // 19000, the flag takes a full word, and 0x1B7740 is 1800000.
    EXPECT_EQ(bloc.dataIn, (std::vector<std::uint8_t>{0x38, 0x4A, 0, 0, 1, 0, 0, 0, 0x40, 0x77, 0x1B, 0x00}));

    ASSERT_TRUE(m_Scanner->ERR_Positionnement(0, 0));
    EXPECT_EQ(SansPoll().back().dataIn, std::vector<std::uint8_t>(12, 0));
    ASSERT_TRUE(m_Scanner->ERR_Positionnement(0x4001, 3));
    bloc = SansPoll().back();
    EXPECT_EQ(MotLE(bloc.dataIn, 0), 0x4001u);
    EXPECT_EQ(MotLE(bloc.dataIn, 1), 3u);
}

TEST_F(CommandSet, MaskedScsiRegisterRead)
{
    m_Sim->SetScsiRegister(0x12, 0xABCD1234u);
    std::uint32_t valeur = 0;
    ASSERT_TRUE(m_Scanner->CPU_Status_LectureRegistreSCSI(0x12, 0x0F00F0F0u, &valeur));
    // The mask keeps bits in place without shifting them down: AB & 0F = 0B, CD & 00 = 00, 12 & F0
    // = 10, 34 & F0 = 30.
    EXPECT_EQ(valeur, 0x0B001030u);
}

TEST_F(CommandSet, MissingDataAreaSendsNothingAndRaisesNothing)
{
    EXPECT_FALSE(m_Scanner->GEN_Status(nullptr));
    EXPECT_FALSE(m_Scanner->GEN_Control_ScanPhoto(nullptr));
    EXPECT_TRUE(m_Sim->Received().empty());
    EXPECT_TRUE(m_Scanner->gsErreurs.empty());
}

TEST(CommandSetEnumeration, UsesTheDriverModelTable)
{
    // The two devices' last strings differ only in letter case, and just the first is listed, so
    // the match is case-sensitive. There is room for two results, so the count of 1 does not come
    // from a full array.
    SimulatedScanners sims({{"Pro", "QYX", "TQ4400 Pro"}, {"Autre", "QYX", "TQ4400 PRO"}});
    ZSCANScannerInfo infos[2];
    int nb = 0;
    ASSERT_EQ(CScannerTq4400BasNiveau::EnumereScanners(2, infos, &nb), 0u);
    EXPECT_EQ(nb, 1);
    EXPECT_STREQ(infos[0].szName, "Pro");
}

TEST_F(CommandSet, DumpCommandsReadTheirOwnRingsOldestFirst)
{
    std::vector<std::uint32_t> datagrams(16000), coders(500);
    for (std::uint32_t i = 0; i < datagrams.size(); ++i)
        datagrams[i] = 5000 + i;
    for (std::uint32_t i = 0; i < coders.size(); ++i)
        coders[i] = 90000 + i;
    // The ring position is where the oldest value sits, and reading wraps at the end. From
    // position 10, value 0 is 5000 + 10, and value 15990 falls on (10 + 15990) % 16000 = 0, hence
    // 5000. A position equal to the size, as for the coders, wraps to 0, so value 499 is 90000 +
    // 499.
    m_Sim->SetDumpRing(scannersim::SimDump::Datagram, 10, 16000, 1, datagrams);
    m_Sim->SetDumpRing(scannersim::SimDump::Coders, 500, 500, 2, coders);
    // Large enough for 16000 words of 4 octets plus 12 more. The block is reused for the shorter
    // dump, whose count of 500 is therefore taken from the content and not from the block size.
    std::vector<std::uint8_t> block(64012);

    ASSERT_TRUE(m_Scanner->DUMP_Datagramme(block.data()));
    const CScannerTq4400Dump datagramme(block.data(), block.size());
    EXPECT_EQ(datagramme.Donne_Taille(), 16000u);
    EXPECT_EQ(datagramme.Donne_Valeur(0), 5010u);
    EXPECT_EQ(datagramme.Donne_Valeur(15990), 5000u);

    ASSERT_TRUE(m_Scanner->DUMP_Coders(block.data()));
    const CScannerTq4400Dump codeurs(block.data(), block.size());
    EXPECT_EQ(codeurs.Donne_Taille(), 500u);
    EXPECT_EQ(codeurs.Donne_Valeur(499), 90499u);
    EXPECT_EQ(codeurs.Donne_Extra(), 2u);
}

TEST_F(CommandSet, ConfigurationRecordShowsTheProtocolAndTheModulesControllers)
{
    class Lignes : public CScannerTq4400ConfigInterface
    {
      public:
        // Each line is copied into a string, so the decoder's pointer need not stay valid after
        // the call.
        void AjouteLigne(const char* ligne) override { lignes.emplace_back(ligne); }
        std::vector<std::string> lignes;
    } sortie;
    SConfigurationTq4400 configuration{};
    ASSERT_TRUE(m_Scanner->GEN_Config(&configuration));
    CScannerTq4400Config decodeur(&configuration, sizeof configuration);
    // The receiver must be attached before Decode, which delivers the lines through it. The count
    // is asserted before indexing, since a shorter list would make the accesses below invalid.
    decodeur.Affecte_Interface(&sortie);
    decodeur.Decode(false);
    ASSERT_EQ(sortie.lignes.size(), 20u);
    EXPECT_EQ(sortie.lignes[2], "Config.Versions.Flash   ='5-0-0'");
    EXPECT_EQ(sortie.lignes[4], "Config.Versions.Protocol='2-0-0'");
    EXPECT_EQ(sortie.lignes[14], "Config.Processor_Motor  =ATMEGA8");
    EXPECT_EQ(sortie.lignes[16], "Config.Processor_FC_135 =AT4433");
    EXPECT_EQ(sortie.lignes[18], "Config.Processor_FC_120 =?????");
}

TEST(CommandSetLifetime, DestroyingWithoutLampClosesTheDevice)
{
    SimulatedScanners sims({{"Vie"}});
    {
        // The inner scope forces the destructor to run before the same device is opened again. The
        // simulated devices are declared outside it, so they outlive both scanners.
        CScannerDeTest scanner(nullptr, "Vie");
        ASSERT_TRUE(scanner.EstOuvert());
        EXPECT_EQ(scanner.Donne_Lampe(), nullptr);
    }
    CScannerDeTest suivant(nullptr, "Vie");
    EXPECT_TRUE(suivant.EstOuvert()) << "the lock was released";
}
