/*
 * Runs the filter wheel test of CTestFiltrePage on a simulated scanner and clock, and checks the
 * wheel moves, the mode changes and the messages shown. OnDebut starts a run that goes on beside
 * the test, OnFin asks it to stop, and OnPause waits for it and records a measurement. The tests
 * let time pass until the wheel has made a given number of moves, then act. What a run has to
 * report is posted to the page's window, and a box appears once Dispatch hands it on.
 */
#include "pages/TestFiltrePage.h"

#include "ScanBenchRoot.h"

#include "platform/clock.h"
#include "platform/window.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <ctime>

namespace
{

constexpr std::uint8_t kFilterPosition = 0x20;
constexpr std::uint8_t kMode = 0x08;
constexpr std::uint32_t kWarning = 0x2A;

// The moves of a whole run with offset 54 and delta 40: to 0, then one cycle.
const std::vector<unsigned> kCycle = {0,  134, 54,  94, 54,  94, 134, 94, 134, 54,
                                      94, 54,  134, 94, 134, 94, 54,  94, 134, 94};

class TestFiltrePageTest : public ::testing::Test
{
  protected:
    TestFiltrePageTest() : scanner(r.OpenScanner()), page(scanner.get())
    {
        page.Affecte_Fenetre(fenetre);
        // Offset 54 and delta 40 give the wheel positions of kCycle: 54, 54 + 40 = 94 and 54 + 2 *
        // 40 = 134.
        page.m_Champs = {54, 40, 100};
        // Forgets what was received while the scanner was opened, so that Sent returns the
        // commands of the test itself.
        r.Sim().ClearReceived();
    }
    ~TestFiltrePageTest() override { platform::WindowRegistry::instance().destroy(fenetre); }

    // Lets time run until the condition holds; time moves only while this thread waits too.
    template <typename Condition> void Until(Condition condition)
    {
        // The limit is 100000 steps of 100 ms, 10000 seconds of clock time, so a run that does not
        // end fails the test instead of blocking it.
        for (int step = 0; step < 100000 && !condition(); ++step)
            platform::current_clock().sleep(std::chrono::milliseconds(100));
        ASSERT_TRUE(condition());
    }
    // The control blocks of one command, their first parameter in order.
    std::vector<unsigned> Sent(std::uint8_t command) const
    {
        std::vector<unsigned> found;
        unsigned number = 0;
        unsigned p1 = 0;
        // sscanf returns 2 when both the hexadecimal number and p1 were read, so texts of another
        // form are skipped.
        for (const auto& received : r.Sim().Received())
            if (std::sscanf(received.Text().c_str(), "CTL %x p1=%u", &number, &p1) == 2 && number == command)
                found.push_back(p1);
        return found;
    }
    static std::string Time()
    {
        const std::time_t t = std::chrono::system_clock::to_time_t(platform::current_clock().wallTime());
        std::tm tm{};
        localtime_r(&t, &tm);
        char text[64];
        std::strftime(text, sizeof text, "%d %m %Y %Hh%Mm%Ss", &tm);
        return text;
    }
    std::uint32_t FilterMoves() const { return r.Sim().State().filterMoves; }
    // What the run posted to the page's window, shown as the window thread does.
    void Dispatch()
    {
        // peek takes the message off the queue, which is what ends the loop; messages of another
        // kind are dropped.
        while (const auto message = platform::WindowRegistry::instance().peek(fenetre, true))
            if (message->message == CTestFiltrePage::WM_MESSAGE_TEST)
                page.OnMessageTest();
    }

    ScanBenchRoot r;
    platform::ClockParticipant participant;
    std::unique_ptr<CScannerTq4400> scanner;
    HWND fenetre = platform::WindowRegistry::instance().create("filter test");
    CTestFiltrePage page;
};

TEST_F(TestFiltrePageTest, AStopDuringMoveFiveLetsTheCycleEndThenStandsBy)
{
    page.OnDebut();
    const std::uint32_t before = FilterMoves();
    Until([&] { return FilterMoves() == before + 6; }); // the wheel closed, then five moves
    page.OnFin();
    Until([&] { return !page.EstEnCours(); });
    // The stop came at the fifth move, yet all 20 moves of the cycle are sent before mode 3 closes
    // the run.
    EXPECT_EQ(Sent(kFilterPosition), kCycle);
    EXPECT_EQ(Sent(kMode), (std::vector<unsigned>{11, 3}));
    Dispatch();
    EXPECT_TRUE(r.Boxes().empty());
}

TEST_F(TestFiltrePageTest, AWarningAfterMoveSevenStopsTheRunAndReachesTheWindowThread)
{
    // The first wheel move is the one to 0, so the eighth is move 7 of the cycle. It goes to
    // kCycle[7] = 94, and the run ends after these eight moves.
    r.Sim().RaiseWarningAtFilterMove(8, kWarning);
    page.OnDebut();
    Until([&] { return !page.EstEnCours(); });
    EXPECT_TRUE(r.Boxes().empty()) << "the run shows nothing itself";
    Dispatch();
    EXPECT_EQ(r.Boxes(), std::vector<std::string>{
                             "Warning arret du test lors du deplacement 7 sur filtre PositionNegaGril"});
    EXPECT_EQ(Sent(kFilterPosition), std::vector<unsigned>(kCycle.begin(), kCycle.begin() + 8));
    EXPECT_EQ(Sent(kMode), (std::vector<unsigned>{11, 3}));
    EXPECT_EQ(scanner->GetGS_Warning(), 0) << "cleared at the end";
}

TEST_F(TestFiltrePageTest, AFailedMoveEndsTheRunInTestMode)
{
    // Three moves pass and the fourth, to kCycle[3] = 94, fails.
    r.Sim().FailCommandAfter(0x1002, kFilterPosition, 3);
    page.OnDebut();
    Until([&] { return !page.EstEnCours(); });
    Dispatch();
    EXPECT_EQ(r.Boxes(), std::vector<std::string>{"Erreur lors du deplacement sur filtre PositionNegaGril"});
    // Mode 3 does not follow: unlike a stop or a warning, an error leaves the scanner in mode 11.
    EXPECT_EQ(Sent(kMode), std::vector<unsigned>{11});
}

TEST_F(TestFiltrePageTest, PauseWaitsForTheCycleThenRecordsTheResult)
{
    const std::string start = Time();
    page.OnDebut();
    const std::uint32_t before = FilterMoves();
    Until([&] { return FilterMoves() == before + 2; });
    page.OnDebut();
    Dispatch();
    EXPECT_EQ(r.Boxes(), std::vector<std::string>{"A test is already running"}) << "one run at a time";
    page.OnPause();
    EXPECT_FALSE(page.EstEnCours());
    std::vector<unsigned> expected = kCycle;
    // The measurement adds a move to 134 and one back to 0 after the 20 of the run.
    expected.insert(expected.end(), {134, 0});
    EXPECT_EQ(Sent(kFilterPosition), expected);
    // Register 5 counts the moves the wheel finished; time stands still while the test looks.
    EXPECT_EQ(page.Donne_Resultats(),
              std::vector<std::string>{"heure début: " + start + ", heure fin: " + Time() +
                                       ", résultat: " + std::to_string(r.Sim().State().filterMovesDone)});
}

TEST_F(TestFiltrePageTest, PauseOnAnIdlePageMeasuresAtOnce)
{
    page.OnPause();
    EXPECT_EQ(Sent(kFilterPosition), (std::vector<unsigned>{134, 0}));
    EXPECT_EQ(page.Donne_Resultats().size(), 1u);
    r.Sim().FailCommand(0x1002, kFilterPosition, 1);
    page.OnPause();
    // The move to 134 is the one that fails. The box is there without Dispatch because no run is
    // involved, and no second result is recorded.
    EXPECT_EQ(r.Boxes(), std::vector<std::string>{"Erreur lors du deplacement sur filtre diapo"});
    EXPECT_EQ(page.Donne_Resultats().size(), 1u);
}

TEST_F(TestFiltrePageTest, ClosingThePageDuringARunStopsAndJoinsTheRun)
{
    auto during = std::make_unique<CTestFiltrePage>(scanner.get());
    during->m_Champs = {54, 40, 100};
    during->OnDebut();
    const std::uint32_t before = FilterMoves();
    Until([&] { return FilterMoves() == before + 3; });
    // Destroying the page has to act like OnFin followed by a wait: when reset returns, the rest
    // of the cycle and mode 3 have been sent.
    during.reset();
    EXPECT_EQ(Sent(kMode), (std::vector<unsigned>{11, 3}));
    EXPECT_EQ(Sent(kFilterPosition).size(), kCycle.size());
}

} // namespace
