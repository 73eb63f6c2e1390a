/*
 * Supplies the time behind the Win32-shaped calls at the end: Sleep, GetTickCount and
 * GetTickCount64 go through current_clock(), which is the installed clock or else one steady clock
 * for the process. Durations and deadlines come from the monotonic clock, and only wallTime(),
 * which local_time() reads, follows changes of the system time.
 */
#include "platform/clock.h"
#include "platform/steady_clock.h"

#include <atomic>
#include <thread>

namespace platform
{
namespace
{

// Never destroyed: a program that ends through exit() (Qt does when its display goes away) still has
// threads that read the time while the statics are destroyed.
SteadyClock& steady()
{
    static SteadyClock& clock = *new SteadyClock;
    return clock;
}

std::atomic<Clock*> g_clock{nullptr};

} // namespace

Clock& current_clock()
{
    Clock* installed = g_clock.load();
    return installed ? *installed : steady();
}

Clock* install_clock(Clock* clock)
{
    return g_clock.exchange(clock);
}

// Fills a struct of its own through localtime_r, so threads do not share the static buffer of
// localtime.
std::tm local_time()
{
    std::time_t seconds = std::chrono::system_clock::to_time_t(current_clock().wallTime());
    std::tm out{};
    ::localtime_r(&seconds, &out);
    return out;
}

std::uint64_t SteadyClock::nowMs() const
{
    auto since = std::chrono::steady_clock::now().time_since_epoch();
    return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(since).count());
}

std::chrono::system_clock::time_point SteadyClock::wallTime() const
{
    return std::chrono::system_clock::now();
}

void SteadyClock::sleep(std::chrono::milliseconds duration)
{
    if (duration == kForever)
    {
        for (;;)
            std::this_thread::sleep_for(std::chrono::hours(24));
    }
    // A zero duration still gives up the rest of the time slice.
    if (duration.count() <= 0)
        std::this_thread::yield();
    else
        std::this_thread::sleep_for(duration);
}

// The result is the last value of ready, so a condition met just at the time-out still counts as
// success. The caller must hold the lock, which is held again on return.
bool SteadyClock::waitFor(std::unique_lock<std::mutex>& lock, std::condition_variable& condition,
                          std::chrono::milliseconds timeout, const std::function<bool()>& ready)
{
    if (timeout == kForever)
    {
        condition.wait(lock, ready);
        return true;
    }
    return condition.wait_until(lock, std::chrono::steady_clock::now() + timeout, ready);
}

// The deadline is on the scale of nowMs(), not a duration.
bool SteadyClock::waitUntil(std::unique_lock<std::mutex>& lock, std::condition_variable& condition,
                            std::uint64_t deadlineMs, const std::function<bool()>& ready)
{
    // A later deadline would overflow when converted to the clock's own ticks. With 64-bit
    // nanoseconds the limit is 9223372036854 ms, and anything from there on waits without end.
    const auto latest =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::duration::max());
    if (deadlineMs >= static_cast<std::uint64_t>(latest.count()))
    {
        condition.wait(lock, ready);
        return true;
    }
    const std::chrono::steady_clock::time_point deadline{std::chrono::milliseconds(deadlineMs)};
    return condition.wait_until(lock, deadline, ready);
}

} // namespace platform

extern "C" void Sleep(DWORD milliseconds)
{
    auto& clock = platform::current_clock();
    // INFINITE has to be mapped, or it would be a sleep of 4294967295 ms, about 49.7 days.
    clock.sleep(milliseconds == INFINITE ? platform::Clock::kForever
                                         : std::chrono::milliseconds(milliseconds));
}

extern "C" DWORD GetTickCount()
{
    // Keeps the low 32 bits, so 4294967301 ms reads as 5. Differences stay right across the wrap
    // in unsigned DWORD arithmetic.
    return static_cast<DWORD>(platform::current_clock().nowMs() & 0xFFFFFFFFu);
}

extern "C" std::uint64_t GetTickCount64()
{
    return platform::current_clock().nowMs();
}
