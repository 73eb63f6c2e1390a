/*
 * Sends a wait to pauseFor() when the clock is a VirtualClock and to the ordinary waitFor()
 * otherwise, with the same lock, condition and stop test.
 */
#include "platform/pause.h"

#include "platform/virtual_clock.h"

namespace platform
{

bool pause_for(Clock& clock, std::unique_lock<std::mutex>& lock, std::condition_variable& condition,
               std::chrono::milliseconds duration, const std::function<bool()>& stop)
{
    if (auto* virtualClock = dynamic_cast<VirtualClock*>(&clock))
        return virtualClock->pauseFor(lock, condition, duration, stop);
    return clock.waitFor(lock, condition, duration, stop);
}

} // namespace platform
