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
// A timed waiter looks again after this much real time even if nobody woke it: the safety net for a
// wake-up that could not reach it.
constexpr auto kSafetyNet = std::chrono::milliseconds(250);
// How often a thread that moved time tries again to reach a waiter whose lock was taken (by the
// waiter itself on its way into its wait, as a rule) before it wakes it without the lock: the first
// tries yield, the later ones sleep a little, so that a lock held a while costs no processor.
constexpr int kReachAttempts = 1000;
constexpr int kReachYields = 16;
constexpr auto kReachBackoff = std::chrono::microseconds(50);
// How often a timed waiter looks again while readings move time: they wake it without its lock.
constexpr auto kReadingPoll = std::chrono::milliseconds(2);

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
                           std::chrono::milliseconds stallGrace, std::chrono::milliseconds outsiderGrace)
    : m_now(startMs), m_start(startMs), m_wallStart(wallStart), m_stallGrace(stallGrace),
      m_outsiderGrace(outsiderGrace), m_movedAt(std::chrono::steady_clock::now())
{
}

std::chrono::system_clock::time_point VirtualClock::defaultWallStart()
{
    return std::chrono::sys_days{std::chrono::year{2026} / 1 / 1};
}

void VirtualClock::shiftWallTime(std::chrono::milliseconds shift)
{
    m_wallShiftMs += shift.count();
}

std::chrono::system_clock::time_point VirtualClock::wallTime() const
{
    return m_wallStart + std::chrono::milliseconds(m_now.load() - m_start) +
           std::chrono::milliseconds(m_wallShiftMs.load());
}

std::uint64_t VirtualClock::nowMs() const
{
    std::uint64_t step = m_tickOnRead.load();
    if (!step)
        return m_now.load();
    const std::uint64_t read = m_now.fetch_add(step);
    // A reading that moves time past a waiter's deadline wakes it, as a jump does, but without the
    // waiter's lock: the reader may hold it (a message queue stamps a message under its own lock).
    // The clock is only ever used through a non-const reference; the reading is const for Clock's sake.
    if (read + step >= m_earliest.load())
        const_cast<VirtualClock*>(this)->notifyDue();
    return read;
}

void VirtualClock::setTickOnRead(std::chrono::milliseconds step)
{
    m_tickOnRead.store(step.count() > 0 ? static_cast<std::uint64_t>(step.count()) : 0);
}

void VirtualClock::advance(std::chrono::milliseconds duration)
{
    if (duration.count() > 0)
        m_now += static_cast<std::uint64_t>(duration.count());
    {
        std::lock_guard guard(m_mutex);
        m_movedAt = std::chrono::steady_clock::now();
        noteProgress();
    }
    wakeDue(nullptr);
}

void VirtualClock::setPauseSpeed(unsigned speed)
{
    m_pauseSpeed.store(speed);
}

std::uint64_t VirtualClock::wakeups() const
{
    return m_wakeups.load();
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
    {
        std::lock_guard guard(m_mutex);
        auto it = m_registered.find(thread);
        if (it != m_registered.end() && --it->second.count == 0)
            m_registered.erase(it);
        noteProgress();
    }
    // The last thread time waited for may have gone.
    tryAdvance(nullptr);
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
    tryAdvance(nullptr);
}

void VirtualClock::leaveBlocked()
{
    std::lock_guard guard(m_mutex);
    markBlocked(false);
}

VirtualClock::Deadlines::iterator VirtualClock::beginWait(std::uint64_t deadline,
                                                          std::unique_lock<std::mutex>& lock,
                                                          std::condition_variable& condition, bool pause,
                                                          std::atomic<bool>& armed)
{
    std::lock_guard guard(m_mutex);
    markBlocked(true);
    m_outsiders.erase(std::this_thread::get_id());
    Waiter waiter;
    waiter.thread = std::this_thread::get_id();
    waiter.condition = &condition;
    waiter.mutex = lock.mutex();
    waiter.serial = ++m_serial;
    waiter.kernel = KernelThread::self();
    waiter.pause = pause;
    waiter.armed = &armed;
    waiter.since = std::chrono::steady_clock::now();
    auto it = m_waiters.emplace(deadline, waiter);
    m_earliest.store(m_waiters.begin()->first);
    return it;
}

void VirtualClock::noteSignal(const std::condition_variable* condition)
{
    std::lock_guard guard(m_mutex);
    for (auto& [deadline, waiter] : m_waiters)
        if (waiter.condition == condition)
            waiter.stale = true;
}

void VirtualClock::endWait(Deadlines::iterator waiter, std::mutex* held)
{
    {
        std::lock_guard guard(m_mutex);
        const auto thread = waiter->second.thread;
        m_waiters.erase(waiter);
        m_earliest.store(m_waiters.empty() ? kNoDeadline : m_waiters.begin()->first);
        markBlocked(false);
        // Time does not wait for an unregistered thread, but it is not pushed on the moment that
        // thread leaves its wait either: it gets a moment to act on what it saw, or to wait again. The
        // first waiter looks again when that moment ends.
        if (m_registered.count(thread) == 0)
        {
            const auto realNow = std::chrono::steady_clock::now();
            m_outsiders[thread] =
                Outsider{KernelThread::self(), m_registered.empty() ? realNow : realNow + m_outsiderGrace};
            if (!m_registered.empty())
            {
                for (auto& [deadline, first] : m_waiters)
                {
                    if (deadline != kNoDeadline && first.thread != thread)
                        reach(first, held);
                    break;
                }
                return;
            }
        }
    }
    // A woken waiter that leaves no longer holds time: the others may go on.
    tryAdvance(held);
}

std::chrono::steady_clock::time_point VirtualClock::tryAdvance(std::mutex* held,
                                                               std::optional<Deadlines::iterator> looked)
{
    std::vector<std::uint64_t> missed;
    // While readings move time they wake waiters without their lock: a wake-up may fall before a wait.
    auto lookAgain = std::chrono::steady_clock::now() + (m_tickOnRead.load() ? kReadingPoll : kSafetyNet);
    {
        std::lock_guard guard(m_mutex);
        if (looked)
            (*looked)->second.stale = false;
        const Advance advance = advanceLocked();
        if (advance.lookAgain)
            lookAgain = std::min(lookAgain, *advance.lookAgain);
        if (looked)
            (*looked)->second.looksAt = lookAgain;
        wakeDueLocked(held, missed, advance.pausesEndAt);
    }
    reachMissed(std::move(missed), held);
    return lookAgain;
}

void VirtualClock::notifyDue()
{
    std::lock_guard guard(m_mutex);
    const std::uint64_t now = m_now.load();
    for (auto it = m_waiters.begin(); it != m_waiters.end() && it->first <= now; ++it)
        if (!it->second.woken && it->second.thread != std::this_thread::get_id())
            it->second.condition->notify_all();
}

void VirtualClock::wakeDue(std::mutex* held)
{
    std::vector<std::uint64_t> missed;
    {
        std::lock_guard guard(m_mutex);
        wakeDueLocked(held, missed, std::nullopt);
    }
    reachMissed(std::move(missed), held);
}

bool VirtualClock::reachOrLeave(Waiter& waiter, std::mutex* held, bool askKernel)
{
    if (reach(waiter, held))
        return true;
    // Its lock is taken. A waiter that has not yet made its last look at the time before it waits
    // will see the new time on its own.
    if (!waiter.armed->load())
        return true;
    // One asleep in the kernel is inside its wait (nothing else blocks between that look and the
    // wait): the notification reaches it without the lock.
    if (askKernel && kernel_state(waiter.kernel.tid) == 'S')
    {
        waiter.condition->notify_all();
        return true;
    }
    return false;
}

bool VirtualClock::reach(Waiter& waiter, std::mutex* held)
{
    // Holding the waiter's lock proves it is inside its wait (or has yet to look at the time), so
    // the notification cannot fall between its last look and its wait.
    if (waiter.mutex != held)
    {
        if (!waiter.mutex->try_lock())
            return false;
        waiter.condition->notify_all();
        waiter.mutex->unlock();
    }
    else
    {
        waiter.condition->notify_all();
    }
    return true;
}

void VirtualClock::wakeDueLocked(std::mutex* held, std::vector<std::uint64_t>& missed,
                                 std::optional<std::chrono::steady_clock::time_point> pausesEndAt)
{
    if (m_waiters.empty())
        return;
    const std::uint64_t now = m_now.load();
    const std::uint64_t earliest = m_waiters.begin()->first;
    const auto self = std::this_thread::get_id();
    for (auto it = m_waiters.begin(); it != m_waiters.end() && (it->first <= now || it->first == earliest);
         ++it)
    {
        Waiter& waiter = it->second;
        if (waiter.thread == self)
            continue;
        if (it->first <= now)
        {
            if (waiter.woken)
                continue;
            if (reachOrLeave(waiter, held, false))
                waiter.woken = true;
            else
                missed.push_back(waiter.serial);
        }
        // A pause that would look again later than its end: it looks now and waits for the right
        // time (one that holds its lock is about to look anyway).
        else if (pausesEndAt && waiter.looksAt > *pausesEndAt && reach(waiter, held))
        {
            waiter.looksAt = *pausesEndAt;
        }
    }
}

void VirtualClock::reachMissed(std::vector<std::uint64_t> missed, std::mutex* held)
{
    // Each try leaves m_mutex free, so that a waiter holding its lock can get into its wait or out of it.
    for (int attempt = 0; !missed.empty(); ++attempt)
    {
        if (attempt < kReachYields)
            std::this_thread::yield();
        else
            std::this_thread::sleep_for(kReachBackoff);
        std::lock_guard guard(m_mutex);
        std::erase_if(missed,
                      [&](std::uint64_t serial)
                      {
                          auto it =
                              std::find_if(m_waiters.begin(), m_waiters.end(),
                                           [&](const auto& entry) { return entry.second.serial == serial; });
                          if (it == m_waiters.end() || it->second.woken)
                              return true;
                          if (attempt + 1 < kReachAttempts)
                          {
                              it->second.woken = reachOrLeave(it->second, held, attempt >= kReachYields);
                              return it->second.woken;
                          }
                          // Its lock stays taken: woken without it, the safety net covers a waiter not yet
                          // waiting.
                          it->second.condition->notify_all();
                          return true;
                      });
    }
}

std::optional<std::chrono::steady_clock::time_point> VirtualClock::pausesEndAt() const
{
    const unsigned speed = m_pauseSpeed.load();
    const std::uint64_t earliest = m_waiters.begin()->first;
    if (speed == 0 || earliest == kNoDeadline)
        return std::nullopt;
    // Each pause lasts its time at that speed from its start, or from the last move of time.
    auto from = m_movedAt;
    for (auto it = m_waiters.begin(); it != m_waiters.end() && it->first == earliest; ++it)
    {
        if (!it->second.pause)
            return std::nullopt; // a time-out that may be a failure: it waits for the work
        from = std::max(from, it->second.since);
    }
    const std::uint64_t now = m_now.load();
    const std::uint64_t left = earliest > now ? earliest - now : 0;
    return from + std::chrono::microseconds(left * 1000 / speed);
}

VirtualClock::Advance VirtualClock::advanceLocked()
{
    if (m_waiters.empty() || m_waiters.begin()->first == kNoDeadline)
        return {};
    const auto realNow = std::chrono::steady_clock::now();
    if (!m_registered.empty())
    {
        std::optional<std::chrono::steady_clock::time_point> holdUntil;
        for (const auto& [thread, outsider] : m_outsiders)
            if (outsider.holdsUntil > realNow && (!holdUntil || outsider.holdsUntil < *holdUntil))
                holdUntil = outsider.holdsUntil;
        if (holdUntil)
            return {holdUntil, std::nullopt};
    }
    bool allBlocked = std::all_of(m_registered.begin(), m_registered.end(),
                                  [&](const auto& entry) { return m_blocked.count(entry.first) != 0; });
    // A woken waiter that has not run yet may still act at the present time.
    bool allSettled = std::none_of(m_waiters.begin(), m_waiters.end(),
                                   [](const auto& entry) { return entry.second.stale; });
    if (!allBlocked || !allSettled)
    {
        if (const auto end = pausesEndAt())
        {
            if (realNow < *end)
                return {end, end};
        }
        else if (!m_stallSince)
        {
            startStall(realNow);
            return {*m_stallSince + m_stallGrace, std::nullopt};
        }
        else if (realNow - *m_stallSince < m_stallGrace)
        {
            return {*m_stallSince + m_stallGrace, std::nullopt};
        }
        // A thread that works slowly on a loaded machine is no stall: look again a grace later.
        else if (activeThreadsWorked())
        {
            startStall(realNow);
            return {*m_stallSince + m_stallGrace, std::nullopt};
        }
    }
    const std::uint64_t earliest = m_waiters.begin()->first;
    const std::uint64_t now = m_now.load();
    if (earliest > now)
    {
        const unsigned speed = std::max(1u, m_pauseSpeed.load());
        const auto due = m_movedAt + std::chrono::microseconds((earliest - now) * 1000 / speed);
        if (realNow < due && outsiderRunning())
            return {due, std::nullopt};
        m_now.store(earliest);
        m_movedAt = realNow;
    }
    noteProgress();
    return {};
}

bool VirtualClock::outsiderRunning()
{
    // With no registered thread nobody waits for anyone: each sleep jumps at once, as before.
    if (m_registered.empty())
        return false;
    bool running = false;
    for (auto it = m_outsiders.begin(); it != m_outsiders.end();)
    {
        const char state = kernel_state(it->second.kernel.tid);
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
    wait(
        lock, never, duration, [] { return false; }, true);
}

bool VirtualClock::waitFor(std::unique_lock<std::mutex>& lock, std::condition_variable& condition,
                           std::chrono::milliseconds timeout, const std::function<bool()>& ready)
{
    return wait(lock, condition, timeout, ready, false);
}

bool VirtualClock::waitUntil(std::unique_lock<std::mutex>& lock, std::condition_variable& condition,
                             std::uint64_t deadlineMs, const std::function<bool()>& ready)
{
    return waitToDeadline(lock, condition, std::min(deadlineMs, kNoDeadline - 1), ready, false);
}

bool VirtualClock::pauseFor(std::unique_lock<std::mutex>& lock, std::condition_variable& condition,
                            std::chrono::milliseconds duration, const std::function<bool()>& stop)
{
    return wait(lock, condition, duration, stop, true);
}

bool VirtualClock::wait(std::unique_lock<std::mutex>& lock, std::condition_variable& condition,
                        std::chrono::milliseconds timeout, const std::function<bool()>& ready, bool pause)
{
    if (timeout.count() <= 0)
        return ready();
    std::uint64_t deadline = kNoDeadline;
    if (timeout != kForever)
        deadline = m_now.load() + static_cast<std::uint64_t>(timeout.count());
    return waitToDeadline(lock, condition, deadline, ready, pause);
}

bool VirtualClock::waitToDeadline(std::unique_lock<std::mutex>& lock, std::condition_variable& condition,
                                  std::uint64_t deadline, const std::function<bool()>& ready, bool pause)
{
    if (ready())
        return true;
    if (m_now.load() >= deadline)
        return false;

    // Set from the waiter's last look at the time until its wait has ended: a thread that moves time
    // while the waiter's lock is taken knows whether the waiter will still see the new time.
    std::atomic<bool> armed{false};
    auto waiter = beginWait(deadline, lock, condition, pause, armed);
    struct EndWait
    {
        VirtualClock& clock;
        Deadlines::iterator waiter;
        std::mutex* held;
        ~EndWait() { clock.endWait(waiter, held); }
    } end{*this, waiter, lock.mutex()};

    // The condition is checked before any jump, so a satisfied waiter never pushes time on. Whoever
    // moves time to the deadline wakes the waiter; it looks again on its own only to see whether
    // time is stalled, or as a safety net.
    for (;;)
    {
        if (ready())
            return true;
        if (m_now.load() >= deadline)
            return false;
        const auto lookAgain = tryAdvance(lock.mutex(), waiter);
        // The mark comes before the look: a time move after the look finds it set and notifies.
        armed.store(true);
        if (m_now.load() >= deadline)
        {
            armed.store(false);
            continue;
        }
        if (deadline == kNoDeadline)
            condition.wait(lock);
        else
            condition.wait_until(lock, lookAgain);
        armed.store(false);
        ++m_wakeups;
    }
}

} // namespace platform
