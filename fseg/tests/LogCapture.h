#pragma once
// Log sink for tests: records every line the cutter sends while it lives.

#include <string>
#include <vector>

namespace fsegtest
{

struct LoggedLine
{
    int severity;
    std::string module;
    std::string text;
};

class LogCapture
{
  public:
    LogCapture();
    ~LogCapture();

    const std::vector<LoggedLine>& lines() const;
    bool contains(const std::string& text, int severity) const;
    bool containsPrefix(const std::string& prefix) const;
    void clear();
};

} // namespace fsegtest
