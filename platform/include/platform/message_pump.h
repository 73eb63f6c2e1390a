#pragma once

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
// pump or without a message.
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

} // namespace platform
