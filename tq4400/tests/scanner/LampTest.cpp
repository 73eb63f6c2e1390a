/*
 * Drives CLamp against a simulated scanner under a virtual clock, so that pauses and waits can be
 * checked to the millisecond without really waiting. A lamp order goes through the scanner object
 * to the simulator, and a failure comes back both as a false result and as a pending GS error kept
 * by the scanner. That pending error matters to later calls, because status reads refuse to run
 * while it is set. The last test covers the free functions that accept a null lamp.
 */
#include "scanner/Lamp.h"

#include "ScannerTestSupport.h"
#include "link/ScannerDeTest.h"
#include "link/SimulatedScanners.h"

#include <platform/clock.h>
#include <platform/virtual_clock.h>

#include <gtest/gtest.h>

namespace
{

// The command set with a pending GS error, as the scanner object keeps one.
class CScannerLampeDeTest : public CScannerDeTest
{
  public:
    using CScannerDeTest::CScannerDeTest;
    void SetGS_Error(int code, int action) override
    {
        CScannerDeTest::SetGS_Error(code, action);
        // Kept after the base class has handled it. The latest code replaces the earlier one, and
        // 0 clears it.
        erreurEnCours = code;
    }
    int GetGS_Error() override { return erreurEnCours; }
    int erreurEnCours = 0;
};

class Lampe : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        // The timings are static, shared by all lamps in the process, so they are set again before
        // each test.
        CLamp::Affecte_Timings(20, 1800, 30, 30);
        ASSERT_TRUE(m_Scanner.EstOuvert());
        m_Scanner.CreeLampe();
        // The scanner keeps ownership; this plain pointer is valid only as long as m_Scanner holds
        // its lamp.
        m_pLampe = m_Scanner.Donne_Lampe().get();
        ASSERT_NE(m_pLampe, nullptr);
    }

    // Virtual milliseconds an operation took.
    template <class F> std::uint64_t Duree(F&& operation)
    {
        const std::uint64_t debut = GetTickCount64();
        operation();
        return GetTickCount64() - debut;
    }

    platform::VirtualClock m_Horloge;
    // Order matters from here on: the clock is installed before the simulator and scanner are
    // built and removed after they are destroyed, and the simulated "Lampe" must exist before the
    // scanner opens that name.
    platform::ScopedClock m_Installe{m_Horloge};
    CurrentTestTracer m_Tracer;
    SimulatedScanners m_Sims{{"Lampe"}};
    CScannerLampeDeTest m_Scanner{nullptr, "Lampe"};
    CLamp* m_pLampe = nullptr;
};

} // namespace

TEST_F(Lampe, SettlingPauseCountsWholeVoltsOfChange)
{
    struct Cas
    {
        std::uint32_t depuis;
        std::uint32_t vers;
        std::uint64_t pause;
    };
    // From 0, 19 volts take 598 ms and 23 take 724, about 31.5 ms a volt, with a floor of 50. The
    // change is computed before being cut to whole volts: 19000 to 17001 is 1999 mV, so one volt
    // and the 50 ms floor, where two volts would take 63.
    for (const Cas& cas :
         {Cas{0, 19000, 598}, Cas{18000, 19000, 50}, Cas{19000, 17001, 50}, Cas{0, 23000, 724}})
    {
        if (cas.depuis != 0)
            ASSERT_TRUE(m_pLampe->Set(cas.depuis, false));
        else
            ASSERT_TRUE(m_pLampe->Off());
        EXPECT_EQ(Duree([&] { EXPECT_TRUE(m_pLampe->Set(cas.vers, false)); }), cas.pause) << cas.depuis;
        EXPECT_EQ(m_pLampe->Donne_Status().dwMillivolt, cas.vers);
    }
}

TEST_F(Lampe, ZeroVoltageAsksForTheShutdownDelayAndOffIsImmediate)
{
    ASSERT_TRUE(m_pLampe->Set(19000, true));
    EXPECT_EQ(m_pLampe->Donne_Status().bIR, 1);
    EXPECT_EQ(Duree([&] { EXPECT_TRUE(m_pLampe->Set(0, false)); }), 50u);
    // The 1800 seconds given in SetUp, sent in milliseconds.
    EXPECT_EQ(m_pLampe->Donne_Status().Command.dwMsDelai, 1800000u);
    EXPECT_EQ(m_pLampe->Donne_Status().dwMillivolt, 19000u); // still lit until the delay ends
    EXPECT_EQ(Duree([&] { EXPECT_TRUE(m_pLampe->Off()); }), 50u);
    EXPECT_EQ(m_pLampe->Donne_Status().Command.dwMsDelai, 0u);
    EXPECT_EQ(m_pLampe->Donne_Status().dwMillivolt, 0u);
}

TEST_F(Lampe, WaitSteadyReturnsAtOnceForASteadyLampAndAfterThePreheatForACold)
{
    ASSERT_TRUE(m_pLampe->Set(19000, false));
    const std::uint64_t chauffe = Duree([&] { EXPECT_TRUE(m_pLampe->WaitSteady()); });
    // A range, because the lamp is polled in steps and part of the 20 second preheat has already
    // gone by in the pause made by Set.
    EXPECT_GE(chauffe, 18000u);
    EXPECT_LE(chauffe, 20000u);
    EXPECT_EQ(Duree([&] { EXPECT_TRUE(m_pLampe->WaitSteady()); }), 0u);
    EXPECT_EQ(m_Scanner.erreurEnCours, 0);
}

TEST_F(Lampe, ALampThatNeverSteadiesLeavesTheTimeOutErrorAfterSixteenPolls)
{
    m_Sims.Scanner(0)->SetLampFailure(true);
    ASSERT_TRUE(m_pLampe->Set(19000, false));
    // Cleared after Set, so that the count below covers the wait alone.
    m_Sims.Scanner(0)->ClearReceived();
    // Sixteen polls of 2000 ms: 32000 is the first multiple beyond the 30000 ms named in the
    // trace.
    EXPECT_EQ(Duree([&] { EXPECT_FALSE(m_pLampe->WaitSteady()); }), 32000u);
    EXPECT_EQ(m_Scanner.erreurEnCours, 0xC005);
    int lectures = 0;
    for (const auto& texte : m_Sims.Scanner(0)->ReceivedText())
        lectures += texte.rfind("STA 21 ", 0) == 0; // the lamp status
    EXPECT_EQ(lectures, 16);
    EXPECT_TRUE(ContientTrace(TextesTrace(m_Tracer), "-Dbg ScanLampe LAMP NOT STEADY AFTER 30000 ms"));
}

TEST_F(Lampe, APendingErrorBlocksEveryStatusReadWithoutAnExchange)
{
    m_Scanner.SetGS_Error(0xC002, 0);
    m_Sims.Scanner(0)->ClearReceived();
    EXPECT_FALSE(m_pLampe->ReadStatus());
    // Both calls return before any exchange, hence zero elapsed time and nothing received. The
    // error has to be cleared before the lamp can be read again.
    EXPECT_EQ(Duree([&] { EXPECT_FALSE(m_pLampe->WaitSteady()); }), 0u);
    EXPECT_TRUE(m_Sims.Scanner(0)->ReceivedText().empty());
    EXPECT_TRUE(ContientTrace(TextesTrace(m_Tracer), "#ERR ScanLampe GetGS_Error() a retourne "));
}

TEST_F(Lampe, AFailedOrderIsReportedAndTheCommandLayerRaisesTheLinkError)
{
    m_Sims.Scanner(0)->FailCommand(0x1002, 0x23, 1);
    EXPECT_FALSE(m_pLampe->Set(19000, true));
    EXPECT_EQ(m_Scanner.erreurEnCours, 0xC002);
    EXPECT_TRUE(ContientTrace(TextesTrace(m_Tracer), "#ERR ScanLampe FL_Control_Lampe(19000,1, 0) failed"));
}

TEST_F(Lampe, RefreshReordersThePresentVoltage)
{
    EXPECT_EQ(m_pLampe->Rafraichit(), 0); // off: nothing to re-order
    ASSERT_TRUE(m_pLampe->Set(16000, true));
    m_Sims.Scanner(0)->ClearReceived();
    EXPECT_GE(m_pLampe->Rafraichit(), 0);
    EXPECT_EQ(m_pLampe->Donne_Status().Command.dwMillivolt, 16000u);
    // The refresh repeats the bIR flag along with the voltage; losing it would change the light.
    EXPECT_EQ(m_pLampe->Donne_Status().Command.bIR, 1u);
}

TEST_F(Lampe, TimingsAreKeptInWholeSecondsAndTraced)
{
    // Four different values, so that two swapped parameters would be noticed.
    CLamp::Affecte_Timings(25, 3600, 40, 10);
    long preheat = 0, extinction = 0, periode = 0, allume = 0;
    CLamp::Donne_Timings(&preheat, &extinction, &periode, &allume);
    EXPECT_EQ(preheat, 25);
    EXPECT_EQ(extinction, 3600);
    EXPECT_EQ(periode, 40);
    EXPECT_EQ(allume, 10);
    const auto textes = TextesTrace(m_Tracer);
    EXPECT_TRUE(ContientTrace(textes, "Lamp timings: 25 sec to Steady and 3600 sec before Off"));
    EXPECT_TRUE(ContientTrace(textes, "Lamp idle cycle: 10sec ON / 40sec"));
    // Puts the shared timings back for whatever runs next. The checks above are all EXPECT, so a
    // failed one does not skip this line.
    CLamp::Affecte_Timings(20, 1800, 30, 30);
}

TEST(LampeAbsente, EveryOperationWithoutALampWarnsAndFails)
{
    CurrentTestTracer tracer;
    EXPECT_FALSE(LampeSet(nullptr, 19000, false));
    EXPECT_FALSE(LampeOff(nullptr));
    EXPECT_FALSE(LampeWaitSteady(nullptr));
    EXPECT_FALSE(LampeReadStatus(nullptr));
    int avertissements = 0;
    for (const auto& texte : TextesTrace(tracer))
        avertissements += texte.find("#WRN ScanLampe Lamp not yet created") != std::string::npos;
    // One warning for each of the four calls, so none fails silently or warns twice.
    EXPECT_EQ(avertissements, 4);
}
