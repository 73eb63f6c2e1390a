#pragma once

#include "platform/win_types.h"

#include <ostream>
#include <string>

namespace zscan
{

// The driver's messages to its client window, as the host shows them: a bar redrawn in place on
// a terminal, plain lines otherwise (a log, a pipe).
class ProgressDisplay
{
  public:
    ProgressDisplay(std::ostream& out, bool terminal) : m_out(out), m_terminal(terminal) {}
    ~ProgressDisplay() { EndBar(); }
    ProgressDisplay(const ProgressDisplay&) = delete;
    ProgressDisplay& operator=(const ProgressDisplay&) = delete;

    void Message(UINT message, WPARAM wParam, LPARAM lParam);
    // A line of the host's own, below any bar in progress.
    void Line(const std::string& text);

  private:
    void Begin(const char* phase);
    void Percent(int percent);
    void Kilobytes(long long kilobytes);
    void Draw();
    void EndBar();

    std::ostream& m_out;
    const bool m_terminal;
    std::string m_phase;
    long long m_kilobytes = 0;
    int m_percent = -1;
    int m_lastStep = -1;
    bool m_barShown = false;
};

} // namespace zscan
