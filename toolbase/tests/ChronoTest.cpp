/*
 * Checks the stopwatch against a virtual clock, so elapsed times are exact and no test sleeps. The
 * clock moves when a test advances it.
 */
#include "toolbase/Chrono.h"

#include "platform/virtual_clock.h"

#include <gtest/gtest.h>

#include <chrono>

using namespace std::chrono_literals;

namespace
{

class ChronoTest : public ::testing::Test
{
  protected:
    platform::VirtualClock m_Horloge;
    // Declared after the clock it installs, so it is destroyed first.
    platform::ScopedClock m_Installe{m_Horloge};
};

TEST_F(ChronoTest, StoppedTimeStaysFixed)
{
    CChrono chrono;
    m_Horloge.advance(250ms);
    EXPECT_EQ(chrono.Arrete(), 250);
    m_Horloge.advance(1000ms);
    EXPECT_EQ(chrono.Donne(), 250);
    EXPECT_EQ(chrono.Donne(), 250);
}

TEST_F(ChronoTest, RunningTimeGrowsAndCopiesFollow)
{
    CChrono chrono;
    m_Horloge.advance(10ms);
    EXPECT_EQ(chrono.Donne(), 10);
    // The copy takes over the running start time, so both read 25 after 10 + 15 ms.
    CChrono copie(chrono);
    m_Horloge.advance(15ms);
    EXPECT_EQ(chrono.Donne(), 25);
    EXPECT_EQ(copie.Donne(), 25);
    chrono.Demarre();
    EXPECT_EQ(chrono.Donne(), 0);
}

TEST(ChronoWrapTest, TickCounterWrapDoesNotDisturb)
{
    // Starts 50 ticks below the 32-bit maximum: 120 more wrap the low 32 bits round to 69, yet the
    // difference must still be 120.
    platform::VirtualClock horloge(0xFFFFFFFFull - 50);
    platform::ScopedClock installe(horloge);
    CChrono chrono;
    horloge.advance(120ms);
    EXPECT_EQ(chrono.Arrete(), 120);
}

} // namespace
