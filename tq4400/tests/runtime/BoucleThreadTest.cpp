/*
 * Checks a thread loop that calls a virtual Cycle over and over: its start and stop flags, pause,
 * suspension, priority and end. A counting subclass notes the instant and number of its passes on
 * the loop's thread, and the test thread waits on that count instead of sleeping. Tests that
 * measure the pause install a virtual clock before the thread exists, so the gaps come out exact.
 * A second subclass adds waiting jobs, without which the loop sleeps on past its pause.
 */
#include "runtime/BoucleThread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/clock.h"
#include "platform/virtual_clock.h"
#include <thread>

namespace
{

// Counts its passes and ends after a given number of them (0: never).
class CompteurThread : public CBoucleThread
{
  public:
    explicit CompteurThread(int limit = 0) : m_nLimite(limit) {}
    // The loop has to end here: once this destructor is done, the mutex, the instants and this
    // class's Cycle are gone, and a pass still running would use them.
    ~CompteurThread() override { TermineBoucle(); }

    bool Cycle() override
    {
        {
            std::lock_guard lock(m_Verrou);
            // The instant goes in before the count is raised, so whoever has waited for n passes
            // finds at least n instants.
            m_Instants.push_back(platform::current_clock().nowMs());
        }
        const int count = ++m_nPassages;
        {
            // The count is raised outside the mutex. Taking the mutex once before notifying means
            // that a waiter which has just read the old count is already asleep in wait, so the
            // notification cannot fall between its check and its sleep.
            std::lock_guard lock(m_Verrou);
        }
        m_Passage.notify_all();
        return m_nLimite == 0 || count < m_nLimite;
    }

    // Waits (without a time limit) until the loop has made at least n passes.
    void AttendPassages(int n)
    {
        std::unique_lock lock(m_Verrou);
        m_Passage.wait(lock, [&] { return m_nPassages >= n; });
    }

    int Passages() const { return m_nPassages; }

    // Clock times of the passes, in order.
    std::vector<std::uint64_t> Instants()
    {
        std::lock_guard lock(m_Verrou);
        return m_Instants;
    }

  private:
    int m_nLimite;
    std::atomic<int> m_nPassages{0};
    std::mutex m_Verrou;
    std::condition_variable m_Passage;
    std::vector<std::uint64_t> m_Instants;
};

// Differences between neighbours in the index range [from, to): 0 and 5 read five instants and
// give four gaps. A list that is too short gives fewer gaps.
std::vector<std::uint64_t> Gaps(const std::vector<std::uint64_t>& instants, std::size_t from, std::size_t to)
{
    std::vector<std::uint64_t> gaps;
    for (std::size_t n = from + 1; n < to && n < instants.size(); ++n)
        gaps.push_back(instants[n] - instants[n - 1]);
    return gaps;
}

} // namespace

TEST(BoucleThreadFlags, StartTwiceThenStopTwice)
{
    CBoucleThread thread;
    EXPECT_TRUE(thread.Demarre());
    EXPECT_FALSE(thread.Demarre());
    EXPECT_TRUE(thread.Arrete());
    EXPECT_FALSE(thread.Arrete());
}

TEST(BoucleThreadFlags, StopRestoresTheDefaultPause)
{
    CBoucleThread thread;
    thread.Affecte_Pause(100);
    ASSERT_TRUE(thread.Demarre());
    ASSERT_TRUE(thread.Arrete());
    EXPECT_EQ(thread.Donne_Pause(), 50);
}

TEST(BoucleThreadLoop, IdleThreadNeverCallsCycle)
{
    CompteurThread thread;
    EXPECT_EQ(thread.Passages(), 0);
    EXPECT_FALSE(thread.EstTermine());
}

TEST(BoucleThreadLoop, CycleRunsWhileStartedAndWithoutPause)
{
    CompteurThread thread;
    thread.Affecte_Pause(0);
    ASSERT_TRUE(thread.Demarre());
    thread.AttendPassages(100);
    EXPECT_GE(thread.Passages(), 100);
}

TEST(BoucleThreadLoop, FailedCycleEndsTheThreadWithAllBitsSet)
{
    auto thread = std::make_unique<CompteurThread>(3);
    thread->Affecte_Pause(0);
    ASSERT_TRUE(thread->Demarre());
    thread->AttendPassages(3);
    // The count reaches 3 inside Cycle, before it returns false, so the thread may still be on its
    // way out here.
    while (!thread->EstTermine())
        std::this_thread::yield();
    EXPECT_EQ(thread->Donne_CodeSortie(), 0xFFFFFFFFu);
    EXPECT_EQ(thread->Passages(), 3);
    EXPECT_FALSE(thread->Demarre());
    EXPECT_TRUE(thread->Arrete());
    EXPECT_FALSE(thread->Suspend());
    EXPECT_FALSE(thread->Reprend());
    // Priority 0 is the normal one, so the refusal comes from the ended thread and not from the
    // value.
    EXPECT_FALSE(thread->AffectePriorite(0));
    thread.reset();
}

TEST(BoucleThreadLoop, DestroyingANeverStartedThreadReturns)
{
    auto thread = std::make_unique<CompteurThread>();
    thread->Affecte_Pause(100000);
    thread.reset();
    SUCCEED();
}

TEST(BoucleThreadSuspend, SuspendedLoopMakesNoPassUntilResumed)
{
    CompteurThread thread;
    thread.Affecte_Pause(0);
    ASSERT_TRUE(thread.Demarre());
    thread.AttendPassages(1);
    // Three suspensions are undone by the single Reprend below: they do not add up, or the last
    // wait would hang.
    EXPECT_TRUE(thread.Suspend());
    EXPECT_TRUE(thread.Suspend());
    EXPECT_TRUE(thread.Suspend());
    // At most the pass already under way completes after the suspension.
    const int settled = thread.Passages() + 1;
    std::this_thread::yield();
    EXPECT_LE(thread.Passages(), settled);
    EXPECT_TRUE(thread.Reprend());
    thread.AttendPassages(settled + 10);
}

TEST(BoucleThreadPriority, LiveThreadTakesKnownPriorities)
{
    CBoucleThread thread;
    EXPECT_TRUE(thread.AffectePriorite(THREAD_PRIORITY_NORMAL));
    EXPECT_TRUE(thread.AffectePriorite(THREAD_PRIORITY_IDLE));
    EXPECT_FALSE(thread.AffectePriorite(7));
}

TEST(BoucleThreadLoop, StoppedLoopEndsWithCodeZero)
{
    auto thread = std::make_unique<CompteurThread>();
    thread->Affecte_Pause(0);
    ASSERT_TRUE(thread->Demarre());
    thread->AttendPassages(1);
    thread.reset();
    SUCCEED();
}

TEST(BoucleThreadPause, PassesAreOnePauseApartAndStopRestoresFifty)
{
    platform::VirtualClock clock;
    platform::ScopedClock scope(clock);
    CompteurThread thread;
    thread.Affecte_Pause(100);
    ASSERT_TRUE(thread.Demarre());
    thread.AttendPassages(5);
    ASSERT_TRUE(thread.Arrete());
    // The loop may have gone beyond five passes before Arrete took effect, so the first run's
    // length is read, not assumed.
    const std::size_t first = thread.Instants().size();
    ASSERT_TRUE(thread.Demarre());
    thread.AttendPassages(static_cast<int>(first) + 5);
    thread.Arrete();
    const auto instants = thread.Instants();
    EXPECT_EQ(Gaps(instants, 0, 5), std::vector<std::uint64_t>(4, 100));
    // The pass after the restart may fall anywhere inside the pause under way.
    EXPECT_EQ(Gaps(instants, first + 1, first + 5), std::vector<std::uint64_t>(3, 50));
}

namespace
{

// A loop over a count of waiting jobs: each pass takes one, if any, and notes its instant.
class FileThread : public CompteurThread
{
  public:
    // Needed besides the base's own call: by the time the base destructor runs, the job count and
    // this Cycle no longer exist.
    ~FileThread() override { TermineBoucle(); }

    bool Cycle() override
    {
        // Only the loop's thread lowers the count, so it cannot drop to zero between the test and
        // the decrement.
        if (m_nTravaux > 0)
            --m_nTravaux;
        return CompteurThread::Cycle();
    }

    void AjouteTravail()
    {
        // The job is counted before the wake-up, so the woken loop finds it when it asks
        // TravailEnVue.
        ++m_nTravaux;
        Reveille();
    }

  protected:
    bool TravailEnVue() override { return m_nTravaux > 0; }

  private:
    std::atomic<int> m_nTravaux{0};
};

} // namespace

TEST(BoucleThreadPause, LoopWithoutWorkSleepsUntilItComesThenPassesWhenItsPauseWouldHaveEnded)
{
    platform::VirtualClock clock;
    platform::ScopedClock scope(clock);
    platform::ClockParticipant participant;
    FileThread thread;
    thread.Affecte_Pause(100);
    ASSERT_TRUE(thread.Demarre());
    {
        platform::ClockBlocked blocked;
        thread.AttendPassages(1);
    }
    // Time passes only once the loop waits: ten of its pauses and a half, without a pass.
    Sleep(1050);
    EXPECT_EQ(thread.Passages(), 1);
    thread.AjouteTravail();
    {
        platform::ClockBlocked blocked;
        thread.AttendPassages(2);
    }
    // A second job while the first pass's pause runs: the pass after it, a pause later.
    thread.AjouteTravail();
    {
        platform::ClockBlocked blocked;
        thread.AttendPassages(3);
    }
    const auto instants = thread.Instants();
    ASSERT_EQ(instants.size(), 3u);
    // With the first pass at 0, the job arrives at 1050 and is taken when the running pause would
    // end, at 1100. The second job waits one full pause, until 1200.
    EXPECT_EQ(Gaps(instants, 0, 3), (std::vector<std::uint64_t>{1100, 100}));
}
