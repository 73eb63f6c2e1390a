#pragma once

#include "platform/message_pump.h"
#include "platform/window.h"

#include <chrono>
#include <deque>
#include <optional>

namespace zscan
{

// The host's message window: a platform window handle whose queue receives the driver's messages.
// While it lives it is also the calling thread's message pump, so a driver call that keeps its
// caller responsive during a wait takes the messages out of the queue; they are kept in order for
// Next.
class HostWindow
{
  public:
    HostWindow();
    ~HostWindow();
    HostWindow(const HostWindow&) = delete;
    HostWindow& operator=(const HostWindow&) = delete;

    HWND Handle() const { return m_window; }
    // The next message, waiting up to timeout on the platform clock; nothing on time-out.
    std::optional<MSG> Next(std::chrono::milliseconds timeout);

  private:
    HWND m_window;
    std::deque<MSG> m_pumped;
    platform::ScopedThreadPump m_pump;
};

} // namespace zscan
