#pragma once

#include "platform/win_types.h"

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>

inline constexpr UINT WM_NULL = 0x0000;
inline constexpr UINT WM_QUIT = 0x0012;
inline constexpr UINT WM_USER = 0x0400;
inline constexpr UINT WM_APP = 0x8000;

inline constexpr UINT PM_NOREMOVE = 0x0000;
inline constexpr UINT PM_REMOVE = 0x0001;

struct MSG
{
    HWND hwnd;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    DWORD time; // GetTickCount() when posted
};

namespace platform
{

// Client "windows": a process-wide registry of handles, each with a queue of
// posted messages, which is how the libraries report to their host. Handle
// values are never reused, so a message to a destroyed window is refused
// rather than delivered to another one.
class WindowRegistry
{
  public:
    // Called on the posting thread after each post, outside every lock: a GUI
    // uses it to wake its own event loop and drain the queue there.
    using PostHook = std::function<void(HWND)>;

    // Win32's limit: posting to a full queue fails.
    static constexpr std::size_t kQueueLimit = 10000;

    static WindowRegistry& instance();

    HWND create(std::string name = {});
    // Wakes and ends every reader of the window's queue.
    bool destroy(HWND window);
    bool isWindow(HWND window) const;
    std::string name(HWND window) const;

    bool post(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    // As post, but nothing is added while the same message with the same wParam still waits in the
    // queue (true then too): how Win32 keeps a window from piling up one timer's ticks.
    bool postOnce(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    // The oldest message with message in [first, last] (both 0: any), waiting
    // up to timeout on the current clock; nothing on time-out or when the
    // window is (or gets) destroyed.
    std::optional<MSG> get(HWND window, std::chrono::milliseconds timeout, UINT first = 0, UINT last = 0);
    std::optional<MSG> peek(HWND window, bool remove, UINT first = 0, UINT last = 0);
    std::size_t pending(HWND window) const;

    bool setPostHook(HWND window, PostHook hook);

  private:
    WindowRegistry();
    ~WindowRegistry();
    struct Queue;
    struct Impl;
    std::shared_ptr<Queue> find(HWND window) const;
    bool post(HWND window, MSG message, bool once);

    std::unique_ptr<Impl> m_impl;
};

// Reads the window's queue and hands each message to handler until WM_QUIT
// arrives (its wParam is returned) or the window is destroyed (-1).
int run_message_loop(HWND window, const std::function<void(const MSG&)>& handler);

} // namespace platform

// The Win32-shaped calls. GetMessageA and PeekMessageA need a window (the
// queues belong to windows here, not to threads); GetMessageA returns 0 for
// WM_QUIT and -1 when the window is not (or no longer) a window.
extern "C" BOOL IsWindow(HWND window);
extern "C" BOOL PostMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
extern "C" BOOL GetMessageA(MSG* message, HWND window, UINT first, UINT last);
extern "C" BOOL PeekMessageA(MSG* message, HWND window, UINT first, UINT last, UINT removeFlags);
