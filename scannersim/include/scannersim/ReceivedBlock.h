#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace scannersim
{

// One escape call as the simulator received it, kept so a test can compare an operation's traffic
// with a known-good log.
struct ReceivedBlock
{
    std::uint32_t function = 0;       // 0x1001 .. 0x1004
    std::vector<std::uint8_t> block;  // the command block as sent
    std::vector<std::uint8_t> dataIn; // data sent to the scanner (monitor and control)
    std::uint32_t dataSize = 0;       // size of the data area
    std::uint32_t result = 0;         // what the escape returned
    std::uint64_t timeMs = 0;         // simulator clock at the call

    // One line: "MON 00 v=0 len=24", "CTL 08 p1=3 p2=0 len=0", "STA 61 p1=0 p2=0 len=36",
    // "RD flags=10 len=65536", "ID len=144"; " !xxxxxxxx" is appended for a failed call.
    std::string Text() const;
};

} // namespace scannersim
