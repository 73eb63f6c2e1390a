#pragma once

#include "platform/win_types.h"

#include <csignal>
#include <thread>

namespace zscan
{

// The message that tells the host's loop of an interruption; wParam is the signal number.
inline constexpr UINT UM_ZSCAN_INTERRUPTED = 0x8100u;

// Ctrl-C (SIGINT) and SIGTERM for the scope of a run. The handler only notes the signal and writes
// it to a pipe; a thread of its own turns it into UM_ZSCAN_INTERRUPTED on the host's window, so the
// host's message loop wakes and cancels the cycle itself. The handler is installed for one signal
// only: a second Ctrl-C ends the program the usual way. One watch at a time in a process.
class InterruptWatch
{
  public:
    explicit InterruptWatch(HWND window);
    ~InterruptWatch();
    InterruptWatch(const InterruptWatch&) = delete;
    InterruptWatch& operator=(const InterruptWatch&) = delete;

    // The signal received, 0 while none was.
    int Signal() const;

  private:
    void Watch(HWND window);

    int m_read = -1;
    int m_write = -1;
    bool m_installed = false;
    struct sigaction m_previousInt
    {
    };
    struct sigaction m_previousTerm
    {
    };
    std::thread m_thread;
};

// "SIGINT", "SIGTERM", else "signal N".
const char* SignalName(int signal);

} // namespace zscan
