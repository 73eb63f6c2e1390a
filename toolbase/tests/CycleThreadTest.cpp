/*
 * Checks the life of two kinds of threads that call Cycle repeatedly until they are stopped, and
 * whose objects delete themselves. One kind stops through an event that objects of the same name
 * share, the other through KillThread. The test threads report into a Temoin held by shared
 * pointer, because the thread object may be gone by the time the results are read. After
 * ExitThread or KillThread a test must not touch its raw pointer again and looks only at the
 * Temoin.
 */
#include "toolbase/CycleThread.h"
#include "toolbase/CycleThreadEx.h"

#include "platform/event.h"
#include "platform/mutex.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>

using namespace std::chrono_literals;

namespace
{

// Safety net for a broken implementation, not a timing check.
constexpr auto ATTENTE_MAX = 20s;

// What a test thread reports, outliving the thread object.
struct Temoin
{
    std::atomic<int> cycles{0};
    std::atomic<bool> finDeRun{false};
    std::atomic<bool> detruit{false};
    std::atomic<int> statusALaDestruction{-1};
    platform::Event premierCycle{true, false};
    platform::Event dixCycles{true, false};
};

class Compteur : public CCycleThreadEx
{
  public:
    // A null name becomes an empty one. The default of -1 never equals the cycle count, which
    // starts at 1, so the thread does not stop by itself.
    Compteur(std::shared_ptr<Temoin> t, const char* nom = nullptr, int arretApres = -1)
        : CCycleThreadEx(nom ? nom : ""), m_T(std::move(t)), m_ArretApres(arretApres)
    {
    }
    explicit Compteur(std::shared_ptr<Temoin> t, bool) : CCycleThreadEx(), m_T(std::move(t)) {}
    ~Compteur() override
    {
        // The status is read here because nobody can ask the object afterwards. It is stored
        // before detruit, so a test that sees detruit set also sees the final status.
        m_T->statusALaDestruction = GetThreadStatus();
        m_T->detruit = true;
    }

  protected:
    void Cycle() override
    {
        const int n = ++m_T->cycles;
        if (n == 1)
            m_T->premierCycle.set();
        if (n == 10)
            m_T->dixCycles.set();
        if (n == m_ArretApres)
            ExitThread();
        std::this_thread::yield();
    }
    // Runs when the cycles are over, while the object still exists. This lets tests tell a
    // finished run (finDeRun) from a deleted object (detruit).
    int ExitInstance() override
    {
        m_T->finDeRun = true;
        m_ExitCode = 7;
        return 0;
    }

  private:
    std::shared_ptr<Temoin> m_T;
    int m_ArretApres;
};

bool attendre(platform::Event& e)
{
    return e.wait(std::chrono::duration_cast<std::chrono::milliseconds>(ATTENTE_MAX));
}

// Tries up to 20000 times with a 1 ms pause, so it gives up after 20 seconds or a little more. The
// last call catches a condition that became true during the final pause.
bool attendreQue(const std::function<bool()>& condition)
{
    for (int i = 0; i < 20000 && !condition(); ++i)
        std::this_thread::sleep_for(1ms);
    return condition();
}

TEST(CycleThreadExTest, RunsCyclesUntilExitThenDeletesItself)
{
    auto t = std::make_shared<Temoin>();
    auto* fil = new Compteur(t, "RunsCycles");
    EXPECT_EQ(fil->GetThreadStatus(), CCycleThreadEx::STATUS_ARRETE);
    EXPECT_EQ(fil->GetExitCode(), 0);
    ASSERT_TRUE(fil->DemarreThread(THREAD_PRIORITY_NORMAL));
    EXPECT_EQ(fil->GetThreadStatus(), CCycleThreadEx::STATUS_EN_COURS);
    ASSERT_TRUE(attendre(t->dixCycles));
    // Returns only after the run has ended and the object is deleted, so the flags can be checked
    // with no further wait.
    fil->ExitThread();
    EXPECT_TRUE(t->detruit);
    EXPECT_TRUE(t->finDeRun);
    EXPECT_EQ(t->statusALaDestruction, CCycleThreadEx::STATUS_ARRETE);
}

// Stopping a ends the run of b as well, but does not delete b. Each object still needs its own
// ExitThread.
TEST(CycleThreadExTest, SameNameStopsTogether)
{
    auto t1 = std::make_shared<Temoin>();
    auto t2 = std::make_shared<Temoin>();
    auto* a = new Compteur(t1, "Partage");
    auto* b = new Compteur(t2, "Partage");
    ASSERT_TRUE(a->DemarreThread(THREAD_PRIORITY_NORMAL));
    ASSERT_TRUE(b->DemarreThread(THREAD_PRIORITY_NORMAL));
    ASSERT_TRUE(attendre(t1->premierCycle));
    ASSERT_TRUE(attendre(t2->premierCycle));
    a->ExitThread();
    EXPECT_TRUE(attendreQue([&] { return t2->finDeRun.load(); }));
    EXPECT_FALSE(t2->detruit) << "the owner still holds it until its own ExitThread";
    b->ExitThread();
    EXPECT_TRUE(t2->detruit);
}

// The bool argument selects the constructor that gives the base class no name. Such threads share
// no stop event, so stopping one leaves the other running.
TEST(CycleThreadExTest, UnnamedThreadsStopSeparately)
{
    auto t1 = std::make_shared<Temoin>();
    auto t2 = std::make_shared<Temoin>();
    auto* a = new Compteur(t1, true);
    auto* b = new Compteur(t2, true);
    ASSERT_TRUE(a->DemarreThread(THREAD_PRIORITY_NORMAL));
    ASSERT_TRUE(b->DemarreThread(THREAD_PRIORITY_NORMAL));
    ASSERT_TRUE(attendre(t1->premierCycle));
    a->ExitThread();
    EXPECT_TRUE(t1->detruit);
    const int avant = t2->cycles;
    // Five more cycles after a is gone show that b is really still running and not just slow to
    // stop.
    EXPECT_TRUE(attendreQue([&] { return t2->cycles > avant + 5; }));
    EXPECT_FALSE(t2->finDeRun);
    b->ExitThread();
    EXPECT_TRUE(t2->detruit);
}

TEST(CycleThreadExTest, NewObjectResetsEventLeftSignalled)
{
    // Creates the named event already signalled, as if left over from an earlier thread. Unless
    // the constructor resets it, the new thread would take it as a stop request.
    auto restant = platform::Event::open("Reste", true, true);
    ASSERT_TRUE(restant->isSet());
    auto t = std::make_shared<Temoin>();
    auto* fil = new Compteur(t, "Reste");
    EXPECT_FALSE(restant->isSet());
    ASSERT_TRUE(fil->DemarreThread(THREAD_PRIORITY_BELOW_NORMAL));
    ASSERT_TRUE(attendre(t->dixCycles));
    fil->ExitThread();
    EXPECT_TRUE(restant->isSet());
}

TEST(CycleThreadExTest, NameOfAnotherKindEndsRunAtOnce)
{
    // The mutex holds the name, so no event can be opened under it. The run then ends before the
    // first cycle, yet ExitThread is still needed to delete the object.
    auto mutex = platform::Mutex::open("PasUnEvenement", false);
    auto t = std::make_shared<Temoin>();
    auto* fil = new Compteur(t, "PasUnEvenement");
    ASSERT_TRUE(fil->DemarreThread(THREAD_PRIORITY_NORMAL));
    EXPECT_TRUE(attendreQue([&] { return t->finDeRun.load(); }));
    EXPECT_EQ(t->cycles, 0);
    fil->ExitThread();
    EXPECT_TRUE(t->detruit);
}

TEST(CycleThreadExTest, ExitFromCycleItself)
{
    auto t = std::make_shared<Temoin>();
    auto* fil = new Compteur(t, nullptr, 3);
    ASSERT_TRUE(fil->DemarreThread(THREAD_PRIORITY_NORMAL));
    // The thread stops and deletes itself from its third cycle. Nothing blocks the test thread, so
    // it has to poll. The count of exactly 3 shows that no cycle follows the call.
    EXPECT_TRUE(attendreQue([&] { return t->detruit.load(); }));
    EXPECT_EQ(t->cycles, 3);
}

TEST(CycleThreadExTest, ExitWithoutStartDeletes)
{
    auto t = std::make_shared<Temoin>();
    auto* fil = new Compteur(t, "JamaisDemarre");
    fil->ExitThread();
    EXPECT_TRUE(t->detruit);
    EXPECT_EQ(t->cycles, 0);
}

class Ancien : public CCycleThread
{
  public:
    explicit Ancien(std::shared_ptr<Temoin> t) : m_T(std::move(t)) {}
    ~Ancien() override { m_T->detruit = true; }
    int Etape() const { return m_Etape; }

  protected:
    void Cycle() override
    {
        if (++m_T->cycles == 10)
            m_T->dixCycles.set();
        AffecteEtape(m_T->cycles);
        std::this_thread::yield();
    }
    int ExitInstance() override
    {
        m_T->finDeRun = true;
        return 0;
    }

  private:
    std::shared_ptr<Temoin> m_T;
};

TEST(CycleThreadTest, KillWaitsForEndAndDeletes)
{
    // The event belongs to the class, so an earlier thread may have left it signalled. It is
    // emptied first so that the signal seen below can only come from this thread.
    while (CCycleThread::AnotherDead().wait(0ms))
    {
    }
    auto t = std::make_shared<Temoin>();
    auto* fil = new Ancien(t);
    EXPECT_EQ(fil->Etape(), 0);
    ASSERT_TRUE(fil->DemarreThread(THREAD_PRIORITY_NORMAL));
    ASSERT_TRUE(attendre(t->dixCycles));
    fil->KillThread();
    EXPECT_TRUE(t->finDeRun);
    EXPECT_TRUE(t->detruit);
    EXPECT_TRUE(CCycleThread::AnotherDead().wait(0ms));
    EXPECT_FALSE(CCycleThread::AnotherDead().wait(0ms)) << "auto reset: one waiter per ending thread";
}

// No run has to be awaited, so the call just deletes the object.
TEST(CycleThreadTest, KillWithoutStartDeletes)
{
    auto t = std::make_shared<Temoin>();
    auto* fil = new Ancien(t);
    fil->KillThread();
    EXPECT_TRUE(t->detruit);
}

} // namespace
