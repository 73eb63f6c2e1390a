/*
 * Queues the driver's messages for the host, whether they are fetched by Next or taken out by the
 * pump during a driver call.
 */
#include "HostWindow.h"

namespace zscan
{

HostWindow::HostWindow()
    : m_window(platform::WindowRegistry::instance().create("zscan")),
      m_pump(
          [this]
          {
              auto message = platform::WindowRegistry::instance().peek(m_window, true);
              if (!message)
                  return false;
              m_pumped.push_back(*message);
              return true;
          })
{
}

HostWindow::~HostWindow()
{
    platform::WindowRegistry::instance().destroy(m_window);
}

std::optional<MSG> HostWindow::Next(std::chrono::milliseconds timeout)
{
    // Pumped messages left the window's queue earlier than what it still holds, so they go first;
    // no waiting is needed then.
    if (!m_pumped.empty())
    {
        MSG message = m_pumped.front();
        m_pumped.pop_front();
        return message;
    }
    return platform::WindowRegistry::instance().get(m_window, timeout);
}

} // namespace zscan
