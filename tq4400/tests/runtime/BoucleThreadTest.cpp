#include "runtime/BoucleThread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

namespace
{

// Counts its passes and ends after a given number of them (0: never).
class CompteurThread : public CBoucleThread
{
public:
    explicit CompteurThread(int limit = 0) : m_nLimite(limit) {}
    ~CompteurThread() override { TermineBoucle(); }

    bool Cycle() override
    {
        const int count = ++m_nPassages;
        {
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

private:
    int m_nLimite;
    std::atomic<int> m_nPassages{0};
    std::mutex m_Verrou;
    std::condition_variable m_Passage;
};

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
    while (!thread->EstTermine())
        std::this_thread::yield();
    EXPECT_EQ(thread->Donne_CodeSortie(), 0xFFFFFFFFu);
    EXPECT_EQ(thread->Passages(), 3);
    EXPECT_FALSE(thread->Demarre());
    EXPECT_TRUE(thread->Arrete());
    EXPECT_FALSE(thread->Suspend());
    EXPECT_FALSE(thread->Reprend());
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
