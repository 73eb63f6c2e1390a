#include "platform/timer.h"

#include "platform/clock.h"
#include "platform/thread.h"
#include "platform/window.h"

#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <utility>

namespace platform
{
namespace
{

// One running timer: a thread waiting on the clock between posts.
class RunningTimer
{
  public:
    RunningTimer(HWND window, std::uintptr_t id, std::chrono::milliseconds elapse)
        : m_clock(current_clock()), m_start(m_clock.nowMs()),
          m_thread([this, window, id, elapse] { return run(window, id, elapse); })
    {
    }

    ~RunningTimer()
    {
        {
            std::lock_guard lock(m_mutex);
            m_stop = true;
            // The waiter must see the stop before virtual time may pass.
            m_clock.noteSignal(&m_wake);
        }
        m_wake.notify_all();
        m_thread.join();
    }

    RunningTimer(const RunningTimer&) = delete;
    RunningTimer& operator=(const RunningTimer&) = delete;

  private:
    // Ticks count from when the timer was set, not from when its thread got
    // going; a tick that comes late is not made up for.
    DWORD run(HWND window, std::uintptr_t id, std::chrono::milliseconds elapse)
    {
        const auto period = static_cast<std::uint64_t>(elapse.count());
        std::uint64_t next = m_start + period;
        std::unique_lock lock(m_mutex);
        for (;;)
        {
            // To the tick's own time: time may move between a reading and the wait.
            if (m_clock.waitUntil(lock, m_wake, next, [this] { return m_stop; }))
                break;
            lock.unlock();
            // A tick the window has not read yet stands for the ones after it.
            const bool posted = WindowRegistry::instance().postOnce(window, WM_TIMER, id, 0);
            lock.lock();
            // A destroyed window ends its timers; a full queue only skips a tick.
            if (!posted && !WindowRegistry::instance().isWindow(window))
                break;
            next += period;
            if (const std::uint64_t after = m_clock.nowMs(); next <= after)
                next = after + period;
        }
        return 0;
    }

    Clock& m_clock;
    const std::uint64_t m_start;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_stop = false;
    Thread m_thread;
};

class TimerTable
{
  public:
    static TimerTable& instance()
    {
        static TimerTable table;
        return table;
    }

    bool set(HWND window, std::uintptr_t id, std::chrono::milliseconds elapse)
    {
        if (!WindowRegistry::instance().isWindow(window))
            return false;
        // Win32 takes a zero elapse as its minimum.
        if (elapse.count() < 1)
            elapse = std::chrono::milliseconds(1);
        std::unique_ptr<RunningTimer> replaced = take(window, id);
        replaced.reset();
        auto timer = std::make_unique<RunningTimer>(window, id, elapse);
        std::lock_guard lock(m_mutex);
        m_timers[{window, id}] = std::move(timer);
        return true;
    }

    bool kill(HWND window, std::uintptr_t id)
    {
        std::unique_ptr<RunningTimer> timer = take(window, id);
        return timer != nullptr;
    }

  private:
    // Taken out under the lock, stopped outside it: a stopping timer may be posting.
    std::unique_ptr<RunningTimer> take(HWND window, std::uintptr_t id)
    {
        std::lock_guard lock(m_mutex);
        auto it = m_timers.find({window, id});
        if (it == m_timers.end())
            return nullptr;
        std::unique_ptr<RunningTimer> timer = std::move(it->second);
        m_timers.erase(it);
        return timer;
    }

    std::mutex m_mutex;
    std::map<std::pair<HWND, std::uintptr_t>, std::unique_ptr<RunningTimer>> m_timers;
};

} // namespace

bool set_timer(HWND window, std::uintptr_t id, std::chrono::milliseconds elapse)
{
    return TimerTable::instance().set(window, id, elapse);
}

bool kill_timer(HWND window, std::uintptr_t id)
{
    return TimerTable::instance().kill(window, id);
}

} // namespace platform

extern "C" std::uintptr_t SetTimer(HWND window, std::uintptr_t id, UINT elapse, void* timerProc)
{
    if (timerProc != nullptr)
        return 0;
    try
    {
        return platform::set_timer(window, id, std::chrono::milliseconds(elapse)) ? id : 0;
    }
    catch (...)
    {
        return 0;
    }
}

extern "C" BOOL KillTimer(HWND window, std::uintptr_t id)
{
    try
    {
        return platform::kill_timer(window, id) ? TRUE : FALSE;
    }
    catch (...)
    {
        return FALSE;
    }
}
