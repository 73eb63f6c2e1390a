/*
 * Checks the state behind an endurance dialog, where the end of a test can be given either as a
 * duration in hours and minutes or as a day and time of day. Values are first set through the
 * setters and then taken into account by the event call for the field left or the picker changed;
 * that call updates the end and the fields shown. The tests run in a fixed time zone on a virtual
 * clock that they do not advance, so ends can be compared exactly with the start time plus an
 * offset.
 */
#include "measure/EnduranceDialogState.h"

#include "FuseauHoraire.h"

#include "platform/virtual_clock.h"

#include <gtest/gtest.h>

#include <chrono>

namespace
{

using Jour = CEnduranceDialogState::SJour;
using Heure = CEnduranceDialogState::SHeure;

constexpr std::time_t HEURE = 3600;
constexpr std::time_t MINUTE = 60;

// The virtual clock starts on 2026-01-01 at 00:00 UTC, 01:00 in the zone.
class EnduranceStateTest : public ::testing::Test
{
  protected:
    // The body runs once all members exist, so the state takes its first day and time from the
    // virtual clock and the fixed zone.
    EnduranceStateTest() { state.Initialise(); }

    std::time_t Debut() const
    {
        return std::chrono::system_clock::to_time_t(platform::VirtualClock::defaultWallStart());
    }

    // The order of the members matters: zone and clock are in place before the state is built, and
    // are taken down after it is destroyed.
    FuseauHoraireFixe fuseau;
    platform::VirtualClock clock;
    platform::ScopedClock installed{clock};
    CEnduranceDialogState state;
};

TEST_F(EnduranceStateTest, StartsOnTodayAndNowWithoutAnEnd)
{
    EXPECT_TRUE(state.EstInitialise());
    EXPECT_EQ(state.Donne_Jour(), (Jour{2026, 1, 1}));
    EXPECT_EQ(state.Donne_HeureDuJour(), (Heure{1, 0, 0}));
    EXPECT_EQ(state.Donne_Heures(), 0);
    EXPECT_EQ(state.Donne_Minutes(), 0);
    EXPECT_EQ(state.Donne_FinTest(), 0);
}

struct DureeCase
{
    int heures;
    int minutes;
    // Chooses which event is sent after both fields are set; the two differ in what happens to the
    // minutes.
    bool quitteHeures; // else leaves "Min"
    std::time_t fin;   // from now
    Jour jour;
    Heure heure;
    int heuresMontrees;
    int minutesMontrees;
};

class EnduranceDurationTest : public EnduranceStateTest, public ::testing::WithParamInterface<DureeCase>
{
};

TEST_P(EnduranceDurationTest, EndFollowsTheDuration)
{
    const DureeCase& c = GetParam();
    // Both setters come first because the end is worked out in the event call that follows.
    state.Affecte_Heures(c.heures);
    state.Affecte_Minutes(c.minutes);
    if (c.quitteHeures)
        state.OnHeuresQuittees();
    else
        state.OnMinutesQuittees();
    EXPECT_EQ(state.Donne_FinTest(), Debut() + c.fin) << c.heures << " h " << c.minutes;
    EXPECT_EQ(state.Donne_Jour(), c.jour);
    EXPECT_EQ(state.Donne_HeureDuJour(), c.heure);
    EXPECT_EQ(state.Donne_Heures(), c.heuresMontrees);
    EXPECT_EQ(state.Donne_Minutes(), c.minutesMontrees);
}

// Starting from 01:00 on 1 January, 30 hours lead to 07:00 the next day. 2 h 90 is shown as 3 h 30
// and ends at 04:30. 1000 hours are 41 days and 16 hours, which gives 11 February at 17:00.
INSTANTIATE_TEST_SUITE_P(
    Cases, EnduranceDurationTest,
    ::testing::Values(DureeCase{30, 0, true, 30 * HEURE, {2026, 1, 2}, {7, 0, 0}, 30, 0},
                      // Leaving "Hours" puts the minutes back to 0.
                      DureeCase{30, 15, true, 30 * HEURE, {2026, 1, 2}, {7, 0, 0}, 30, 0},
                      DureeCase{2, 90, false, 3 * HEURE + 30 * MINUTE, {2026, 1, 1}, {4, 30, 0}, 3, 30},
                      DureeCase{0, 0, false, 0, {2026, 1, 1}, {1, 0, 0}, 0, 0},
                      DureeCase{1000, 0, true, 1000 * HEURE, {2026, 2, 11}, {17, 0, 0}, 1000, 0},
                      // In the past: the end is now, the pickers keep the moment asked.
                      DureeCase{-5, 0, true, 0, {2025, 12, 31}, {20, 0, 0}, 0, 0},
                      DureeCase{0, -1, false, 0, {2026, 1, 1}, {0, 59, 0}, 0, 0}));

struct ChoixCase
{
    Jour jour;
    Heure heure;
    std::time_t fin; // from now
    // A moment already past brings the day back to today, unlike a negative duration, after which
    // the pickers keep the past moment.
    Jour jourMontre;
    int heuresMontrees;
    int minutesMontrees;
};

class EnduranceChoiceTest : public EnduranceStateTest, public ::testing::WithParamInterface<ChoixCase>
{
};

TEST_P(EnduranceChoiceTest, EndFollowsTheDayAndTimeChosen)
{
    const ChoixCase& c = GetParam();
    state.Affecte_Jour(c.jour);
    state.Affecte_HeureDuJour(c.heure);
    state.OnJourOuHeureChoisi();
    EXPECT_EQ(state.Donne_FinTest(), Debut() + c.fin);
    EXPECT_EQ(state.Donne_Jour(), c.jourMontre);
    EXPECT_EQ(state.Donne_Heures(), c.heuresMontrees);
    EXPECT_EQ(state.Donne_Minutes(), c.minutesMontrees);
}

// 2 January at 13:45 is 36 h 45 after the start, the 59 seconds being dropped. For 29 March, 87
// days make 2088 hours, and 12:00 summer time is 10:00 UTC, so 2098 hours remain.
INSTANTIATE_TEST_SUITE_P(
    Cases, EnduranceChoiceTest,
    ::testing::Values(
        // Yesterday: the end is now.
        ChoixCase{{2025, 12, 31}, {1, 0, 0}, 0, {2026, 1, 1}, 0, 0},
        // Earlier today.
        ChoixCase{{2026, 1, 1}, {0, 30, 0}, 0, {2026, 1, 1}, 0, 0},
        // Only the hour and minute of the time of day count.
        ChoixCase{{2026, 1, 2}, {13, 45, 59}, 36 * HEURE + 45 * MINUTE, {2026, 1, 2}, 36, 45},
        // The day the clocks go forward: 12:00 is summer time, an hour less away.
        ChoixCase{
            {2026, 3, 29}, {12, 0, 0}, (31 + 28 + 28) * 24 * HEURE + 10 * HEURE, {2026, 3, 29}, 2098, 0}));

// A clock whose every reading of the wall time comes a second after the last.
class HorlogeSecondeParLecture : public platform::VirtualClock
{
  public:
    std::chrono::system_clock::time_point wallTime() const override
    {
        // The post-increment makes the first reading exact, the second one second late, and so on.
        return VirtualClock::wallTime() + std::chrono::seconds(m_Lectures++);
    }

  private:
    // Mutable because the const wallTime() has to count its own calls.
    mutable int m_Lectures = 0;
};

TEST_F(EnduranceStateTest, EndAndRemainingTimeEachReadTheClock)
{
    HorlogeSecondeParLecture lente;
    // Replaces the fixture's clock for the rest of the test. The state was initialised on the
    // other clock, so the count of readings starts at zero with the event below.
    platform::ScopedClock installee(lente);
    state.Affecte_Heures(30);
    state.OnHeuresQuittees();
    EXPECT_EQ(state.Donne_FinTest(), Debut() + 30 * HEURE);
    // The end uses the first reading, the remaining time the second. One second is missing from 30
    // hours, and 29:59:59 is shown cut down to 29 h 59.
    EXPECT_EQ(state.Donne_Heures(), 29);
    EXPECT_EQ(state.Donne_Minutes(), 59);
}

TEST_F(EnduranceStateTest, DurationIsIgnoredBeforeInitialisation)
{
    CEnduranceDialogState fresh;
    fresh.Affecte_Heures(30);
    fresh.OnHeuresQuittees();
    fresh.OnMinutesQuittees();
    EXPECT_EQ(fresh.Donne_FinTest(), 0);
    // The typed value stays as it was and no end is set, because neither event does its work until
    // Initialise has been called.
    EXPECT_EQ(fresh.Donne_Heures(), 30);
}

} // namespace
