#include "platform/row_slices.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <unistd.h>

namespace platform::detail
{

namespace
{

// The row threads beside the calling one.
constexpr std::uint32_t HELPERS = 3;

// Threads that wait for slices of rows. They live as long as the process (the pool is never
// destroyed), so that no pass at exit finds them gone.
class RowThreads
{
  public:
    bool run(std::uint32_t count, const std::function<void(std::uint32_t)>& slice)
    {
        if (count < 2 || count - 1 > HELPERS || m_busy.exchange(true))
            return false;
        struct Release
        {
            std::atomic<bool>& busy;
            ~Release() { busy.store(false); }
        } release{m_busy};
        // A forked child has none of the parent's threads.
        if (::getpid() != m_pid || !start(count - 1))
            return false;
        {
            std::lock_guard lock(m_mutex);
            m_slice = &slice;
            m_next = 1;
            m_count = count;
            m_pending = count - 1;
        }
        m_work.notify_all();
        // The other slices are done before the rows they work on may go, whatever this one does.
        struct Wait
        {
            RowThreads& threads;
            ~Wait()
            {
                std::unique_lock lock(threads.m_mutex);
                threads.m_done.wait(lock, [this] { return threads.m_pending == 0; });
                threads.m_slice = nullptr;
            }
        } wait{*this};
        slice(0);
        return true;
    }

  private:
    // Under m_busy.
    bool start(std::uint32_t needed)
    {
        while (m_started < needed)
        {
            try
            {
                std::thread([this] { serve(); }).detach();
            }
            catch (const std::system_error&)
            {
                return false;
            }
            ++m_started;
        }
        return true;
    }

    void serve()
    {
        std::unique_lock lock(m_mutex);
        for (;;)
        {
            m_work.wait(lock, [this] { return m_next < m_count; });
            const std::uint32_t i = m_next++;
            const std::function<void(std::uint32_t)>* slice = m_slice;
            lock.unlock();
            (*slice)(i);
            lock.lock();
            if (--m_pending == 0)
                m_done.notify_all();
        }
    }

    const pid_t m_pid = ::getpid();
    std::atomic<bool> m_busy{false};
    std::uint32_t m_started = 0;
    std::mutex m_mutex;
    std::condition_variable m_work;
    std::condition_variable m_done;
    const std::function<void(std::uint32_t)>* m_slice = nullptr;
    std::uint32_t m_next = 0;
    std::uint32_t m_count = 0;
    std::uint32_t m_pending = 0;
};

} // namespace

bool run_on_row_threads(std::uint32_t count, const std::function<void(std::uint32_t)>& slice)
{
    static RowThreads* const threads = new RowThreads;
    return threads->run(count, slice);
}

std::uint32_t processors()
{
    static const std::uint32_t count = std::max(1u, std::thread::hardware_concurrency());
    return count;
}

} // namespace platform::detail
