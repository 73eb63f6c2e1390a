/*
 * Feeds a fixed sequence of driver messages to a ProgressDisplay and compares the text it writes.
 * Show plays a range of Posted entries into a string stream, as plain lines or as a terminal with
 * a bar redrawn in place. The order of entries matters, since the totals build up from one message
 * to the next.
 */
#include "ProgressDisplay.h"
#include "tq4400/ZScanTypes.h"

#include <gtest/gtest.h>

#include <sstream>

namespace
{

struct Posted
{
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};

// A prescan with its edge-code pass, then a scan whose percentage climbs to 100.
const Posted CYCLES[] = {
    {UM_PRESCAN_BEGIN, 0, 0}, {UM_BLOCK_READ, 100, 5}, {UM_PRESCAN_DX_END, 0, 0}, {UM_PRESCAN_BEGIN, 0, 0},
    {UM_BLOCK_READ, 200, 5},  {UM_BLOCK_READ, 300, 5}, {UM_PRESCAN_END, 0, 0},    {UM_SCAN_BEGIN, 0, 0},
    {UM_BLOCK_READ, 1000, 5}, {UM_PROGRESS, 0, 5},     {UM_PROGRESS, 0, 9},       {UM_PROGRESS, 0, 12},
    {UM_BLOCK_READ, 1000, 5}, {UM_PROGRESS, 0, 55},    {UM_PROGRESS, 0, 100},     {UM_SCAN_END, 0, 0},
};

std::string Show(bool terminal, const Posted* begin, const Posted* end)
{
    std::ostringstream out;
    {
        // The display is destroyed before the text is read, so anything written on its destruction
        // counts too.
        zscan::ProgressDisplay display(out, terminal);
        for (auto p = begin; p != end; ++p)
            display.Message(p->message, p->wParam, p->lParam);
    }
    return out.str();
}

// The KB total restarts with each begin message: the second prescan shows 200 + 300 = 500, without
// the 100 of the edge-code pass. 9% gives no line because it is in the same ten as 5%; 12% enters
// the next.
TEST(ProgressDisplayTest, PlainLinesCountTheDataAndStepByTenths)
{
    EXPECT_EQ(Show(false, std::begin(CYCLES), std::end(CYCLES)), "Prescan...\n"
                                                                 "Edge code pass done\n"
                                                                 "Prescan...\n"
                                                                 "Prescan done (500 KB read)\n"
                                                                 "Scan...\n"
                                                                 "Scan: 5%\n"
                                                                 "Scan: 12%\n"
                                                                 "Scan: 55%\n"
                                                                 "Scan: 100%\n"
                                                                 "Scan done (2000 KB read)\n");
}

TEST(ProgressDisplayTest, ATerminalRedrawsOneBarInPlaceAndEndsItBeforeALine)
{
    // Skips the seven prescan entries to start at UM_SCAN_BEGIN.
    const std::string shown = Show(true, std::begin(CYCLES) + 7, std::end(CYCLES));
    EXPECT_EQ(shown.find('\n'), shown.find("\nScan done")) << "the bar stays on one line: " << shown;
    // The bar has 30 cells; 55% of them is 16.5, drawn as 16. The closing escape sequence erases
    // whatever a longer earlier text left on the line.
    EXPECT_NE(shown.find("\rScan     [################..............]  55%  2000 KB\x1b[K"),
              std::string::npos)
        << shown;
    EXPECT_NE(shown.find("[##############################] 100%"), std::string::npos);
    EXPECT_TRUE(shown.ends_with("\nScan done (2000 KB read)\n")) << shown;
}

TEST(ProgressDisplayTest, ErrorsAndAbortsAreLinesWithTheDriversTexts)
{
    const Posted error[] = {
        {UM_SCAN_BEGIN, 0, 0}, {UM_PROGRESS, 0, 40}, {UM_GS_ERROR, 0xC009, 5}, {UM_CYCLE_ABORTED, 0, 0}};
    const std::string shown = Show(true, std::begin(error), std::end(error));
    EXPECT_NE(shown.find("40%"), std::string::npos);
    // The leading line break ends the bar left open at 40%. The error code comes from wParam, the
    // action from lParam.
    EXPECT_NE(shown.find("\nScanner error [0xC009] IMAGE_PROCESSING, action [0x0005] Run Cancel Operation\n"),
              std::string::npos)
        << shown;
    EXPECT_TRUE(shown.ends_with("\nCycle aborted\n")) << shown;
}

} // namespace
