#include "platform/virtual_clock.h"

#include <algorithm>
#include <limits>

namespace platform
{
namespace
{

constexpr std::uint64_t kNoDeadline = std::numeric_limits<std::uint64_t>::max();
constexpr auto kPoll = std::chrono::milliseconds(2);

} // namespace

VirtualClock::VirtualClock(std::uint64_t startMs, std::chrono::system_clock::time_point wallStart,
                           std::chrono::milliseconds stallGrace)
    : m_now(startMs), m_start(startMs), m_wallStart(wallStart), m_stallGrace(stallGrace)
{
}

std::chrono::system_clock::time_point VirtualClock::defaultWallStart()
{
    return std::chrono::sys_days{std::chrono::year{2026} / 1 / 1};
}

std::chrono::system_clock::time_point VirtualClock::wallTime() const
{
    return m_wallStart + std::chrono::milliseconds(m_now.load() - m_start);
}

std::uint64_t VirtualClock::nowMs() const
{
    std::uint64_t step = m_tickOnRead.load();
    return step ? m_now.fetch_add(step) : m_now.load();
}

void VirtualClock::setTickOnRead(std::chrono::milliseconds step)
{
    m_tickOnRead.store(step.count() > 0 ? static_cast<std::uint64_t>(step.count()) : 0);
}

void VirtualClock::advance(std::chrono::milliseconds duration)
{
    if (duration.count() > 0)
        m_now += static_cast<std::uint64_t>(duration.count());
    std::lock_guard guard(m_mutex);
    noteProgress();
}

void VirtualClock::noteProgress()
{
    m_stallSince.reset();
}

void VirtualClock::registerThread(std::thread::id thread)
{
    std::lock_guard guard(m_mutex);
    ++m_registered[thread];
    noteProgress();
}

void VirtualClock::unregisterThread(std::thread::id thread)
{
    {
        std::lock_guard guard(m_mutex);
        auto it = m_registered.find(thread);
        if (it != m_registered.end() && --it->second == 0)
            m_registered.erase(it);
        noteProgress();
    }
}

void VirtualClock::markBlocked(bool blocked)
{
    auto id = std::this_thread::get_id();
    if (blocked)
    {
        ++m_blocked[id];
    }
    else
    {
        auto it = m_blocked.find(id);
        if (it != m_blocked.end() && --it->second == 0)
            m_blocked.erase(it);
    }
    noteProgress();
}

void VirtualClock::enterBlocked()
{
    {
        std::lock_guard guard(m_mutex);
        markBlocked(true);
    }
    tryAdvance();
}

void VirtualClock::leaveBlocked()
{
    std::lock_guard guard(m_mutex);
    markBlocked(false);
}

VirtualClock::Deadlines::iterator VirtualClock::beginWait(std::uint64_t deadline,
                                                          const std::condition_variable* condition)
{
    std::lock_guard guard(m_mutex);
    markBlocked(true);
    return m_waiters.emplace(deadline, Waiter{std::this_thread::get_id(), condition, false});
}

void VirtualClock::noteSignal(const std::condition_variable* condition)
{
    std::lock_guard guard(m_mutex);
    for (auto& [deadline, waiter] : m_waiters)
        if (waiter.condition == condition)
            waiter.stale = true;
}

void VirtualClock::endWait(Deadlines::iterator waiter)
{
    std::lock_guard guard(m_mutex);
    m_waiters.erase(waiter);
    markBlocked(false);
}

void VirtualClock::tryAdvance(std::optional<Deadlines::iterator> looked)
{
    std::lock_guard guard(m_mutex);
    if (looked)
        (*looked)->second.stale = false;
    if (m_waiters.empty() || m_waiters.begin()->first == kNoDeadline)
        return;
    bool allBlocked = std::all_of(m_registered.begin(), m_registered.end(),
                                  [&](const auto& entry) { return m_blocked.count(entry.first) != 0; });
    // A woken waiter that has not run yet may still act at the present time.
    bool allSettled = std::none_of(m_waiters.begin(), m_waiters.end(),
                                   [](const auto& entry) { return entry.second.stale; });
    if (!allBlocked || !allSettled)
    {
        auto realNow = std::chrono::steady_clock::now();
        if (!m_stallSince)
        {
            m_stallSince = realNow;
            return;
        }
        if (realNow - *m_stallSince < m_stallGrace)
            return;
    }
    std::uint64_t earliest = m_waiters.begin()->first;
    if (earliest > m_now.load())
        m_now.store(earliest);
    noteProgress();
}

void VirtualClock::sleep(std::chrono::milliseconds duration)
{
    if (duration.count() <= 0)
    {
        std::this_thread::yield();
        return;
    }
    std::mutex mutex;
    std::condition_variable never;
    std::unique_lock lock(mutex);
    waitFor(lock, never, duration, [] { return false; });
}

bool VirtualClock::waitFor(std::unique_lock<std::mutex>& lock, std::condition_variable& condition,
                           std::chrono::milliseconds timeout, const std::function<bool()>& ready)
{
    if (ready())
        return true;
    if (timeout.count() <= 0)
        return false;
    std::uint64_t deadline = kNoDeadline;
    if (timeout != kForever)
        deadline = m_now.load() + static_cast<std::uint64_t>(timeout.count());

    auto waiter = beginWait(deadline, &condition);
    struct EndWait
    {
        VirtualClock& clock;
        Deadlines::iterator waiter;
        ~EndWait() { clock.endWait(waiter); }
    } end{*this, waiter};

    // The condition is checked before any jump, so a satisfied waiter never pushes time on.
    for (;;)
    {
        if (ready())
            return true;
        if (m_now.load() >= deadline)
            return false;
        tryAdvance(waiter);
        if (m_now.load() >= deadline)
            continue;
        if (deadline == kNoDeadline)
            condition.wait(lock);
        else
            condition.wait_for(lock, kPoll);
    }
}

} // namespace platform
