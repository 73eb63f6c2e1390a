#pragma once

namespace platform
{

// Installs a process-wide service for a scope and puts the previous one back,
// e.g. ScopedInstall<Clipboard, install_clipboard> guard(&memoryClipboard);
template <class Service, Service* (*Install)(Service*)> class ScopedInstall
{
  public:
    explicit ScopedInstall(Service* service) : m_previous(Install(service)) {}
    ~ScopedInstall() { Install(m_previous); }
    ScopedInstall(const ScopedInstall&) = delete;
    ScopedInstall& operator=(const ScopedInstall&) = delete;

  private:
    Service* m_previous;
};

} // namespace platform
