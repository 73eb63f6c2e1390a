#pragma once

#include <string>

namespace platform
{

// The system's text for an errno value ("Permission denied"). Safe on any thread, where strerror's buffer is
// shared: a burn's watcher, a library's reader threads or the driver's workers may ask while another thread
// formats its own.
std::string system_text(int error);

} // namespace platform
