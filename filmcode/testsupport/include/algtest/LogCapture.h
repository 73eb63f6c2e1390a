#pragma once
// Log sink for tests of the algorithm libraries: records every line a library
// sends while the capture lives. Each library keeps its own callback slot, so
// the capture is given the function that fills that library's slot.

#include <string>
#include <vector>

namespace algtest
{

struct LoggedLine
{
    int severity;
    std::string module;
    std::string text;
};

// Puts a sink (an ALGLogSink, or null to clear) into one library's slot.
using SlotInstaller = void (*)(void* sink);

class LogCapture
{
  public:
    explicit LogCapture(SlotInstaller install);
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    const std::vector<LoggedLine>& lines() const;
    bool contains(const std::string& text, int severity) const;
    bool containsPrefix(const std::string& prefix) const;
    void clear();
    void print() const;

  private:
    SlotInstaller m_install;
};

} // namespace algtest
