/*
 * Records a library's log lines in one list for as long as a capture lives. The constructor
 * installs the sink through the given function and the destructor removes it, both emptying the
 * list.
 */
#include "algtest/LogCapture.h"

#include <cstdio>

namespace algtest
{

namespace
{

// Shared by all captures, so constructing a second one discards the first one's lines.
std::vector<LoggedLine> g_lines;

int record(const char*, int, int severity, const char* module, const char* text)
{
    g_lines.push_back({severity, module ? module : "", text ? text : ""});
    return 0;
}

} // namespace

LogCapture::LogCapture(SlotInstaller install) : m_install(install)
{
    g_lines.clear();
    m_install(reinterpret_cast<void*>(&record));
}

LogCapture::~LogCapture()
{
    m_install(nullptr);
    g_lines.clear();
}

const std::vector<LoggedLine>& LogCapture::lines() const
{
    // A live reference: later log lines appear in it, and clearing empties it.
    return g_lines;
}

bool LogCapture::contains(const std::string& text, int severity) const
{
    for (const LoggedLine& line : g_lines)
        if (line.text == text && line.severity == severity)
            return true;
    return false;
}

bool LogCapture::containsPrefix(const std::string& prefix) const
{
    // Searching backwards from position 0 can match only at the start.
    for (const LoggedLine& line : g_lines)
        if (line.text.rfind(prefix, 0) == 0)
            return true;
    return false;
}

void LogCapture::clear()
{
    g_lines.clear();
}

void LogCapture::print() const
{
    for (const LoggedLine& line : g_lines)
        std::printf("[%d] %s\n", line.severity, line.text.c_str());
}

} // namespace algtest
