/*
 * Turns the driver's window messages into text on one output stream. Message picks out the
 * messages it knows and passes them to Begin, Percent, Kilobytes or Line, which keep the phase
 * name, the kilobyte total and the last percentage between calls. On a terminal these values are
 * redrawn in place by Draw; elsewhere they become separate lines. Whatever prints a full line
 * first ends an open bar through EndBar, so the two do not share a line.
 */
#include "ProgressDisplay.h"

#include "ErrorTexts.h"
#include "tq4400/ZScanTypes.h"

#include <algorithm>
#include <cstdio>

namespace zscan
{

namespace
{

constexpr int BAR_WIDTH = 30;

} // namespace

void ProgressDisplay::Message(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message)
    {
    case UM_PRESCAN_BEGIN:
        Begin("Prescan");
        break;
    case UM_PRESCAN_DX_END:
        // The prescan proper follows with its own begin message.
        Line("Edge code pass done");
        break;
    case UM_PRESCAN_END:
        Line("Prescan done (" + std::to_string(m_kilobytes) + " KB read)");
        break;
    case UM_PRESCAN_END_MANUAL:
        Line("Prescan done, size \"Manual\": no photos were looked for (" + std::to_string(m_kilobytes) +
             " KB read)");
        break;
    case UM_SCAN_BEGIN:
        Begin("Scan");
        break;
    case UM_SCAN_END:
        // The bar is filled before Line ends it, even when the last progress message stopped short
        // of 100.
        Percent(100);
        Line("Scan done (" + std::to_string(m_kilobytes) + " KB read)");
        break;
    case UM_BLOCK_READ:
        Kilobytes(static_cast<long long>(wParam));
        break;
    case UM_PROGRESS:
        Percent(static_cast<int>(lParam));
        break;
    case UM_CYCLE_ABORTED:
        Line("Cycle aborted");
        break;
    case UM_FRAME_FINDER:
        Line(wParam == 1 ? "APS frame finder: frames found" : "APS frame finder: no frame count found");
        break;
    case UM_GS_ERROR:
        Line("Scanner error " + ScannerErrorText(static_cast<int>(wParam), static_cast<int>(lParam)));
        break;
    default:
        break;
    }
}

void ProgressDisplay::Line(const std::string& text)
{
    EndBar();
    m_out << text << '\n' << std::flush;
}

void ProgressDisplay::Begin(const char* phase)
{
    EndBar();
    m_phase = phase;
    m_kilobytes = 0;
    // -1 stands for no percentage yet: Draw then shows kilobytes alone, and a first report of 0
    // still counts as a change.
    m_percent = -1;
    m_lastStep = -1;
    if (m_terminal)
        Draw();
    else
        m_out << m_phase << "...\n" << std::flush;
}

void ProgressDisplay::Percent(int percent)
{
    percent = std::clamp(percent, 0, 100);
    if (percent == m_percent)
        return;
    m_percent = percent;
    if (m_terminal)
    {
        Draw();
        return;
    }
    // A line every tenth keeps a log short.
    const int step = percent / 10;
    // 30, 34 and 39 all give step 3, so just the first of them is printed.
    if (step == m_lastStep)
        return;
    m_lastStep = step;
    m_out << m_phase << ": " << percent << "%\n" << std::flush;
}

void ProgressDisplay::Kilobytes(long long kilobytes)
{
    m_kilobytes += kilobytes;
    if (m_terminal)
        Draw();
}

void ProgressDisplay::Draw()
{
    char text[160];
    if (m_percent >= 0)
    {
        // Integer division rounds down: 50% fills 15 of 30 cells, 99% fills 29, and the bar is
        // full at 100 alone.
        const int filled = m_percent * BAR_WIDTH / 100;
        std::snprintf(text, sizeof text, "\r%-8s [%s%s] %3d%%  %lld KB", m_phase.c_str(),
                      std::string(static_cast<std::size_t>(filled), '#').c_str(),
                      std::string(static_cast<std::size_t>(BAR_WIDTH - filled), '.').c_str(), m_percent,
                      m_kilobytes);
    }
    else
        std::snprintf(text, sizeof text, "\r%-8s %lld KB read", m_phase.c_str(), m_kilobytes);
    // The text starts with a carriage return and ends by erasing the rest of the line, so a
    // shorter text leaves nothing of a longer one behind.
    m_out << text << "\x1b[K" << std::flush;
    m_barShown = true;
}

void ProgressDisplay::EndBar()
{
    if (!m_barShown)
        return;
    m_out << '\n' << std::flush;
    m_barShown = false;
}

} // namespace zscan
