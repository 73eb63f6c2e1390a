#include "platform/virtual_clock.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <limits>
#include <pthread.h>
#include <unistd.h>

namespace platform
{
namespace
{

constexpr std::uint64_t kNoDeadline = std::numeric_limits<std::uint64_t>::max();
constexpr auto kPoll = std::chrono::milliseconds(2);

// The thread's state letter as the kernel shows it ("R" running or waiting for a processor, "S"
// sleeping...), or 0 once it is gone.
char kernel_state(pid_t tid)
{
    char path[64];
    std::snprintf(path, sizeof path, "/proc/self/task/%d/stat", static_cast<int>(tid));
    std::FILE* file = std::fopen(path, "re");
    if (!file)
        return false; // gone
    char stat[512];
    const std::size_t length = std::fread(stat, 1, sizeof stat - 1, file);
    std::fclose(file);
    stat[length] = '\0';
    // "tid (name) S ...": the name may hold anything, the state follows its last parenthesis.
    const char* end = std::strrchr(stat, ')');
    if (!end || end[1] != ' ')
        return 0;
    return end[2];
}

// Running, waiting for a processor, or in a short uninterruptible wait (disk): the thread goes on
// without anyone's help.
bool kernel_runnable(pid_t tid)
{
    const char state = kernel_state(tid);
    return state == 'R' || state == 'D';
}

std::int64_t cpu_ns(clockid_t cpu)
{
    timespec time{};
    if (::clock_gettime(cpu, &time) != 0)
        return -1;
    return static_cast<std::int64_t>(time.tv_sec) * 1'000'000'000 + time.tv_nsec;
}

} // namespace

VirtualClock::KernelThread VirtualClock::KernelThread::self()
{
    thread_local const KernelThread me = []
    {
        KernelThread thread;
        thread.tid = ::gettid();
        if (::pthread_getcpuclockid(::pthread_self(), &thread.cpu) != 0)
            thread.cpu = -1;
        return thread;
    }();
    return me;
}

VirtualClock::VirtualClock(std::uint64_t startMs, std::chrono::system_clock::time_point wallStart,
                           std::chrono::milliseconds stallGrace)
    : m_now(startMs), m_start(startMs), m_wallStart(wallStart), m_stallGrace(stallGrace),
      m_movedAt(std::chrono::steady_clock::now())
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
    m_movedAt = std::chrono::steady_clock::now();
    noteProgress();
}

void VirtualClock::noteProgress()
{
    m_stallSince.reset();
}

void VirtualClock::noteSelf()
{
    auto it = m_registered.find(std::this_thread::get_id());
    if (it != m_registered.end() && !it->second.kernel)
        it->second.kernel = KernelThread::self();
}

void VirtualClock::registerThread(std::thread::id thread)
{
    std::lock_guard guard(m_mutex);
    ++m_registered[thread].count;
    m_outsiders.erase(thread);
    noteSelf();
    noteProgress();
}

void VirtualClock::unregisterThread(std::thread::id thread)
{
    std::lock_guard guard(m_mutex);
    auto it = m_registered.find(thread);
    if (it != m_registered.end() && --it->second.count == 0)
        m_registered.erase(it);
    noteProgress();
}

void VirtualClock::threadStarted()
{
    std::lock_guard guard(m_mutex);
    noteSelf();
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
    noteSelf();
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
    m_outsiders.erase(std::this_thread::get_id());
    return m_waiters.emplace(deadline,
                             Waiter{std::this_thread::get_id(), condition, false, KernelThread::self()});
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
    if (m_registered.count(waiter->second.thread) == 0)
        m_outsiders[waiter->second.thread] = waiter->second.kernel;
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
    const auto realNow = std::chrono::steady_clock::now();
    if (!allBlocked || !allSettled)
    {
        if (!m_stallSince)
        {
            startStall(realNow);
            return;
        }
        if (realNow - *m_stallSince < m_stallGrace)
            return;
        // A thread that works slowly on a loaded machine is no stall: look again a grace later.
        if (activeThreadsWorked())
        {
            startStall(realNow);
            return;
        }
    }
    const std::uint64_t earliest = m_waiters.begin()->first;
    const std::uint64_t now = m_now.load();
    if (earliest > now)
    {
        if (realNow < m_movedAt + std::chrono::milliseconds(earliest - now) && outsiderRunning())
            return;
        m_now.store(earliest);
        m_movedAt = realNow;
    }
    noteProgress();
}

bool VirtualClock::outsiderRunning()
{
    // With no registered thread nobody waits for anyone: each sleep jumps at once, as before.
    if (m_registered.empty())
        return false;
    bool running = false;
    for (auto it = m_outsiders.begin(); it != m_outsiders.end();)
    {
        const char state = kernel_state(it->second.tid);
        if (state == 0)
        {
            it = m_outsiders.erase(it);
            continue;
        }
        running = running || state == 'R' || state == 'D';
        ++it;
    }
    return running;
}

std::vector<std::optional<VirtualClock::KernelThread>> VirtualClock::activeThreads() const
{
    std::vector<std::optional<KernelThread>> threads;
    for (const auto& [id, participant] : m_registered)
        if (m_blocked.count(id) == 0)
            threads.push_back(participant.kernel);
    for (const auto& [deadline, waiter] : m_waiters)
        if (waiter.stale)
            threads.emplace_back(waiter.kernel);
    return threads;
}

void VirtualClock::startStall(std::chrono::steady_clock::time_point realNow)
{
    m_stallSince = realNow;
    m_stallCpuNs.clear();
    for (const auto& thread : activeThreads())
        if (thread)
            m_stallCpuNs[thread->tid] = cpu_ns(thread->cpu);
}

bool VirtualClock::activeThreadsWorked() const
{
    const std::int64_t busyNs =
        std::chrono::duration_cast<std::chrono::nanoseconds>(m_stallGrace).count() / 10;
    for (const auto& thread : activeThreads())
    {
        if (!thread || kernel_runnable(thread->tid))
            return true;
        auto before = m_stallCpuNs.find(thread->tid);
        const std::int64_t now = cpu_ns(thread->cpu);
        if (before != m_stallCpuNs.end() && before->second >= 0 && now - before->second >= busyNs)
            return true;
    }
    return false;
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
