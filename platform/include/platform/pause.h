#pragma once

#include "platform/clock.h"

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>

namespace platform
{

// A pause on clock between two passes of a thread's work: it waits
// as Clock::waitFor, but stop() only cuts it short and its time-out is its
// normal end, never a failure. A virtual clock may therefore end it on time
// while other threads work (VirtualClock::setPauseSpeed). Returns stop().
bool pause_for(Clock& clock, std::unique_lock<std::mutex>& lock, std::condition_variable& condition,
               std::chrono::milliseconds duration, const std::function<bool()>& stop);

} // namespace platform
