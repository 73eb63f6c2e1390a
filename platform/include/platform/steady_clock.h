#pragma once

#include "platform/clock.h"

namespace platform
{

// Real time: the monotonic clock for ticks and waits, the system clock for dates.
class SteadyClock : public Clock
{
  public:
    std::uint64_t nowMs() const override;
    std::chrono::system_clock::time_point wallTime() const override;
    void sleep(std::chrono::milliseconds duration) override;
    bool waitFor(std::unique_lock<std::mutex>& lock, std::condition_variable& condition,
                 std::chrono::milliseconds timeout, const std::function<bool()>& ready) override;
    bool waitUntil(std::unique_lock<std::mutex>& lock, std::condition_variable& condition,
                   std::uint64_t deadlineMs, const std::function<bool()>& ready) override;
};

} // namespace platform
