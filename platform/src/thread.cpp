/*
 * Runs threads for a C++ class and for Win32-style calls, with priorities mapped to nice values
 * and an end that others can wait for. Both ways start run_thread() with a shared ThreadState,
 * which lives as long as the thread, its Thread object or its handle needs it. The creator
 * registers the new thread with the clock and then fulfils a promise; until that happens the
 * thread does not run its body. At its end the thread leaves the clock in the same step that
 * publishes the exit code.
 */
#include "platform/thread.h"

#include "algframe/Guarded.h"
#include "platform/clock.h"
#include "platform/handles.h"
#include "thread_state.h"

#include <cerrno>
#include <future>
#include <sys/resource.h>
#include <unistd.h>

namespace platform
{

// A lower nice value means more processor time. Numbers outside the table give an empty result,
// which setPriority() uses as its validity test.
std::optional<int> nice_for_priority(int priority)
{
    switch (priority)
    {
    case THREAD_PRIORITY_IDLE:
        return 19;
    case THREAD_PRIORITY_LOWEST:
        return 10;
    case THREAD_PRIORITY_BELOW_NORMAL:
        return 5;
    case THREAD_PRIORITY_NORMAL:
        return 0;
    case THREAD_PRIORITY_ABOVE_NORMAL:
        return -5;
    case THREAD_PRIORITY_HIGHEST:
        return -10;
    case THREAD_PRIORITY_TIME_CRITICAL:
        return -20;
    default:
        return std::nullopt;
    }
}

// Call with m_mutex held. Without a thread id, before the start or after the end, nothing is
// changed. On Linux a thread id given to setpriority affects that one thread; negative values
// usually need a privilege, and a refusal shows in m_applied while m_priority keeps the wish.
void ThreadState::apply()
{
    if (m_tid == 0)
        return;
    auto nice = nice_for_priority(m_priority);
    m_applied = nice && ::setpriority(PRIO_PROCESS, static_cast<id_t>(m_tid), *nice) == 0;
}

void ThreadState::started(pid_t tid)
{
    std::lock_guard lock(m_mutex);
    m_tid = tid;
    // With normal priority the thread keeps the nice value it inherited from its creator.
    if (m_priority != THREAD_PRIORITY_NORMAL)
        apply();
}

void ThreadState::finish(DWORD exitCode, const std::function<void()>& alsoUnderLock)
{
    change(
        [&]
        {
            m_exitCode = exitCode;
            m_finished = true;
            alsoUnderLock();
        });
    // The system may give the id to another thread later, so a late setPriority() must not find it
    // here any more.
    std::lock_guard lock(m_mutex);
    m_tid = 0;
}

// Stores the wish even before the thread runs; started() applies it then. True means that the
// number is valid, not that the system accepted it; priorityApplied() tells that.
bool ThreadState::setPriority(int priority)
{
    if (!nice_for_priority(priority))
        return false;
    std::lock_guard lock(m_mutex);
    m_priority = priority;
    apply();
    return true;
}

int ThreadState::priority() const
{
    std::lock_guard lock(m_mutex);
    return m_priority;
}

bool ThreadState::priorityApplied() const
{
    std::lock_guard lock(m_mutex);
    return m_applied;
}

bool ThreadState::finished() const
{
    bool done = false;
    change([&] { done = m_finished; });
    return done;
}

// Empty while the thread runs. Flag and code are read inside change(), as finish() writes them, so
// the code is never seen without the flag.
std::optional<DWORD> ThreadState::exitCode() const
{
    std::optional<DWORD> code;
    change(
        [&]
        {
            if (m_finished)
                code = m_exitCode;
        });
    return code;
}

// The state is taken by value, so it outlives a Thread object or handle that goes away first.
void run_thread(std::shared_ptr<ThreadState> state, const std::function<DWORD()>& body, Clock& clock,
                std::shared_future<void> registered)
{
    registered.wait(); // the clock knows this thread before it can sleep or end
    clock.threadStarted();
    state->started(::gettid());
    // Stays the exit code when the body throws. The exception is swallowed, since one that leaves
    // a thread function ends the process.
    DWORD code = 0xFFFFFFFF;
    try
    {
        code = body();
    }
    catch (...)
    {
    }
    // Leaving the clock together with the end signal: no waiter times out in
    // between, and none sees the end before the clock is done with this thread.
    auto self = std::this_thread::get_id();
    state->finish(code, [&] { clock.unregisterThread(self); });
}

Thread::Thread(std::function<DWORD()> body, int priority) : m_state(std::make_shared<ThreadState>())
{
    // Set before the thread exists, so started() already finds it.
    m_state->setPriority(priority);
    Clock& clock = current_clock();
    std::promise<void> registered;
    m_thread =
        std::thread(run_thread, m_state, std::move(body), std::ref(clock), registered.get_future().share());
    // The id is known only once the thread has been created, hence the promise that holds the
    // thread back until it is registered.
    clock.registerThread(m_thread.get_id());
    registered.set_value();
}

Thread::~Thread()
{
    join();
}

Thread::Thread(Thread&& other) noexcept = default;

Thread& Thread::operator=(Thread&& other) noexcept
{
    if (this != &other)
    {
        // Assigning over a std::thread that is still joinable ends the process, so the old thread
        // is waited for first.
        join();
        m_state = std::move(other.m_state);
        m_thread = std::move(other.m_thread);
    }
    return *this;
}

void Thread::join()
{
    if (!m_thread.joinable())
        return;
    if (m_thread.get_id() == std::this_thread::get_id())
    {
        m_thread.detach(); // a thread cannot join itself
        return;
    }
    ClockBlocked blocked;
    m_thread.join();
}

// A moved-from Thread has no state; this and the getters below then answer with false, normal
// priority or nothing.
bool Thread::setPriority(int priority)
{
    return m_state && m_state->setPriority(priority);
}

int Thread::priority() const
{
    return m_state ? m_state->priority() : THREAD_PRIORITY_NORMAL;
}

bool Thread::priorityApplied() const
{
    return m_state && m_state->priorityApplied();
}

bool Thread::finished() const
{
    return m_state && m_state->finished();
}

std::optional<DWORD> Thread::exitCode() const
{
    return m_state ? m_state->exitCode() : std::nullopt;
}

// Needs a state, so it must not be called on a moved-from Thread.
Waitable& Thread::done() const
{
    return *m_state;
}

} // namespace platform

using namespace platform;

namespace
{

// CreateThread and GetCurrentThreadId both use this hash, so the creator and the thread itself get
// the same number.
DWORD thread_id_of(std::thread::id id)
{
    return static_cast<DWORD>(std::hash<std::thread::id>{}(id));
}

} // namespace

extern "C" HANDLE CreateThread(void*, std::size_t, LPTHREAD_START_ROUTINE start, LPVOID parameter,
                               DWORD flags, DWORD* threadId)
{
    if (!start || (flags & CREATE_SUSPENDED))
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    try
    {
        auto state = std::make_shared<ThreadState>();
        HANDLE handle = register_handle(state);
        Clock& clock = current_clock();
        std::promise<void> registered;
        std::thread thread(
            run_thread, state, [start, parameter] { return start(parameter); }, std::ref(clock),
            registered.get_future().share());
        clock.registerThread(thread.get_id());
        // Written before the promise is fulfilled, so the id is in place when the start routine
        // begins.
        if (threadId)
            *threadId = thread_id_of(thread.get_id());
        registered.set_value();
        // Nobody joins this thread; its end is seen through the state behind the handle.
        thread.detach();
        return handle;
    }
    catch (...)
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
}

extern "C" BOOL SetThreadPriority(HANDLE thread, int priority)
{
    return alg::guarded(BOOL{FALSE},
                        [&]
                        {
                            // The cast gives null for a handle to another kind of object, which is
                            // then reported as invalid.
                            auto state = std::dynamic_pointer_cast<ThreadState>(object_of(thread));
                            if (!state)
                            {
                                SetLastError(ERROR_INVALID_HANDLE);
                                return FALSE;
                            }
                            return state->setPriority(priority) ? TRUE : FALSE;
                        });
}

extern "C" int GetThreadPriority(HANDLE thread)
{
    return alg::guarded(int{THREAD_PRIORITY_ERROR_RETURN},
                        [&]
                        {
                            auto state = std::dynamic_pointer_cast<ThreadState>(object_of(thread));
                            return state ? state->priority() : THREAD_PRIORITY_ERROR_RETURN;
                        });
}

// Gives STILL_ACTIVE until the thread has finished. A thread that returns that very number looks
// as if it were still running.
extern "C" BOOL GetExitCodeThread(HANDLE thread, DWORD* exitCode)
{
    return alg::guarded(BOOL{FALSE},
                        [&]
                        {
                            auto state = std::dynamic_pointer_cast<ThreadState>(object_of(thread));
                            if (!state || !exitCode)
                            {
                                SetLastError(ERROR_INVALID_HANDLE);
                                return FALSE;
                            }
                            *exitCode = state->exitCode().value_or(STILL_ACTIVE);
                            return TRUE;
                        });
}

extern "C" DWORD GetCurrentThreadId()
{
    return thread_id_of(std::this_thread::get_id());
}
