/*
 * Checks how a caller waits for work done on the engine thread: limits, refusals, late ends and
 * the message pump. The kernel used here blocks each operation until the test hands out a permit,
 * so the test decides when an operation ends, while a virtual clock makes polls and limits exact.
 * Each operation is launched through BancThread::lance and then awaited with AttendreFinOperation,
 * given a poll interval, a limit and a flag that turns the pump off.
 */
#include "orbelbridge/ThreadOrbel.h"

#include "OrbelScannerV1Kernel.h"

#include "platform/clock.h"
#include "platform/message_pump.h"
#include "platform/paths.h"
#include "platform/virtual_clock.h"
#include "testsupport/TempFolder.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace
{

// A kernel whose analysis and release each wait for a go from the test, outside the clock.
class NoyauRetenu : public COrbelScannerV1Kernel
{
  public:
    NoyauRetenu() : COrbelScannerV1Kernel(platform::library_folder()) {}
    bool IsOK() override { return true; }
    bool EffectuerAnalysePhoto() override { return attend(); }
    bool LibererRessources() override { return attend(); }

    // Permits are counted, so one given before the operation starts waiting is not lost.
    void laisse()
    {
        {
            std::lock_guard verrou(m_Verrou);
            ++m_Permis;
        }
        m_Condition.notify_all();
    }

  private:
    // Uses up one permit, so each call to laisse ends exactly one operation. The predicate covers
    // both spurious wake-ups and permits already given.
    bool attend()
    {
        platform::ClockBlocked horsHorloge;
        std::unique_lock verrou(m_Verrou);
        m_Condition.wait(verrou, [this] { return m_Permis > 0; });
        --m_Permis;
        return true;
    }

    std::mutex m_Verrou;
    std::condition_variable m_Condition;
    int m_Permis = 0;
};

// A started engine thread of its own on a virtual clock, ended with the test.
struct BancThread
{
    // Members are built in this order: the virtual clock must exist and be installed before the
    // engine thread is created, and it is removed only after the destructor body has run.
    platform::VirtualClock horloge;
    platform::ScopedClock installee{horloge};
    testsupport::TempRoot racine{"orbelthread"};
    std::shared_ptr<NoyauRetenu> noyau = std::make_shared<NoyauRetenu>();
    CThreadOrbel* thread = new CThreadOrbel(THREAD_PRIORITY_BELOW_NORMAL, THREAD_PRIORITY_NORMAL);

    BancThread()
    {
        if (!thread->DemarreThread(THREAD_PRIORITY_NORMAL))
            thread = nullptr;
    }
    ~BancThread()
    {
        // Four permits exceed the two operations that any test here launches, so a held operation
        // can finish before the thread is told to exit.
        for (int i = 0; i < 4; ++i)
            noyau->laisse();
        if (thread)
            thread->ExitThread();
    }
    // Kernel, operation and parameters are all set before the launch. Each call makes new
    // parameters shared with the thread, so a caller may drop its copy while the operation still
    // runs; without a kernel the operation is refused.
    std::shared_ptr<SThreadOrbelParams> lance(eOperationThreadOrbel operation, bool withKernel = true)
    {
        auto params = std::make_shared<SThreadOrbelParams>();
        thread->Affecte_ManagerOrbel(withKernel ? std::shared_ptr<COrbelScannerV1Kernel>(noyau) : nullptr);
        thread->Affecte_Operation(operation);
        thread->Affecte_ParametresOperation(params);
        thread->LancerOperation();
        return params;
    }
};

TEST(ThreadOrbel, ALimitOfZeroGivesUpAtOnceAndAnInfiniteOneWaitsForTheEnd)
{
    BancThread banc;
    ASSERT_NE(banc.thread, nullptr);
    auto params = banc.lance(eOperationOrbelAnalyse);
    // No permit has been given yet, so the operation cannot have ended and a limit of 0 must
    // answer false.
    EXPECT_FALSE(banc.thread->AttendreFinOperation(10, 0, true));
    banc.noyau->laisse();
    // Virtual time may run ahead while the engine thread works on a loaded machine, so
    // only the outcome is checked: an endless wait that never ended would hang the test.
    EXPECT_TRUE(banc.thread->AttendreFinOperation(10, CThreadOrbel::ATTENTE_INFINIE, true));
    EXPECT_TRUE(params->bResultat);
}

TEST(ThreadOrbel, ARefusedOperationEndsTheWaitWithoutAResult)
{
    BancThread banc;
    auto params = banc.lance(eOperationOrbelAnalyse, false);
    // The wait answers whether the operation ended, not whether it succeeded; success is read from
    // bResultat.
    EXPECT_TRUE(banc.thread->AttendreFinOperation(10, 1000, true));
    EXPECT_FALSE(params->bResultat);
}

TEST(ThreadOrbel, ALateEndNeverEndsTheNextWait)
{
    BancThread banc;
    auto premiere = banc.lance(eOperationOrbelAnalyse);
    const std::uint64_t debut = GetTickCount64();
    EXPECT_FALSE(banc.thread->AttendreFinOperation(100, 1000, true));
    EXPECT_GE(GetTickCount64() - debut, 2000u) << "its limit, then as long again once the renderer was ended";
    // The caller gives up its parameters; the operation still writes into its own.
    std::weak_ptr<SThreadOrbelParams> restante = premiere;
    // The engine thread still holds its own reference, so the parameters outlive the caller's.
    premiere.reset();
    EXPECT_FALSE(restante.expired());

    // The second operation is launched while the first is still held. The single permit that
    // follows lets only one of them finish, and the finished generation reaches 1.
    banc.lance(eOperationOrbelLiberer);
    banc.noyau->laisse();
    while (banc.thread->Donne_GenerationFinie() < 1)
        std::this_thread::yield();
    EXPECT_FALSE(banc.thread->AttendreFinOperation(100, 500, true))
        << "the first operation's end is not this one's";
    banc.noyau->laisse();
    EXPECT_TRUE(banc.thread->AttendreFinOperation(100, CThreadOrbel::ATTENTE_INFINIE, true));
    // Once the engine thread lets go of the first operation's parameters they must be freed; a
    // reference kept anywhere would make this loop endless.
    while (!restante.expired())
        std::this_thread::yield();
}

TEST(ThreadOrbel, TheCallersPumpRunsOncePerPollUnlessTurnedOff)
{
    BancThread banc;
    std::vector<std::uint64_t> instants;
    // The pump records the virtual time of each call. It captures the vector by reference, so the
    // vector is declared first and outlives it.
    platform::ScopedThreadPump pompe(
        [&]
        {
            instants.push_back(GetTickCount64());
            return true;
        });
    banc.lance(eOperationOrbelAnalyse);
    const std::uint64_t debut = GetTickCount64();
    EXPECT_FALSE(banc.thread->AttendreFinOperation(100, 1000, false));
    ASSERT_FALSE(instants.empty());
    // The first pump call comes before any waiting. With steps of 100 up to 2000, the checks
    // amount to 21 calls.
    EXPECT_EQ(instants.front(), debut);
    for (std::size_t i = 1; i < instants.size(); ++i)
        EXPECT_EQ(instants[i] - instants[i - 1], 100u) << i;
    EXPECT_EQ(instants.back() - debut, 2000u) << "through both periods";

    // The permit goes to the first operation, so the second stays held and the wait runs to its
    // limit with the pump turned off.
    instants.clear();
    banc.noyau->laisse();
    banc.lance(eOperationOrbelLiberer);
    EXPECT_FALSE(banc.thread->AttendreFinOperation(100, 300, true));
    EXPECT_TRUE(instants.empty());
}

} // namespace
