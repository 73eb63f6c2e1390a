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

// A waiter whose work the holder does meanwhile leaves without the lock, whether it still spins or already
// sleeps; a waiter whose work is not done takes the lock once it is let go.
TEST(TracerVerrouTest, AWaiterWhoseWorkTheHolderDidLeavesWithoutTheLock)
{
    for (const auto tenu : {std::chrono::microseconds(0), std::chrono::microseconds(5000)})
    {
        CTracerVerrou verrou;
        std::atomic<std::uint64_t> fait{0};
        verrou.lock();
        std::atomic<int> resultat{-1};
        std::thread servi([&] { resultat = verrou.lock_sauf(fait, 1) ? 1 : 0; });
        std::this_thread::sleep_for(tenu);
        fait = 1;
        if (tenu.count() > 0)
        {
            // A sleeper wakes only as the lock is let go: it must find its work done and not keep the lock.
            verrou.unlock();
            servi.join();
            EXPECT_EQ(resultat, 0);
            EXPECT_TRUE(verrou.try_lock()) << "the lock was left held";
        }
        else
        {
            servi.join();
            EXPECT_EQ(resultat, 0) << "left while the lock is still held";
        }
        verrou.unlock();

        std::thread pasServi([&] { resultat = verrou.lock_sauf(fait, 2) ? 1 : 0; });
        pasServi.join();
        EXPECT_EQ(resultat, 1);
        EXPECT_FALSE(verrou.try_lock()) << "the waiter keeps the lock it took";
    }
}

} // namespace
