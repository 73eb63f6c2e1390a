#pragma once

#include <string>

namespace burnengine
{

// The system's text for an errno value ("Permission denied"). Safe on any thread: the engine's watcher and
// libisofs's readers may ask while another thread formats its own.
std::string system_text(int error);

} // namespace burnengine
