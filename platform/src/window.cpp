/*
 * Keeps a message queue for each window handle and offers it both as a registry class and as C
 * functions in the Win32 style. Posting appends to the queue and wakes its readers, which take the
 * first message within their filter range or wait for one through the current clock. The
 * registry's mutex guards the handle map and each queue has a mutex of its own; the two are never
 * held together. Lookups hand out shared ownership, so a queue outlives its removal from the map
 * while a thread still uses it.
 */
#include "platform/window.h"

#include "platform/clock.h"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <unordered_map>

namespace platform
{

struct WindowRegistry::Queue
{
    HWND handle = nullptr;
    std::string name;
    mutable std::mutex mutex;
    std::condition_variable arrived;
    std::deque<MSG> messages;
    // Tells threads that found the queue before it left the map that the window is gone.
    bool destroyed = false;
    PostHook hook;

    // Index of the first message in the filter range, or -1.
    long firstMatch(UINT first, UINT last) const
    {
        for (std::size_t i = 0; i < messages.size(); ++i)
        {
            UINT id = messages[i].message;
            // A range of 0 to 0 means no filter; otherwise both ends are included.
            if ((first == 0 && last == 0) || (id >= first && id <= last))
                return static_cast<long>(i);
        }
        return -1;
    }

    // The caller holds the queue's mutex and passes an index that firstMatch has just found under
    // that same lock.
    MSG take(long index, bool remove)
    {
        MSG message = messages[static_cast<std::size_t>(index)];
        if (remove)
            messages.erase(messages.begin() + index);
        return message;
    }
};

struct WindowRegistry::Impl
{
    mutable std::mutex mutex;
    // Grows by 8 before each use, so the first handles are 0x20008 and 0x20010. It never steps
    // back, which keeps a destroyed window's handle from soon naming another.
    std::uintptr_t next = 0x20000;
    std::unordered_map<std::uintptr_t, std::shared_ptr<Queue>> windows;
};

WindowRegistry::WindowRegistry() : m_impl(std::make_unique<Impl>()) {}
WindowRegistry::~WindowRegistry() = default;

WindowRegistry& WindowRegistry::instance()
{
    static WindowRegistry registry;
    return registry;
}

std::shared_ptr<WindowRegistry::Queue> WindowRegistry::find(HWND window) const
{
    std::lock_guard lock(m_impl->mutex);
    auto it = m_impl->windows.find(reinterpret_cast<std::uintptr_t>(window));
    return it == m_impl->windows.end() ? nullptr : it->second;
}

HWND WindowRegistry::create(std::string name)
{
    auto queue = std::make_shared<Queue>();
    queue->name = std::move(name);
    std::lock_guard lock(m_impl->mutex);
    m_impl->next += 8;
    queue->handle = reinterpret_cast<HWND>(m_impl->next);
    m_impl->windows.emplace(m_impl->next, queue);
    return queue->handle;
}

// Removes the window from the map first, so that new lookups fail, then marks the queue and wakes
// its readers. A second call for the same handle returns false.
bool WindowRegistry::destroy(HWND window)
{
    std::shared_ptr<Queue> queue;
    {
        std::lock_guard lock(m_impl->mutex);
        auto it = m_impl->windows.find(reinterpret_cast<std::uintptr_t>(window));
        if (it == m_impl->windows.end())
            return false;
        queue = std::move(it->second);
        m_impl->windows.erase(it);
    }
    {
        std::lock_guard lock(queue->mutex);
        queue->destroyed = true;
        queue->messages.clear();
        queue->hook = nullptr;
        current_clock().noteSignal(&queue->arrived);
    }
    queue->arrived.notify_all();
    return true;
}

bool WindowRegistry::isWindow(HWND window) const
{
    return find(window) != nullptr;
}

std::string WindowRegistry::name(HWND window) const
{
    auto queue = find(window);
    // Read without the queue's mutex: the name is set before the queue enters the map and not
    // changed afterwards.
    return queue ? queue->name : std::string();
}

bool WindowRegistry::post(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    return post(window, MSG{window, message, wParam, lParam, 0}, false);
}

bool WindowRegistry::postOnce(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    return post(window, MSG{window, message, wParam, lParam, 0}, true);
}

// With once set, a waiting message of the same id and wParam counts as success, and lParam is not
// compared: if (WM_APP, 1, 5) waits, posting (WM_APP, 1, 9) returns true and the 5 stays. This
// test comes before the limit, so it succeeds on a full queue too.
bool WindowRegistry::post(HWND window, MSG message, bool once)
{
    auto queue = find(window);
    if (!queue)
        return false;
    PostHook hook;
    {
        std::lock_guard lock(queue->mutex);
        // The window may have been destroyed between the lookup and this lock.
        if (queue->destroyed)
            return false;
        if (once &&
            std::any_of(queue->messages.begin(), queue->messages.end(),
                        [&](const MSG& waiting)
                        { return waiting.message == message.message && waiting.wParam == message.wParam; }))
            return true;
        if (queue->messages.size() >= kQueueLimit)
            return false;
        // Stamped under the lock, in place of the 0 the callers pass.
        message.time = GetTickCount();
        queue->messages.push_back(message);
        hook = queue->hook;
        current_clock().noteSignal(&queue->arrived);
    }
    // Readers may wait with different filters, so all of them must look.
    queue->arrived.notify_all();
    // Called on the posting thread with no lock held, so the hook may use the registry for this
    // same window. As it is a copy, it can still run just after destroy has cleared the original.
    if (hook)
        hook(window);
    return true;
}

// Gives nullopt for an unknown window, a time-out and a window destroyed during the wait alike.
std::optional<MSG> WindowRegistry::get(HWND window, std::chrono::milliseconds timeout, UINT first, UINT last)
{
    auto queue = find(window);
    if (!queue)
        return std::nullopt;
    std::unique_lock lock(queue->mutex);
    long index = -1;
    current_clock().waitFor(lock, queue->arrived, timeout,
                            [&]
                            {
                                // Without this, a reader waiting forever would sleep on after
                                // destroy, since no message can arrive any more.
                                if (queue->destroyed)
                                    return true;
                                index = queue->firstMatch(first, last);
                                return index >= 0;
                            });
    if (queue->destroyed || index < 0)
        return std::nullopt;
    return queue->take(index, true);
}

std::optional<MSG> WindowRegistry::peek(HWND window, bool remove, UINT first, UINT last)
{
    auto queue = find(window);
    if (!queue)
        return std::nullopt;
    std::lock_guard lock(queue->mutex);
    long index = queue->firstMatch(first, last);
    if (queue->destroyed || index < 0)
        return std::nullopt;
    return queue->take(index, remove);
}

std::size_t WindowRegistry::pending(HWND window) const
{
    auto queue = find(window);
    if (!queue)
        return 0;
    std::lock_guard lock(queue->mutex);
    return queue->messages.size();
}

bool WindowRegistry::setPostHook(HWND window, PostHook hook)
{
    auto queue = find(window);
    if (!queue)
        return false;
    std::lock_guard lock(queue->mutex);
    // Messages already waiting do not trigger the new hook; it runs from the next successful
    // append.
    queue->hook = std::move(hook);
    return true;
}

// Ends with the wParam of WM_QUIT, or with -1 once the window is unknown or destroyed. Messages
// queued behind WM_QUIT stay unhandled.
int run_message_loop(HWND window, const std::function<void(const MSG&)>& handler)
{
    auto& registry = WindowRegistry::instance();
    for (;;)
    {
        auto message = registry.get(window, Clock::kForever);
        if (!message)
            return -1;
        if (message->message == WM_QUIT)
            return static_cast<int>(message->wParam);
        // With an empty handler, messages are still taken off the queue and dropped.
        if (handler)
            handler(*message);
    }
}

} // namespace platform

using platform::WindowRegistry;

extern "C" BOOL IsWindow(HWND window)
{
    // Here and in the functions below, exceptions become the failure result instead of passing
    // through the C interface.
    try
    {
        return WindowRegistry::instance().isWindow(window) ? TRUE : FALSE;
    }
    catch (...)
    {
        return FALSE;
    }
}

extern "C" BOOL PostMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    try
    {
        return WindowRegistry::instance().post(window, message, wParam, lParam) ? TRUE : FALSE;
    }
    catch (...)
    {
        return FALSE;
    }
}

// Has three results: 1 for a message, 0 for WM_QUIT and -1 for failure. A loop that tests only for
// nonzero would go on after a failure.
extern "C" BOOL GetMessageA(MSG* message, HWND window, UINT first, UINT last)
{
    if (!message)
        return -1;
    try
    {
        auto got = WindowRegistry::instance().get(window, platform::Clock::kForever, first, last);
        if (!got)
            return -1;
        *message = *got;
        return got->message == WM_QUIT ? 0 : 1;
    }
    catch (...)
    {
        return -1;
    }
}

extern "C" BOOL PeekMessageA(MSG* message, HWND window, UINT first, UINT last, UINT removeFlags)
{
    if (!message)
        return FALSE;
    try
    {
        // Only the PM_REMOVE bit counts; without it the message stays queued and the next call
        // finds it again.
        auto got = WindowRegistry::instance().peek(window, (removeFlags & PM_REMOVE) != 0, first, last);
        if (!got)
            return FALSE;
        *message = *got;
        return TRUE;
    }
    catch (...)
    {
        return FALSE;
    }
}
