#include "Interruption.h"

#include "platform/window.h"

#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace zscan
{

namespace
{

// What the handler may touch: the pipe's write end and the signal received (lock-free atomics, which
// a handler may use, read by the host's thread).
std::atomic<int> g_pipe{-1};
std::atomic<int> g_signal{0};
static_assert(std::atomic<int>::is_always_lock_free);

void OnSignal(int signal)
{
    const int saved = errno;
    g_signal = signal;
    const int fd = g_pipe.load();
    if (fd >= 0)
    {
        const unsigned char byte = static_cast<unsigned char>(signal);
        [[maybe_unused]] const ssize_t written = ::write(fd, &byte, 1);
    }
    errno = saved;
}

} // namespace

InterruptWatch::InterruptWatch(HWND window)
{
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0)
        return;
    m_read = fds[0];
    m_write = fds[1];
    // A full pipe drops the byte rather than block the handler: one is enough.
    ::fcntl(m_write, F_SETFL, ::fcntl(m_write, F_GETFL) | O_NONBLOCK);
    int expected = -1;
    if (!g_pipe.compare_exchange_strong(expected, m_write))
        return;
    g_signal = 0;
    m_thread = std::thread([this, window] { Watch(window); });
    struct sigaction action
    {
    };
    action.sa_handler = OnSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESETHAND | SA_RESTART;
    ::sigaction(SIGINT, &action, &m_previousInt);
    ::sigaction(SIGTERM, &action, &m_previousTerm);
    m_installed = true;
}

InterruptWatch::~InterruptWatch()
{
    if (m_installed)
    {
        ::sigaction(SIGINT, &m_previousInt, nullptr);
        ::sigaction(SIGTERM, &m_previousTerm, nullptr);
        g_pipe.store(-1);
    }
    // The watch ends on the closed pipe.
    if (m_write >= 0)
        ::close(m_write);
    if (m_thread.joinable())
        m_thread.join();
    if (m_read >= 0)
        ::close(m_read);
}

int InterruptWatch::Signal() const
{
    return m_installed ? g_signal.load() : 0;
}

void InterruptWatch::Watch(HWND window)
{
    for (;;)
    {
        unsigned char byte = 0;
        const ssize_t got = ::read(m_read, &byte, 1);
        if (got == 1)
            platform::WindowRegistry::instance().post(window, UM_ZSCAN_INTERRUPTED, byte, 0);
        else if (got == 0 || errno != EINTR)
            return;
    }
}

const char* SignalName(int signal)
{
    switch (signal)
    {
    case SIGINT:
        return "SIGINT";
    case SIGTERM:
        return "SIGTERM";
    default:
        return "a signal";
    }
}

} // namespace zscan
