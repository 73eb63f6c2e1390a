#pragma once

#include "platform/win_types.h"

#include <functional>

namespace platform
{

// How a thread's host dispatches one pending message of its own: pending Qt events in
// scanbench, its window's queue in a command-line host. Queues here belong to windows,
// not threads, so a library that keeps its caller responsive while it waits asks the
// calling thread's pump. Answers true when it dispatched a message.
using MessagePump = std::function<bool()>;

// Installs the calling thread's pump (an empty one removes it) and returns the previous one.
MessagePump install_thread_pump(MessagePump pump);
// Dispatches at most one pending message through the calling thread's pump; false without a
// pump or without a message. A pump that throws has dispatched nothing: what it threw is traced on
// the standard error.
bool pump_one_message();

// Installs a pump on the calling thread for a scope.
class ScopedThreadPump
{
  public:
    explicit ScopedThreadPump(MessagePump pump) : m_previous(install_thread_pump(std::move(pump))) {}
    ~ScopedThreadPump() { install_thread_pump(std::move(m_previous)); }
    ScopedThreadPump(const ScopedThreadPump&) = delete;
    ScopedThreadPump& operator=(const ScopedThreadPump&) = delete;

  private:
    MessagePump m_previous;
};

// How a thread's host lets its windows paint while the thread works, and nothing else: the window
// system's exposures and the paint requests, the work's own progress among them, are served; timers,
// posted messages and calls, the close request, clicks and keys wait until the work has returned to
// the host's loop. Work that holds a window's thread for seconds waits through sleep_painting, so
// that its window stays drawn and its progress bars move.
using WindowPainter = std::function<void()>;

// Installs the calling thread's painter (an empty one removes it) and returns the previous one.
WindowPainter install_thread_painter(WindowPainter painter);
// Lets the calling thread's windows paint now; false, and nothing done, without a painter. A painter
// that throws leaves the work going: what it threw is traced on the standard error.
bool paint_windows();

// The longest stretch of a painting wait without a paint.
inline constexpr DWORD kPaintSliceMs = 50;
// Sleeps that long on the current clock; with a painter on the calling thread, the painter runs at
// the start, every kPaintSliceMs and at the end. Without one, a plain sleep.
void sleep_painting(DWORD milliseconds);

// Installs a painter on the calling thread for a scope.
class ScopedThreadPainter
{
  public:
    explicit ScopedThreadPainter(WindowPainter painter)
        : m_previous(install_thread_painter(std::move(painter)))
    {
    }
    ~ScopedThreadPainter() { install_thread_painter(std::move(m_previous)); }
    ScopedThreadPainter(const ScopedThreadPainter&) = delete;
    ScopedThreadPainter& operator=(const ScopedThreadPainter&) = delete;

  private:
    WindowPainter m_previous;
};

} // namespace platform
