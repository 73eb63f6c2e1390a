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

} // namespace
