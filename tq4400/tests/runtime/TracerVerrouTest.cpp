#include "runtime/TracerVerrou.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

namespace
{

// Threads that hold the lock now briefly, now long enough that the others stop spinning and sleep: no
// increment is lost and every sleeper is woken, or the test hangs.
TEST(TracerVerrouTest, HoldersShortAndLongLetEveryWaiterThrough)
{
    CTracerVerrou verrou;
    long compte = 0;
    constexpr int THREADS = 4;
    constexpr int TOURS = 2000;
    std::vector<std::thread> threads;
    for (int t = 0; t < THREADS; ++t)
        threads.emplace_back(
            [&, t]
            {
                for (int n = 0; n < TOURS; ++n)
                {
                    std::lock_guard lock(verrou);
                    const long lu = compte;
                    if ((n + t) % 97 == 0)
                        std::this_thread::sleep_for(std::chrono::microseconds(300));
                    compte = lu + 1;
                }
            });
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(compte, long{THREADS} * TOURS);
}

TEST(TracerVerrouTest, TheOwnerTakesItAgainAndOthersWaitForItsLastRelease)
{
    CTracerVerrou verrou;
    auto autreLePrend = [&]
    {
        bool pris = false;
        std::thread autre(
            [&]
            {
                pris = verrou.try_lock();
                if (pris)
                    verrou.unlock();
            });
        autre.join();
        return pris;
    };
    verrou.lock();
    ASSERT_TRUE(verrou.try_lock());
    verrou.lock();
    verrou.unlock();
    verrou.unlock();
    EXPECT_FALSE(autreLePrend());
    verrou.unlock();
    EXPECT_TRUE(autreLePrend());
}

// A waiter whose work the holder did while it waited leaves without the lock once the holder lets go; a
// waiter whose work is not done takes the lock.
TEST(TracerVerrouTest, AWaiterWhoseWorkTheHolderDidLeavesWithoutTheLock)
{
    CTracerVerrou verrou;
    std::atomic<std::uint64_t> fait{0};
    std::atomic<int> resultat{-1};
    verrou.lock();
    std::thread servi([&] { resultat = verrou.lock_sauf(fait, 1) ? 1 : 0; });
    // Long enough for the waiter to stop spinning and sleep.
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    fait = 1;
    verrou.unlock();
    servi.join();
    EXPECT_EQ(resultat, 0);
    ASSERT_TRUE(verrou.try_lock()) << "the lock was left held";
    verrou.unlock();

    std::thread pasServi([&] { resultat = verrou.lock_sauf(fait, 2) ? 1 : 0; });
    pasServi.join();
    EXPECT_EQ(resultat, 1);
    EXPECT_FALSE(verrou.try_lock()) << "the waiter keeps the lock it took";
}

} // namespace
